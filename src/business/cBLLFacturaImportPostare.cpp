/*
 * Keeps an import invoice's general-ledger side: the checks of its lines and header, its posting,
 * its storno and its un-posting. Each public entry point (AddNoteContabile, DeleteNoteContabile,
 * Stornare) first runs quick refusals on the session connection. It then opens a Transaction and
 * checks again under it: whether the invoice was deleted, validated, stornoed or changed
 * elsewhere. Posting works from a header freshly read with GetFactura rather than from the
 * window's values. posteaza writes the note lines, links the note number in CV_Factura_NDI and
 * stamps DataValidare. Un-posting and validation then read the written header row, commit, and
 * hand the row to rememberRow.
 */
#include "cBLLFacturaImport.h"
#include "cBLLFacturaImportImpl.h"

#include "Clock.h"
#include "MessagePresenter.h"
#include "Module1Lookups.h"
#include "Rounding.h"
#include "Transaction.h"
#include "TvError.h"
#include "cBLLNoteContabile.h"


#include <map>

// The invoice in the general ledger: the checks of its lines, its posting, its storno (a copy
// posted the other way) and its un-posting.

using namespace FacturaImportImpl;

namespace {

// Refusal texts shared between the quick checks and the checks under the transaction, so both
// report a case in the same words.
const QString kStornataDeja = QStringLiteral("Factura a fost stornata, nu mai poate fi stornata");
const QString kNevalidataStornare = QStringLiteral("Factura nu este validata, nu poate fi stornata");
const QString kStornoNuSeStorneaza = QStringLiteral("Factura este o factura storno, nu poate fi stornata");
const QString kFaraLinii = QStringLiteral("Factura nu are nicio linie: factura nu poate fi validata");
const QString kStornataDevalidare = QStringLiteral("Factura a fost stornata: stergeti intai factura storno, apoi anulati validarea");

}

// Removes the ledger lines of this invoice's posting on the caller's connection, so it runs inside
// the un-posting transaction. When notes are linked in CV_Factura_NDI, those notes and their links
// go. Otherwise the lines are matched by the stored number and date, falling back to m_v's values
// when the header row is not found.
void cBLLFacturaImport::stergeNote(const Connection &c) const
{
    // The number and date as stored: the ledger rows of an older posting are found by them.
    const Recordset antet = c.query(QStringLiteral("SELECT Nr, Data FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
                                    {Value(m_v.Pk)});
    // Any linked note chooses the first path, and only the linked lines are deleted.
    const qint64 inregistrate = scalarKept(c, QStringLiteral("SELECT count(*) FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"),
                                           {Value(m_v.Pk)}).toLongLong();
    if (inregistrate > 0) {
        // The ledger lines go before the links, because this subquery reads the links that the
        // next statement deletes.
        kept(c, QStringLiteral("DELETE FROM KO_LINII WHERE NDI IN (SELECT NDI FROM CV_Factura_NDI WHERE ID_FacturaImport = ?)"),
             {Value(m_v.Pk)});
        kept(c, QStringLiteral("DELETE FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"), {Value(m_v.Pk)});
        return;
    }
    // Posted before notes were recorded: its number and date, less the notes of other invoices.
    kept(c, QStringLiteral("DELETE FROM KO_LINII WHERE DOC = ? AND DATAINR = ? AND NDI NOT IN (SELECT NDI FROM CV_Factura_NDI)"),
         {antet.recordCount() ? antet.valueAt(0, 0) : Value(m_v.Nr), antet.recordCount() ? antet.valueAt(0, 1) : Value(m_v.Data)});
}

// Returns the first refusal: a closed month, then, only when perioadaCulegere is set, a date
// outside gDataIC–gDataSC. An invalid date shows month and year as 0 in the message.
BllResult cBLLFacturaImport::perioadaRefuz(const QString &ce, bool perioadaCulegere) const
{
    if (Module1::EsteInchisa(m_v.Data))
        return refuz(QStringLiteral("Luna: %1 %2 este inchisa din contabilitate\n%3")
                         .arg(m_v.Data.isValid() ? m_v.Data.month() : 0)
                         .arg(m_v.Data.isValid() ? m_v.Data.year() : 0)
                         .arg(ce));
    // Un-posting and storno pass false here and are refused only for a closed month. Validation of
    // a non-storno invoice passes true.
    if (perioadaCulegere && !Module1::InPerioadaCulegere(m_v.Data))
        return BllResult::refused(QStringLiteral("Data factura trebuie sa fie intre: %1-%2")
                                      .arg(gDataIC.toString(QStringLiteral("dd/MM/yyyy")), gDataSC.toString(QStringLiteral("dd/MM/yyyy"))));
    return BllResult::done();
}

// Checks the detail lines in rowid order and stops at the first incomplete one. It shows which
// fields it lacks and sets Bookmark to that row's rowid so the caller can move the grid there. An
// invoice with no lines passes here; valideaza refuses it separately.
bool cBLLFacturaImport::Valida(Value &Bookmark) const
{
    const Recordset linii = sessionConnection().query(
        QStringLiteral("SELECT rowid, Denumire, Cant, PretFT, PretTFT, RegulaPret, Modificabil, PretValutaFT, ValoareValuta "
                       "FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid"),
        {Value(m_v.Pk)});
    // The line by its place in the grid and its name, the fields by the grid's captions: the
    // clerk finds what to fill in as the grid shows it.
    for (int i = 0; i < linii.recordCount(); ++i) {
        QStringList lipsa;
        const Value denumire = linii.valueAt(i, 1);
        const bool faraNume = denumire.isNull() || denumire.toString().trimmed().isEmpty();
        if (faraNume)
            lipsa << QStringLiteral("Denumire");
        // A quantity equal to a default Currency counts as not filled in.
        if (money(linii.valueAt(i, 2)) == Currency())
            lipsa << QStringLiteral("Cant");
        // A line the tariff priced for its quantity (a flat fee has no unit rate) or whose value was
        // typed is priced by its value; a line without a stored rule still needs its unit price.
        const Value stocata = linii.valueAt(i, 5);
        const Regula regula = regulaLiniei(stocata, linii.valueAt(i, 6), linii.valueAt(i, 7), linii.valueAt(i, 8));
        // Example: a line with stored rule Tarif, PretTFT 150 and PretFT 0 passes. The same line
        // with an empty RegulaPret is refused for "Pret Unitar".
        const bool dupaValoare = !stocata.isNull() && !stocata.toString().trimmed().isEmpty()
            && (regula == Regula::Tarif || regula == Regula::Valoare) && money(linii.valueAt(i, 4)) != Currency();
        if (money(linii.valueAt(i, 3)) == Currency() && !dupaValoare)
            lipsa << QStringLiteral("Pret Unitar");
        if (!lipsa.isEmpty()) {
            // Example: the third line named " Transport " is shown as "3 (Transport)", and a
            // nameless third line as "3".
            const QString linia = faraNume ? QString::number(i + 1)
                                           : QStringLiteral("%1 (%2)").arg(i + 1).arg(denumire.toString().trimmed());
            MsgBoxEx(QStringLiteral("Trebuiesc completate campurile liniei %1: %2").arg(linia, lipsa.join(QStringLiteral(", "))),
                     vbInformation);
            Bookmark = linii.valueAt(i, 0);
            return false;
        }
    }
    return true;
}

// Reads the journal on the session connection, outside any transaction.
QString cBLLFacturaImport::getJurnalFam() const
{
    return jurnal(sessionConnection());
}

// Takes the journal code of the family of the first detail line by rowid; the families of later
// lines are not consulted. When that is null or blank it falls back to KO_PAR.JURFACCLI, trimmed.
// With neither it returns an empty string, which posteaza refuses.
QString cBLLFacturaImport::jurnal(const Connection &cn) const
{
    const Value familie = scalarKept(cn,
                                     QStringLiteral("SELECT f.CODJURNAL FROM CV_Factura_Import_Detalii d "
                                                    "JOIN G_ARTMAG a ON a.CODART = d.ID_Articol JOIN G_FAMART f ON f.COD = a.FAMART "
                                                    "WHERE d.ID_FacturaImport = ? ORDER BY d.rowid LIMIT 1"),
                                     {Value(m_v.Pk)});
    if (!familie.isNull() && !familie.toString().trimmed().isEmpty())
        return familie.toString();
    const Value implicit = scalarKept(cn, QStringLiteral("SELECT JURFACCLI FROM KO_PAR"), {});
    return implicit.isNull() ? QString() : implicit.toString().trimmed();
}

// Checks only for a closed month, not the collection period, then whether a storno exists. The
// first refusal is returned.
BllResult cBLLFacturaImport::RefuzDevalidare() const
{
    if (BllResult r = perioadaRefuz(QStringLiteral("Nu puteti anula validarea unei facturi dintr-o perioada inchisa"), false); !r)
        return r;
    if (Stornata())
        return refuz(kStornataDevalidare);
    return BllResult::done();
}

// The order decides the message: a storno invoice, then one not validated, then one already
// stornoed, and the period last.
BllResult cBLLFacturaImport::RefuzStornare() const
{
    if (m_v.IsStorno)
        return refuz(kStornoNuSeStorneaza);
    if (!Validata())
        return refuz(kNevalidataStornare);
    if (Stornata())
        return refuz(kStornataDeja);
    return perioadaRefuz(QStringLiteral("Nu puteti storna o factura dintr-o perioada inchisa"), false);
}

// line records the phase reached, for the error report. The quick check runs before any lock; the
// same conditions are checked again inside the transaction.
bool cBLLFacturaImport::DeleteNoteContabile()
{
    int line = 10;
    try {
        if (refuzat(nullptr, RefuzDevalidare()))
            return false;
        line = 20;
        Transaction t;
        if (stearsaRefuz(t))
            return false;
        // The storno's reversal would stand alone in the ledger.
        if (stornataRefuz(&t, kStornataDevalidare))
            return false;
        // Only the invoice as shown: un-posted, changed and posted again elsewhere, its new
        // posting is not this one to take.
        if (schimbataRefuz(t))
            return false;
        // Notes are deleted, DataValidare is cleared, and the row is read back, all before commit.
        // Any exception before commit reaches the report without rememberRow being called.
        stergeNote(t.connection());
        // Un-posted, it has no validation date: the lists show the invoice as open again.
        t.connection().execute(QStringLiteral("UPDATE CV_Factura_Import SET DataValidare = NULL WHERE ID_FacturaImport = ?"),
                               {Value(m_v.Pk)});
        // Read inside the transaction, so the remembered row is exactly what the commit makes
        // permanent.
        const QList<Value> scris = storedRow(t.connection(), kTable, Value(m_v.Pk));
        t.commit();
        rememberRow(Value(m_v.Pk), scris);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("DeleteNoteContabile"), kWhere, line);
        return false;
    }
}

// Without a window there is no header to compare, so the unsaved-field check is skipped.
bool cBLLFacturaImport::AddNoteContabile()
{
    return valideaza(nullptr);
}

// Reads the form into a copy, so this object's m_v stays as loaded. import and tarom override
// whatever Controls2Prop set for those two fields.
cBLLFacturaImport::Valori cBLLFacturaImport::antetAratat(const QObject *form, bool import, bool tarom) const
{
    cBLLFacturaImport fereastra;
    fereastra.m_v = m_v;
    fereastra.Controls2Prop(form);
    fereastra.m_v.IsImport = import;
    fereastra.m_v.IsTAROM = tarom;
    return fereastra.m_v;
}

bool cBLLFacturaImport::AddNoteContabile(const QObject *form, bool import, bool tarom)
{
    Valori aratat;
    try {
        // Read before the transaction: a box that does not read fails here, with nothing held.
        aratat = antetAratat(form, import, tarom);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("AddNoteContabile"), kWhere, 5);
        return false;
    }
    return valideaza(&aratat);
}

// Compares the shown header with the stored one, field by field, after normalising each value.
// Text is trimmed, any lei currency compares as empty, and VAT is ignored when not Import. A shown
// client or tariff code of 0 is no change. The table's order matters: antetNesalvat reports the
// first entry found, and NesalvatLaInchidere asks about the first entry with a question.
QList<cBLLFacturaImport::CampNesalvat> cBLLFacturaImport::campuriNesalvate(const Valori &aratat, const Valori &stocat)
{
    const auto text = [](const QString &v) { return v.trimmed(); };
    // Null or empty-text rates count as 0 and are compared by display string, so a null stored
    // rate and a shown 0 are equal.
    const auto curs = [](const Value &v) { return Value(v.isNull() || isEmptyText(v) ? 0.0 : v.toDouble()).toDisplayString(); };
    const auto deviza = [](const QString &v) { return Lei::esteLei(Value(v)) ? QString() : v.trimmed().toUpper(); };
    // Export/Transport carries no VAT whatever the box holds.
    const auto cota = [](const Valori &v) { return v.IsImport ? int(v.CotaTVA) : 0; };
    // A client or tariff its list no longer offers (a closed tariff) leaves its box empty: no
    // other one is shown.
    const auto cod = [](qint32 aratat, qint32 stocat) { return aratat != 0 && aratat != stocat; };
    // The fields that decide the invoice's money also ask before the window closes without them.
    const struct {
        bool schimbat;
        CampNesalvat camp;
    } campuri[] = {
        {text(aratat.Nr) != text(stocat.Nr), {"Nr", "Numarul facturii a fost schimbat si nu a fost salvat", nullptr}},
        {aratat.Data != stocat.Data, {"Data", "Data facturii a fost schimbata si nu a fost salvata", nullptr}},
        {aratat.DataScadenta != stocat.DataScadenta, {"DataScadenta", "Data scadenta a fost schimbata si nu a fost salvata", nullptr}},
        {cod(aratat.ID_Client, stocat.ID_Client),
         {"ID_Client", "Clientul a fost schimbat si nu a fost salvat", "Clientul ales nu a fost salvat. Inchideti fereastra fara el?"}},
        {cod(aratat.ID_Tarif, stocat.ID_Tarif),
         {"ID_Tarif", "Tariful a fost schimbat si nu a fost salvat", "Tariful ales nu a fost salvat. Inchideti fereastra fara el?"}},
        {deviza(aratat.ID_Deviza) != deviza(stocat.ID_Deviza),
         {"ID_Deviza", "Deviza a fost schimbata si nu a fost salvata", "Deviza aleasa nu a fost salvata. Inchideti fereastra fara ea?"}},
        {curs(aratat.Curs) != curs(stocat.Curs),
         {"Curs", "Cursul valutar a fost schimbat si nu a fost salvat", "Cursul valutar nu a fost salvat. Inchideti fereastra fara el?"}},
        {aratat.IsImport != stocat.IsImport,
         {"IsImport", "Tipul facturii (Import sau Export/Transport) a fost schimbat si nu a fost salvat", nullptr}},
        {cota(aratat) != cota(stocat),
         {"CotaTVA", "Cota TVA a fost schimbata si nu a fost salvata", "Cota TVA aleasa nu a fost salvata. Inchideti fereastra fara ea?"}},
        {text(aratat.Observatii) != text(stocat.Observatii), {"Observatii", "Observatiile au fost schimbate si nu au fost salvate", nullptr}},
        {aratat.IsTAROM != stocat.IsTAROM, {"IsTAROM", "Bifa TAROM a fost schimbata si nu a fost salvata", nullptr}},
    };
    QList<CampNesalvat> schimbate;
    for (const auto &c : campuri)
        if (c.schimbat)
            schimbate.append(c.camp);
    return schimbate;
}

// The loop returns on its first pass: only the first changed field's message is reported, followed
// by ": salvati factura inainte de " and inainteDe.
BllResult cBLLFacturaImport::antetNesalvat(const Valori &aratat, const Valori &stocat, const QString &inainteDe)
{
    for (const CampNesalvat &c : campuriNesalvate(aratat, stocat))
        return refuz(QLatin1String(c.schimbat) + QStringLiteral(": salvati factura inainte de ") + inainteDe);
    return BllResult::done();
}

// Returns the question and field name of the first changed field that has a question. Number,
// dates, type, notes and TAROM never ask. With no such field it returns an empty Nesalvat.
cBLLFacturaImport::Nesalvat cBLLFacturaImport::NesalvatLaInchidere(const QObject *form, bool import, bool tarom) const
{
    Valori aratat;
    try {
        aratat = antetAratat(form, import, tarom);
    } catch (const std::exception &) {
        // A box that does not read (letters for the rate) holds what cannot be saved either.
        return {QStringLiteral("Antetul facturii nu a fost salvat. Inchideti fereastra fara el?"), QString()};
    }
    for (const CampNesalvat &c : campuriNesalvate(aratat, m_v))
        if (c.intrebare)
            return {QLatin1String(c.intrebare), QLatin1String(c.camp)};
    return {};
}

// Does the quick checks without a lock: a selected invoice, an open month, and, for a non-storno
// invoice, the collection period. Under the transaction it checks the invoice is not already
// validated or changed elsewhere. It then posts the freshly read header, provided the window
// matches it, the period and rate pass, and the invoice has at least one line of either kind.
bool cBLLFacturaImport::valideaza(const Valori *aratat)
{
    int line = 10;
    try {
        if (m_v.Pk == 0) {
            MsgBoxEx(QStringLiteral("Trebuie sa selectati o factura"), vbInformation);
            return false;
        }
        if (lunaInchisa(QStringLiteral("Nu puteti genera facturi intr-o perioada inchisa")))
            return false;
        // A storno invoice is exempt from the collection period here; only the closed month
        // applies to it.
        if (!m_v.IsStorno && !Module1::InPerioadaCulegere(m_v.Data)) {
            MsgBoxEx(QStringLiteral("Data factura trebuie sa fie intre: %1-%2")
                         .arg(gDataIC.toString(QStringLiteral("dd/MM/yyyy")), gDataSC.toString(QStringLiteral("dd/MM/yyyy"))));
            return false;
        }
        line = 20;
        Transaction t;
        if (validataRefuz(t, QStringLiteral("Factura a fost validata, nu mai puteti valida inca o data")))
            return false;
        // Only the invoice as shown; its number, date, rate and VAT go into the ledger as stored.
        if (schimbataRefuz(t))
            return false;
        // The posting uses this stored copy, not m_v or the window, so unsaved edits never reach
        // the ledger.
        cBLLFacturaImport stocata;
        stocata.GetFactura(m_v.Pk);
        // What the window shows is what goes into the ledger, or nothing does.
        if (aratat && refuzat(&t, antetNesalvat(*aratat, stocata.m_v, QStringLiteral("validare"))))
            return false;
        if (refuzat(&t, stocata.perioadaRefuz(QStringLiteral("Nu puteti genera facturi intr-o perioada inchisa"), !stocata.m_v.IsStorno)))
            return false;
        if (refuzat(&t, faraCurs(t.connection(), stocata.curs(), Value(m_v.Pk), QStringLiteral("factura nu poate fi validata"),
                                 QStringLiteral("factura nu poate fi validata"))))
            return false;
        // An invoice that bills nothing would post a client debit of 0,00.
        const bool areLinii =
            scalarKept(t.connection(),
                       QStringLiteral("SELECT EXISTS (SELECT 1 FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?) "
                                      "OR EXISTS (SELECT 1 FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?)"),
                       {Value(m_v.Pk), Value(m_v.Pk)})
                .toInt()
            != 0;
        if (!areLinii && refuzat(&t, kFaraLinii))
            return false;
        line = 30;
        // A refusal inside posteaza has already been reported through refuzat, so this only
        // returns.
        if (!stocata.posteaza(t))
            return false;
        // The posting stamps the header: this object's own write, the base of its next ones.
        const QList<Value> postata = storedRow(t.connection(), kTable, Value(m_v.Pk));
        t.commit();
        rememberRow(Value(m_v.Pk), postata);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("AddNoteContabile"), kWhere, line);
        return false;
    }
}

// Collects V (line values), T (VAT), P (fixed articles 8 and 4) and the revenue per account. It
// refuses on a missing account, a missing journal or an unbalanced note. It then writes the client
// debit V+T and the credits T, P and each revenue total, then stamps DataValidare. Example: a
// detail line of 100 with VAT 19 on account 704 and fixed article 8 of 50 give V=150, T=19, P=50
// and {704:100`. The credit is 19+50+100=169, which equals V+T.
bool cBLLFacturaImport::posteaza(Transaction &t)
{
    const Connection cn = t.connection();
    // Each refusal goes through refuzat with the transaction, and posteaza returns the negation of
    // its result.
    const auto refuz = [&t](const QString &message) { return !refuzat(&t, message); };
    const QString contClient = gContClient.trimmed();
    if (contClient.isEmpty())
        return refuz(QStringLiteral("Contul clientilor nu este stabilit in parametrii societatii: factura nu poate fi validata"));

    // The lines once, as stored under the write lock, with their revenue accounts: V, T, P and R
    // come from the same numbers.
    Currency V, T;
    Currency P;
    // A std::map orders the revenue lines by account, and lines sharing an account are summed into
    // one credit.
    std::map<QString, Currency> venituri;
    bool faraCont = false;
    // A mapped line with a blank account sets faraCont, and the whole posting is refused rather
    // than that line being dropped.
    const auto laVenit = [&](const Value &cont, Currency valoare) {
        if (cont.isNull() || cont.toString().trimmed().isEmpty())
            faraCont = true;
        else
            venituri[cont.toString().trimmed()] += valoare;
    };
    eachRow(cn,
            QStringLiteral("SELECT x.ID_Articol, x.PretTFT, c.Cont, c.ID_ArticolFix IS NOT NULL, x.TVA "
                           "FROM CV_Factura_Import_Detalii_FIX x LEFT JOIN CV_ArticoleFixeConturi c "
                           "ON c.ID_ArticolFix = x.ID_Articol WHERE x.ID_FacturaImport = ?"),
            {Value(m_v.Pk)}, [&](const Statement &st) {
                const int articol = st.column(0).toInt();
                const Currency valoare = money(st.column(1));
                V += valoare;
                T += money(st.column(4));
                if (articol == 8 || articol == 4)
                    P += valoare;
                // Article 8 never credits revenue. Any other fixed line credits revenue only when
                // it has a mapping row; without one it credits nothing, and the balance check
                // refuses.
                if (articol != 8 && st.column(3).toBool())
                    laVenit(st.column(2), valoare);
            });
    eachRow(cn,
            QStringLiteral("SELECT d.PretTFT, f.CONTVEN, f.COD IS NOT NULL, d.TVA FROM CV_Factura_Import_Detalii d "
                           "LEFT JOIN G_ARTMAG a ON a.CODART = d.ID_Articol LEFT JOIN G_FAMART f ON f.COD = a.FAMART "
                           "WHERE d.ID_FacturaImport = ?"),
            {Value(m_v.Pk)}, [&](const Statement &st) {
                V += money(st.column(0));
                T += money(st.column(3));
                // No article or family: nothing credits it, and the balance refuses.
                if (st.column(2).toBool())
                    laVenit(st.column(1), money(st.column(0)));
            });
    if (faraCont)
        return refuz(QStringLiteral("Un articol al facturii nu are cont de venit (familia articolului sau articolul fix): "
                                    "factura nu poate fi validata"));
    // The VAT account is required only when the lines carry VAT; the same holds for P's account
    // just below.
    if (T != Currency() && gTVAVanzare.trimmed().isEmpty())
        return refuz(QStringLiteral("Contul de TVA colectata nu este stabilit in parametrii societatii: factura nu poate fi validata"));
    if (P != Currency() && gContPlataBeneficiar.trimmed().isEmpty())
        return refuz(QStringLiteral("Contul platilor in numele clientului nu este stabilit in parametrii societatii: "
                                    "factura nu poate fi validata"));
    Currency credit = T + P;
    for (const auto &[cont, r] : venituri)
        credit += r;
    // Catches value credited nowhere, such as a fixed line without a mapping row, before anything
    // is written.
    if (credit != V + T)
        return refuz(QStringLiteral("Nota contabila a facturii nu este echilibrata (debit %1, credit %2): verificati conturile de "
                                    "venit ale articolelor")
                         .arg(VbMath::formatStandard((V + T).toDouble()), VbMath::formatStandard(credit.toDouble())));
    const QString codJurnal = jurnal(cn);
    if (codJurnal.isEmpty())
        return refuz(QStringLiteral("Jurnalul facturilor de client nu este stabilit: factura nu poate fi validata"));

    // Storno: in red, every amount negated; otherwise the sides change places.
    const bool negru = m_v.IsStorno && gStornareNegru;
    const bool inversat = m_v.IsStorno && !gStornareNegru;
    // Currency amounts are written only for non-import invoices in a currency other than lei, and
    // only when the rate is above 0.
    const bool valuta = !Lei::esteLei(Value(m_v.ID_Deviza)) && !m_v.IsImport;
    const double rata = curs();

    cBLLNoteContabile nota;
    cBLLNoteContabile::Valori &n = nota.valori();
    n.Jurnal = codJurnal;
    n.DataInr = m_v.Data;
    n.Doc = m_v.Nr;
    n.Expl = m_v.Observatii;
    // Export/Transport keeps only the first 10 characters of the notes as the document
    // explanation.
    n.DocExplicatie = m_v.IsImport ? m_v.Observatii : m_v.Observatii.left(10);
    n.CotaTVA = m_v.CotaTVA;
    n.DataScad = m_v.DataScadenta.isValid() ? Value(m_v.DataScadenta) : Value::null();
    n.Utilizator = gUserName;
    // Characters 7–8 of gNumeBD; a shorter name gives a shorter or empty code.
    n.CodSucursala = gNumeBD.mid(6, 2);
    // Writes one note line, applying storno handling: negated amounts when gStornareNegru is set,
    // swapped sides otherwise. rotunjit rounds the currency amount half-even to 2 decimals, else
    // to 4. Example at rate 4.9: the client's 119 gives 24.29, and a revenue of 100 gives 20.4082.
    // The first line calls AddNota with false, later lines with true.
    const auto scrie = [&](const QString &cont, Currency suma, bool laDebit, bool rotunjit, bool prima) {
        if (negru)
            suma = -suma;
        if (inversat)
            laDebit = !laDebit;
        n.Cont = cont;
        n.Debit = laDebit ? suma.toDouble() : 0.0;
        n.Credit = laDebit ? 0.0 : suma.toDouble();
        n.cod = QStringLiteral("LEI");
        n.Curs = 0;
        n.DevDebit = n.DevCredit = 0;
        if (valuta && rata > 0) {
            const Currency dev = ExactDecimal::quotient(suma, rata, rotunjit ? 2 : 4, VbMath::RoundMode::HalfEven);
            n.cod = m_v.ID_Deviza;
            n.Curs = rata;
            (laDebit ? n.DevDebit : n.DevCredit) = dev.toDouble();
        }
        // Each line gets its own timestamp.
        n.Timp = Clock::now();
        nota.AddNota(cn, !prima);
    };
    // Marca and Tert go only on the client line and are cleared after it. Cantit is 0 for the
    // client, VAT and P lines and 1 for revenue lines.
    n.Marca = m_v.Nr;
    n.Tert = Value(m_v.ID_Client);
    n.Cantit = 0;
    scrie(contClient, V + T, true, true, true);
    // The note number n holds after the first line is linked to the invoice; stergeNote finds this
    // posting through the link.
    kept(cn, QStringLiteral("INSERT INTO CV_Factura_NDI (ID_FacturaImport, NDI) VALUES (?, ?)"), {Value(m_v.Pk), Value(n.NDI)});
    n.Marca = QString();
    n.Tert = Value::null();
    if (T != Currency())
        scrie(gTVAVanzare.trimmed(), T, false, true, false);
    if (P != Currency())
        scrie(gContPlataBeneficiar.trimmed(), P, false, true, false);
    n.Cantit = 1;
    for (const auto &[cont, r] : venituri)
        scrie(cont, r, false, false, false);
    // The validation stamp is the clock time, not the invoice date; un-posting sets it back to
    // NULL.
    kept(cn, QStringLiteral("UPDATE CV_Factura_Import SET DataValidare = ? WHERE ID_FacturaImport = ?"),
         {Value(Clock::now()), Value(m_v.Pk)});
    return true;
}

// With ||, a refusal for not being validated skips the storno check, so only one message is shown.
bool cBLLFacturaImport::stornareRefuz(Transaction *t) const
{
    return validareRefuz(t, true, kNevalidataStornare) || stornataRefuz(t, kStornataDeja);
}

// Quick refusals come first, then the same checks again under the transaction. It then inserts a
// storno header copied from the stored invoice, copies both kinds of lines, links the pair and
// posts the copy. Nothing is committed unless the posting succeeds.
bool cBLLFacturaImport::Stornare()
{
    int line = 10;
    try {
        if (refuzat(nullptr, RefuzStornare()))
            return false;
        line = 20;
        Transaction t;
        const Connection cn = t.connection();
        // Again under the write lock: another workstation may have deleted, un-posted or stornoed it,
        // or un-posted, changed and posted it again: the storno reverses only the invoice as shown.
        if (stearsaRefuz(t) || stornareRefuz(&t) || schimbataRefuz(t))
            return false;
        line = 30;
        const qint32 original = m_v.Pk;
        // The copy is of the stored header, inserted in this transaction: a failure reaches the
        // report below, after the whole of it is rolled back.
        cBLLFacturaImport stocata;
        stocata.GetFactura(original);
        // Only the closed month is checked; the collection period does not limit a storno.
        if (refuzat(&t, stocata.perioadaRefuz(QStringLiteral("Nu puteti storna o factura dintr-o perioada inchisa"), false)))
            return false;
        // Set before the insert, so the new header is stored as a storno; insereaza returns its
        // key.
        stocata.m_v.IsStorno = true;
        const qint32 storno = stocata.insereaza(cn);
        // Line amounts are copied with their signs unchanged, since the reversal comes from
        // posteaza through IsStorno. Total is recomputed as PretTFT+TVA with nulls as 0; PretTFT
        // 100 with a null TVA gives Total 100.
        line = 40;
        // Each line with the rule that priced it and the tariff's value in currency it kept.
        cn.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Cant, PretValutaFT, PretFT, "
                                  "PretTFT, TVA, Modificabil, Denumire, Total, ValoareValuta, RegulaPret) "
                                  "SELECT ?, ID_Articol, Cant, PretValutaFT, PretFT, PretTFT, TVA, Modificabil, Denumire, "
                                  "coalesce(PretTFT, 0) + coalesce(TVA, 0), ValoareValuta, RegulaPret "
                                  "FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid"),
                   {Value(storno), Value(original)});
        line = 50;
        // Fixed lines copy only these columns; they have no Modificabil, ValoareValuta or
        // RegulaPret.
        cn.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Cant, PretValutaFT, PretFT, "
                                  "PretTFT, TVA, Denumire) SELECT ?, ID_Articol, Cant, PretValutaFT, PretFT, PretTFT, TVA, Denumire "
                                  "FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ? ORDER BY rowid"),
                   {Value(storno), Value(original)});
        line = 60;
        // Records which storno belongs to which original.
        cn.execute(QStringLiteral("INSERT INTO CV_Factura_Storno (ID_Factura, ID_FacturaStorno) VALUES (?, ?)"),
                   {Value(original), Value(storno)});
        line = 70;
        // Reloaded through the same transaction, so posteaza sees the storno flag and the copied
        // lines under the new key.
        cBLLFacturaImport inversa;
        inversa.GetFactura(storno);
        if (!inversa.posteaza(t))
            return false;
        line = 80;
        // Header, lines, link and notes become permanent together.
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Stornare"), kWhere, line);
        return false;
    }
}
