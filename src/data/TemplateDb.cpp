/*
 * Runs the schema script compiled into the program (kSchemaSql) against SQLite databases. It is
 * used three ways: into a fresh in-memory database, to read the template's structure, object list
 * and object names once each; into a database a caller already has open; or into a new file
 * written through NewDatabaseFile, together with the admin user. Every failure becomes a TvError
 * with kDbError, a Romanian label and SQLite's own text. Each in-memory database is closed by its
 * unique_ptr as soon as its reader returns, so only what was read is kept.
 */
#include "TemplateDb.h"

#include "NewDatabaseFile.h"

#include "PasswordHash.h"
#include "SchemaSql.h"
#include "SqlFunctions.h"
#include "SqliteText.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace {

// The error number the old data layer reported for a failed database operation.
constexpr long kDbError = -2147467259;
// "File already exists".

struct DbCloser {
    // Lets a unique_ptr close the connection on every exit path, including the throws from fail
    // and exec.
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }
};

// Marked noreturn so a failed branch can end in it without a return; the text is the label, ": "
// and SqliteText's rendering of the connection's error.
[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    throw TvError(kDbError, what + QStringLiteral(": ") + SqliteText::of(db, SQLITE_ERROR));
}

// sqlite3_exec runs each statement of the string in turn, which is how the whole schema script
// passes through here in one call.
void exec(sqlite3 *db, const char *sql, const QString &what)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message SQLite allocated is preferred; when there is none, the connection's last
        // error stands in. The extended code goes along so SqliteText can name the kind of
        // failure.
        const QString text = SqliteText::of(sqlite3_extended_errcode(db), QString::fromUtf8(message ? message : sqlite3_errmsg(db)));
        sqlite3_free(message);
        throw TvError(kDbError, what + QStringLiteral(": ") + text);
    }
}

// The name and type 0 are literals and only the hash is bound as a parameter, so its characters
// never become SQL.
void insertAdmin(sqlite3 *db, const QString &hash)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('admin', ?1, 0)", -1, &raw,
                           nullptr) != SQLITE_OK)
        fail(db, QStringLiteral("Utilizatorul admin"));
    // Owned from here, so the statement is finalized also when the step fails and fail throws.
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> st(raw);
    const QByteArray bytes = hash.toUtf8();
    sqlite3_bind_text(st.get(), 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    // A single-row INSERT ends in SQLITE_DONE; any other result, such as a constraint refusal, is
    // reported under the same label.
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        fail(db, QStringLiteral("Utilizatorul admin"));
}

}

QString TemplateDb::schemaSql()
{
    return QString::fromUtf8(kSchemaSql);
}

namespace {

// The script run into a database of its own in memory.
std::unique_ptr<sqlite3, DbCloser> inMemory()
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open(":memory:", &raw);
    // Wrapped before rc is checked, so a handle SQLite hands back from a failed open is still
    // closed; fail reads its error from that handle.
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK)
        fail(raw, QStringLiteral("Structura bazei de date"));
    // Each caller gets a database holding only the script's objects, so what it reads describes
    // the script and nothing else.
    exec(db.get(), kSchemaSql, QStringLiteral("Structura bazei de date"));
    return db;
}

}

const DatabaseSchema &TemplateDb::schema()
{
    // Read on the first call only. If the script or the read throws, the static stays
    // uninitialized and the next call tries again.
    static const DatabaseSchema read = TableMetadata::read(inMemory().get());
    return read;
}

const QStringList &TemplateDb::objectNames()
{
    static const QStringList names = [] {
        const std::unique_ptr<sqlite3, DbCloser> db = inMemory();
        sqlite3_stmt *st = nullptr;
        // A table made as foo yields "table FOO". Indexes and triggers are not listed, and the
        // sqlite_ filter drops SQLite's internal tables.
        if (sqlite3_prepare_v2(db.get(), "SELECT type || ' ' || upper(name) FROM sqlite_master WHERE type IN ('table', 'view') "
                                         "AND name NOT LIKE 'sqlite_%'", -1, &st, nullptr) != SQLITE_OK)
            fail(db.get(), QStringLiteral("Structura bazei de date"));
        std::unique_ptr<sqlite3_stmt, StmtFinalizer> statement(st);
        QStringList out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        return out;
    }();
    return names;
}

const QList<TemplateDb::Object> &TemplateDb::objects()
{
    static const QList<Object> made = [] {
        const std::unique_ptr<sqlite3, DbCloser> db = inMemory();
        sqlite3_stmt *st = nullptr;
        // sql IS NOT NULL leaves out the automatic indexes SQLite makes for UNIQUE and PRIMARY KEY
        // constraints. ORDER BY rowid gives the order in which the script created the objects.
        if (sqlite3_prepare_v2(db.get(), "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                         "AND name NOT LIKE 'sqlite_%' ORDER BY rowid", -1, &st, nullptr) != SQLITE_OK)
            fail(db.get(), QStringLiteral("Structura bazei de date"));
        std::unique_ptr<sqlite3_stmt, StmtFinalizer> statement(st);
        QList<Object> out;
        const auto text = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))); };
        while (sqlite3_step(st) == SQLITE_ROW)
            out.append({text(0), text(1), text(2)});
        return out;
    }();
    return made;
}

// No BEGIN is issued, so the script's statements join whatever transaction the caller holds.
void TemplateDb::runScript(sqlite3 *db)
{
    exec(db, kSchemaSql, QStringLiteral("Structura bazei de date"));
}

// The hash is computed before BEGIN, so a hashing failure leaves no transaction open. BEGIN
// IMMEDIATE takes the write lock before the first statement. Script and admin row commit together
// or are rolled back together.
void TemplateDb::build(sqlite3 *db, const QString &adminPassword)
{
    const QString hash = PasswordHash::hash(adminPassword);
    exec(db, "BEGIN IMMEDIATE", QStringLiteral("Baza de date sablon"));
    try {
        exec(db, kSchemaSql, QStringLiteral("Structura bazei de date"));
        insertAdmin(db, hash);
        exec(db, "COMMIT", QStringLiteral("Baza de date sablon"));
    } catch (...) {
        // The rollback's own result is ignored so that the first error is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The lambda builds the database at the scratch path NewDatabaseFile gives it. The error text
// names path, the caller's target, and never the scratch name.
void TemplateDb::create(const QString &path, const QString &adminPassword)
{
    NewDatabaseFile::write(path, [&](const QString &scratchPath) {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(scratchPath).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::unique_ptr<sqlite3, DbCloser> db(raw);
        if (rc != SQLITE_OK)
            fail(raw, QStringLiteral("Fisierul nu poate fi scris: ") + QDir::toNativeSeparators(path));
        // Set on the connection before build, so the whole script runs under it.
        SqlFunctions::disableQuotedStrings(db.get());
        build(db.get(), adminPassword);
    });
}
