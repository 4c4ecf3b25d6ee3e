#include "NewDatabaseFile.h"

#include "Connection.h"
#include "DataError.h"
#include "FileUtil.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <filesystem>
#include <memory>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace NewDatabaseFile {

namespace {

constexpr long kFileExists = 58;

TvError fileExists(const QString &target)
{
    return TvError(kFileExists, QStringLiteral("Fisierul exista deja: ") + QDir::toNativeSeparators(target));
}

// ".<target>.<random>.scratch", with "-journal" and ".lock" beside it.
const QString kSuffix = QStringLiteral(".scratch");
const QString kLock = QStringLiteral(".lock");
const QString kJournal = QStringLiteral("-journal");

const QRegularExpression &scratchName()
{
    static const QRegularExpression re(QStringLiteral(R"(^\..+\.[0-9a-z]+\.scratch$)"));
    return re;
}

// The owner's lock: taken only when the program that held it no longer runs on this computer
// (or never took it). A lock of another computer is never taken away.
std::unique_ptr<QLockFile> ownerLock(const QString &scratch)
{
    auto lock = std::make_unique<QLockFile>(scratch + kLock);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// A scratch file beside target, owned through its lock file while it is built, removed with
// its journal unless kept().
class Scratch {
public:
    explicit Scratch(const QFileInfo &target)
    {
        for (int attempt = 0; !m_owner; ++attempt) {
            m_path = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
                     + QString::number(QRandomGenerator::global()->generate64(), 36) + kSuffix;
            if (QFileInfo::exists(m_path))
                continue;
            m_owner = ownerLock(m_path);
            if (!m_owner && attempt >= 8)
                throw TvError(75, QStringLiteral("Fisierul nu poate fi creat: ") + QDir::toNativeSeparators(target.filePath()));
        }
    }
    ~Scratch()
    {
        if (!m_kept) {
            QFile::remove(m_path);
            QFile::remove(m_path + kJournal);
        }
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    const QString &path() const { return m_path; }
    void kept() { m_kept = true; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_owner;
    bool m_kept = false;
};

TvError inUse(const QString &target)
{
    return TvError(DataError::Busy, QStringLiteral("Baza de date %1 este folosita de alta fereastra sau de alt utilizator")
                                        .arg(QDir::toNativeSeparators(target)));
}

// The file's data on the disk before its new name is published.
void syncFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TvError(75, FileUtil::errorText(f) + QStringLiteral(": ") + QDir::toNativeSeparators(path));
#ifdef Q_OS_UNIX
    if (::fsync(f.handle()) != 0)
        throw TvError(75, QStringLiteral("Fisierul nu poate fi scris pe disc: ") + QDir::toNativeSeparators(path));
#endif
}

void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

// A private connection on the live file, apart from the program's shared ones, that takes the
// exclusive lock for the swap.
class Guard {
public:
    explicit Guard(const QString &path)
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        m_db.reset(raw);
        if (rc != SQLITE_OK)
            fail(rc);
        sqlite3_busy_timeout(raw, 5000);
    }
    ~Guard() { sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr); }

    qint64 dataVersion()
    {
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(m_db.get(), "PRAGMA data_version", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        const qint64 v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            fail(rc);
        return v;
    }
    // BEGIN IMMEDIATE or EXCLUSIVE; false when another connection kept the file locked past the
    // busy timeout.
    bool lock(const char *begin)
    {
        const int rc = sqlite3_exec(m_db.get(), begin, nullptr, nullptr, nullptr);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            return false;
        if (rc != SQLITE_OK)
            fail(rc);
        return true;
    }
    void unlock() { sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    [[noreturn]] void fail(int rc)
    {
        QString message = FileUtil::sqliteErrorText(rc);
        if (message.isEmpty())
            message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db.get())) : QString::fromUtf8(sqlite3_errstr(rc));
        throw TvError(rc & 0xff, message);
    }
    std::unique_ptr<sqlite3, DbCloser> m_db;
};

}

void write(const QString &target, const std::function<void(const QString &scratchPath)> &fill)
{
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink())
        throw fileExists(target);
    Scratch scratch(info);
    fill(scratch.path());
    syncFile(scratch.path());
    // QFile::rename never replaces an existing file, so a database made meanwhile is kept.
    if (!QFile::rename(scratch.path(), target))
        throw fileExists(target);
    scratch.kept();
    syncFolder(info.absolutePath());
}

void replace(const QString &target, const std::function<void(const QString &scratchPath)> &fill)
{
    const QString live = FileUtil::resolvePath(target);
    if (live.isEmpty())
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: ") + QDir::toNativeSeparators(target));
    // A window of this program that still has the file open would go on in the replaced one.
    if (Connection::inUse(live))
        throw inUse(live);
    Connection::closeFile(live);
    const QFileInfo info(live);
    Guard guard(live);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Nobody commits while fill reads the live file; readers go on.
        if (!guard.lock("BEGIN IMMEDIATE"))
            throw inUse(live);
        const qint64 before = guard.dataVersion();
        Scratch scratch(info);
        fill(scratch.path());
        syncFile(scratch.path());
        // The exclusive lock waits for every reader: none is left in the old file after the swap.
        guard.unlock();
        if (!guard.lock("BEGIN EXCLUSIVE"))
            throw inUse(live);
        if (guard.dataVersion() != before) {
            // A writer slipped in between the two locks: what fill made may lack its rows.
            guard.unlock();
            continue;
        }
        QFile replaced(live);
        const bool canVoid = replaced.open(QIODevice::ReadWrite);
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(scratch.path()).toStdString()),
                                std::filesystem::path(QFile::encodeName(live).toStdString()), ec);
        if (ec)
            throw TvError(75, QString::fromStdString(ec.message()) + QStringLiteral(": ") + QDir::toNativeSeparators(live));
        scratch.kept();
        syncFolder(info.absolutePath());
        // Still under the lock: a connection left on the old file meets a file that is no database
        // (its change counter moved too, so no cached page is trusted), never a place to write.
        if (canVoid) {
            replaced.write(QByteArray(100, '\0'));
            replaced.flush();
        }
        guard.unlock();
        return;
    }
    throw inUse(live);
}

void removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        QString scratch;
        if (scratchName().match(name).hasMatch())
            scratch = name;
        else if (name.endsWith(kLock) && scratchName().match(name.chopped(kLock.size())).hasMatch())
            scratch = name.chopped(kLock.size());
        else if (name.endsWith(kJournal) && scratchName().match(name.chopped(kJournal.size())).hasMatch())
            scratch = name.chopped(kJournal.size());
        else
            continue;
        const QString path = dir.filePath(scratch);
        const std::unique_ptr<QLockFile> owner = ownerLock(path);
        if (!owner)
            continue;
        QFile::remove(path);
        QFile::remove(path + kJournal);
    }
}

}
