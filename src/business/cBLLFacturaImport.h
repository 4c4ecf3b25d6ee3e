#pragma once

#include "BllResult.h"
#include "Currency.h"
#include "ExactDecimal.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "Value.h"
#include "cBLLBase.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class Transaction;

// One client invoice, a row of CV_Factura_Import: loads, saves and deletes it, gathers calculation
// notes and regenerates the invoice lines from them, posts it into the general ledger, reverses it
// by a storno invoice and un-posts it. Every write is one transaction: a failure leaves the
// database as it was. Refusals and failures are shown here (MsgBoxEx), once the transaction is
// rolled back, and answered with false; the header save answers its refusal to the window.
// Properties bear the column names (see cBLLBase for access by name).
class cBLLFacturaImport : public cBLLBase {
public:
    cBLLFacturaImport();
    cBLLFacturaImport(const cBLLFacturaImport &) = delete;
    cBLLFacturaImport &operator=(const cBLLFacturaImport &) = delete;

    QDate DataScadenta() const { return m_v.DataScadenta; }
    void setDataScadenta(const QDate &v) { m_v.DataScadenta = v; }
    qint32 ID_Tarif() const { return m_v.ID_Tarif; }
    void setID_Tarif(qint32 v) { m_v.ID_Tarif = v; }
    // True: an Import invoice; false: "Export/Transport", whose lines carry no VAT.
    bool IsImport() const { return m_v.IsImport; }
    void setIsImport(bool v) { m_v.IsImport = v; }
    bool IsTAROM() const { return m_v.IsTAROM; }
    void setIsTAROM(bool v) { m_v.IsTAROM = v; }
    bool IsStorno() const { return m_v.IsStorno; }
    void setIsStorno(bool v) { m_v.IsStorno = v; }
    QString Observatii() const { return m_v.Observatii; }
    void setObservatii(const QString &v) { m_v.Observatii = v; }
    QString Explicatie() const { return m_v.Explicatie; }
    void setExplicatie(const QString &v) { m_v.Explicatie = v; }
    // ID_FacturaImport; 0 while no invoice is loaded or a new one is not inserted yet.
    qint32 Pk() const { return m_v.Pk; }
    static QString PkName() { return QStringLiteral("ID_FacturaImport"); }
    qint32 ID_Client() const { return m_v.ID_Client; }
    void setID_Client(qint32 v) { m_v.ID_Client = v; }
    // "" (or Null, blank, "LEI") is lei.
    QString ID_Deviza() const { return m_v.ID_Deviza; }
    void setID_Deviza(const QString &v) { m_v.ID_Deviza = v; }
    QDate Data() const { return m_v.Data; }
    void setData(const QDate &v) { m_v.Data = v; }
    QString Nr() const { return m_v.Nr; }
    void setNr(const QString &v) { m_v.Nr = v; }
    quint8 CotaTVA() const { return m_v.CotaTVA; }
    void setCotaTVA(quint8 v) { m_v.CotaTVA = v; }
    // The exchange rate: Null (none) or a number. By name it also takes the text of a box, read
    // as a number in the program's locale ("4,5"); other text is error 13.
    Value Curs() const { return m_v.Curs; }
    void setCurs(const Value &v) { setProperty(QStringLiteral("Curs"), v); }
    bool InLei() const { return m_v.InLei; }
    void setInLei(bool v) { m_v.InLei = v; }
    // The row of the last GetFactura, for the window's bound controls.
    Recordset getRecordset() const { return m_recordset; }

    // Loads the invoice: clears the object, then copies the row into the properties; a key that
    // does not exist leaves it cleared (Pk 0) with an empty Recordset. Errors reach the caller.
    void GetFactura(qint32 Pk);
    // The current row into the properties (Pk from ID_FacturaImport); errors are reported.
    void Recordset2Prop(const Recordset &recordset);
    // Clears the object for a new invoice: CotaTVA 0, Curs Null, Data today, ID_Client 0,
    // ID_Deviza, Explicatie and Nr empty, InLei true, IsStorno false (a new invoice is never a
    // storno), Pk 0; the other properties stay.
    void Reset();
    // Inserts the invoice from the properties (empty texts as Null), stamped with the session user
    // and now, and sets Pk. Joins the caller's open transaction. False after a reported error,
    // or for a rate that is neither none (Null, 0) nor a rate (CursValutar), storno copies aside.
    bool Add();
    // Writes the properties into the invoice Pk. Refuses a validated invoice ("Factura a fost
    // validata, nu o mai puteti modifica"), one deleted or changed at another workstation since it
    // was loaded or last written here, a storno invoice, and a rate as Add does; false without a
    // message for Pk 0.
    bool Update();
    // Deletes the invoice with its lines, note links and recorded notes in one transaction; a
    // storno invoice also loses its ledger rows and its storno link. Refusals: a validated
    // ordinary invoice, a stornoed one, none selected, a storno invoice in a closed month.
    bool Delete();
    // Delete of the invoice loaded from a list's row (a view row of the invoices' columns): refused
    // besides when the stored invoice is no longer what row `rand` of `lista` shows.
    bool DeleteDinLista(const Recordset &lista, int rand);
    // The window's bound controls ("b" + property) into the properties.
    void Controls2Prop(const QObject *form) override;

    // The invoices not validated, newest date first. None after a reported failure.
    Recordset getFacturi() const;
    // The client's notes free or on this invoice, less those of stornoed invoices: ID_NotaCalculatie,
    // Nr, Data, Inchisa ('DA' on this invoice, 'NU' free), ID_Beneficiar, ID_Factura,
    // ID_FacturaStorno, DEVIZA ('LEI' for lei). None while Pk is 0 or after a reported failure.
    Recordset getNoteCalculatie() const;
    // The shape of an invoice row, without rows.
    Recordset getFacturaEmpty() const;
    // The sales rows, one per invoice whose client exists: NUME, ID_Deviza, Data, Nr, CotaTVA, Curs,
    // Observatii, TotalFT and TVA (the article and fixed lines' sums, missing ones 0), filtered by
    // the condition ('?' for each of params) when it is not empty; no order. None after a reported
    // failure; a listed invoice whose lines add up beyond the money range is named in the message.
    static Recordset getFacturiVanzari(const QString &sCriteria, const QList<Value> &params = {});
    // The fixed lines with rowid and Total = TVA + PretTFT. Errors reach the caller.
    Recordset GetDetaliiFIXE() const;
    // The article lines with rowid, written back as the grid edits them, each write in a
    // transaction that refuses it (TvError 3027 with the message) unless the invoice still stands
    // as this object loaded or last wrote it, is not posted and is not a storno; a row is written
    // or deleted only as it was read (a reused rowid refuses with TvError 3197). Their rule
    // (PretuiesteRand, at the header as this object holds it) prices every change of a row: the
    // priced columns (ColoanePret) are set by it alone. Errors reach the caller.
    UpdatableRecordset GetDetalii() const;
    // The refusal of a write over another workstation's change to the invoice since it was opened.
    static QString MesajSchimbata();

    // The regenerations the invoice window starts take the TAROM box as the clerk sees it (tarom):
    // in the same transaction the box is stored as IsTAROM and its rule (RegulaTAROM) runs over
    // the regenerated lines, so the stored lines always agree with the box. Without it the
    // intermediary's line keeps the VAT its intermediary's flag gives.

    // Attaches the note and regenerates the lines, in one transaction. Refuses an invoice no longer
    // as loaded here (deleted, validated, a storno, saved elsewhere or redenominated since) and a
    // note in another currency than the stored invoice's ("Deviza de pe factura nu este aceeasi cu
    // cea de pe nota de calculatie: " + code). False, with nothing changed, after a refusal or an error.
    bool AddNotaCalculatie(qint32 lIDNotaCalculatie, std::optional<bool> tarom = std::nullopt);
    // Detaches the note and regenerates the lines, in one transaction; refuses as AddNotaCalculatie.
    bool RemoveNotaCalculatie(qint32 lIDNotaCalculatie, std::optional<bool> tarom = std::nullopt);
    // Whether the stored invoice is no longer as this object loaded or last wrote it (deleted,
    // posted, a storno, changed or redenominated elsewhere): a refused write on it is to be
    // answered by reading it again; any other refusal leaves what the window shows.
    bool Invechita() const;
    // Regenerates the fixed lines and the note article lines of the invoice inside the caller's
    // transaction, at the rate, VAT percent and kind the invoice has stored in it, never at those
    // this object holds (an Export/Transport invoice gets VAT 0);
    // typed lines stay, and lines of articles without VAT lose theirs. Every line's value is
    // rounded to the ban (halves away from zero) before its VAT. Curs becomes a number (0 for
    // none). Refuses, with a message naming the currency, amounts of the notes in a currency when
    // the invoice has no rate. On failure rolls t back, reports, and returns false.
    bool InsertDetFIXE(Transaction &t);
    // A new VAT percent for a stored invoice: every article line's VAT and total at that percent,
    // the generated lines regenerated, the percent and the kind saved, in one transaction. Refuses
    // a percent the invoice cannot hold, a validated or storno invoice, one deleted or changed at
    // another workstation since it was loaded. tarom as for AddNotaCalculatie.
    bool SchimbaCotaTVA(int cota, std::optional<bool> tarom = std::nullopt);
    // False, with its message, for a VAT percent the invoice cannot hold (0 to 255).
    // The VAT percent of a box's text: a whole number from 0 to 255, else refused with a message.
    static BllResult CotaTVADinText(const QString &text, int &cota);
    // The save of a stored invoice's header: a new VAT percent with its lines, the header from the
    // form's bound controls, a new rate with every line priced in a currency (each typed line by
    // the rule that priced it, see PretLinie; generated lines regenerated) and the TAROM rule last
    // (the box stored as IsTAROM), in one transaction. Refused besides: a new currency while a note
    // in another currency, an amount of a note in one, or a line priced in the old one is on the
    // invoice ("Deviza de pe factura nu este aceeasi cu cea de pe nota de calculatie: " + code); no
    // rate while the notes or the lines hold amounts in a currency. A
    // refusal rolls the whole of it back and comes back for the caller to show; it and a failure
    // leave the database and the object as they were. Errors reach the caller, the transaction
    // already rolled back. linii: the lines a grid shows (GetDetalii), whose pending rows are
    // written first in the same transaction, so a refused save writes no line either (a row
    // refused as changed elsewhere refuses the save with its message); after the save, refused or
    // not, they are to be read again.
    BllResult SalveazaAntet(const QObject *form, int cota, bool tarom, UpdatableRecordset *linii = nullptr);
    // The TAROM rule of the save: the generated line named like the intermediary's text (any
    // case) gets VAT 0 when bifat, else its VAT at the invoice's stored percent; one transaction,
    // refused for an invoice no longer as loaded here.
    bool RegulaTAROM(bool bifat);

    // Value and VAT of the invoice: its fixed lines and its article lines (those of rstDetalii
    // when given, else the stored ones), for showing. False after a reported error (an amount
    // beyond the money range among them); the totals then are not to be used.
    bool GetTotalFactura(Currency &Valoare, Currency &TVA, const Recordset *rstDetalii = nullptr) const;
    // True when every stored article line has a name, a quantity and a price; else shows
    // "Trebuiesc completate campurile liniei n (name): " with the captions of the grid's columns
    // missing in the first such line, sets
    // Bookmark to that line's rowid and returns false. Errors reach the caller.
    bool Valida(Value &Bookmark) const;
    // The journal of the posting: the family journal of the first article line, else the
    // company's JURFACCLI; "" when neither is set. Errors reach the caller.
    QString getJurnalFam() const;
    // Posts the invoice, its header and lines as stored, into KO_LINII as one balanced note, records its
    // NDI in CV_Factura_NDI and stamps DataValidare, all in one transaction (joined when the
    // caller has one open). Refuses, with a message and nothing written: no invoice, an invoice
    // already validated, deleted or changed at another workstation since it was loaded, a month
    // closed, a date outside the data-entry period (ordinary invoices), amounts of the notes in a
    // currency or lines priced in its currency while the invoice has no rate, a blank account, a
    // note that does not balance, sums beyond the money range. True when posted.
    bool AddNoteContabile();
    // AddNoteContabile of the invoice a window shows: the header it shows (the bound controls of
    // form, the kind import and the TAROM box tarom) is compared, inside the posting's
    // transaction, with the header stored; a field changed and not saved is refused, naming it
    // ("Cursul valutar a fost schimbat si nu a fost salvat: salvati factura inainte de validare"),
    // and nothing is posted.
    bool AddNoteContabile(const QObject *form, bool import, bool tarom);
    // Makes the storno of the loaded invoice: a copy of its stored header with IsStorno, its stored
    // lines, the link and its posting, all in one transaction. Refusals: a storno invoice, not
    // validated, already stornoed, a closed month, an invoice no longer as loaded here (un-posted,
    // changed and posted again elsewhere; deleted and its key taken again; redenominated). True
    // when done; the object keeps the stornoed invoice.
    bool Stornare();

    // Whether the invoice has its ledger note (see qryFacturiValidate). Errors reach the caller.
    bool Validata() const;
    // Whether a storno invoice reverses it. Errors reach the caller.
    bool Stornata() const;
    // Un-posts: deletes the invoice's own ledger rows (never those of its storno or original) and
    // clears the posting's DataValidare stamp, in one transaction. Refuses an invoice in a closed
    // month, one whose storno stands (that is deleted first), one deleted meanwhile and one no
    // longer as loaded here. True when the rows are gone.
    bool DeleteNoteContabile();
    // The refusals of an un-posting and of a storno that need no lock, for the window to give
    // before it asks whether to go on: a closed month, a stornoed invoice (and for a storno one not
    // validated, or a storno itself). Nothing shown; both writes ask them again in their transaction.
    BllResult RefuzDevalidare() const;
    BllResult RefuzStornare() const;
    // The same for a delete: a validated ordinary invoice, a stornoed one, a storno in a closed month.
    BllResult RefuzStergere() const;

    // Whether the invoice a window shows may be printed, asked as its posting asks it
    // (AddNoteContabile of a window): refused when it is gone ("Factura nu mai exista.") or changed
    // at another workstation since it was loaded here (MesajSchimbata), or when a header field the
    // window shows (its bound controls, the kind import, the TAROM box tarom) is not the one stored,
    // named in the posting's words ("Cursul valutar a fost schimbat si nu a fost salvat: salvati
    // factura inainte de listare"). Nothing shown; a box that does not read throws. The print
    // itself reads the stored invoice by its key, as every print does.
    BllResult RefuzTiparire(const QObject *form, bool import, bool tarom) const;
    // The same refusal before any other command that takes the invoice as stored (inainteDe, the
    // command: "validare"), asked before the line being typed is written: a command refused so
    // writes nothing.
    BllResult RefuzAntetAratat(const QObject *form, bool import, bool tarom, const QString &inainteDe) const;
    // Closing the window of a stored invoice whose header shows a field that decides its money
    // (VAT percent, rate, currency, client, tariff) otherwise than this object holds it: the
    // question to ask ("Cursul valutar nu a fost salvat. Inchideti fereastra fara el?") and the
    // field (its property name); no question when every one is as held.
    struct Nesalvat {
        QString Intrebare;
        QString Camp;
    };
    Nesalvat NesalvatLaInchidere(const QObject *form, bool import, bool tarom) const;
    // The print data of the invoice Pk. rstAntet, one row: NumFac, CodCli, BATVA1 (VAT percent),
    // DataFac, Curs, Id_Deviza, IsImport, then DataScadenta, Observatii, IsStorno, Valuta (the
    // currency code, Null for lei) and, for a storno
    // whose original is recorded, NrFacturaStornata and DataFacturaStornata. rstDetalii: the lines
    // of known articles and the fixed lines summed by print family (the family's name without VAT
    // for a line without VAT, the line's own text outside any family), explanation and VAT kind:
    // NumFac, Denumire, Explicatie, PretFT, ValoareFT, ValoareTVA, Cant 1, UM 'BUC', CuTVA (the
    // row's lines carry VAT), NrCrt, in the order of the invoice (article lines first). Lines with
    // and without VAT never share a row. A storno's amounts print negative. A failed query is
    // reported and leaves its recordset none.
    void getPrintInfo(Recordset &rstAntet, Recordset &rstDetalii) const;
    // The two statements getPrintInfo runs: the header's takes the key once, the lines' twice.
    static QString printInfoAntetSql();
    static QString printInfoDetaliiSql();

    // The sums a printed invoice shows, from its print lines: the base and VAT of the lines that
    // carry VAT, the base of those without (by each row's CuTVA), and the totals.
    struct TotaluriTiparire {
        Currency BazaCuTVA;
        Currency TVA;
        Currency BazaFaraTVA;
        bool AreCuTVA = false;
        bool AreFaraTVA = false;
        Currency TotalFaraTVA;
        Currency Total;
    };
    static TotaluriTiparire getTotaluriTiparire(const Recordset &rstDetalii);
    // The rate a print shows: the invoice's stored rate with every decimal (its Curs in the print
    // header read by getPrintInfo), at which its lines were priced; 0 when it has none.
    static double getCursTiparire(const Recordset &rstAntet);
    // The partner row a print names (every KO_TER column); no rows when it does not exist, none
    // after a reported failure.
    static Recordset getClientTiparire(qint32 cod);

    // Searches and sales lists. A condition comes with its values bound ('?' in sCriteria, in order,
    // as WhereBuilder::whereClause gives them) and may name any column of the rows it filters.
    // A failed query is reported (getDisconectedRecordset) and gives no rows.

    // One row per invoice whose client exists: every invoice column, Client (the name), Validata
    // ('DA'/'NU', case-blind) and Total (lines' totals, fixed lines' value + VAT); newest date
    // first. sCriteria is empty or " WHERE " + condition; bEmpty keeps only the first row.
    // Total receives the sum of the matching invoices' totals.
    Recordset getFacturiByCriteria(const QString &sCriteria, bool bEmpty, double &Total,
                                   const QList<Value> &params = {}) const;
    // The filter's base query: the columns of the list rows (one row at most).
    static QString getFacturiFields();
    // The invoice's lines: the fixed ones (Total = TVA + value) first, then the article lines.
    Recordset getFacturaDetalii(qint32 Pk) const;
    // Value and VAT sums of the invoice's lines; 0 for none or after a reported failure.
    void getFacturaTotaluri(double &Valoare, double &TVA, qint32 Pk) const;
    // The VAT of a line at the percent: two decimals, halves away from zero, on the exact value.
    // Beyond the money range throws TvError 6 ("Overflow").
    static Currency TVALinie(Currency valoare, int cota);

    // The rule that priced an article line last, stored on it (CV_Factura_Import_Detalii.RegulaPret)
    // and set only by PretuiesteLinie (the regeneration writes its own lines as Nota):
    // Tarif   "TARIF"   the invoice's tariff for the quantity; a tariff in currency keeps its value
    //                   in the currency on the line (ValoareValuta) and its unit rate (PretValutaFT);
    // Valuta  "VALUTA"  a unit price typed in the invoice's currency (PretValutaFT) x the quantity;
    // Lei     "LEI"     a unit price typed in lei (PretFT) x the quantity, never priced again;
    // Valoare "VALOARE" a value typed in lei (PretTFT), never priced again;
    // Nota    "NOTA"    generated from the attached notes, rebuilt by their regeneration.
    enum class Regula { Tarif, Valuta, Lei, Valoare, Nota };
    static QString codRegula(Regula r);
    // The rule of a stored line. A line no program of this structure priced (its RegulaPret
    // empty) reads as it was read before the rule was kept: its tariff's value in currency, a
    // currency price, or amounts that stand as they are.
    static Regula regulaLiniei(const Value &regulaPret, const Value &modificabil, const Value &pretValutaFT,
                               const Value &valoareValuta);
    // The one predicate "priced in the currency": a corrected rate prices the line again, a new
    // currency or an emptied rate is refused while it is on the invoice, and its posting needs the
    // rate. sqlInValuta is the same over the columns of the line aliased `d`.
    static bool inValuta(Regula r, const Value &valoareValuta);
    static QString sqlInValuta(const QString &d);

    // A priced article line. Found false: the tariff has no line for the article, and the invoice
    // leaves its prices free (unlike the note, which locks them).
    struct PretLinie {
        bool Found = false;
        bool InValuta = false;
        Regula RegulaPret = Regula::Valoare;
        Currency PretValutaFT;   // meaningful only InValuta
        Currency PretFT;
        Currency PretTFT;
        Currency TVA;
        Currency Total;
        // The line's value in the currency when a tariff in currency priced it (the line's
        // ValoareValuta), else Null.
        Value ValoareValuta;
        // Not empty: the line cannot be priced so, and keeps what it had (the message says why).
        QString Refuz;
    };
    // What a line holds for its pricing: as stored, with the clerk's typed value in its place.
    struct Linie {
        Value ID_Articol;
        // Its name as the grid shows it, for a refusal to name it (the code when it has none).
        Value Denumire;
        // The quantity as the exact decimal it is stored or typed as (a single does not build).
        ExactDecimal Cant;
        Currency PretValutaFT;
        Currency PretFT;
        Currency PretTFT;
        Value ValoareValuta;
        // Whether the line carries VAT, when its article no longer says (gone from the table).
        std::optional<bool> CuTVA;
    };
    // The invoice's header as it prices its lines: the tariff, the rate with every decimal it has
    // (0 for none), the VAT percent of the lines (0 on Export/Transport), the currency ("" for
    // lei) and whether a typed lei price prices the line (the tariff is public).
    struct AntetPret {
        qint32 ID_Tarif = 0;
        double Curs = 0;
        int Cota = 0;
        QString Deviza;
        bool TarifPublic = true;
    };
    // The header as this object loaded or last saved it, for the window's pricing as the clerk types.
    AntetPret antetPret() const;
    // THE pricing of an article line, for every edit of it (quantity, currency price, lei price,
    // value, article, the invoice's tariff) and for a corrected rate: `regula` is the rule the
    // edit gives, and the result carries the rule the line then has. A tariff's line is looked up
    // for the quantity, or with dinTarif false (a corrected rate) priced from the tariff's
    // value in currency kept on the line. A tariff line in currency on an invoice in another
    // currency than the company's is refused; an article the tariff lacks leaves the line's
    // value as it stands (Valoare). Errors reach the caller.
    static PretLinie PretuiesteLinie(Regula regula, const Linie &linie, const AntetPret &antet, bool dinTarif = true);
    // The rule a quantity typed on a line of rule `regula` prices it by: a typed unit price stays
    // the line's and is multiplied again, anything else is priced by the tariff.
    static Regula regulaCantitate(Regula regula);
    // The columns of an article line that its pricing alone sets: prices, value, VAT, total, the
    // rule and the value in currency. A window never sets them.
    static const QStringList &ColoanePret();
    // The rule of the lines' rows: a change of a line's quantity, currency price, lei price,
    // value or article is priced by PretuiesteLinie with the rule the change gives (the
    // quantity by regulaCantitate; nothing while the line has no article), a typed VAT takes its
    // total with it, and a priced column set otherwise is refused. A line that cannot be priced so
    // throws TvError 3027 with the reason (the change is then refused and the line keeps what it
    // had); beyond the money range TvError 6.
    static void PretuiesteRand(RowChange &rand, const AntetPret &antet);

    // The building blocks of PretuiesteLinie, one per kind of line.

    // Prices quantity cant of the article in the tariff: a tariff line in currency is turned
    // into lei at curs; the value to the ban (halves away from zero), VAT at cota unless the
    // article carries none. Errors reach the caller.
    static PretLinie PreteazaLinie(qint32 ID_Tarif, const QString &ID_Articol, const ExactDecimal &cant, double curs, int cota);
    // The tariff's part of PreteazaLinie: its unit rate and its value for the quantity (in the
    // currency when inValuta) priced at curs. A line without article takes cota, as ArticolAreTVA says.
    static PretLinie PretDinTarif(bool inValuta, const Value &ID_Articol, Currency unitar, Currency valoare, double curs, int cota);
    // A line whose unit price was typed, on a public tariff: value cant x price (two decimals,
    // halves away from zero) and its VAT as above.
    static PretLinie PretManual(const Value &ID_Articol, const ExactDecimal &cant, Currency pretFT, int cota);
    // A unit price typed in the invoice's currency, before the line takes it: the lei price is
    // curs x pretValuta (two decimals, halves away from zero), the value cant x that price (the
    // same), its
    // VAT at cota unless the article carries none, and the total. Rounding as the amounts shown.
    static PretLinie PretDinValuta(const Value &ID_Articol, const ExactDecimal &cant, double curs, double pretValuta,
                                   int cota);
    // The structure upgrade's fill of the rule of older lines (RegulaPret empty) on the
    // connection, read by the figures themselves: generated lines are Nota; a typed line whose
    // stored prices are what the invoice's tariff gives for its quantity (flat fees included) is
    // Tarif, with the tariff's value in currency kept when the tariff is in one; a value that is
    // its unit price times the quantity is Valuta when that lei price is the currency price at the
    // stored rate, else Lei (a lei price typed over a currency line); any other value, and figures
    // that do not read, stand as typed (Valoare), never priced again. Keyed on the empty rule
    // itself, so an upgrade interrupted or failed is finished by the next. Errors reach the caller.
    TV_WRITE_ENTRY static void ValoriTarifVechi(const Connection &c);
    // False when the article has no VAT (G_ARTMAG.CotaTVA 0); a line without article has VAT.
    static bool ArticolAreTVA(const Value &ID_Articol);
    // Whether typed prices recompute the line: the invoice's tariff is public (or gone).
    bool EsteTarifPublic() const;
    // The customs declaration numbers of the orders behind the attached notes, ", " between.
    QString getNrDVI() const;
    // The client's default tariff (KO_TER.ID_TARIF), Null when it has none.
    static Value TarifClient(qint32 ID_Client);

private:
    struct Valori {
        QDate DataScadenta;
        qint32 ID_Tarif = 0;
        bool IsImport = false;
        bool IsTAROM = false;
        bool IsStorno = false;
        QString Observatii;
        QString Explicatie;
        qint32 Pk = 0;
        qint32 ID_Client = 0;
        QString ID_Deviza;
        QDate Data;
        QString Nr;
        quint8 CotaTVA = 0;
        Value Curs;
        bool InLei = false;
    };
    // Inserts the header from the properties, stamped with the session user, on the connection;
    // its key. Errors reach the caller.
    qint32 insereaza(const Connection &cn) const;
    // Delete's work; with a list, its row is checked too.
    bool sterge(const Recordset *lista, int rand);
    // The posting inside the caller's open transaction; refusals are shown and answered false.
    bool posteaza(Transaction &t);
    // AddNoteContabile's work; with aratat, only while the stored header is that one.
    bool valideaza(const Valori *aratat);
    // The header a window shows: its bound controls, the kind import and the TAROM box tarom. A
    // box that does not read throws.
    Valori antetAratat(const QObject *form, bool import, bool tarom) const;
    // The first header field the window shows otherwise than it is stored, refused in its words,
    // asking to save the invoice before what is refused (inainteDe: "validare", "listare").
    static BllResult antetNesalvat(const Valori &aratat, const Valori &stocat, const QString &inainteDe);
    // The header fields shown otherwise than stored, in the order the window shows them: the
    // property, the words for it changed and not saved, and for a field that decides the money the
    // question before the window closes without it (null for the others).
    struct CampNesalvat {
        const char *camp;
        const char *schimbat;
        const char *intrebare;
    };
    static QList<CampNesalvat> campuriNesalvate(const Valori &aratat, const Valori &stocat);
    // The refusal of a posting or storno of the invoice as this object holds it (a stored one, read
    // inside the write's transaction): its month closed (ce says what is refused), or with
    // perioadaCulegere its date outside the data-entry period. Nothing shown.
    BllResult perioadaRefuz(const QString &ce, bool perioadaCulegere) const;
    // The closed-month refusal of an operation (its message shown), or false when the month is open.
    bool lunaInchisa(const QString &ce) const;
    // Refuses a write on an invoice deleted or validated meanwhile inside t: rolls back, shows the
    // message, true.
    bool validataRefuz(Transaction &t, const QString &message) const;
    // Refuses, inside t, a write on an invoice another workstation deleted: rolls back, says so.
    bool stearsaRefuz(Transaction &t) const;
    // Refuses, inside t, a header write over another workstation's change made since this object
    // loaded or last wrote the row.
    bool schimbataRefuz(Transaction &t) const;
    // Refuses an operation on a stornoed invoice: rolls t back when given, shows the message, true.
    bool stornataRefuz(Transaction *t, const QString &message) const;
    // Refuses an operation that needs the invoice posted (validataCeruta) or not posted, as it is
    // read before the transaction (t null) or inside t: rolls t back when given, shows the message.
    bool validareRefuz(Transaction *t, bool validataCeruta, const QString &message) const;
    // The refusals of a delete and of a storno, asked before their transaction for a quick answer
    // and again inside it, under the write lock, where another workstation may have changed them.
    bool stergereRefuz(Transaction *t) const;
    bool stornareRefuz(Transaction *t) const;
    // The refusals of a write on a stored invoice, read on the write's connection: deleted,
    // validated, a storno (nevalidata), or changed at another workstation since it was loaded here.
    BllResult nevalidata(const Connection &c) const;
    BllResult schimbata(const Connection &c) const;
    // Both, as a write over the header needs them.
    BllResult caIncarcata(const Connection &c) const;
    // The parts of the header save inside the caller's transaction: refusals come back, nothing is
    // shown, errors reach the caller.
    BllResult schimbaCota(Transaction &t, int cota, int &line);
    BllResult regulaTAROM(Transaction &t, bool bifat);
    // The pending rows of the lines a grid shows, written inside the caller's transaction; their
    // refusals come back.
    static BllResult scrieRanduri(UpdatableRecordset &linii);
    // The rule's VAT on the stored lines, at the stored header's percent (none for Export/Transport).
    void aplicaTAROM(const Connection &c, bool bifat) const;
    // The box stored as IsTAROM and its rule applied, after a regeneration in t.
    void tineBifa(Transaction &t, bool bifat);
    // The header as stored on the connection, read once for the lines priced from it: whether it
    // is there, its rate (0 for none), the VAT percent of its lines (none for Export/Transport),
    // its tariff and its currency ("" for lei).
    struct AntetStocat {
        bool exista = false;
        double curs = 0;
        int cota = 0;
        qint32 tarif = 0;
        QString deviza;
    };
    // After a header write in t, the lines by their rules (PretuiesteLinie): when the stored
    // tariff is no longer vechi's, every tariff line priced by the new one; when the stored rate
    // is no longer vechi's, every line priced in the currency priced again at it; VAT as the
    // article says, or as the line had it when its article is gone. A line the new tariff cannot
    // price on this invoice refuses the whole save.
    BllResult repretuieste(Transaction &t, const AntetStocat &vechi, int &line);
    AntetStocat antetStocat(const Connection &c) const;
    // Its rate and its lines' VAT percent.
    double cursStocat(const Connection &c) const;
    int cotaStocata(const Connection &c) const;
    BllResult update(Transaction &t, int &line);
    // The regeneration of InsertDetFIXE without its message and rollback.
    BllResult regenereaza(Transaction &t, int &line);
    // One write in its own transaction: `op` runs in it and the transaction commits when it is
    // done; a refusal or a failure rolls the whole of it back before its message, reported under
    // the procedure's name at the line `op` set, and the object's values and loaded row are put
    // back as they were.
    bool scrie(const QString &procedure, const std::function<BllResult(Transaction &, int &line)> &op);
    // scrie for an invoice not yet validated, not a storno and still stored.
    bool scrieNevalidata(const QString &procedure, const std::function<BllResult(Transaction &, int &line)> &op);
    // Deletes the invoice's own ledger rows and its recorded notes on the connection.
    void stergeNote(const Connection &c) const;
    double curs() const;
    // The public reads on a connection already open (the posting's own).
    bool validata(const Connection &c) const;
    QString jurnal(const Connection &c) const;

    Valori m_v;
    Recordset m_recordset;
};
