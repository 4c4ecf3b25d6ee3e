#include "DatabaseCopy.h"

#include "DataError.h"
#include "FileUtil.h"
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
    QString message = FileUtil::sqliteErrorText(rc);
    if (message.isEmpty())
        message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw TvError(rc & 0xff, message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
}

// A copy that could not be written, named by the file it was to become.
TvError writeFailed(const QFileDevice &file, const QString &target)
{
    return TvError(file.error() == QFileDevice::ResourceError ? 61 : 75,
                   FileUtil::errorText(file) + QStringLiteral(": ") + QDir::toNativeSeparators(target));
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
    NewDatabaseFile::write(target, [&](const QString &scratch) {
        if (!copyBytes(source, scratch, target))
            backupInto(source, scratch, target);
    });
}

bool DatabaseCopy::copyBytes(const QString &source, const QString &scratch, const QString &target)
{
    // Read-write where it may, so that a journal left by a writer that stopped is rolled back
    // before the copy, as any connection would.
    DbPtr from = openDb(source, QFileInfo(source).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    // A writer that commits without pause holds the file between its commits only briefly: asked
    // every millisecond, for up to about ten seconds, the read lock finds one of those moments.
    sqlite3_busy_handler(from.get(), [](void *, int tries) { return tries < 10000 && sqlite3_sleep(1) >= 0 ? 1 : 0; }, nullptr);
    // In the rollback journal mode no writer commits while this read transaction holds its SHARED
    // lock, so the bytes of the file are one consistent state.
    if (const int rc = sqlite3_exec(from.get(), "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(from.get(), rc, source);
    // The file is read through SQLite's own handle: opening and closing another descriptor on it
    // would drop the locks this process holds on it.
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(from.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK)
        fail(from.get(), rc, source);
    unsigned char header[100] = {};
    if (size >= qint64(sizeof header)) {
        if (const int rc = file->pMethods->xRead(file, header, int(sizeof header), 0); rc != SQLITE_OK)
            fail(from.get(), rc, source);
    }
    // A file in WAL mode has committed pages outside it: those take the backup API.
    if (header[18] == 2 || header[19] == 2)
        return false;
    QFile out(scratch);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw TvError(75, FileUtil::errorText(out) + QStringLiteral(": ") + QDir::toNativeSeparators(target));
    constexpr int kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (sqlite3_int64 at = 0; at < size; at += kChunk) {
        const int n = int(qMin<sqlite3_int64>(kChunk, size - at));
        if (const int rc = file->pMethods->xRead(file, buffer.data(), n, at); rc != SQLITE_OK)
            fail(from.get(), rc, source);
        // A short write is retried: the next one tells why (a full disk) when it fails.
        for (qint64 done = 0; done < n;) {
            const qint64 wrote = out.write(buffer.constData() + done, n - done);
            if (wrote <= 0)
                throw writeFailed(out, target);
            done += wrote;
        }
    }
    if (!out.flush())
        throw writeFailed(out, target);
    out.close();
    sqlite3_exec(from.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
}

void DatabaseCopy::compact(const QString &path)
{
    NewDatabaseFile::replace(path, [&](const QString &scratch) {
        DbPtr from = openDb(path, SQLITE_OPEN_READONLY);
        // The rebuilt file is a scratch file (see backupInto), made durable once, whole. The
        // source is read as VACUUM reads it: a mapping of it costs more than it saves here.
        sqlite3_exec(from.get(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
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
        backupInto(source, scratch, path);
    });
}

void DatabaseCopy::backupInto(const QString &source, const QString &scratch, const QString &target)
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
    // The source is only read: a full disk is the copy's.
    if ((rc & 0xff) == SQLITE_FULL || (finish & 0xff) == SQLITE_FULL)
        throw TvError(61, FileUtil::errorText(QStringLiteral("No space left on device")) + QStringLiteral(": ")
                              + QDir::toNativeSeparators(target));
    if (rc != SQLITE_DONE)
        fail(nullptr, rc, source);
    if (finish != SQLITE_OK)
        fail(to.get(), finish, target);
}
