#pragma once

#include "Value.h"
#include "WriteEntry.h"

#include <QList>
#include <QString>
#include <memory>

struct sqlite3;
class Recordset;
class UpdatableRecordset;
struct ConnectionData;

// A connection to one SQLite database file. Connections are shared: one per database file per
// thread, opened on first use and reused by every helper, so statements run inside a Transaction
// on that file join it. Every connection has a busy timeout of 5 s, the rollback journal, foreign
// keys on and the program's SQL functions (see SqlFunctions.h). Failures throw TvError with
// SQLite's result code (see DataError.h).
// Each unit of work outside a Transaction (each statement) and each outermost Transaction first
// makes sure that the file is still the one on disk (see ConnectionData::reopenIfReplaced): a file
// put in its place outside the program (copied over it by hand) is opened anew. On the company
// file the session logged into, the work is refused when the file holds a database of another
// identity (see SessionDatabase.h).
class Connection {
public:
    Connection() = default;   // not open

    // The shared connection of this thread for the file (found whatever its letter case).
    // The file must exist: a missing database is an error (14), never a new empty file. A file
    // deleted or replaced since its shared connection opened gets a new connection, unless a
    // Transaction is open on the old one.
    static Connection open(const QString &path);
    // The database named by "Data Source=" in a connection string (gConnectionString). The string
    // is resolved once; later calls with the same text find its connection without touching the
    // file system.
    static Connection openConnectionString(const QString &connectionString);
    // The connection string for a database file, in the form the login builds.
    // The password item comes from databasePassword() unless one is given. A path holding ';'
    // cannot be written in it: throws TvError 14 with a message saying so.
    static QString makeConnectionString(const QString &path, const QString &password = QString());
    // The database password of the connection strings: the setting "DatabasePassword" (organisation
    // "ZELMAR", application "Setari"), "QTR2047" when it is not set. SQLite does not use it.
    static QString databasePassword();

    // The settings every connection is opened with (journal, foreign keys, page cache), as SQL;
    // benchmarks give their bare baselines the same.
    static const char *settingsSql();

    // Forgets this thread's shared connections (each closes when its last user lets it go).
    // Tests call it between cases.
    static void closeAll();
    static void closeFile(const QString &path);
    // True when something besides the shared cache still holds this thread's connection to the
    // file (a window's recordset, a helper's handle): the file cannot be replaced under it.
    static bool inUse(const QString &path);

    bool isOpen() const { return d != nullptr; }
    void close() { d.reset(); }   // lets this handle go; the shared connection may stay open
    QString path() const;
    TV_WRITE_ENTRY sqlite3 *handle() const;      // throws TvError 91 when not open

    // Runs one statement with its values bound to the '?' placeholders in order; any rows it
    // yields are discarded. Returns the number of rows changed. More than one statement in the
    // text is an error.
    TV_WRITE_ENTRY int execute(const QString &sql, const QList<Value> &params = {}) const;
    // Runs a script of several statements without values (schema scripts, upgrades).
    TV_WRITE_ENTRY void executeScript(const QString &sql) const;
    // A complete, disconnected snapshot of the result.
    Recordset query(const QString &sql, const QList<Value> &params = {}) const;
    // A snapshot that stays attached: changes are written back by key (see UpdatableRecordset).
    TV_WRITE_ENTRY UpdatableRecordset queryUpdatable(const QString &sql, const QList<Value> &params = {}) const;
    // The first column of the first row; Null when there is no row.
    Value scalar(const QString &sql, const QList<Value> &params = {}) const;

    qint64 lastInsertRowId() const;
    int keptStatements() const;   // statements prepared and kept on this connection, at rest
    bool inTransaction() const;   // a Transaction guard is open on this connection

    bool operator==(const Connection &o) const { return d == o.d; }

private:
    friend class Transaction;
    friend class Statement;
    friend class Recordset;
    explicit Connection(std::shared_ptr<ConnectionData> data) : d(std::move(data)) {}
    ConnectionData &data() const;
    void beginWork() const;
    std::shared_ptr<ConnectionData> d;
};
