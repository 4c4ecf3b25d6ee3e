#include "DatabaseCopy.h"

#include "Connection.h"
#include "DataError.h"
#include "FileUtil.h"
#include "NewDatabaseFile.h"
#include "SessionDatabase.h"
#include "SharedFolder.h"
#include "SqlFunctions.h"
#include "SqliteText.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <initializer_list>
#include <memory>
#include <sqlite3.h>
#include <variant>

namespace {

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

[[noreturn]] void fail(sqlite3 *db, int rc, const QString &path)
{
    // A save another user left stopped, which this one may not roll back, is told as such.
    if (const QString left = FileUtil::fileRefused(rc) ? FileUtil::leftJournalText(path) : QString(); !left.isEmpty())
        throw TvError(DataError::ofSqlite(rc), left);
    QString message = FileUtil::sqliteErrorText(rc);
    if (message.isEmpty())
        message = SqliteText::of(db, rc);
    throw TvError(DataError::ofSqlite(rc), message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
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

// The wait of an operation that rewrites the company's file. It asks for its lock every
// millisecond, but in attempts of a quarter of a second, and between two attempts lets go of
// everything for a while: the lock it waits for at the end (the file to itself) bars new readers
// while it is asked for, and the other workstations, which wait 5 s at most, would fail all along
// behind a long reader. About ten seconds in all, as a single wait.
class Patience {
public:
    static constexpr int kTotalMs = 10000;
    static constexpr int kAttemptMs = 250;
    static constexpr int kPauseMs = 150;

    // Installs the attempt's wait on db.
    void install(sqlite3 *db)
    {
        sqlite3_busy_handler(db, [](void *self, int tries) { return static_cast<Patience *>(self)->ask(tries); }, this);
    }
    // After an attempt refused as busy: lets the others through, then true while time is left.
    bool pause()
    {
        if (m_waited + kPauseMs >= kTotalMs)
            return false;
        sqlite3_sleep(kPauseMs);
        m_waited += kPauseMs;
        return true;
    }

private:
    int ask(int tries)
    {
        if (tries >= kAttemptMs || m_waited >= kTotalMs)
            return 0;
        sqlite3_sleep(1);
        ++m_waited;
        return 1;
    }
    int m_waited = 0;
};

// A connection that rewrites the company's file: the program's own settings, whose page cache
// holds the rewritten pages until the commit instead of spilling them (each spill waits for the
// journal to reach the disk), and waits in attempts.
DbPtr openLive(const QString &live, Patience &patience)
{
    DbPtr db = openDb(live, SQLITE_OPEN_READWRITE);
    if (const int rc = sqlite3_exec(db.get(), Connection::settingsSql(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(db.get(), rc, live);
    patience.install(db.get());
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

// Between two attempts: the file is taken for a moment, to itself (no reader left), and let go at
// once, so that the next attempt is not spent while a long reader still holds it. False when the
// wait is over.
bool waitUntilAlone(sqlite3 *db, Patience &patience)
{
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (;;) {
        if (!patience.pause())
            return false;
        const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return true;
        }
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!busy(rc))
            return true;   // the attempt itself will say what is wrong
    }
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

sqlite3_int64 pageCount(sqlite3 *db, const QString &path)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(st, sqlite3_finalize);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        return sqlite3_column_int64(st, 0);
    fail(db, rc, path);
}

// The header's count of the commits made to the file (in the rollback journal mode), read through
// db's own handle under the lock it holds.
quint32 changeCounter(sqlite3 *db, const QString &path)
{
    sqlite3_file *file = nullptr;
    unsigned char bytes[4] = {};
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods) {
        if (const int rc = file->pMethods->xRead(file, bytes, int(sizeof bytes), 24); rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            fail(db, rc, path);
    }
    return qFromBigEndian<quint32>(bytes);
}

// Runs sql on db with its values.
void run(sqlite3 *db, const char *sql, std::initializer_list<std::variant<QByteArray, sqlite3_int64>> values, const QString &path)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(st, sqlite3_finalize);
    int i = 0;
    for (const auto &v : values) {
        ++i;
        if (rc != SQLITE_OK)
            break;
        if (const auto *text = std::get_if<QByteArray>(&v))
            rc = sqlite3_bind_text(st, i, text->constData(), int(text->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_int64(st, i, std::get<sqlite3_int64>(v));
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        fail(db, rc, path);
}

bool hasTable(sqlite3 *db, const char *table)
{
    return sqlite3_table_column_metadata(db, "main", table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A restore never hands a key out again: each table's key counter becomes the larger of the live
// file's (`current`: its bytes taken under the restore's lock) and the restored content's,
// written into the copy before its first page goes out.
void raiseKeyCounters(const QString &current, sqlite3 *copy, const QString &source)
{
    QList<QPair<QByteArray, sqlite3_int64>> counters;
    {
        DbPtr now = openDb(current, SQLITE_OPEN_READONLY);
        if (!hasTable(now.get(), "sqlite_sequence"))
            return;   // no table of the live file counts its keys
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(now.get(), "SELECT name, seq FROM sqlite_sequence", -1, &st, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(st, sqlite3_finalize);
        if (rc != SQLITE_OK)
            fail(now.get(), rc, current);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            counters.append({QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), sqlite3_column_int64(st, 1)});
        if (rc != SQLITE_DONE)
            fail(now.get(), rc, current);
    }
    if (counters.isEmpty() || !hasTable(copy, "sqlite_sequence"))
        return;
    if (const int rc = sqlite3_exec(copy, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(copy, rc, source);
    for (const auto &[name, seq] : std::as_const(counters)) {
        run(copy, "UPDATE sqlite_sequence SET seq = ?1 WHERE name = ?2 COLLATE NOCASE AND seq < ?1", {seq, name}, source);
        // A table the content has whose keys it never counted yet: under its own spelling.
        run(copy, "INSERT INTO sqlite_sequence (name, seq) SELECT m.name, ?1 FROM sqlite_master m WHERE m.type = 'table' "
                  "AND m.name = ?2 COLLATE NOCASE AND NOT EXISTS (SELECT 1 FROM sqlite_sequence s WHERE s.name = m.name COLLATE NOCASE)",
            {seq, name}, source);
    }
    if (const int rc = sqlite3_exec(copy, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        sqlite3_exec(copy, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(copy, rc, source);
    }
}

// The live file's bytes under the lock db holds on it.
void liveBytes(sqlite3 *db, const QString &live, const QString &scratch, const QString &target)
{
    if (!lockedBytes(db, live, scratch, target))
        throw TvError(75, QStringLiteral("Baza de date nu poate fi copiata: ") + QDir::toNativeSeparators(live));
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
    Patience patience;
    DbPtr db = openLive(live, patience);
    // In place, under SQLite's exclusive lock and with its journal. A VACUUM refused as busy has
    // rolled back and holds nothing.
    for (;;) {
        const int rc = sqlite3_exec(db.get(), "VACUUM", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        if (!busy(rc))
            fail(db.get(), rc, live);
        if (!waitUntilAlone(db.get(), patience))
            throw inUse(live);
    }
}

QString DatabaseCopy::restore(const QString &path, const QString &source, const Names &before, const Prepare &prepare,
                             const QString &workFolder)
{
    if (!QFileInfo::exists(source))
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: ") + QDir::toNativeSeparators(source));
    const QString live = liveFile(path);
    // The work files lie on the company's file system (a system folder in memory may be smaller
    // than the company), under scratch names that no list of backups shows and that the next
    // restore removes when this one is stopped.
    const QString folder = workFolder.isEmpty() ? QFileInfo(live).absolutePath() : workFolder;
    if (!SharedFolder::makePath(folder))
        throw TvError(75, QStringLiteral("Fisierul de lucru nu poate fi creat: ") + QDir::toNativeSeparators(folder));
    QString saved;
    // The restore works from a copy of its own: what is checked is what is written, whatever
    // becomes of the chosen file meanwhile.
    NewDatabaseFile::withWorkFile(folder, QStringLiteral("restaurare.mdb"), [&](const QString &own) {
        ownCopy(source, own);
        const auto publish = [&](const QString &written) {
            NewDatabaseFile::withWorkFile(folder, QStringLiteral("curent.mdb"), [&](const QString &current) {
                saved = restoreFrom(written, live, source, before, current);
            });
        };
        if (!prepare) {
            publish(own);
            return;
        }
        NewDatabaseFile::withWorkFile(folder, QStringLiteral("restaurat.mdb"), [&](const QString &written) {
            prepare(own, written);
            publish(written);
        });
    });
    return saved;
}

QString DatabaseCopy::restoreFrom(const QString &own, const QString &live, const QString &source, const Names &before,
                                  const QString &scratchCurrent)
{
    DbPtr src = openDb(own, SQLITE_OPEN_READWRITE);
    sqlite3_exec(src.get(), "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    // The backup's first step would write a copy without a page as an empty database.
    if (pageCount(src.get(), source) <= 0)
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul nu este o baza de date: ") + QDir::toNativeSeparators(source));
    Patience patience;
    DbPtr to = openLive(live, patience);
    QString saved;
    quint32 savedAt = 0;
    for (;;) {
        std::unique_ptr<sqlite3_backup, BackupFinisher> backup(sqlite3_backup_init(to.get(), "main", src.get(), "main"));
        if (!backup)
            fail(to.get(), sqlite3_errcode(to.get()), live);
        // No page yet: the step takes the live file's write lock and keeps it to the end, so
        // nobody commits between the copy of the live file and the restore.
        int rc = sqlite3_backup_step(backup.get(), 0);
        if (rc == SQLITE_OK) {
            // The live file as it stands under the lock (no reader of this process can open it
            // now): its backup, or a copy in the work folder, to read its key counters from.
            const quint32 state = changeCounter(to.get(), live);
            QString current = scratchCurrent;
            if (before) {
                if (saved.isEmpty() || state != savedAt) {
                    // The copy of an earlier attempt no longer holds what this one overwrites: a
                    // new one is made. The earlier one stays, a whole backup of its moment: it is
                    // listed among the backups already, and another workstation may be reading it.
                    const QString shown = before(1);
                    saved = NewDatabaseFile::writeFirstFree(before, [&](const QString &scratch) { liveBytes(to.get(), live, scratch, shown); });
                    savedAt = state;
                }
                current = saved;
            } else {
                liveBytes(to.get(), live, current, current);
            }
            raiseKeyCounters(current, src.get(), source);
            // The company's marks, read under the lock.
            SessionDatabase::stampRestore(src.get(), to.get());
            rc = sqlite3_backup_step(backup.get(), -1);
        }
        // Unfinished, the backup rolls the live file back and lets it go.
        const int finish = sqlite3_backup_finish(backup.release());
        if ((rc & 0xff) == SQLITE_FULL || (finish & 0xff) == SQLITE_FULL)
            throw TvError(61, FileUtil::errorText(QStringLiteral("No space left on device")) + QStringLiteral(": ")
                                  + QDir::toNativeSeparators(live));
        if (rc == SQLITE_DONE) {
            if (finish != SQLITE_OK)
                fail(to.get(), finish, live);
            // A restore made from the session logged into the company: it goes on in the new content.
            SessionDatabase::restoredHere(live, to.get());
            return saved;
        }
        if (!busy(rc))
            fail(to.get(), rc, live);
        if (!waitUntilAlone(to.get(), patience))
            throw inUse(live);
    }
}

bool DatabaseCopy::readOnlyHeader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(100);
    return header.size() == 100 && header.startsWith(QByteArrayLiteral("SQLite format 3\0")) && quint8(header.at(18)) > 2;
}

void DatabaseCopy::ownCopy(const QString &source, const QString &copy)
{
    DbPtr from = openDb(source, SQLITE_OPEN_READONLY);
    askOften(from.get());
    const int rc = sqlite3_exec(from.get(), "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        const bool copied = lockedBytes(from.get(), source, copy, copy);
        sqlite3_exec(from.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        if (copied)
            return;
        // In WAL mode: its mode would come into the company's file with the first page.
        from.reset();
        backupInto(source, copy, copy);
        // A copy SQLite may only read keeps its mode, for the check to refuse it.
        if (readOnlyHeader(copy))
            return;
        DbPtr rollback = openDb(copy, SQLITE_OPEN_READWRITE);
        if (const int mode = sqlite3_exec(rollback.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr); mode != SQLITE_OK)
            fail(rollback.get(), mode, source);
        return;
    }
    if (busy(rc))
        fail(from.get(), rc, source);
    // Not readable as a database (another file, or one with the journal of an unfinished write):
    // its bytes and those of its journal, for the check to tell what it is.
    from.reset();
    for (const QString &suffix : {QString(), QStringLiteral("-journal")}) {
        if (!suffix.isEmpty() && !QFileInfo::exists(source + suffix))
            continue;
        QFile in(source + suffix);
        QFile out(copy + suffix);
        if (!in.open(QIODevice::ReadOnly))
            throw TvError(75, FileUtil::errorText(in) + QStringLiteral(": ") + QDir::toNativeSeparators(source));
        if (!out.open(QIODevice::WriteOnly))
            throw writeFailed(out, copy);
        for (QByteArray chunk; !(chunk = in.read(1 << 20)).isEmpty();)
            if (out.write(chunk) != chunk.size())
                throw writeFailed(out, copy);
    }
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
