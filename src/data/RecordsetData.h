#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "RecordsetCells.h"
#include "Value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <sqlite3.h>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The rows a recordset's handles share, and what an attached one needs to write them back.
struct RecordsetData {
    QList<Field> fields;
    QHash<QString, int> byName;        // lower-case name -> first column of that name
    int columns = 0;
    int rows = 0;
    RecordsetCells cells;
    std::vector<quint8> deleted;       // per storage row
    quint64 generation = 0;            // bumped when rows are added or deleted

    bool updatable = false;
    Connection connection;
    QString table;                     // the table written to
    QList<int> keyColumns;
    std::unordered_map<int, std::vector<Value>> originals;   // pending rows: values as read
    std::unordered_map<int, bool> added;                       // added rows not yet inserted
    // Rows changed by position (a grid's edits): only an explicit write settles them, never a
    // cursor that happens to leave them, so a change the grid refused is not written behind it.
    std::unordered_set<int> held;
    // Run inside the transaction of every row write or delete; throwing refuses the write.
    std::function<void(const Connection &)> writeCheck;
    // Run inside the transaction of every row delete with the row's key values, after writeCheck.
    std::function<void(const Connection &, const QList<Value> &)> deleteCheck;
    // Every update and delete names the whole row as read, not only the changed fields; only a
    // recordset that states why may name the changed fields alone (keyOnlyReason).
    bool wholeRowCheck = true;
    QString keyOnlyReason;
    // The refusal of a row changed, replaced or deleted since it was read; "" for the default one.
    QString conflictMessage;
    // Run on a row after each change of one of its cells; it alone sets the ruled columns.
    RowRule rule;
    std::vector<char> ruled;            // per column

    void indexNames();
    static QHash<QString, int> nameIndex(const QList<Field> &fields);
    Value cell(int row, int column) const { return cells.get(row, column); }
    void setCell(int row, int column, const Value &value) { cells.set(row, column, value); }
    int appendEmptyRow();
    bool isPending(int row) const { return originals.count(row) || added.count(row); }
};

// The fields of a recordset loaded from one kept statement, read once (see PreparedStatement).
struct RecordsetShape {
    QList<Field> fields;
    QHash<QString, int> byName;
    std::vector<int> types;      // the field type each column is read by; 0: by its values
    std::vector<char> fromData;  // no declared type: the first value that is not Null decides
};

// Turns one column of the current row of a statement into a Value by its field type.
Value sqliteColumnValue(sqlite3_stmt *stmt, int column, int adoType);
// Binds a Value to a 1-based parameter.
int sqliteBindValue(sqlite3_stmt *stmt, int index, const Value &value);
// Throws the TvError for a failed SQLite call.
[[noreturn]] void throwSqliteError(sqlite3 *db, int rc);
// A statement given to a read (query, scalar, a recordset) that would change the database is
// refused before it runs: only execute and the row writers write (TvError 3251).
void refuseWrite(sqlite3_stmt *stmt);
// The text throwSqliteError gives: for a file that cannot be read or written, the sentence naming
// the company and what to do; else SQLite's own.
QString sqliteErrorMessage(sqlite3 *db, int rc);

// Reads a statement's result into recordset data.
struct RecordsetLoader {
    static std::shared_ptr<RecordsetData> load(const Connection &connection, const QString &sql,
                                               const QList<Value> &params, bool updatable);
    static Recordset makeRecordset(std::shared_ptr<RecordsetData> data);
};
