#include "DatabaseCopy.h"

#include "Connection.h"
#include "DataError.h"
#include "FileUtil.h"
#include "NewDatabaseFile.h"
#include "SqlFunctions.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <optional>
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

// A workstation that commits without pause holds the file between its commits only briefly:
// asked every millisecond, for up to about ten seconds, a lock finds one of those moments (the
// growing waits of a busy timeout would lose each of them to the writer).
void askOften(sqlite3 *db)
{
    sqlite3_busy_handler(db, [](void *, int tries) { return tries < 10000 && sqlite3_sleep(1) >= 0 ? 1 : 0; }, nullptr);
}

// A connection that rewrites the company's file: the program's own settings, whose page cache
// holds the rewritten pages until the commit instead of spilling them (each spill waits for the
// journal to reach the disk), and patient locks.
DbPtr openLive(const QString &live)
{
    DbPtr db = openDb(live, SQLITE_OPEN_READWRITE);
    if (const int rc = sqlite3_exec(db.get(), Connection::settingsSql(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(db.get(), rc, live);
    askOften(db.get());
    return db;
}

bool busy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

TvError inUse(const QString &path)
{
    return TvError(DataError::Busy, QStringLiteral("Baza de date %1 este folosita de alta fereastra sau de alt utilizator")
                                        .arg(QDir::toNativeSeparators(path)));
}

// The company's file as it is found on the disk. A window of this program that holds it would go
// on showing what the operation rewrites under it: refused.
QString liveFile(const QString &path)
{
    const QString live = FileUtil::resolvePath(path);
    if (live.isEmpty())
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: ") + QDir::toNativeSeparators(path));
    if (Connection::inUse(live))
        throw inUse(live);
    return live;
}

// True when the file's header says WAL mode: its committed pages may lie outside it.
bool walHeader(const unsigned char *header)
{
    return header[18] == 2 || header[19] == 2;
}

// The bytes of db's main file into scratch, read through SQLite's own handle while db holds a lock
// that keeps writers out (opening and closing another descriptor on the file would drop the locks
// this process holds on it). False when they cannot be read so, or the file is in WAL mode.
bool lockedBytes(sqlite3 *db, const QString &source, const QString &scratch, const QString &target)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK)
        fail(db, rc, source);
    unsigned char header[100] = {};
    if (size >= qint64(sizeof header)) {
        if (const int rc = file->pMethods->xRead(file, header, int(sizeof header), 0); rc != SQLITE_OK)
            fail(db, rc, source);
    }
    if (walHeader(header))
        return false;
    QFile out(scratch);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw TvError(75, FileUtil::errorText(out) + QStringLiteral(": ") + QDir::toNativeSeparators(target));
    constexpr int kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (sqlite3_int64 at = 0; at < size; at += kChunk) {
        const int n = int(qMin<sqlite3_int64>(kChunk, size - at));
        if (const int rc = file->pMethods->xRead(file, buffer.data(), n, at); rc != SQLITE_OK)
            fail(db, rc, source);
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
    return true;
}

struct BackupFinisher {
    void operator()(sqlite3_backup *b) const { sqlite3_backup_finish(b); }
};

}

void DatabaseCopy::copy(const QString &source, const QString &target)
{
    copyToFirstFree(source, [&](int n) { return n == 1 ? target : QString(); });
}

QString DatabaseCopy::copyToFirstFree(const QString &source, const Names &names)
{
    if (!QFileInfo::exists(source))
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: ") + QDir::toNativeSeparators(source));
    const QString shown = names(1);
    return NewDatabaseFile::writeFirstFree(names, [&](const QString &scratch) {
        if (!copyBytes(source, scratch, shown))
            backupInto(source, scratch, shown);
    });
}

bool DatabaseCopy::copyBytes(const QString &source, const QString &scratch, const QString &target)
{
    // Read-write where it may, so that a journal left by a writer that stopped is rolled back
    // before the copy, as any connection would.
    DbPtr from = openDb(source, QFileInfo(source).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    askOften(from.get());
    // In the rollback journal mode no writer commits while this read transaction holds its SHARED
    // lock, so the bytes of the file are one consistent state.
    if (const int rc = sqlite3_exec(from.get(), "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(from.get(), rc, source);
    const bool copied = lockedBytes(from.get(), source, scratch, target);
    sqlite3_exec(from.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return copied;
}

void DatabaseCopy::compact(const QString &path)
{
    const QString live = liveFile(path);
    DbPtr db = openLive(live);
    // In place, under SQLite's exclusive lock and with its journal.
    if (const int rc = sqlite3_exec(db.get(), "VACUUM", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        if (busy(rc))
            throw inUse(live);
        fail(db.get(), rc, live);
    }
}

QString DatabaseCopy::restore(const QString &path, const QString &source, const Names &before)
{
    if (!QFileInfo::exists(source))
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: ") + QDir::toNativeSeparators(source));
    const QString live = liveFile(path);
    // A backup in WAL mode would carry its mode into the company's file with its first page: it
    // is read through a copy in the rollback journal mode.
    QString from = source;
    std::optional<QTemporaryDir> work;
    {
        QFile f(source);
        unsigned char header[100] = {};
        if (f.open(QIODevice::ReadOnly) && f.read(reinterpret_cast<char *>(header), sizeof header) == qint64(sizeof header)
            && walHeader(header)) {
            work.emplace();
            if (!work->isValid())
                throw TvError(75, QStringLiteral("Fisierul de lucru nu poate fi creat"));
            from = work->filePath(QStringLiteral("restaurare.mdb"));
            backupInto(source, from, live);
            DbPtr rollback = openDb(from, SQLITE_OPEN_READWRITE);
            if (const int rc = sqlite3_exec(rollback.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
                fail(rollback.get(), rc, source);
        }
    }
    DbPtr src = openDb(from, SQLITE_OPEN_READONLY);
    sqlite3_exec(src.get(), "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    DbPtr to = openLive(live);
    std::unique_ptr<sqlite3_backup, BackupFinisher> backup(sqlite3_backup_init(to.get(), "main", src.get(), "main"));
    if (!backup)
        fail(to.get(), sqlite3_errcode(to.get()), live);
    // No page yet: the step takes the live file's write lock (waiting as a writer waits) and keeps
    // it to the end, so nobody commits between the copy of the live file and the restore.
    if (const int rc = sqlite3_backup_step(backup.get(), 0); rc != SQLITE_OK && rc != SQLITE_DONE) {
        backup.reset();
        if (busy(rc))
            throw inUse(live);
        fail(to.get(), rc, live);
    }
    QString saved;
    if (before) {
        const QString shown = before(1);
        saved = NewDatabaseFile::writeFirstFree(before, [&](const QString &scratch) {
            if (!lockedBytes(to.get(), live, scratch, shown))
                throw TvError(75, QStringLiteral("Baza de date nu poate fi copiata: ") + QDir::toNativeSeparators(live));
        });
    }
    int rc = SQLITE_OK;
    for (int waits = 0; (rc = sqlite3_backup_step(backup.get(), -1)) != SQLITE_DONE;) {
        // Only the backup's own source can be busy here (the live file is ours already).
        if (!busy(rc) || ++waits > 100)
            break;
        sqlite3_sleep(50);
    }
    const int finish = sqlite3_backup_finish(backup.release());
    if ((rc & 0xff) == SQLITE_FULL || (finish & 0xff) == SQLITE_FULL)
        throw TvError(61, FileUtil::errorText(QStringLiteral("No space left on device")) + QStringLiteral(": ")
                              + QDir::toNativeSeparators(live));
    if (rc != SQLITE_DONE)
        fail(to.get(), rc, busy(rc) ? source : live);
    if (finish != SQLITE_OK)
        fail(to.get(), finish, live);
    return saved;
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
