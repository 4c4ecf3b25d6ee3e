/*
 * Works a transfer request's stored row in CV_Cerere_Transfer and the queries around it. The
 * constructor binds each member to a property of cBLLBase, so copyFromRecordset, insertRow and
 * updateRow reach the members by name. Save validates, then numbers, writes and reads back the row
 * in one transaction. Load and Save remember the stored row; later saves, the delete and the grid
 * checks (caIncarcata, getCTDetalii) compare against it, so a document must be loaded or saved
 * before they can pass. The read helpers report any error and return an empty Recordset instead of
 * throwing.
 */
#include "cBLLCerereTransfer.h"

#include "Connection.h"
#include "DataError.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Denominare.h"
#include "Module1Lookups.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"

#include <limits>

namespace {

// The place name given to ErrorReport with every error reported here.
const QString kWhere = QStringLiteral("Class cBLLCerereTransfer");
// The table that insertRow, updateRow, rowSince and asLoadedCheck work on.
const QString kTable = QStringLiteral("CV_Cerere_Transfer");

// Per request: its lines and how many of them an import order names. A request is closed when
// the two are equal; one without lines never appears here, so it is never closed.
const QString kStareLinii = QStringLiteral(
    "SELECT d.ID_CTAntet, count(*) AS NrLinii, count(o.ID_CerereTransfer) AS NrConsumate "
    "FROM CV_Cerere_Transfer_Detalii d "
    "LEFT JOIN CV_Comanda_Import o ON o.ID_CerereTransfer = d.ID_CerereTransfer "
    "GROUP BY d.ID_CTAntet");

// The keys of requests whose line count equals the count of order matches. For example, 3 lines
// with 2 named by orders leaves the request open; 3 of 3 closes it.
const QString kInchise = QStringLiteral("SELECT ID_CTAntet FROM (") + kStareLinii
    + QStringLiteral(") WHERE NrLinii = NrConsumate");

// The list's own names, so a filter condition reads them as the user sees them.
const QString kLista = QStringLiteral(
    "SELECT t.NUME AS Intermediar, c.ID_CerereTransferAntet, c.Nr, c.Data, c.NrJrVama, c.ID_Intermediar, c.IsAer, "
    "c.NrAuto, c.NrTir, c.VamaIntrare, c.TaraExp, c.TaraTir, c.UserName, c.DataValidare, "
    "CASE WHEN c.IsAer THEN 'AER' ELSE 'AUTO' END COLLATE NOCASE AS TIP, "
    "CASE WHEN s.NrLinii = s.NrConsumate THEN 'DA' ELSE 'NU' END COLLATE NOCASE AS Inchisa "
    "FROM CV_Cerere_Transfer c "
    "INNER JOIN KO_TER t ON c.ID_Intermediar = t.COD "
    "INNER JOIN (") + kStareLinii + QStringLiteral(" HAVING count(o.ID_CerereTransfer) > 0) s "
    "ON s.ID_CTAntet = c.ID_CerereTransferAntet");

// 1 when any line of the request bound to ? is named by an import order, else 0; callers read it
// with toInt.
const QString kHasComenzi = QStringLiteral(
    "SELECT EXISTS (SELECT 1 FROM CV_Cerere_Transfer_Detalii d "
    "INNER JOIN CV_Comanda_Import o ON o.ID_CerereTransfer = d.ID_CerereTransfer WHERE d.ID_CTAntet = ?)");
// 1 when the request has any line at all, whether or not an order names it.
const QString kHasLinii = QStringLiteral("SELECT EXISTS (SELECT 1 FROM CV_Cerere_Transfer_Detalii WHERE ID_CTAntet = ?)");

// Delete compares a refusal against this text to choose the message icon.
const QString kRefuzComenzi = QStringLiteral("Cererea de transfer are comenzi, trebuie mai intai sa stergeti comenzile");
const QString kRefuzLinii = QStringLiteral("Trebuie mai intai sa stergeti detaliile");
// Shown when the request's row is no longer stored.
const QString kStearsa = QStringLiteral("Cererea de transfer nu mai exista.");

// Each call opens a new connection from the session's connection string, so reads through it see
// only committed rows.
Connection sessionConnection()
{
    return Connection::openConnectionString(gConnectionString);
}

// Turns any std::exception thrown by the read into a report at step 10 of proc, then hands back an
// empty Recordset.
Recordset reported(const QString &proc, const std::function<Recordset()> &read)
{
    try {
        return read();
    } catch (const std::exception &e) {
        ErrorReport::report(e, proc, kWhere, 10);
        return Recordset();
    }
}

// Without cuGol, a plain sorted SELECT. With cuGol, a leading row of Nulls stands for "no choice".
Recordset pickList(const QString &columns, const QString &from, const QString &order, bool cuGol)
{
    if (!cuGol)
        return sessionConnection().query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, from, order));
    // The empty row stands first whatever the names sort like.
    const QStringList cols = columns.split(QLatin1Char(','));
    // Each column is trimmed, so "Cod, Nume" gives "NULL AS Cod" and "NULL AS Nume".
    QStringList empty;
    for (const QString &c : cols)
        empty << QStringLiteral("NULL AS %1").arg(c.trimmed());
    // For "Cod, Nume" from KO_TER, the empty row carries Ordine 0 and the table's rows carry 1.
    // Sorting on Ordine first keeps the Null row on top. The outer SELECT lists only the columns,
    // so Ordine is not returned.
    return sessionConnection().query(QStringLiteral("SELECT %1 FROM (SELECT %2, 0 AS Ordine UNION ALL SELECT %1, 1 FROM %3) "
                                                    "ORDER BY Ordine, %4")
                                         .arg(columns, empty.join(QLatin1Char(',')), from, order));
}

}

// The key column ID_CerereTransferAntet is held in property Pk. A column with no property bound
// below is neither loaded nor written.
cBLLCerereTransfer::cBLLCerereTransfer() : cBLLBase(QStringLiteral("ID_CerereTransferAntet"), QStringLiteral("Pk"))
{
    bindMember(QStringLiteral("Pk"), m_Pk);
    bindMember(QStringLiteral("Nr"), m_Nr);
    bindMember(QStringLiteral("Data"), m_Data);
    bindMember(QStringLiteral("NrJrVama"), m_NrJrVama);
    bindMember(QStringLiteral("ID_Intermediar"), m_ID_Intermediar);
    bindMember(QStringLiteral("IsAer"), m_IsAer);
    bindMember(QStringLiteral("NrAuto"), m_NrAuto);
    bindMember(QStringLiteral("NrTir"), m_NrTir);
    bindMember(QStringLiteral("VamaIntrare"), m_VamaIntrare);
    bindMember(QStringLiteral("TaraExp"), m_TaraExp);
    bindMember(QStringLiteral("TaraTir"), m_TaraTir);
    bindMember(QStringLiteral("UserName"), m_UserName);
    // insertRow stamps DataValidare with the current time when it writes the row.
    bindMember(QStringLiteral("DataValidare"), m_DataValidare);
}

// A road request (not IsAer) needs five texts. They are checked in the array's order, and the
// first blank one refuses with its message and the control to focus. Every request then needs a
// numeric intermediary.
BllResult cBLLCerereTransfer::Validare() const
{
    if (!m_IsAer) {
        const struct {
            const QString &value;
            const char *field;
            const char *message;
        } road[] = {
            {m_NrAuto, "txtAuto", "Va rog introduceti nr auto"},
            {m_VamaIntrare, "cboVama", "Va rod selectati Vama de intrare"},
            {m_TaraTir, "cboTaraTir", "Va rog introduceti tara de provenienta a TIR-ului"},
            {m_TaraExp, "cboTaraExp", "Va rog introduceti tara de expeditie"},
            {m_NrTir, "txtNrTir", "Va rog introduceti nr TIR"},
        };
        for (const auto &f : road)
            if (f.value.trimmed().isEmpty())
                return BllResult::refused(QString::fromLatin1(f.message), vbInformation, QString(), QString::fromLatin1(f.field));
    }
    const Value &i = m_ID_Intermediar;
    // The combo may hand the intermediary as text, so a text that VbMath::isNumericText accepts
    // passes too.
    const bool numeric = i.isNumeric() || (i.isString() && VbMath::isNumericText(i.toString()));
    if (!numeric)
        return BllResult::refused(QStringLiteral("Trebuie sa precizati Intermediarul"), vbExclamation, QString(),
                                  QStringLiteral("cboIDIntermediar"));
    return BllResult::done();
}

BllResult cBLLCerereTransfer::Save()
{
    if (BllResult check = Validare(); !check)
        return check;
    // The step number ErrorReport gets if an exception escapes; it advances as Save goes on.
    int line = 10;
    // Kept so that a refusal or a failure leaves Pk and Nr as they were before the call.
    const qint32 oldPk = m_Pk;
    const QString oldNr = m_Nr;
    try {
        // An air request carries no road fields; empty texts are stored as Null.
        if (m_IsAer) {
            // Emptied so the road fields are stored as Null for an air request.
            m_NrAuto.clear();
            m_NrTir.clear();
            m_VamaIntrare.clear();
            m_TaraExp.clear();
            m_TaraTir.clear();
        }
        // If the text does not parse in the locale, cod stays 0 and the stored intermediary is 0.
        double cod = 0;
        if (m_ID_Intermediar.isNumeric())
            cod = m_ID_Intermediar.toDouble();
        else
            VbMath::parseLocaleNumber(m_ID_Intermediar.toString(), &cod);
        m_ID_Intermediar = Value(VbMath::CLng(cod));
        // Every save stamps the current session user.
        m_UserName = gUserName;
        line = 20;
        // The number is read and the row written under one write lock: another workstation
        // numbering the same year waits for this commit and then counts this number.
        Transaction t;
        // All the reads and writes below go through this transaction's connection, so the
        // numbering, the check and the write commit together.
        const Connection cn = t.connection();
        line = 30;
        // Another workstation may have deleted or saved the request since it was opened here.
        if (m_Pk != 0) {
            if (const RowSince since = rowSince(cn, kTable, Value(m_Pk)); since != RowSince::Unchanged) {
                t.rollback();
                return BllResult::refused(since == RowSince::Gone ? kStearsa : changedRefusal(), vbExclamation);
            }
        }
        // A blank number becomes the year's highest plus one; a highest of 41 gives "42". Pk is
        // passed along with the year. No highest at all, or one already at the qint32 maximum,
        // refuses the save and restores Nr.
        if (m_Nr.trimmed().isEmpty()) {
            const std::optional<qint32> max = Module1::GetMaxNrCerere(qint16(m_Data.year()), m_Pk);
            if (!max || *max == std::numeric_limits<qint32>::max()) {
                t.rollback();
                m_Nr = oldNr;
                return BllResult::refused(max ? QStringLiteral("Numarul urmator al cererii ar depasi %1; cererea nu a fost salvata.")
                                                    .arg(std::numeric_limits<qint32>::max())
                                              : QStringLiteral("Numarul cererii nu a putut fi stabilit; cererea nu a fost salvata."),
                                          vbExclamation);
            }
            m_Nr = QString::number(*max + 1);
        }
        line = 40;
        // insertRow returns the new key, refused (TvError 6) when it does not fit in 32 bits.
        if (m_Pk == 0)
            m_Pk = insertRow(cn, kTable);
        else
            updateRow(cn, kTable, Value(m_Pk));
        // Read back inside the transaction, so the remembered row is exactly what commits,
        // DataValidare included.
        const QList<Value> saved = storedRow(cn, kTable, Value(m_Pk));
        line = 50;
        t.commit();
        // Remembered only after the commit, so a save that rolled back does not move the baseline
        // of the next comparison.
        rememberRow(Value(m_Pk), saved);
        return BllResult::done();
    } catch (const std::exception &e) {
        // Without this reset, a failed insert would leave its key, and the next Save would update
        // instead of insert.
        m_Pk = oldPk;
        m_Nr = oldNr;
        ErrorReport::report(e, QStringLiteral("Save"), kWhere, line);
        return BllResult::refused(QString());
    }
}

// The redenomination mark is read before the row, as marcaDenominare requires. A missing row
// returns false and leaves the properties unchanged.
bool cBLLCerereTransfer::Load(qint32 pk)
{
    const Connection cn = sessionConnection();
    const Value marca = marcaDenominare(cn);
    const Recordset rs = cn.query(QStringLiteral("SELECT * FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet = ?"), {Value(pk)});
    if (rs.eof())
        return false;
    copyFromRecordset(rs);
    rememberRow(rs, marca);
    m_Pk = pk;
    return true;
}

// Any error is reported and read as "no orders".
bool cBLLCerereTransfer::HasComenzi() const
{
    try {
        return sessionConnection().scalar(kHasComenzi, {Value(m_Pk)}).toInt() != 0;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("HasComenzi"), kWhere, 10);
        return false;
    }
}

// Unlike HasComenzi, errors here reach the caller.
bool cBLLCerereTransfer::HasLinii() const
{
    return sessionConnection().scalar(kHasLinii, {Value(m_Pk)}).toInt() != 0;
}

// Run on the delete's transaction connection. Orders are checked first, and lines only when linii
// is true. The result is "" when nothing blocks the delete.
QString cBLLCerereTransfer::refuzStergere(const Connection &connection, bool linii) const
{
    if (connection.scalar(kHasComenzi, {Value(m_Pk)}).toInt() != 0)
        return kRefuzComenzi;
    if (linii && connection.scalar(kHasLinii, {Value(m_Pk)}).toInt() != 0)
        return kRefuzLinii;
    return QString();
}

// renuntat is set true only when the user answers no to the question; every other false result
// leaves it false.
bool cBLLCerereTransfer::Delete(bool *renuntat)
{
    if (renuntat)
        *renuntat = false;
    int line = 10;
    try {
        if (m_Pk == 0) {
            MsgBoxEx(QStringLiteral("Trebuie sa selectati o cerere de transfer"), vbInformation);
            return false;
        }
        // Checked before the question so a request with orders is refused without asking; the
        // check is repeated inside the transaction.
        if (HasComenzi()) {
            MsgBoxEx(kRefuzComenzi, vbInformation);
            return false;
        }
        line = 20;
        if (MsgBoxEx(QStringLiteral("Sigur doriti sa stergeti cererea de transfer?"), vbYesNo) != vbYes) {
            if (renuntat)
                *renuntat = true;
            return false;
        }
        line = 30;
        // Another workstation may have added a line or an order while the question was up, or
        // saved the request, or put another request under its key.
        Transaction t;
        // The question may have stayed up for a while, so the row is compared again under the
        // transaction before anything is deleted.
        if (const RowSince since = rowSince(t.connection(), kTable, Value(m_Pk)); since != RowSince::Unchanged) {
            t.rollback();
            MsgBoxEx(since == RowSince::Gone ? kStearsa : changedDeleteRefusal(), vbExclamation);
            return false;
        }
        const QString refuz = refuzStergere(t.connection(), true);
        if (!refuz.isEmpty()) {
            t.rollback();
            // Lines refuse with an exclamation, orders with an information icon.
            MsgBoxEx(refuz, refuz == kRefuzLinii ? vbExclamation : vbInformation);
            return false;
        }
        line = 40;
        // Only the request's own row is deleted; the check above has made sure no line remains.
        t.connection().execute(QStringLiteral("DELETE FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet = ?"), {Value(m_Pk)});
        line = 50;
        t.commit();
        // Cleared so that a later Save inserts instead of updating a key that no longer exists.
        m_Pk = 0;
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, line);
        return false;
    }
}

// Requests not in kInchise, newest first. A request without lines never appears in kInchise, so it
// always counts as open.
Recordset cBLLCerereTransfer::getCereriDeschise()
{
    return reported(QStringLiteral("RequeryAntet"), [] {
        return sessionConnection().query(QStringLiteral("SELECT * FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet NOT IN (")
                                         + kInchise + QStringLiteral(") ORDER BY Data DESC, ID_CerereTransferAntet DESC"));
    });
}

// For the document's grid writes: throws TvError 3027 with kStearsa when the request is gone, and
// with the changed refusal when it differs from the remembered row.
std::function<void(const Connection &)> cBLLCerereTransfer::caIncarcata() const
{
    return asLoadedCheck(kTable, Value(m_Pk), kStearsa);
}

// Only lines no import order names. For pk <= 0 the key binds Null, and "ID_CTAntet = NULL"
// matches no row, so the grid starts empty.
UpdatableRecordset cBLLCerereTransfer::getCTDetalii(qint32 pk) const
{
    // The lines with their key first, so that a new row reads its key back.
    UpdatableRecordset linii = Module1::getUpdatableRecordset(
        QStringLiteral("SELECT ID_CerereTransfer, ID_CTAntet, ID_Beneficiar, ID_TipMarfa, Expeditor, Beneficiar, TipMarfa, "
                       "NrDocTransport, Valoare, ID_DevizaBeneficiar, NrColete, Greutate, NrDeclIntermediar, "
                       "DataDeclIntermediar, ValoareIntermediar, ID_DevizaIntermediar, DataExpirare, MANIPULARETERT "
                       "FROM CV_Cerere_Transfer_Detalii WHERE ID_CTAntet = ? AND ID_CerereTransfer NOT IN "
                       "(SELECT ID_CerereTransfer FROM CV_Comanda_Import WHERE ID_CerereTransfer IS NOT NULL) "
                       "ORDER BY ID_CerereTransfer"),
        {pk > 0 ? Value(pk) : Value::null()});
    // A new request, or a recordset that returned none, gets no checks.
    if (pk <= 0 || linii.isNone())
        return linii;
    // Another workstation may have deleted or saved the request, or made a shown line into an order.
    linii.setConflictMessage(changedRefusal());
    linii.setWriteCheck(asLoadedCheck(kTable, Value(pk), kStearsa));
    // Checked for each deleted line under the write's transaction. A line that became an import
    // order after it was shown refuses with WriteRefused.
    linii.setDeleteCheck([](const Connection &cn, const QList<Value> &key) {
        if (cn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM CV_Comanda_Import WHERE ID_CerereTransfer = ?)"), key)
                .toInt() != 0)
            throw TvError(DataError::WriteRefused, QStringLiteral("Linia a devenit comanda de import; nu mai poate fi stearsa."));
    });
    return linii;
}

// where is appended as given and is bound to params. It uses the list's column aliases. The inner
// joins keep only requests whose intermediary is in KO_TER and that have at least one line named
// by an order.
Recordset cBLLCerereTransfer::getListaCereri(const QString &where, const QList<Value> &params)
{
    return reported(QStringLiteral("cmdSearch_Click"), [&] {
        QString sql = QStringLiteral("SELECT * FROM (") + kLista + QStringLiteral(") S");
        if (!where.trimmed().isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        sql += QStringLiteral(" ORDER BY Data DESC, ID_CerereTransferAntet DESC");
        return sessionConnection().query(sql, params);
    });
}

// The closed-request subquery text, for callers to embed in their own SQL.
QString cBLLCerereTransfer::cereriInchiseSql()
{
    return kInchise;
}

// Returns at most one row of the list, for reading its column names and types.
QString cBLLCerereTransfer::listaCereriFields()
{
    // The outer SELECT * carries over the list's aliases (Intermediar, TIP, Inchisa), so a filter
    // written against them reads the same here.
    return QStringLiteral("SELECT * FROM (") + kLista + QStringLiteral(") LIMIT 1");
}

// Every line of the request, with INCHISA 'DA' once an order names the line.
Recordset cBLLCerereTransfer::getLiniiCerere(qint32 pk)
{
    return reported(QStringLiteral("grdAntete_SelChange"), [pk] {
        return sessionConnection().query(
            QStringLiteral("SELECT d.ID_CerereTransfer, d.ID_CTAntet, d.ID_Beneficiar, d.ID_TipMarfa, "
                           "CASE WHEN EXISTS (SELECT 1 FROM CV_Comanda_Import o WHERE o.ID_CerereTransfer = d.ID_CerereTransfer) "
                           "THEN 'DA' ELSE 'NU' END COLLATE NOCASE AS INCHISA, "
                           "d.Expeditor, d.Beneficiar, d.TipMarfa, d.NrDocTransport, d.Valoare, d.ID_DevizaBeneficiar, "
                           "d.NrColete, d.Greutate, d.NrDeclIntermediar, d.DataDeclIntermediar, d.ValoareIntermediar, "
                           "d.ID_DevizaIntermediar, d.DataExpirare, d.MANIPULARETERT "
                           "FROM CV_Cerere_Transfer_Detalii d WHERE d.ID_CTAntet = ? ORDER BY d.ID_CerereTransfer"),
            {Value(pk)});
    });
}

// With doarDeschisa, a closed request yields no row. Without it, the request prints whatever its
// state.
Recordset cBLLCerereTransfer::getCererePrint(qint32 pk, bool doarDeschisa)
{
    return reported(QStringLiteral("cmdListare_Click"), [=] {
        QString sql = QStringLiteral("SELECT S.*, T.NUME AS Intermediar FROM CV_Cerere_Transfer S "
                                     "INNER JOIN KO_TER T ON S.ID_Intermediar = T.COD WHERE S.ID_CerereTransferAntet = ?");
        if (doarDeschisa)
            sql += QStringLiteral(" AND S.ID_CerereTransferAntet NOT IN (") + kInchise + QStringLiteral(")");
        return sessionConnection().query(sql, {Value(pk)});
    });
}

// Third parties by name, optionally with the leading empty row.
Recordset cBLLCerereTransfer::Terti(bool cuGol)
{
    return reported(QStringLiteral("PopulateCbos"), [=] { return pickList(QStringLiteral("Cod, Nume"), QStringLiteral("KO_TER"), QStringLiteral("Nume"), cuGol); });
}

Recordset cBLLCerereTransfer::TipuriMarfa(bool cuGol)
{
    return reported(QStringLiteral("PopulateCbos"), [=] {
        return pickList(QStringLiteral("ID_TipMarfa, Denumire"), QStringLiteral("CV_TipMarfa"), QStringLiteral("Denumire"), cuGol);
    });
}

Recordset cBLLCerereTransfer::Valute(bool cuGol)
{
    // The currency list comes as a query from Module1::ValuteDocument, and is wrapped in
    // parentheses to serve as a subquery.
    return reported(QStringLiteral("PopulateCbos"), [=] { return pickList(QStringLiteral("COD"), QStringLiteral("(%1)").arg(Module1::ValuteDocument()), QStringLiteral("COD"), cuGol);
    });
}

// Countries and customs points are always listed without the empty row.
Recordset cBLLCerereTransfer::Tari()
{
    return reported(QStringLiteral("PopulateCbos"), [] { return pickList(QStringLiteral("den_tara"), QStringLiteral("TM_TARI"), QStringLiteral("den_tara"), false); });
}

Recordset cBLLCerereTransfer::Vame()
{
    return reported(QStringLiteral("PopulateCbos"), [] { return pickList(QStringLiteral("den_loc"), QStringLiteral("TM_STATIUNI"), QStringLiteral("den_loc"), false); });
}
