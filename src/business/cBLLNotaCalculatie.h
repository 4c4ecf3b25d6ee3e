#pragma once

#include "Currency.h"
#include "ExactDecimal.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "Value.h"
#include "cBLLBase.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// One calculation note, a row of CV_Nota_Calculatie: creates the note of an import order priced
// from its tariff's fixed items (storage, handling, assistance), splits its declared articles over
// customs declarations, loads, saves and deletes it, tells whether an invoice has closed it and
// gives its print. Creation, the split and deletion each run in one transaction: a failure leaves
// the database as it was. Properties bear the column names (see cBLLBase for access by name).
class Transaction;

class cBLLNotaCalculatie : public cBLLBase {
public:
    cBLLNotaCalculatie();
    cBLLNotaCalculatie(const cBLLNotaCalculatie &) = delete;
    cBLLNotaCalculatie &operator=(const cBLLNotaCalculatie &) = delete;

    // The amounts take any value by name: "" and Null set 0.
    Currency Asistenta() const { return m_v.Asistenta; }
    void setAsistenta(Currency v) { m_v.Asistenta = v; }
    // The tariff whose fixed items price the note; 0 = none chosen.
    qint32 ID_Tarif() const { return m_v.ID_Tarif; }
    void setID_Tarif(qint32 v) { m_v.ID_Tarif = v; }
    // Currency code of the amounts flagged in currency; Null for none ("" stores Null).
    Value ID_Deviza() const { return m_v.ID_Deviza; }
    void setID_Deviza(const Value &v) { setProperty(QStringLiteral("ID_Deviza"), v); }
    Currency Manipulare() const { return m_v.Manipulare; }
    void setManipulare(Currency v) { m_v.Manipulare = v; }
    // ID_NotaCalculatie of the note held; 0 for none, -1 after a load that found nothing.
    qint32 Pk() const { return m_v.Pk; }
    qint32 ID_Beneficiar() const { return m_v.ID_Beneficiar; }
    void setID_Beneficiar(qint32 v) { m_v.ID_Beneficiar = v; }
    qint32 ID_Comanda() const { return m_v.ID_Comanda; }
    void setID_Comanda(qint32 v) { m_v.ID_Comanda = v; }
    QString Nr() const { return m_v.Nr; }
    void setNr(const QString &v) { m_v.Nr = v; }
    QDate Data() const { return m_v.Data; }
    void setData(const QDate &v) { m_v.Data = v; }
    // Articles declared in customs: the input of Articole2DVI.
    qint16 NrArticoleDVI() const { return m_v.NrArticoleDVI; }
    void setNrArticoleDVI(qint16 v) { m_v.NrArticoleDVI = v; }
    Currency Depozitare() const { return m_v.Depozitare; }
    void setDepozitare(Currency v) { m_v.Depozitare = v; }
    // The commission base: the values paid at customs, billed by the invoice; 0 at creation.
    Currency Comision() const { return m_v.Comision; }
    void setComision(Currency v) { m_v.Comision = v; }
    Currency ValoriPlatite() const { return m_v.ValoriPlatite; }
    void setValoriPlatite(Currency v) { m_v.ValoriPlatite = v; }
    static QString PkName() { return QStringLiteral("ID_NotaCalculatie"); }
    // Whether each fee is in ID_Deviza rather than in lei.
    bool HDDepozitare() const { return m_v.HDDepozitare; }
    void setHDDepozitare(bool v) { m_v.HDDepozitare = v; }
    bool HDComision() const { return m_v.HDComision; }
    void setHDComision(bool v) { m_v.HDComision = v; }
    bool HDManipulare() const { return m_v.HDManipulare; }
    void setHDManipulare(bool v) { m_v.HDManipulare = v; }
    bool HDValoriPlatite() const { return m_v.HDValoriPlatite; }
    void setHDValoriPlatite(bool v) { m_v.HDValoriPlatite = v; }
    // The assistance fee is in ID_Deviza (its tariff's mark); notes of older programs have it so.
    bool HDAsistenta() const { return m_v.HDAsistenta; }
    void setHDAsistenta(bool v) { m_v.HDAsistenta = v; }

    // Loads the note Pk into the properties and hands back its row in rs; when there is no such
    // note Pk() becomes -1 and nothing else changes.
    void getNotaCalculatie(qint32 Pk, Recordset &rs);
    // Creates and prices the note of an open import order, dated dtData, from the tariff ID_Tarif
    // (set before). Refusals: no tariff, an order that already has a note (also when another
    // workstation made it meanwhile; bShowMsg false reports it as error -2147221403), an order
    // without DVI number or date. False after a refusal or a reported error, with nothing saved.
    bool AddFromComanda(qint32 PkComanda, const QDate &dtData, bool bShowMsg = false);
    // Asks when the note has declarations or articles, refuses an invoiced note, then deletes the
    // note with its rows in one transaction and clears the object.
    bool Delete();
    // Writes the properties into the note Pk, stamping the session user and now; refuses an
    // invoiced note ("Nota de calculatie este inchisa"); false without a message for no note.
    // randuri: the note's rows a grid shows (GetDVI, GetArticole), whose pending rows are written
    // first in the same transaction, so a refused save writes no row either; after the save,
    // refused or not, they are to be read again.
    bool Update(const QList<UpdatableRecordset *> &randuri = {});
    // The window's bound controls into the properties; bDepozitare and bComision read their text
    // as a number typed in the locale. A failing control is reported and the others still read.
    void Controls2Prop(const QObject *form) override;
    // The note's declaration and article rows with their rowid, written back as a grid edits them;
    // a write once an invoice gathers the note is refused inside its transaction (ErrNotaInchisa).
    // GetDVI's errors reach the caller; GetArticole reports its own and gives none.
    // Their rows' rules price every change of a row, whoever makes it (see the rules below).
    UpdatableRecordset GetDVI() const;
    UpdatableRecordset GetArticole() const;
    // The columns of a service line (Pret, PretTotal, HDDeviza) and of a declaration row
    // (Valoare, Total) that their rule sets: the clerk may type them, a window's code never sets them.
    static const QStringList &ColoanePretServiciu();
    static const QStringList &ColoanePretDVI();
    // The rule of a service line under the tariff: a service picked takes its unit price and its
    // currency mark from the tariff (none when the tariff does not price it: it is typed by hand),
    // a quantity the tariff's value for it (the price times the quantity for a service the tariff
    // does not price), a typed price the price times the quantity.
    static void PretuiesteServiciu(RowChange &rand, qint32 ID_Tarif);
    // The rule of a declaration row: a typed value per article gives the total, value x articles.
    static void PretuiesteDVI(RowChange &rand);
    // Whether the tariff has a price for the article.
    static bool ArePretInTarif(qint32 ID_Tarif, const QString &ID_Articol);
    // Replaces the note's declaration rows by the split of NrArticoleDVI: one primary row of one
    // article, then complementary rows of up to three, priced by fixed items 4 and 5. Refuses no
    // tariff and an invoiced note. All or nothing: on failure the old rows stay.
    bool Articole2DVI();
    // The "DVI" button's save: Update and Articole2DVI in one transaction, so the stored article
    // count always matches the declarations. On a refusal or failure the note keeps its row and
    // its declarations, and NrArticoleDVI goes back to the stored count.
    bool UpdateArticole2DVI();
    bool HasDVI() const;
    // Clears the key, the client, the order, the number, the article count and the amounts;
    // the tariff, currency, date, assistance, handling and flags stay.
    void Nou();
    // True when an invoice gathers the note.
    bool EsteInchisa() const;
    // The window's test before it writes anything of the note: false, after "Nota de calculatie
    // este inchisa", when an invoice gathers it.
    bool PoateFiModificata() const;
    // The error a write of an invoiced note's rows through GetDVI or GetArticole throws.
    static constexpr long ErrNotaInchisa = -2147221504L + 102;
    // The note's prices may be changed only under a public tariff: true when the tariff is not
    // public or no longer exists.
    bool PreturiBlocate() const;
    // The print's header (one row per invoice holding the note, with the order's and client's
    // columns, ManipulariAnterioare, and beside each amount the code of the currency its invoice
    // bills it in: DevizaDepozitare, DevizaManipulare, DevizaComision, DevizaAsistenta,
    // DevizaManipulariAnterioare, DevizaValoriPlatite; "LEI" for lei) and lines (articles, then
    // declarations, each with its Deviza); both left as they were, after "Trebuie sa selectati o
    // nota de calculatie", when no note is held.
    void getPrintInfo(Recordset &rstAntet, Recordset &rstArticole);
    // The note's total per currency, from its print: the header's amounts and the lines' values,
    // lei first, then the other currencies by code. No currency is ever added to another.
    struct TotalDeviza {
        QString Deviza;
        Currency Suma;
    };
    static QList<TotalDeviza> getTotaluriTiparire(const Recordset &rstAntet, const Recordset &rstArticole);
    // The totals one to a line, each amount followed by its currency: "465,50 LEI".
    static QString textTotaluri(const QList<TotalDeviza> &totaluri);
    // The commission percent (item 2) and the assistance fee (item 6) of the tariff; 0 after a
    // reported error.
    double ProcentComision() const;
    Currency ValAsistenta(bool &InValuta) const;

    // Storage days: the entry day counts, free days are taken off, never below 0; counted on the
    // two date values, the entry's time of day included, and rounded halves to even.
    static qint16 ZileDepozitare(const QDateTime &intrare, const QDate &nota, double zileGratuite);

    // The structure upgrade's fill of the assistance's currency mark (HDAsistenta) of notes an older
    // program made, which took the column's default, on the connection: each note takes the mark
    // of its own tariff's assistance (fixed item 6), as a new note does; a note whose tariff or
    // item is gone keeps the default, billed as before. Errors reach the caller.
    TV_WRITE_ENTRY static void AsistentaVeche(const Connection &c);

private:
    // Within a write: when the note is invoiced, rolls back, says the message and returns true.
    bool inchisaRefuz(Transaction &t, const QString &message, int style) const;
    // Refuses (told here, the transaction rolled back) a header deleted or saved elsewhere since
    // it was loaded or last saved here.
    bool schimbataRefuz(Transaction &t, const QString &schimbata = changedRefusal()) const;
    // The writes of Update and Articole2DVI, inside the caller's transaction; scrieAntet gives
    // the header as stored, to be remembered once the save commits.
    QList<Value> scrieAntet(const Connection &cn);
    void scrieDVI(const Connection &cn, int &line);
    UpdatableRecordset randuri(const QString &table) const;
    struct Valori {
        Currency Asistenta;
        qint32 ID_Tarif = 0;
        Value ID_Deviza = Value::null();
        Currency Manipulare;
        qint32 Pk = 0;
        qint32 ID_Beneficiar = 0;
        qint32 ID_Comanda = 0;
        QString Nr;
        QDate Data;
        qint16 NrArticoleDVI = 0;
        Currency Depozitare;
        Currency Comision;
        Currency ValoriPlatite;
        bool HDDepozitare = false;
        bool HDComision = false;
        bool HDManipulare = false;
        bool HDValoriPlatite = false;
        bool HDAsistenta = true;
    };
    // One fixed item of the note's tariff, as stored.
    struct ArticolFix {
        bool exista = false;
        Value Tarif;
        Value InValuta;
        Value CantMax;
        Value PretStandard;
    };
    // The seven fixed items of the tariff ID_Tarif, read in one query; item() throws (3021) for
    // an item the tariff lacks, where the pricing uses it.
    struct ArticoleFixe {
        qint32 tarif = 0;
        ArticolFix items[7];
        const ArticolFix &item(int id) const;
    };
    ArticoleFixe articoleFixe() const;
    // The same for a tariff named apart from the note held (the one stored with it).
    static ArticoleFixe articoleFixe(qint32 tarif);
    // Items 0 and 1: the standard price covers the weight up to CantMax, each whole kilogram above
    // it (the excess rounded halves to even) adds Tarif.
    static Currency rataGreutate(const ArticolFix &a, const ExactDecimal &greutate, bool &InValuta);
    static Currency valAsistenta(const ArticolFix &a, bool &InValuta);
    // Items 4 and 5: the rate and whether it is in currency.
    static Currency valDVI(const ArticolFix &a, bool &InValuta);
    void BoundControl(const QObject *control) override;
    void bindAmount(const QString &name, Currency &member);

    Valori m_v;
    // NrArticoleDVI as the note's row holds it: what the window compares a typed count with.
    qint16 m_nrArticoleDVIStocat = 0;
};
