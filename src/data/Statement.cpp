/*
 * Moves values between Value and SQLite and wraps one prepared statement for callers that step
 * through rows. A Statement either takes up the statement kept on its connection for the same SQL
 * text, or prepares one for itself alone. A kept statement is given back when the Statement is
 * destroyed, reset and without values. Statements that start with CREATE, DROP or ALTER are never
 * kept, and when one is destroyed the connection drops every statement it keeps. Construction
 * opens a unit of work outside a transaction and counts the statement as active until destruction.
 */
#include "Statement.h"

#include "ColumnDecode.h"
#include "ConnectionData.h"
#include "DataError.h"
#include "DateUtil.h"
#include "DeclType.h"
#include "RecordsetData.h"
#include "TvError.h"

namespace {

// Receives decodeSqliteColumn's calls for one column; each method overwrites value with the Value
// of its own kind.
struct ValueSink {
    Value value;
    void null() { value = Value::null(); }
    void boolean(bool v) { value = Value(v); }
    void int16(qint16 v) { value = Value::int16(v); }
    void int32(int v) { value = Value(v); }
    void int64(qint64 v) { value = Value(v); }
    void real(double v) { value = Value(v); }
    void currency(Currency v) { value = Value(v); }
    void date(const QDate &v) { value = Value(v); }
    void dateTime(const QDate &d, const QTime &t) { value = Value(QDateTime(d, t)); }
    void text(const char *utf8, int size) { value = Value(QString::fromUtf8(utf8, size)); }
    void bytes(const char *data, int size) { value = Value(QByteArray(data, size)); }
};

}

Value sqliteColumnValue(sqlite3_stmt *stmt, int column, int adoType)
{
    ValueSink sink;
    decodeSqliteColumn(stmt, column, adoType, sink);
    return std::move(sink.value);
}

// Returns SQLite's result code rather than throwing. Texts and blobs are bound with
// SQLITE_TRANSIENT because the byte arrays they come from are locals that are gone at return.
int sqliteBindValue(sqlite3_stmt *stmt, int index, const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Empty: case Value::Kind::Null: return sqlite3_bind_null(stmt, index);
    case Value::Kind::Bool: return sqlite3_bind_int(stmt, index, value.raw().toBool() ? 1 : 0);
    case Value::Kind::Int: case Value::Kind::Long: return sqlite3_bind_int64(stmt, index, value.raw().toLongLong());
    case Value::Kind::Double: return sqlite3_bind_double(stmt, index, value.raw().toDouble());
    case Value::Kind::Currency: return sqlite3_bind_double(stmt, index, value.raw().value<Currency>().toDouble());
    case Value::Kind::Bytes: {
        const QByteArray b = value.raw().toByteArray();
        return sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case Value::Kind::Date: case Value::Kind::DateTime: {
        char text[19];
        const int n = value.kind() == Value::Kind::Date ? DateUtil::isoChars(value.raw().toDate(), text)
                                                        : DateUtil::isoChars(value.raw().toDateTime(), text);
        // isoChars gives the count of characters written into the 19-character buffer; when it
        // gives none, the Value's own text is bound instead.
        if (n > 0)
            return sqlite3_bind_text(stmt, index, text, n, SQLITE_TRANSIENT);
        const QByteArray t = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

namespace {

// CREATE, DROP and ALTER: the statements after which no kept statement should stay.
bool changesStructure(const QString &sql)
{
    // A case-blind prefix test after leading whitespace is trimmed: "  drop table T" counts, while
    // a statement that starts with SELECT does not.
    const QStringView text = QStringView(sql).trimmed();
    for (const char *word : {"CREATE", "DROP", "ALTER"})
        if (text.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

}

Statement::Statement(const Connection &connection, const QString &sql) : Statement(connection, sql, Reuse::Kept)
{
}

Statement::Statement(const Connection &connection, const QString &sql, Reuse reuse, Access access) : m_connection(connection)
{
    ConnectionData &cd = connection.data();   // throws when not open
    // Outside a transaction each statement is a unit of work of its own.
    if (cd.transactionDepth == 0)
        connection.beginWork();
    const bool read = access == Access::Read;
    m_changesStructure = changesStructure(sql);
    // Statements that change the structure never take a slot, so they are prepared for this object
    // alone.
    if (reuse == Reuse::Kept && !m_changesStructure)
        m_slot = cd.takeSlot(sql);
    if (m_slot) {
        m_prepared = std::move(m_slot->prepared);
        // The slot may hold no statement yet, so one is prepared here as persistent. If that
        // fails, the slot is given back empty so it is not left held, and the error goes on.
        if (!m_prepared) {
            try {
                prepare(sql, true, read);
            } catch (...) {
                ConnectionData::giveBack(*m_slot, nullptr);
                throw;
            }
        }
    } else {
        prepare(sql, false, read);
    }
    // One kept from a write that acted as it was prepared then: not run here.
    if (read && !m_prepared->readsOnly) {
        // The refused statement goes back to its slot before the throw, so it stays kept for a
        // later caller of the same text.
        if (m_slot)
            ConnectionData::giveBack(*m_slot, std::move(m_prepared));
        throw notARead(sql);
    }
    m_stmt = m_prepared->stmt;
    // Counted last: when the constructor throws, no destructor runs, so the count must not have
    // been raised yet.
    ++cd.activeStatements;
}

TvError Statement::notARead(const QString &sql)
{
    return TvError(DataError::NotSupported,
                   QStringLiteral("O citire nu poate modifica baza de date sau legatura cu ea; comanda nu s-a executat: %1").arg(sql));
}

void Statement::prepare(const QString &sql, bool persistent, bool read)
{
    sqlite3 *db = m_connection.handle();
    m_prepared = std::make_unique<PreparedStatement>();
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    bool refused = false;
    const int rc = ConnectionData::prepare(db, text, persistent ? SQLITE_PREPARE_PERSISTENT : 0, *m_prepared, &tail, read, &refused);
    if (refused)
        throw notARead(sql);
    if (rc != SQLITE_OK)
        throwSqliteError(db, rc);
    // SQL that holds no statement, only whitespace or comments, leaves no handle and is refused.
    if (!m_prepared->stmt)
        throw TvError(SQLITE_ERROR, QStringLiteral("Textul SQL este gol"));
    // Whatever follows the first statement must hold none. "SELECT 1; " passes because its rest
    // prepares to no handle. "SELECT 1; SELECT 2" is refused, and so is a rest that fails to
    // prepare.
    if (tail && *tail) {
        // Only looked at, never run: what would act as it is prepared (a PRAGMA that sets) is
        // refused there.
        PreparedStatement next;
        const int rc2 = ConnectionData::prepare(db, QByteArray(tail), 0, next, nullptr, true);
        if (rc2 != SQLITE_OK || next.stmt)
            throw TvError(SQLITE_ERROR, QStringLiteral("Textul SQL are mai multe instructiuni"));
    }
}

Statement::~Statement()
{
    // Reaches the data through d rather than data(), which throws when the connection is not open;
    // a destructor must not throw.
    ConnectionData &cd = *m_connection.d;
    --cd.activeStatements;
    // Reset at once, so no read lock outlives the caller.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // A kept statement goes back to its slot with no values bound. Otherwise, after a structure
    // change, the connection drops every statement it keeps; a statement of neither kind goes with
    // this object.
    if (m_slot)
        ConnectionData::giveBack(*m_slot, std::move(m_prepared));
    else if (m_changesStructure)
        cd.dropStatements();
}

void Statement::bind(const QList<Value> &params)
{
    // The counts must match exactly before anything is bound: two placeholders with three values
    // throw SQLITE_RANGE and leave the statement unbound.
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size())
        throw TvError(SQLITE_RANGE, QStringLiteral("Numar gresit de valori pentru instructiunea SQL: asteptate %1, date %2")
                                        .arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params[i]);
}

void Statement::bind(int index, const Value &value)
{
    const int rc = sqliteBindValue(m_stmt, index, value);
    if (rc != SQLITE_OK)
        throwSqliteError(m_connection.handle(), rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // On a failure the statement is reset at once. The connection's throwRefusedCommit is asked
    // first, and when it returns, the handle's own error is thrown.
    sqlite3_reset(m_stmt);
    m_connection.data().throwRefusedCommit();
    throwSqliteError(m_connection.handle(), rc);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    m_prepared->readColumns();
    // Column names are read once per prepared statement; an index outside them gives an empty
    // string.
    return i >= 0 && i < int(m_prepared->names.size()) ? m_prepared->names[size_t(i)] : QString();
}

const DeclType *Statement::declaredType(int i) const
{
    m_prepared->readColumns();
    const std::vector<DeclType> &types = m_prepared->types;
    // Null for an index out of range, and for a column whose declared type maps to no field type
    // (adoType 0).
    if (i < 0 || i >= int(types.size()) || types[size_t(i)].adoType == 0)
        return nullptr;
    return &types[size_t(i)];
}

Value Statement::column(int i) const
{
    const DeclType *declared = declaredType(i);
    // Without a declared type, the kind comes from the storage class of the current row's value,
    // so an expression column may decode differently from row to row.
    const int type = declared ? declared->adoType : DeclType::fromStorageClass(sqlite3_column_type(m_stmt, i)).adoType;
    return sqliteColumnValue(m_stmt, i, type);
}
