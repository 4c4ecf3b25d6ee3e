#pragma once

#include "Connection.h"
#include "Value.h"

#include <QString>

struct sqlite3_stmt;

// One prepared statement with its values bound; finalized when it goes out of scope, so no read
// lock outlives the code that reads. For callers that step through a result themselves.
class Statement {
public:
    // Prepares one statement (throws TvError on invalid SQL or on more than one statement).
    Statement(const Connection &connection, const QString &sql);
    // For a statement run very often (a lookup for every typed quantity): prepared once on the
    // connection and kept there, reset and cleared of its values, when this object goes.
    enum class Reuse { Kept };
    Statement(const Connection &connection, const QString &sql, Reuse);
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
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    void prepare(const QString &sql);
    Connection m_connection;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_keptAs;   // the SQL text it is kept under; "" when it is finalized
};
