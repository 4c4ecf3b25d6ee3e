/*
 * Loads, adds, saves and deletes one tariff in CV_TARIF, together with its fixed fee rows in
 * CV_Tarife_Articole_Fixe and its article lines in CV_Tarife_Articole. Each write opens a fresh
 * session connection and transaction. Update and Delete go through writeUnlessLocked, which
 * refuses the write when the stored tariff is private to another user, is gone, or differs from
 * the row remembered by GetTarif or the last save. The line grids get a write check that repeats
 * the lock and as-loaded tests on every write. Sincronizare fills in zero lines for articles a
 * tariff lacks, and the Listare queries feed the print.
 */
#include "cBLLTarif.h"

#include "DataError.h"

#include "Connection.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"

namespace {

const QString kWhere = QStringLiteral("Class cBLLTarif");
const QString kTable = QStringLiteral("CV_TARIF");
// Refusal text used when the tariff row no longer exists, both by the lock test and by the
// as-loaded check.
const QString kStearsa = QStringLiteral("Tariful nu mai exista.");

Connection sessionConnection()
{
    // A new connection on every call, so each method works on its own session and transaction.
    return Connection::openConnectionString(gConnectionString);
}

QString upperName(const Value &v)
{
    // Null and empty map to "", so a row with no owner compares as the empty name.
    return v.isNull() || v.isEmpty() ? QString() : v.toString().trimmed().toUpper();
}

}

// Binds each property to its column name, so the base class can copy the row in and write it out
// by name.
cBLLTarif::cBLLTarif() : cBLLBase(QStringLiteral("ID_Tarif"), QStringLiteral("ID"))
{
    bindMember(QStringLiteral("UserName"), m_userName);
    // Bound as nullable text, so an empty currency is stored as Null rather than "".
    bindNullableText(QStringLiteral("ID_Deviza"), m_deviza);
    bindMember(QStringLiteral("IsPublic"), m_isPublic);
    bindMember(QStringLiteral("ID"), m_id);
    bindMember(QStringLiteral("DataInceput"), m_dataInceput);
    bindMember(QStringLiteral("Inchis"), m_inchis);
    bindMember(QStringLiteral("Observatii"), m_observatii);
}

bool cBLLTarif::BlocatPentru(const Value &isPublic, const Value &userName, const QString &user)
{
    // Null or empty IsPublic counts as public, so such a tariff is never locked.
    if (isPublic.isNull() || isPublic.isEmpty() || isPublic.toBool())
        return false;
    // Both names are trimmed and upper-cased before the compare: a stored " abc" and the session
    // user "ABC" match, so the tariff is not locked for that user.
    return upperName(userName) != user.trimmed().toUpper();
}

QString cBLLTarif::refuzBlocare(const Connection &connection) const
{
    return refuzBlocare(connection, m_id);
}

QString cBLLTarif::refuzBlocare(const Connection &connection, qint32 id)
{
    // Reads the stored lock inside the caller's connection, so the answer reflects what the
    // running transaction sees.
    const Recordset rs = connection.query(QStringLiteral("SELECT IsPublic, UserName FROM CV_TARIF WHERE ID_Tarif=?"), {Value(id)});
    if (rs.eof())
        return kStearsa;
    if (!BlocatPentru(rs.value(0), rs.value(1), gUserName))
        return QString();
    // The owner's name is shown trimmed and upper-cased, as the compare used it.
    return QStringLiteral("Tariful nu este modificabil: il poate schimba doar utilizatorul %1.").arg(upperName(rs.value(1)));
}

bool cBLLTarif::writeUnlessLocked(const QString &proc, const std::function<void(const Connection &)> &write, bool wholeRow,
                                  const QString &changed)
{
    // Records how far the work got, so the error report names the step that failed.
    int line = 10;
    try {
        const Connection cn = sessionConnection();
        line = 20;
        Transaction tx(cn);
        line = 30;
        // The lock is tested inside the transaction, so the write that follows sees the same row.
        QString refuz = refuzBlocare(cn);
        // Only the tariff as this object loaded or last saved it: never one it did not load.
        if (refuz.isEmpty() && wholeRow) {
            try {
                asLoadedCheck(kTable, Value(m_id), kStearsa, changed)(cn);
            } catch (const TvError &e) {
                // Only a refusal becomes a message; any other error goes on to the outer handler
                // and its report.
                if (e.number() != DataError::WriteRefused)
                    throw;
                refuz = e.description();
            }
        }
        if (!refuz.isEmpty()) {
            tx.rollback();   // no lock held while the message is up
            MsgBoxEx(refuz, vbExclamation);
            return false;
        }
        line = 40;
        write(cn);
        // Read back inside the same transaction, so the remembered row is exactly what this save
        // wrote.
        const QList<Value> saved = wholeRow ? storedRow(cn, kTable, Value(m_id)) : QList<Value>();
        line = 50;
        tx.commit();
        // Remembered only after the commit succeeds; a failed commit leaves the row from the load
        // as the comparison base.
        if (wholeRow)
            rememberRow(Value(m_id), saved);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, proc, kWhere, line);
        return false;
    }
}

bool cBLLTarif::Add()
{
    int line = 10;
    try {
        const Connection cn = sessionConnection();
        line = 20;
        Transaction tx(cn);
        line = 30;
        // The new key comes from the insert; m_id takes it only after the commit, so a failure
        // leaves ID unchanged.
        const qint32 id = insertRow(cn, kTable);
        line = 40;
        // Runs in the same transaction, so a header is never left without its fixed rows and
        // article lines.
        AddArticoleTarif(cn, id);
        const QList<Value> saved = storedRow(cn, kTable, Value(id));
        line = 50;
        tx.commit();
        m_id = id;
        // The stored row becomes the base that a later Update compares against.
        rememberRow(Value(id), saved);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Add"), kWhere, line);
        return false;
    }
}

void cBLLTarif::AddArticoleTarif(const Connection &connection, qint32 idTarif) const
{
    const QString fixed = QStringLiteral(
        "INSERT INTO CV_Tarife_Articole_Fixe (ID_ArticolFix, Denumire, Tarif, CantMax, PretStandard, ID_Tarif)"
        " VALUES (?, ?, 0, 0, 0, ?)");
    // ID_ArticolFix is the index, so the seven names get 0 to 6 in this order, each with zero
    // tariff, maximum quantity and standard price.
    const QString names[7] = {gDenDepozitare, gDenManipulare, gDenComision, QStringLiteral("NrZileGratuiteMagazinaj"),
                              QStringLiteral("DVI Primara"), QStringLiteral("DVI Complementara"), gDenAsistenta};
    for (int i = 0; i < 7; ++i)
        connection.execute(fixed, {Value(i), Value(names[i]), Value(idTarif)});
    // One set-based insert, not a loop over the articles; InValuta takes the column's default.
    connection.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard)"
                                      " SELECT CODART, DENART, ?, 0, 0, 0 FROM G_ARTMAG"),
                       {Value(idTarif)});
}

bool cBLLTarif::Update()
{
    // wholeRow is true, so a tariff saved elsewhere since the load is refused as well as a locked
    // one.
    return writeUnlessLocked(QStringLiteral("Update"), [this](const Connection &cn) { updateRow(cn, kTable, Value(m_id)); }, true);
}

void cBLLTarif::Recordset2Prop(const Recordset &recordset)
{
    try {
        copyFromRecordset(recordset);
    } catch (const std::exception &e) {
        // Errors are reported and not rethrown, so callers get no signal that the copy failed part
        // way.
        ErrorReport::report(e, QStringLiteral("Recordset2Prop"), kWhere, 10);
    }
}

bool cBLLTarif::GetTarif(qint32 idTarif)
{
    const Connection cn = sessionConnection();
    // Read before the row and kept with it, so the later as-loaded check can compare both.
    const Value marca = marcaDenominare(cn);
    const Recordset rs = cn.query(QStringLiteral("SELECT * FROM CV_TARIF WHERE ID_Tarif=?"), {Value(idTarif)});
    if (rs.eof())
        return false;
    Recordset2Prop(rs);
    rememberRow(rs, marca);
    // Set after the copy, so ID matches the requested key whatever the row copy wrote.
    m_id = idTarif;
    m_antet = rs;
    return true;
}

bool cBLLTarif::CaIncarcat() const
{
    // With no tariff loaded there is nothing that can have changed, so the answer is true.
    if (m_id == 0)
        return true;
    const Connection cn = sessionConnection();
    if (!refuzBlocare(cn).isEmpty())
        return false;
    try {
        // Uses the default changed message; only a WriteRefused turns into false, and any other
        // error reaches the caller.
        asLoadedCheck(kTable, Value(m_id), kStearsa)(cn);
    } catch (const TvError &e) {
        if (e.number() != DataError::WriteRefused)
            throw;
        return false;
    }
    return true;
}

Recordset cBLLTarif::GetTarife(bool ShowAll) const
{
    // The list's columns first, in the order it shows them.
    QString sql = QStringLiteral(
        "SELECT DataInceput, IsPublic, Inchis, Observatii, ID_Tarif, UserName, ID_Deviza, DataValidare FROM CV_TARIF");
    if (!ShowAll)
        sql += QStringLiteral(" WHERE Inchis=0");
    // Newest start date first; tariffs starting on the same day put the higher ID first.
    sql += QStringLiteral(" ORDER BY DataInceput DESC, ID_Tarif DESC");
    return Module1::getDisconectedRecordset(sql);
}

Recordset cBLLTarif::TarifeDeschise()
{
    return Module1::getDisconectedRecordset(
        QStringLiteral("SELECT ID_Tarif, Observatii FROM CV_TARIF WHERE Inchis=0 ORDER BY Observatii, ID_Tarif"));
}

bool cBLLTarif::Delete()
{
    // Without a loaded tariff nothing is touched, and no message is shown.
    if (m_id == 0)
        return false;
    // Only the tariff as loaded: not one saved elsewhere since, nor another under its key.
    return writeUnlessLocked(QStringLiteral("Delete"), [this](const Connection &cn) {
        // The header and both line tables are deleted in the single transaction of
        // writeUnlessLocked, so either all three go or none does.
        for (const char *table : {"CV_TARIF", "CV_Tarife_Articole", "CV_Tarife_Articole_Fixe"})
            cn.execute(QStringLiteral("DELETE FROM %1 WHERE ID_Tarif=?").arg(QLatin1String(table)), {Value(m_id)});
    }, true, changedDeleteRefusal());
}

UpdatableRecordset cBLLTarif::GetArticoleFixe() const
{
    return lockedLines(QStringLiteral("SELECT * FROM CV_Tarife_Articole_Fixe WHERE ID_Tarif=? ORDER BY ID_ArticolFix"));
}

UpdatableRecordset cBLLTarif::GetArticole() const
{
    return lockedLines(QStringLiteral("SELECT * FROM CV_Tarife_Articole WHERE ID_Tarif=? ORDER BY ID_Asociere"));
}

UpdatableRecordset cBLLTarif::lockedLines(const QString &sql) const
{
    UpdatableRecordset rs = Module1::getUpdatableRecordset(sql, {Value(m_id)});
    // A grid write that hits a row changed underneath it shows the same changed-elsewhere text as
    // a header save.
    rs.setConflictMessage(changedRefusal());
    // The tariff's lock is read again at each write: another user may have made it private since.
    // A tariff saved elsewhere or redenominated since it was loaded here takes no line.
    const auto caIncarcat = asLoadedCheck(kTable, Value(m_id), kStearsa);
    rs.setWriteCheck([id = m_id, caIncarcat](const Connection &cn) {
        // Repeated before each write, and a refusal is thrown as WriteRefused, so that single
        // write is stopped.
        const QString refuz = refuzBlocare(cn, id);
        if (!refuz.isEmpty())
            throw TvError(DataError::WriteRefused, refuz);
        caIncarcat(cn);
    });
    return rs;
}

namespace {

// The zero lines of the articles a tariff lacks; the tariff is bound twice.
const QString kLiniiLipsa = QStringLiteral(
    "INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard)"
    " SELECT G.CODART, G.DENART, T.ID_Tarif, 0, 0, 0 FROM G_ARTMAG G CROSS JOIN CV_TARIF T"
    " WHERE (T.ID_Tarif=? OR ?=0)"
    " AND NOT EXISTS (SELECT 1 FROM CV_Tarife_Articole A WHERE A.ID_Tarif=T.ID_Tarif AND A.ID_Articol=G.CODART)"
    " ORDER BY T.ID_Tarif, G.CODART");

// Runs in its own transaction and returns the number of rows the insert added.
int addLiniiLipsa(qint32 idTarif)
{
    const Connection cn = sessionConnection();
    Transaction tx(cn);
    // The key is bound twice because the SQL tests it both as a match and against 0; passing 0
    // selects every tariff.
    const int n = cn.execute(kLiniiLipsa, {Value(idTarif), Value(idTarif)});
    tx.commit();
    return n;
}

}

int cBLLTarif::SincronizareTarife()
{
    // Key 0 makes the insert cover every tariff, closed ones included.
    return addLiniiLipsa(0);
}

int cBLLTarif::Sincronizare() const
{
    // Guards against 0, which addLiniiLipsa would read as "every tariff"; with no tariff loaded it
    // adds nothing and returns 0.
    return m_id == 0 ? 0 : addLiniiLipsa(m_id);
}

Recordset cBLLTarif::ListareAntet() const
{
    // A fresh read from the table, not the m_antet copy.
    return sessionConnection().query(QStringLiteral("SELECT * FROM CV_TARIF WHERE ID_Tarif=?"), {Value(m_id)});
}

Recordset cBLLTarif::ListareLinii() const
{
    // Article lines first, then the fixed items; an article no longer in G_ARTMAG is not printed.
    return sessionConnection().query(
        QStringLiteral("SELECT ID_Tarif, ID_Articol, Denumire, Tarif, CantMax, PretStandard, InValuta, UM FROM ("
                       " SELECT CV.ID_Tarif, CV.ID_Articol, CV.Denumire, CV.Tarif, CV.CantMax, CV.PretStandard, CV.InValuta, G.UM,"
                       "  0 AS Parte, CV.ID_Asociere AS Ordine"
                       "  FROM CV_Tarife_Articole CV INNER JOIN G_ARTMAG G ON CV.ID_Articol=G.CODART WHERE CV.ID_Tarif=?"
                       " UNION ALL"
                       " SELECT CV.ID_Tarif, CV.ID_ArticolFix, CV.Denumire, CV.Tarif, CV.CantMax, CV.PretStandard, CV.InValuta, CF.UM,"
                       "  1, CV.ID_ArticolFix"
                       "  FROM CV_Tarife_Articole_Fixe CV INNER JOIN CV_Articole_Fixe CF ON CV.ID_ArticolFix=CF.ID_ArticolFix"
                       "  WHERE CV.ID_Tarif=?)"
                       " ORDER BY Parte, Ordine"),
        {Value(m_id), Value(m_id)});
}
