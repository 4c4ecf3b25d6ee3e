#pragma once

#include "Connection.h"
#include "Value.h"
#include "WriteEntry.h"

#include <QString>
#include <memory>

struct sqlite3_stmt;
struct PreparedStatement;
struct KeptSlot;
struct DeclType;
class TvError;

// One statement with its values bound, for callers that step through a result themselves. A
// statement is prepared once per connection and kept there: when this object goes it is reset
// and cleared of its values at once, so no read lock outlives the code that reads, and the next
// Statement of the same text on that connection takes it up again.
class TV_WRITE_ENTRY Statement {
public:
    // Once: prepared for this object alone and finalised with it (statements that change the
    // structure are never kept).
    enum class Reuse { Kept, Once };
    // Read: the statement of a read (query, scalar, a recordset), which only reads. One that writes
    // or changes the connection (a PRAGMA that sets, a transaction's control, ATTACH, DETACH) is
    // refused before it acts (TvError 3251): a PRAGMA that sets acts as it is prepared.
    enum class Access { Any, Read };
    // Prepares one statement, or takes up the kept one (throws TvError on invalid SQL or on more
    // than one statement).
    Statement(const Connection &connection, const QString &sql);
    Statement(const Connection &connection, const QString &sql, Reuse reuse, Access access = Access::Any);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const QList<Value> &params);   // '?' placeholders in order
    void bind(int index, const Value &value); // 1-based
    // Advances to the next row: true when there is one, false when done. Busy or failing steps
    // throw TvError.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    // The value of column i of the current row, typed by its declared type (dates as QDate or
    // QDateTime, currency as Currency, Booleans as bool, 16-bit integers as Value::int16).
    Value column(int i) const;
    // The field type declared for column i; null for an expression (its values give their own).
    // Read once per statement; ask after the first step, when SQLite has brought the statement up
    // to a changed schema.
    const DeclType *declaredType(int i) const;
    sqlite3_stmt *handle() const { return m_stmt; }
    PreparedStatement &prepared() const { return *m_prepared; }

private:
    void prepare(const QString &sql, bool persistent, bool read);
    static TvError notARead(const QString &sql);
    Connection m_connection;
    std::unique_ptr<PreparedStatement> m_prepared;
    sqlite3_stmt *m_stmt = nullptr;
    KeptSlot *m_slot = nullptr;   // where it rests between uses; none when finalised with this object
    bool m_changesStructure = false;
};
