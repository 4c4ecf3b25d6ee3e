/*
 * Opens SQLite handles with the program's settings and keeps each connection's prepared statements
 * by SQL text, lent out through takeSlot and giveBack and evicted least recently used. An
 * authorizer on every handle only looks at statements while prepare has set tPreparing: it marks
 * those that change the connection so readsOnly excludes them, and denies them for reads.
 * reopenIfReplaced swaps in a fresh handle when the file was moved or deleted on disk.
 * checkIdentity and the commit hook refuse work on a company file of another identity, and
 * throwRefusedCommit turns the hook's rollback into the session's message.
 */
#include "ConnectionData.h"

#include "Connection.h"
#include "DataError.h"
#include "FileUtil.h"
#include "RecordsetData.h"
#include "SessionDatabase.h"
#include "SqlFunctions.h"
#include "SqliteText.h"
#include "TvError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// How the statement being prepared on this thread is looked at: not at all (SQLite also asks while
// it prepares a kept statement anew, and while a pragma function runs its own PRAGMA), for what it
// does besides what sqlite3_stmt_readonly tells, or refused at once for it: a PRAGMA that sets acts
// while it is prepared, before any step.
struct Preparing {
    bool refuse = false;          // a read: whatever acts is refused while it is prepared
    // Set by classify when any authorizer call during this prepare acts; prepare then leaves
    // readsOnly false.
    bool changesConnection = false;
    // Set only when classify answered SQLITE_DENY; prepare hands it out through its refused
    // pointer.
    bool refused = false;
};
// Points at prepare's local Preparing only while sqlite3_prepare_v3 runs, and is null otherwise,
// which classify takes as allow; being thread_local, one thread's prepare never marks another
// thread's statement.
thread_local Preparing *tPreparing = nullptr;

// The pragmas that act when named bare, where every other bare one tells its value.
bool actingPragma(const char *name)
{
    // Compared without letter case; a null name matches nothing.
    for (const char *acting : {"optimize", "shrink_memory", "wal_checkpoint", "incremental_vacuum"})
        if (name && qstricmp(name, acting) == 0)
            return true;
    return false;
}

bool acts(int action, const char *first, const char *second)
{
    switch (action) {
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return true;
    case SQLITE_PRAGMA:
        // Given a value, "PRAGMA x = y" or "PRAGMA x(y)", it sets it; a pragma read with an
        // argument is read through its function (SELECT ... FROM pragma_table_info(?)).
        return second || actingPragma(first);
    case SQLITE_READ:
        // The function of an acting pragma runs it.
        return first && qstrnicmp(first, "pragma_", 7) == 0 && actingPragma(first + 7);
    default:
        return false;
    }
}

// The authorizer callback: SQLITE_OK for everything unless a prepare is under way and the action
// acts. SQLITE_DENY makes that prepare fail with SQLITE_AUTH.
int classify(void *, int action, const char *first, const char *second, const char *, const char *)
{
    if (!tPreparing || !acts(action, first, second))
        return SQLITE_OK;
    tPreparing->changesConnection = true;
    if (!tPreparing->refuse)
        return SQLITE_OK;
    tPreparing->refused = true;
    return SQLITE_DENY;
}

}

PreparedStatement::PreparedStatement() = default;

PreparedStatement::~PreparedStatement()
{
    sqlite3_finalize(stmt);
}

bool PreparedStatement::readColumns()
{
    // SQLite prepares a kept statement anew when the schema changed; "SELECT *" may then have
    // other columns.
    const int prepares = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int n = sqlite3_column_count(stmt);
    // Same re-prepare count and column count means the cached names and types still hold. A new
    // statement has columnsAt -1, which no count equals, so its first call always reads them.
    if (prepares == columnsAt && int(types.size()) == n)
        return false;
    // The recordset shapes were built from the old columns.
    shapes[0].reset();
    shapes[1].reset();
    types.assign(size_t(n), DeclType{0, 0});
    names.assign(size_t(n), QString());
    for (int i = 0; i < n; ++i) {
        if (const char *decl = sqlite3_column_decltype(stmt, i))
            types[size_t(i)] = DeclType::parse(QString::fromUtf8(decl));
        names[size_t(i)] = QString::fromUtf8(sqlite3_column_name(stmt, i));
    }
    columnsAt = prepares;
    return true;
}

ConnectionData::~ConnectionData()
{
    // Finalising the kept statements first lets sqlite3_close_v2 release the handle at once
    // instead of leaving it pending on them.
    statements.clear();
    if (db)
        sqlite3_close_v2(db);
}

QString ConnectionData::keyOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // A missing file has no canonical path, so its absolute one still gives it a key.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

sqlite3 *ConnectionData::openHandle(const QString &path)
{
    sqlite3 *db = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file fails here instead of becoming an empty database.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QString message = FileUtil::databaseErrorText(rc, path, SessionDatabase::company(keyOf(path)));
        if (message.isEmpty())
            message = SqliteText::of(db, rc) + QStringLiteral(": ") + path;
        // sqlite3_open_v2 may hand back a handle even when it fails, so it is closed before the
        // throw.
        sqlite3_close_v2(db);
        throw TvError(DataError::ofSqlite(rc), message);
    }
    sqlite3_busy_timeout(db, 5000);
    SqlFunctions::disableQuotedStrings(db);
    char *err = nullptr;
    const int prc = sqlite3_exec(db, Connection::settingsSql(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (prc != SQLITE_OK) {
        // throwSqliteError always throws; the catch only closes the new handle before passing the
        // error on.
        try {
            throwSqliteError(db, prc);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
    }
    SqlFunctions::registerAll(db);
    sqlite3_set_authorizer(db, classify, nullptr);
    return db;
}

int ConnectionData::prepare(sqlite3 *db, const QByteArray &sql, unsigned flags, PreparedStatement &p, const char **tail,
                            bool read, bool *refused)
{
    Preparing preparing;
    preparing.refuse = read;
    tPreparing = &preparing;
    const int rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), flags, &p.stmt, tail);
    tPreparing = nullptr;
    // A statement reads only when it prepared, SQLite calls it read-only and no authorizer call
    // acted.
    p.readsOnly = rc == SQLITE_OK && p.stmt && sqlite3_stmt_readonly(p.stmt) && !preparing.changesConnection;
    if (refused)
        *refused = preparing.refused;
    return rc;
}

KeptSlot *ConnectionData::takeSlot(const QString &sql)
{
    // A new text gets an empty slot, so its caller prepares the statement and gives it back here.
    auto [it, made] = statements.try_emplace(sql);
    KeptSlot &slot = it->second;
    if (slot.inUse)
        return nullptr;
    slot.inUse = true;
    slot.lastUse = ++useClock;
    // Only a newly made slot can push the count past kKeptStatements. evictOldest skips slots in
    // use, including the one just taken, so with every other slot in use the count stays at 101.
    if (made && statements.size() > kKeptStatements)
        evictOldest();
    return &slot;
}

void ConnectionData::evictOldest()
{
    auto oldest = statements.end();
    for (auto it = statements.begin(); it != statements.end(); ++it)
        if (!it->second.inUse && (oldest == statements.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest != statements.end())
        statements.erase(oldest);
}

void ConnectionData::giveBack(KeptSlot &slot, std::unique_ptr<PreparedStatement> prepared)
{
    // Given nullptr, as after a failed prepare, the slot stays empty and the next taker prepares
    // anew.
    slot.inUse = false;
    slot.prepared = std::move(prepared);
}

void ConnectionData::dropStatements()
{
    for (auto it = statements.begin(); it != statements.end();)
        it = it->second.inUse ? std::next(it) : statements.erase(it);
}

int ConnectionData::keptCount() const
{
    int n = 0;
    for (const auto &[sql, slot] : statements)
        n += !slot.inUse && slot.prepared ? 1 : 0;
    return n;
}

void ConnectionData::run(const QString &sql)
{
    KeptSlot *slot = takeSlot(sql);
    // A null slot means the text is in use already: this call prepares a private statement,
    // finalised when p goes out of scope.
    std::unique_ptr<PreparedStatement> p = slot ? std::move(slot->prepared) : nullptr;
    if (!p) {
        p = std::make_unique<PreparedStatement>();
        const int rc = prepare(db, sql.toUtf8(), SQLITE_PREPARE_PERSISTENT, *p, nullptr);
        if (rc != SQLITE_OK) {
            if (slot)
                giveBack(*slot, nullptr);
            throwSqliteError(db, rc);
        }
    }
    const int rc = sqlite3_step(p->stmt);
    // Reset before it goes back, so the kept statement rests reset; the step's result code is
    // already in rc.
    sqlite3_reset(p->stmt);
    if (slot)
        giveBack(*slot, std::move(p));
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // A rollback by the commit hook is thrown with the session's message before the generic
        // SQLite error.
        throwRefusedCommit();
        throwSqliteError(db, rc);
    }
}

QString ConnectionData::goneText(const QString &path)
{
    return QStringLiteral("Fisierul bazei de date %1 a fost sters sau inlocuit cat timp era deschis ! Nu s-a salvat nimic. "
                          "Iesiti din program si intrati din nou in societate.")
        .arg(QDir::toNativeSeparators(path));
}

bool ConnectionData::fileReplaced() const
{
    int moved = 0;
    // A failed file control counts as not moved.
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

void ConnectionData::reopenIfReplaced()
{
    if (!fileReplaced())
        return;
    if (transactionDepth > 0 || activeStatements > 0)
        throw TvError(DataError::CantOpen,
                      QStringLiteral("Baza de date a fost inlocuita pe disc cat timp era folosita; "
                                     "modificarea nu a fost scrisa. Inchideti fereastra si deschideti-o din nou: %1")
                          .arg(path));
    const QString found = FileUtil::resolvePath(path);
    if (found.isEmpty())
        throw TvError(DataError::CantOpen, goneText(path));
    // The new handle is opened before the old one closes, so a failed open throws and leaves the
    // connection as it was.
    sqlite3 *fresh = openHandle(found);
    // The kept statements were prepared on the old handle.
    statements.clear();
    sqlite3_close_v2(db);
    db = fresh;
    path = found;
    watchCommits();
}

void ConnectionData::checkIdentity()
{
    const std::optional<SessionDatabase::Expected> expected = SessionDatabase::expected(key);
    // No expectation: not the session's company file, so nothing is checked.
    if (!expected)
        return;
    if (SessionDatabase::identityInFile(db) != expected->identity)
        throw TvError(DataError::CantOpen, expected->refusal);
}

int ConnectionData::commitCheck(void *self)
{
    // Runs as SQLite commits, under the write lock: what another workstation restored before the
    // lock was taken is seen here, and the write is rolled back instead of going into it.
    auto *cd = static_cast<ConnectionData *>(self);
    const std::optional<SessionDatabase::Expected> expected = SessionDatabase::expected(cd->key);
    if (!expected)
        return 0;
    try {
        if (SessionDatabase::identityInFile(cd->db) == expected->identity)
            return 0;
    } catch (const std::exception &) {
    }
    cd->refusedCommit = expected->refusal;
    // A nonzero answer from the commit hook turns the commit into a rollback, which fails with
    // SQLITE_CONSTRAINT_COMMITHOOK.
    return 1;
}

void ConnectionData::watchCommits()
{
    sqlite3_commit_hook(db, &ConnectionData::commitCheck, this);
}

void ConnectionData::throwRefusedCommit()
{
    // Cleared on every call, so a stale refusal never answers a later failure; it is thrown only
    // when the last error came from the commit hook.
    const QString refusal = std::exchange(refusedCommit, QString());
    if (!refusal.isEmpty() && sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_COMMITHOOK)
        throw TvError(DataError::CantOpen, refusal);
}
