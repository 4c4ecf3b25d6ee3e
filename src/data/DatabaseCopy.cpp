#include "DatabaseCopy.h"

#include "DataError.h"
#include "NewDatabaseFile.h"
#include "SqlFunctions.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace {

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

[[noreturn]] void fail(sqlite3 *db, int rc, const QString &path)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw TvError(rc & 0xff, message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
}

DbPtr openDb(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK)
        fail(raw, rc, path);
    sqlite3_busy_timeout(raw, 5000);
    SqlFunctions::disableQuotedStrings(raw);
    return db;
}

}

void DatabaseCopy::copy(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source))
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: ") + QDir::toNativeSeparators(source));
    NewDatabaseFile::write(target, [&](const QString &scratch) { backupInto(source, scratch); });
}

void DatabaseCopy::compact(const QString &path)
{
    NewDatabaseFile::replace(path, [&](const QString &scratch) {
        DbPtr from = openDb(path, SQLITE_OPEN_READONLY);
        // The rebuilt file is a scratch file (see backupInto); the source is mapped as there.
        sqlite3_exec(from.get(), "PRAGMA synchronous=OFF; PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(from.get(), "VACUUM INTO ?", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray name = QFile::encodeName(scratch);
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(from.get(), rc, path);
    });
}

void DatabaseCopy::replaceWith(const QString &path, const QString &source, const std::function<void()> &beforeCopy)
{
    if (!QFileInfo::exists(source))
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: ") + QDir::toNativeSeparators(source));
    NewDatabaseFile::replace(path, [&](const QString &scratch) {
        if (beforeCopy)
            beforeCopy();
        backupInto(source, scratch);
    });
}

void DatabaseCopy::backupInto(const QString &source, const QString &scratch)
{
    DbPtr from = openDb(source, SQLITE_OPEN_READONLY);
    // The source is read through a mapping rather than one read call per page.
    sqlite3_exec(from.get(), "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    DbPtr to = openDb(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A scratch file needs no journal nor syncs of its own: it is discarded when anything fails,
    // and made durable once, whole, before it takes its name.
    sqlite3_exec(to.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        fail(to.get(), sqlite3_errcode(to.get()), scratch);
    // A writer elsewhere may hold the source for a while: wait up to about five seconds.
    int rc = SQLITE_OK;
    int waits = 0;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++waits <= 100)
            sqlite3_sleep(50);
        else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            break;
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        fail(nullptr, rc, source);
    if (finish != SQLITE_OK)
        fail(to.get(), finish, scratch);
}
