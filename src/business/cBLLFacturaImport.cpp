/*
 * Implements the import invoice record: named properties bound to the header fields in m_v,
 * loading, saving and deleting, and the lists and totals its windows read. GetFactura reads the
 * header and remembers that row together with a redenomination mark, and the write checks compare
 * the stored row against what was remembered. Update runs through scrie, which opens a
 * transaction, commits only when the operation succeeds, and restores the properties and the
 * remembered row on a refusal or an exception. Delete checks its refusals before the transaction
 * and again inside it. The sales list adds both kinds of line, negated for a storno, and names the
 * invoices whose sums exceed the money range when that query fails.
 */
#include "cBLLFacturaImport.h"
#include "cBLLFacturaImportImpl.h"

#include "Clock.h"
#include "DataError.h"
#include "DateUtil.h"
#include "Currency.h"
#include "CursValutar.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "Rounding.h"
#include "Transaction.h"
#include "TvError.h"

#include <QObject>

// The record itself: its properties, load, save and delete, the refusals its writes share, its
// lists and totals. Its lines, prices and posting have files of their own
// (cBLLFacturaImportLinii.cpp, cBLLFacturaImportPret.cpp, cBLLFacturaImportPostare.cpp).

using namespace FacturaImportImpl;

namespace {

// Adds the value and VAT of every row of the article lines (the window's grid).
void adunaLinii(const Recordset &linii, Currency &Valoare, Currency &TVA)
{
    // fieldIndex gives a negative index for an absent column, so a grid without either column is
    // refused before anything is added.
    const int valoare = linii.fieldIndex(QStringLiteral("PretTFT"));
    const int tva = linii.fieldIndex(QStringLiteral("TVA"));
    if (valoare < 0 || tva < 0)
        throw TvError(3265, QStringLiteral("Liniile facturii nu au coloanele PretTFT si TVA"));
    // The totals are added to and never reset here: GetTotalFactura zeroes them and adds the fixed
    // lines first.
    for (int i = 0; i < linii.recordCount(); ++i) {
        Valoare += money(linii.valueAt(i, valoare));
        TVA += money(linii.valueAt(i, tva));
    }
}

// One row per invoice of an existing client. A storno keeps its lines as the invoice it reverses
// had them, so its amounts count negative: sales and turnover net the reversal out. Its amounts are
// money sums exact to the ten-thousandth, as printed, of both kinds of line at once; each is summed
// for a listed invoice only, so an invoice outside the condition never fails the list.
QString sumaLinii(const char *column)
{
    const QString c = QLatin1String(column);
    // UNION ALL keeps two lines with equal amounts as two terms, where UNION would merge them.
    // COALESCE gives 0 for an invoice with no lines. Example: a storno with lines of 100 and 50
    // lists -150.
    return QStringLiteral("CASE WHEN CV_Factura_Import.IsStorno THEN -1 ELSE 1 END * COALESCE((SELECT MONEYSUM(s.v) FROM ("
                          "SELECT d.%1 AS v FROM CV_Factura_Import_Detalii d "
                          "WHERE d.ID_FacturaImport = CV_Factura_Import.ID_FacturaImport "
                          "UNION ALL SELECT x.%1 FROM CV_Factura_Import_Detalii_FIX x "
                          "WHERE x.ID_FacturaImport = CV_Factura_Import.ID_FacturaImport) s), 0)").arg(c);
}

// The inner join leaves out any invoice whose ID_Client has no matching ko_ter.COD.
const QString kVanzariDin = QStringLiteral(
    " FROM CV_Factura_Import INNER JOIN ko_ter ON CV_Factura_Import.ID_Client = ko_ter.COD");

// getFacturiVanzari appends the caller's WHERE condition after this FROM clause.
const QString kVanzari = QStringLiteral(
    "SELECT ko_ter.NUME, CV_Factura_Import.ID_Deviza, CV_Factura_Import.Data, CV_Factura_Import.Nr, "
    "CV_Factura_Import.CotaTVA, CV_Factura_Import.Curs, CV_Factura_Import.Observatii, ")
    + sumaLinii("PretTFT") + QStringLiteral(" AS TotalFT, ") + sumaLinii("TVA") + QStringLiteral(" AS TVA") + kVanzariDin;

// The listed invoices whose lines add up beyond what money can hold, named for the user: the same
// condition, the sums taken as plain numbers (which never fail). Empty when there is none.
QString facturiPesteDomeniu(const Connection &cn, const QString &sCriteria, const QList<Value> &params)
{
    // total() sums as a floating-point number and gives 0.0 when there are no rows, so this query
    // still runs where MONEYSUM fails.
    const auto suma = [](const char *column) {
        return QStringLiteral("(SELECT total(s.v) FROM (SELECT d.%1 AS v FROM CV_Factura_Import_Detalii d "
                              "WHERE d.ID_FacturaImport = CV_Factura_Import.ID_FacturaImport "
                              "UNION ALL SELECT x.%1 FROM CV_Factura_Import_Detalii_FIX x "
                              "WHERE x.ID_FacturaImport = CV_Factura_Import.ID_FacturaImport) s)")
            .arg(QLatin1String(column));
    };
    // Uses the same FROM and join as kVanzari, so the caller's condition and parameters bind the
    // same way. The columns are Nr, Data, NUME and the two sums, read below as indexes 0 to 4.
    QString sql = QStringLiteral("SELECT CV_Factura_Import.Nr, CV_Factura_Import.Data, ko_ter.NUME, ") + suma("PretTFT")
        + QStringLiteral(", ") + suma("TVA") + kVanzariDin;
    if (!sCriteria.isEmpty())
        sql += QStringLiteral(" WHERE ") + sCriteria;
    // Ordered by date and then number, so the message names the invoices in that order.
    const Recordset r = cn.query(sql + QStringLiteral(" ORDER BY CV_Factura_Import.Data, CV_Factura_Import.Nr"), params);
    QStringList facturi;
    for (int i = 0; i < r.recordCount(); ++i) {
        // An invoice is named only when at least one of its two sums cannot be held as Currency.
        if (Currency::canHold(r.valueAt(i, 3).toDouble()) && Currency::canHold(r.valueAt(i, 4).toDouble()))
            continue;
        // A Null date is shown as empty text in the entry.
        const Value data = r.valueAt(i, 1);
        facturi << QStringLiteral("nr. %1 din %2 (%3)")
                       .arg(r.valueAt(i, 0).toString(), data.isNull() ? QString() : DateUtil::formatLocal(data.toDate()),
                            r.valueAt(i, 2).toString());
    }
    if (facturi.isEmpty())
        return QString();
    // The wording is singular for exactly one invoice and plural otherwise. The entries are joined
    // with commas before the fixed maximum is appended.
    return (facturi.size() == 1 ? QStringLiteral("Factura %1 are liniile insumate peste suma maxima admisa")
                                : QStringLiteral("Facturile %1 au liniile insumate peste suma maxima admisa"))
               .arg(facturi.join(QStringLiteral(", ")))
        + QStringLiteral(" (922.337.203.685.477,5807). Corectati liniile facturii, apoi refaceti raportul.");
}
// The delete refusals below use this message for an invoice that a storno reverses.
const QString kStornataNuStergeti = QStringLiteral("Factura este stornata, nu o puteti sterge");
const QString kValidataStergere = QStringLiteral("Factura este validata");
// Used by nevalidata and by the line write check whenever IsStorno is set on the stored row.
const QString kStornoCopie = QStringLiteral("Factura storno ramane o copie a facturii stornate: nu o puteti modifica, o puteti "
                                            "doar valida sau sterge");

// A header's rate is none (Null, empty, 0 as older rows keep it) or a rate; anything else is
// refused with the rate's message.
BllResult cursAdmis(const Value &curs)
{
    // Example: Null, "" or 0 passes unchecked. 4.97 goes to CursValutar::Refuz, and an empty
    // reason from it means the rate is accepted.
    if (curs.isNull() || isEmptyText(curs) || curs.toDouble() == 0)
        return BllResult::done();
    const QString motiv = CursValutar::Refuz(curs.toDouble());
    return motiv.isEmpty() ? BllResult::done() : refuz(motiv);
}

// True while the invoice appears in qryFacturiValidate. The connection is a parameter so that a
// caller can check inside its own transaction.
bool validataPe(const Connection &c, qint32 pk)
{
    return scalarKept(c, QStringLiteral("SELECT EXISTS (SELECT 1 FROM qryFacturiValidate WHERE ID_FacturaImport = ?)"), {Value(pk)})
        .toBool();
}

// Reads the IsStorno flag of the stored header, not the one held in m_v.
bool stornoPe(const Connection &c, qint32 pk)
{
    return scalarKept(c, QStringLiteral("SELECT IsStorno FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {Value(pk)}).toBool();
}

}

// Each header column is bound to its field in m_v. Pk and PkName can be read but not set, and
// setting them throws error 383.
cBLLFacturaImport::cBLLFacturaImport() : cBLLBase(PkName(), QString())
{
    bindMember(QStringLiteral("DataScadenta"), m_v.DataScadenta);
    bindMember(QStringLiteral("ID_Tarif"), m_v.ID_Tarif);
    bindMember(QStringLiteral("IsImport"), m_v.IsImport);
    bindMember(QStringLiteral("IsTAROM"), m_v.IsTAROM);
    bindMember(QStringLiteral("IsStorno"), m_v.IsStorno);
    bindMember(QStringLiteral("Observatii"), m_v.Observatii);
    bindMember(QStringLiteral("Explicatie"), m_v.Explicatie);
    defineProperty(QStringLiteral("Pk"), [this] { return Value(m_v.Pk); },
                   [](const Value &) { throw TvError(383, QStringLiteral("Property is read-only: Pk")); });
    defineProperty(QStringLiteral("PkName"), [] { return Value(PkName()); },
                   [](const Value &) { throw TvError(383, QStringLiteral("Property is read-only: PkName")); });
    bindMember(QStringLiteral("ID_Client"), m_v.ID_Client);
    bindMember(QStringLiteral("ID_Deviza"), m_v.ID_Deviza);
    bindMember(QStringLiteral("Data"), m_v.Data);
    bindMember(QStringLiteral("Nr"), m_v.Nr);
    defineProperty(QStringLiteral("CotaTVA"), [this] { return Value(int(m_v.CotaTVA)); }, [this](const Value &v) {
        if (v.isNull())
            throw TvError(94, QStringLiteral("Invalid use of Null"));
        double number = 0;
        if (isEmptyText(v))
            number = 0;
        else if (v.isString() && VbMath::parseLocaleNumber(v.toString().trimmed(), &number))
            ;
        else
            number = v.toDouble();
        m_v.CotaTVA = VbMath::CByte(number);
    });
    // Null, empty text or blank text stores Null, meaning no rate. Text must parse as a locale
    // number or the setter throws a type mismatch; any other value is stored as a double.
    defineProperty(QStringLiteral("Curs"), [this] { return m_v.Curs; }, [this](const Value &v) {
        if (v.isNull() || isEmptyText(v) || (v.isString() && v.toString().trimmed().isEmpty())) {
            m_v.Curs = Value::null();
            return;
        }
        if (v.isString()) {
            double number = 0;
            if (!VbMath::parseLocaleNumber(v.toString().trimmed(), &number))
                throw TvError(13, QStringLiteral("Type mismatch"));
            m_v.Curs = Value(number);
            return;
        }
        m_v.Curs = Value(v.toDouble());
    });
    bindMember(QStringLiteral("InLei"), m_v.InLei);
}

// Gives 0.0 for a Null or empty rate, the same "no rate" that cursAdmis accepts.
double cBLLFacturaImport::curs() const
{
    return m_v.Curs.isNull() || m_v.Curs.isEmpty() ? 0.0 : m_v.Curs.toDouble();
}

void cBLLFacturaImport::GetFactura(qint32 Pk)
{
    const Connection cn = sessionConnection();
    // The mark before the row: a redenomination in between refuses the later writes.
    const Value marca = marcaDenominare(cn);
    m_recordset = cn.query(QStringLiteral("SELECT * FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {Value(Pk)});
    // Reset comes before the copy, so an id with no stored row leaves the defaults from Reset
    // instead of the previous invoice.
    Reset();
    rememberRow(m_recordset, marca);
    Recordset2Prop(m_recordset);
}

void cBLLFacturaImport::Recordset2Prop(const Recordset &recordset)
{
    try {
        // An empty or absent recordset leaves the properties unchanged.
        if (recordset.isNone() || recordset.bof() || recordset.eof())
            return;
        // Pk is set on its own because its property is read-only and copyFromRecordset does not
        // set it.
        m_v.Pk = recordset.value(PkName()).toInt();
        copyFromRecordset(recordset);
    } catch (const std::exception &e) {
        // Errors are reported and swallowed, so the caller continues with whatever fields were
        // already copied.
        ErrorReport::report(e, QStringLiteral("Recordset2Prop"), kWhere, 10);
    }
}

// Gives a new invoice today's date, amounts in lei, no rate, no client and a VAT rate of 0.
void cBLLFacturaImport::Reset()
{
    m_v.CotaTVA = 0;
    m_v.Curs = Value::null();
    m_v.Data = Clock::today();
    m_v.ID_Client = 0;
    m_v.ID_Deviza.clear();
    m_v.Explicatie.clear();
    m_v.InLei = true;
    m_v.Nr.clear();
    m_v.IsStorno = false;
    m_v.Pk = 0;
}

void cBLLFacturaImport::Controls2Prop(const QObject *form)
{
    cBLLBase::Controls2Prop(form);
}

// Returns false after a refusal or a reported error. On success Pk holds the new key.
bool cBLLFacturaImport::Add()
{
    int line = 10;
    try {
        // A storno skips the rate check: it keeps the rate of the invoice it reverses.
        if (!m_v.IsStorno && refuzat(nullptr, cursAdmis(m_v.Curs)))
            return false;
        Transaction t;
        // The insert and the UserName stamp share one transaction, so neither remains without the
        // other.
        const qint32 key = insereaza(t.connection());
        line = 20;
        // The row is read back before commit and remembered as loaded, so a later Update compares
        // against what was written, stamp included.
        const QList<Value> scris = storedRow(t.connection(), kTable, Value(key));
        t.commit();
        // Pk is set only after commit, so a failure leaves the object still describing the unsaved
        // invoice.
        m_v.Pk = key;
        rememberRow(Value(key), scris);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Add"), kWhere, line);
        return false;
    }
}

qint32 cBLLFacturaImport::insereaza(const Connection &cn) const
{
    const qint32 key = insertRow(cn, kTable);
    kept(cn, QStringLiteral("UPDATE CV_Factura_Import SET UserName = ? WHERE ID_FacturaImport = ?"), {Value(gUserName), Value(key)});
    return key;
}

// A deleted invoice is refused first, and only an existing one is then checked for validation.
bool cBLLFacturaImport::validataRefuz(Transaction &t, const QString &message) const
{
    return stearsaRefuz(t) || validareRefuz(&t, false, message);
}

// Refuses when the validation state differs from validataCeruta. Example: validataCeruta false on
// a validated invoice is refused with message. With t the check uses the transaction's connection,
// otherwise the session's.
bool cBLLFacturaImport::validareRefuz(Transaction *t, bool validataCeruta, const QString &message) const
{
    if ((t ? validata(t->connection()) : Validata()) == validataCeruta)
        return false;
    return refuzat(t, message);
}

// Refuses with kStearsa once no header row with this Pk remains.
bool cBLLFacturaImport::stearsaRefuz(Transaction &t) const
{
    if (scalarKept(t.connection(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM CV_Factura_Import WHERE ID_FacturaImport = ?)"),
                   {Value(m_v.Pk)})
            .toBool())
        return false;
    return refuzat(&t, kStearsa);
}

bool cBLLFacturaImport::schimbataRefuz(Transaction &t) const
{
    return refuzat(&t, schimbata(t.connection()));
}

// Accepts only while the stored row still equals the row remembered at load or at the last write.
BllResult cBLLFacturaImport::schimbata(const Connection &c) const
{
    return asRemembered(c, kTable, Value(m_v.Pk)) ? BllResult::done() : refuz(kSchimbata);
}

// The first matching case decides the message: deleted, then validated, then storno.
BllResult cBLLFacturaImport::nevalidata(const Connection &c) const
{
    if (storedRow(c, kTable, Value(m_v.Pk)).isEmpty())
        return refuz(kStearsa);
    if (validataPe(c, m_v.Pk))
        return refuz(kValidataNuModificati);
    if (stornoPe(c, m_v.Pk))
        return refuz(kStornoCopie);
    return BllResult::done();
}

// The comparison with the remembered row is made only after nevalidata accepts.
BllResult cBLLFacturaImport::caIncarcata(const Connection &c) const
{
    const BllResult r = nevalidata(c);
    return r ? schimbata(c) : r;
}

QString cBLLFacturaImport::MesajSchimbata()
{
    return kSchimbata;
}

// Stornata reads through the session connection even when t is given; t is passed only to refuzat.
bool cBLLFacturaImport::stornataRefuz(Transaction *t, const QString &message) const
{
    if (!Stornata())
        return false;
    return refuzat(t, message);
}

bool cBLLFacturaImport::Update()
{
    // Goes through scrie, so a refusal or an error restores the properties that were set before
    // the call.
    return scrie(QStringLiteral("Update"), [this](Transaction &t, int &line) { return update(t, line); });
}

BllResult cBLLFacturaImport::update(Transaction &t, int &line)
{
    line = 10;
    // An invoice never saved is refused with an empty message.
    if (m_v.Pk == 0)
        return BllResult::refused(QString());
    // The rate is checked before any reading, inside the same transaction.
    if (BllResult r = cursAdmis(m_v.Curs); !r)
        return r;
    line = 20;
    const Connection cn = t.connection();
    if (BllResult r = caIncarcata(cn); !r)
        return r;
    line = 30;
    // Nothing is written unless caIncarcata accepted: the invoice still exists, is neither
    // validated nor a storno, and is stored as it was loaded.
    updateRow(cn, kTable, Value(m_v.Pk));
    cn.execute(QStringLiteral("UPDATE CV_Factura_Import SET UserName = ? WHERE ID_FacturaImport = ?"),
               {Value(gUserName), Value(m_v.Pk)});
    // The row just written becomes the remembered one, so a second Update from the same object is
    // not refused as changed elsewhere.
    rememberRow(Value(m_v.Pk), storedRow(cn, kTable, Value(m_v.Pk)));
    line = 40;
    return BllResult::done();
}

bool cBLLFacturaImport::scrie(const QString &procedure, const std::function<BllResult(Transaction &, int &)> &op)
{
    // The properties, key and remembered row are copied before the operation and restored after an
    // exception or a refusal, so a failed save leaves the object as it was loaded.
    const Valori inainte = m_v;
    const Value cheie = rememberedKey();
    const QList<Value> incarcat = rememberedRow();
    int line = 10;
    BllResult r;
    try {
        Transaction t;
        r = op(t, line);
        // The transaction is committed only when the operation returns success; a refusal rolls
        // back any writes already made.
        if (r)
            t.commit();
        else
            t.rollback();
    } catch (const std::exception &e) {
        m_v = inainte;
        rememberRow(cheie, incarcat);
        ErrorReport::report(e, procedure, kWhere, line);
        return false;
    }
    if (r)
        return true;
    m_v = inainte;
    rememberRow(cheie, incarcat);
    // The refusal is handed to refuzat, and its result, inverted, is what the caller gets.
    return !refuzat(nullptr, r);
}

bool cBLLFacturaImport::scrieNevalidata(const QString &procedure, const std::function<BllResult(Transaction &, int &)> &op)
{
    // An unsaved invoice returns false without any message.
    if (m_v.Pk == 0)
        return false;
    // nevalidata runs inside the transaction, before op, on the same connection.
    return scrie(procedure, [&](Transaction &t, int &line) {
        const BllResult r = nevalidata(t.connection());
        return r ? op(t, line) : r;
    });
}

// Returns true after showing the message when the month of Data is closed; ce is appended as the
// last line. An invalid date shows month and year as 0.
bool cBLLFacturaImport::lunaInchisa(const QString &ce) const
{
    if (!Module1::EsteInchisa(m_v.Data))
        return false;
    MsgBoxEx(QStringLiteral("Luna: %1 %2 este inchisa din contabilitate\n%3")
                 .arg(m_v.Data.isValid() ? m_v.Data.month() : 0)
                 .arg(m_v.Data.isValid() ? m_v.Data.year() : 0)
                 .arg(ce),
             vbExclamation);
    return true;
}

bool cBLLFacturaImport::stergereRefuz(Transaction *t) const
{
    // Only a non-storno invoice is refused for being validated. An invoice that a storno reverses
    // is refused whatever its kind.
    return (!m_v.IsStorno && validareRefuz(t, false, kValidataStergere))
        || stornataRefuz(t, kStornataNuStergeti);
}

// The same order as stergereRefuz, read without a transaction, plus the closed-period check for a
// storno.
BllResult cBLLFacturaImport::RefuzStergere() const
{
    if (!m_v.IsStorno && Validata())
        return refuz(kValidataStergere);
    if (Stornata())
        return refuz(kStornataNuStergeti);
    if (m_v.IsStorno)
        return perioadaRefuz(QStringLiteral("Nu puteti sterge o factura storno dintr-o perioada inchisa"), false);
    return BllResult::done();
}

bool cBLLFacturaImport::Delete()
{
    // -1 and no list mean the check against a list row is skipped.
    return sterge(nullptr, -1);
}

bool cBLLFacturaImport::DeleteDinLista(const Recordset &lista, int rand)
{
    return sterge(&lista, rand);
}

// Every check runs before any delete, and the deletes of one invoice commit together or not at
// all.
bool cBLLFacturaImport::sterge(const Recordset *lista, int rand)
{
    int line = 10;
    try {
        if (m_v.Pk == 0) {
            MsgBoxEx(QStringLiteral("Trebuie sa selectati o factura"), vbInformation);
            return false;
        }
        if (refuzat(nullptr, RefuzStergere()))
            return false;
        line = 20;
        Transaction t;
        const Connection cn = t.connection();
        // Checked again under the write lock: another workstation may have deleted, posted or
        // stornoed it.
        if (stearsaRefuz(t) || stergereRefuz(&t) || schimbataRefuz(t))
            return false;
        // From a list: only the invoice its row shows, not one saved or put under its key since.
        if (lista && !randCaAfisat(cn, kTable, PkName(), Value(m_v.Pk), *lista, rand)
            && refuzat(&t, QStringLiteral("Factura a fost modificata sau stearsa la alta statie de lucru ! Nu a fost stearsa; "
                                          "reincarcati lista.")))
            return false;
        // The lines and the links to calculation notes go before the header.
        line = 30;
        const Value key(m_v.Pk);
        cn.execute(QStringLiteral("DELETE FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?"), {key});
        cn.execute(QStringLiteral("DELETE FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"), {key});
        cn.execute(QStringLiteral("DELETE FROM CV_Factura_Note_Calculatie WHERE ID_Factura = ?"), {key});
        line = 40;
        // A storno removes its notes through stergeNote and its own link in CV_Factura_Storno. Any
        // other invoice removes its CV_Factura_NDI rows.
        if (m_v.IsStorno) {
            stergeNote(cn);
            cn.execute(QStringLiteral("DELETE FROM CV_Factura_Storno WHERE ID_FacturaStorno = ?"), {key});
        } else {
            cn.execute(QStringLiteral("DELETE FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"), {key});
        }
        line = 50;
        // The header goes last, after every row that refers to it.
        cn.execute(QStringLiteral("DELETE FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {key});
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Delete"), kWhere, line);
        return false;
    }
}

// Only invoices not in qryFacturiValidate, newest date first.
Recordset cBLLFacturaImport::getFacturi() const
{
    return Module1::getDisconectedRecordset(
        QStringLiteral("SELECT * FROM CV_Factura_Import WHERE ID_FacturaImport NOT IN "
                       "(SELECT ID_FacturaImport FROM qryFacturiValidate) ORDER BY Data DESC"));
}

// The condition and its parameters come from the caller and are appended as the WHERE clause.
Recordset cBLLFacturaImport::getFacturiVanzari(const QString &sCriteria, const QList<Value> &params)
{
    try {
        QString sql = kVanzari;
        if (!sCriteria.isEmpty())
            sql += QStringLiteral(" WHERE ") + sCriteria;
        // Queries on a connection of its own opened from gConnectionString, not the session
        // connection.
        const Connection cn = Connection::openConnectionString(gConnectionString);
        try {
            return cn.query(sql, params);
        } catch (const TvError &) {
            // A listed invoice beyond the money range is named; any other failure is reported.
            QString peste;
            try {
                // A failure while naming the invoices is dropped, so the original error is the one
                // rethrown and reported.
                peste = facturiPesteDomeniu(cn, sCriteria, params);
            } catch (const std::exception &) {
            }
            if (peste.isEmpty())
                throw;
            MsgBoxEx(peste, vbExclamation);
            // After the invoices are named, the caller gets an empty recordset instead of an error
            // report.
            return Recordset();
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("getFacturiVanzari"), kWhere, 10);
        return Recordset();
    }
}

// An unsaved invoice gets an empty list.
Recordset cBLLFacturaImport::getNoteCalculatie() const
{
    if (m_v.Pk == 0)
        return Recordset();
    // Lists the client's calculation notes that are free or linked to this invoice, except those
    // whose linked invoice has been stornoed. Inchisa is DA for a linked note, and DEVIZA shows
    // LEI when lei() holds for the note's currency.
    return Module1::getDisconectedRecordset(
        QStringLiteral("SELECT n.ID_NotaCalculatie, n.Nr, n.Data, "
                       "CASE WHEN l.ID_NotaCalculatie IS NULL THEN 'NU' ELSE 'DA' END AS Inchisa, n.ID_Beneficiar, "
                       "l.ID_Factura, s.ID_FacturaStorno, CASE WHEN %1 THEN 'LEI' ELSE n.ID_Deviza END AS DEVIZA "
                       "FROM CV_Nota_Calculatie n "
                       "LEFT JOIN CV_Factura_Note_Calculatie l ON n.ID_NotaCalculatie = l.ID_NotaCalculatie "
                       "LEFT JOIN CV_Factura_Storno s ON l.ID_Factura = s.ID_Factura "
                       "WHERE s.ID_FacturaStorno IS NULL AND (l.ID_Factura IS NULL OR l.ID_Factura = ?) "
                       "AND n.ID_Beneficiar = ? ORDER BY n.Data, n.ID_NotaCalculatie")
            .arg(lei("n.ID_Deviza")),
        {Value(m_v.Pk), Value(m_v.ID_Client)});
}

Recordset cBLLFacturaImport::getFacturaEmpty() const
{
    // WHERE 0 matches no row, so the result carries only the header's columns.
    return sessionConnection().query(QStringLiteral("SELECT * FROM CV_Factura_Import WHERE 0"));
}

Recordset cBLLFacturaImport::GetDetaliiFIXE() const
{
    // Total is computed per line as TVA + PretTFT; rowid keeps the order in which the lines were
    // inserted.
    return sessionConnection().query(
        QStringLiteral("SELECT rowid, *, TVA + PretTFT AS Total FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ? "
                       "ORDER BY rowid"),
        {Value(m_v.Pk)});
}

UpdatableRecordset cBLLFacturaImport::GetDetalii() const
{
    // The lines have no key of their own: the grid writes them back by rowid, and the whole row as
    // read, so a rowid reused by another line (of this invoice or another) is never written.
    UpdatableRecordset rs = sessionConnection().queryUpdatable(
        QStringLiteral("SELECT rowid, * FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid"),
        {Value(m_v.Pk)});
    // A conflict when a line is written back shows the same message as a header changed elsewhere.
    rs.setConflictMessage(kSchimbata);
    // A line is priced at the invoice's rate as loaded: it is written only on that invoice, as it
    // was loaded (deleted, saved elsewhere or redenominated since, it is to be opened again);
    // posted elsewhere, it says so.
    rs.setWriteCheck([pk = m_v.Pk, caIncarcata = asLoadedCheck(kTable, Value(m_v.Pk), kSchimbata, kSchimbata)](const Connection &cn) {
        // Validated first, then changed since loading (caIncarcata throws), then storno; the first
        // failing check is the one reported.
        if (validataPe(cn, pk))
            throw TvError(DataError::WriteRefused, kValidataNuModificati);
        caIncarcata(cn);
        if (stornoPe(cn, pk))
            throw TvError(DataError::WriteRefused, kStornoCopie);
    });
    // Every change of a line is priced here, at the header as loaded: the line is written only on it.
    rs.setRowRule(ColoanePret(), [antet = antetPret()](RowChange &rand) { PretuiesteRand(rand, antet); });
    // The caller owns the recordset with its checks and its pricing rule attached.
    return rs;
}

bool cBLLFacturaImport::GetTotalFactura(Currency &Valoare, Currency &TVA, const Recordset *rstDetalii) const
{
    int line = 10;
    try {
        const Connection cn = sessionConnection();
        Valoare = Currency();
        TVA = Currency();
        const auto suma = [&](const QString &table) {
            Statement st(cn, QStringLiteral("SELECT PretTFT, TVA FROM %1 WHERE ID_FacturaImport = ?").arg(table), Statement::Reuse::Kept);
            st.bind({Value(m_v.Pk)});
            while (st.step()) {
                Valoare += money(st.column(0));
                TVA += money(st.column(1));
            }
        };
        // The fixed lines always come from the database, since the grid carries only the article
        // lines.
        suma(QStringLiteral("CV_Factura_Import_Detalii_FIX"));
        line = 20;
        // Without a usable grid the stored article lines are added; with one, the grid's rows,
        // unsaved edits included, are added instead.
        if (!rstDetalii || rstDetalii->isNone()) {
            suma(QStringLiteral("CV_Factura_Import_Detalii"));
            return true;
        }
        line = 30;
        adunaLinii(*rstDetalii, Valoare, TVA);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("GetTotalFactura"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::Validata() const
{
    // Read through the session connection, outside any transaction.
    return validata(sessionConnection());
}

bool cBLLFacturaImport::validata(const Connection &c) const
{
    return validataPe(c, m_v.Pk);
}

bool cBLLFacturaImport::Stornata() const
{
    // True when some storno names this invoice as the one it reverses.
    return scalarKept(sessionConnection(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM CV_Factura_Storno WHERE ID_Factura = ?)"),
                      {Value(m_v.Pk)})
        .toBool();
}

QString cBLLFacturaImport::getNrDVI() const
{
    // The DVI numbers of the import orders behind the linked notes, in the order the links were
    // inserted.
    const Recordset r = sessionConnection().query(
        QStringLiteral("SELECT o.NrDVI FROM CV_Factura_Note_Calculatie l "
                       "INNER JOIN CV_Nota_Calculatie n ON l.ID_NotaCalculatie = n.ID_NotaCalculatie "
                       "INNER JOIN CV_Comanda_Import o ON n.ID_Comanda = o.ID_Comanda WHERE l.ID_Factura = ? ORDER BY l.rowid"),
        {Value(m_v.Pk)});
    QStringList nr;
    for (int i = 0; i < r.recordCount(); ++i)
        nr << (r.valueAt(i, 0).isNull() ? QString() : r.valueAt(i, 0).toString());
    return nr.join(QStringLiteral(", "));
}

