#pragma once

#include "DeclType.h"

#include <QHashFunctions>
#include <QString>
#include <memory>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

struct RecordsetShape;

// A prepared statement with what is read of its columns: their names and declared types, and
// the fields of a recordset loaded from it. All are read once, and again only when SQLite has
// prepared the statement anew (the schema changed underneath).
struct PreparedStatement {
    sqlite3_stmt *stmt = nullptr;
    int columnsAt = -1;                 // SQLite's re-prepare count when the columns were read
    std::vector<DeclType> types;        // adoType 0: no declared type (an expression)
    std::vector<QString> names;
    std::unique_ptr<RecordsetShape> shapes[2];   // read-only, updatable
    // Decided as it was prepared: the statement only reads. Besides writing the file, a statement
    // may change the connection (a PRAGMA that sets, a transaction's control, ATTACH or DETACH),
    // which SQLite still counts as read-only; such a statement is not a read either.
    bool readsOnly = false;
    PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    ~PreparedStatement();
    // Brings types and names up to the statement as SQLite now has it; true when they changed.
    bool readColumns();
};

// A place in a connection's kept statements: the statement at rest, or none while a Statement
// uses it.
struct KeptSlot {
    std::unique_ptr<PreparedStatement> prepared;
    bool inUse = false;
    quint64 lastUse = 0;
};

// The open database of a Connection, the depth of the transaction guards on it and its kept
// statements.
struct ConnectionData {
    // Statements kept per connection; the least recently used goes first.
    static constexpr size_t kKeptStatements = 100;

    sqlite3 *db = nullptr;
    QString path;
    QString key;   // keyOf the path it was opened by; kept when the file is opened anew
    int transactionDepth = 0;
    int activeStatements = 0;   // Statement objects alive on db
    // Statements prepared once and kept for reuse, by their SQL text; reset and without values
    // while they rest here. A slot stays where it is while its statement is in use (its address
    // is the user's way back).
    std::unordered_map<QString, KeptSlot> statements;
    quint64 useClock = 0;

    ConnectionData() = default;
    ConnectionData(const ConnectionData &) = delete;
    ConnectionData &operator=(const ConnectionData &) = delete;
    ~ConnectionData();

    // The file's key among the connections: its canonical path (its absolute one while missing).
    static QString keyOf(const QString &path);
    // Opens path with the program's settings into a new handle (throws TvError).
    static sqlite3 *openHandle(const QString &path);
    // Prepares sql on db into p, deciding p.readsOnly; SQLite's result code. For a read, whatever
    // acts while it is prepared (a PRAGMA that sets) is refused there and then: *refused is set and
    // SQLite answers SQLITE_AUTH.
    static int prepare(sqlite3 *db, const QByteArray &sql, unsigned flags, PreparedStatement &p, const char **tail,
                       bool read = false, bool *refused = nullptr);
    // What a write is told when the file was deleted or replaced under its open connection.
    static QString goneText(const QString &path);
    // The slot of a text, made when new; nullptr when its statement is in use already (the
    // caller then prepares one of its own).
    KeptSlot *takeSlot(const QString &sql);
    // Puts a statement back at rest; one dropped meanwhile is finalised.
    static void giveBack(KeptSlot &slot, std::unique_ptr<PreparedStatement> prepared);
    // Finalises every statement at rest; those in use are finalised when they come back.
    void dropStatements();
    int keptCount() const;
    // Runs a kept statement without values (transaction control).
    void run(const QString &sql);

    // True when the file on disk under path is no longer the one db has open (deleted, or
    // another file moved over it outside the program): one stat. A file copied over it in place
    // stays the same file and is not told.
    bool fileReplaced() const;
    // Makes sure what is written next goes to the file on disk: a replaced file is opened anew in
    // place of the old one, for every holder of this connection. Refused (TvError 14 with a
    // message) inside a transaction or while a statement is being read, and when the file is gone.
    void reopenIfReplaced();
    // On the session's company file (SessionDatabase): refuses (TvError 14 with its message) when
    // the file now holds a database of another identity than the one the session logged into.
    // One read of the file's header on the disk (never the connection's cached copy); nothing on
    // any other file.
    void checkIdentity();
    // Has every commit on db checked, under its lock, that the file is still the session's; a
    // commit into a file of another identity is rolled back instead. Called once per handle.
    void watchCommits();
    // After a failed step or script: the refusal of a commit rolled back for that reason, thrown
    // as the session's message (TvError 14); nothing otherwise.
    void throwRefusedCommit();

private:
    static int commitCheck(void *self);
    void evictOldest();
    QString refusedCommit;   // set by commitCheck for the failure it causes
};
