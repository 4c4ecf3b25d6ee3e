#include "InUseMark.h"

#include "FileUtil.h"
#include "SharedFolder.h"
#include "TvError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".folosit");

// How long a login or a step waits for another's hold alone: a delete, a rename or a start's
// clean-up holds a mark alone for a moment only.
constexpr int kBriefHoldMs = InUseMark::kWaitMs;

enum class Lock { Shared, Alone, None };

// Sets the lock of this open file description without waiting; false when another holds one
// that conflicts (errno EAGAIN or EACCES).
bool setLock(int fd, Lock lock)
{
#ifdef F_OFD_SETLK
    // An open file description lock: a shared one turns into one held alone only when no other
    // description holds it, and keeps the shared one when refused.
    struct flock fl {};
    fl.l_type = lock == Lock::Shared ? F_RDLCK : lock == Lock::Alone ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
#else
    return ::flock(fd, (lock == Lock::Shared ? LOCK_SH : lock == Lock::Alone ? LOCK_EX : LOCK_UN) | LOCK_NB) == 0;
#endif
}

bool heldElsewhere(int error)
{
    return error == EAGAIN || error == EACCES || error == EWOULDBLOCK;
}

bool refused(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

struct SessionMark {
    QString path;
    QByteArray name;
    int fd = -1;
    bool writable = false;
    pid_t owner = 0;

    // Ends the mark, and removes its file when nobody else holds it.
    void release()
    {
        if (fd < 0)
            return;
        struct stat open {};
        struct stat named {};
        if (writable && setLock(fd, Lock::Alone) && ::fstat(fd, &open) == 0 && ::stat(name.constData(), &named) == 0
            && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
            ::unlink(name.constData());
        ::close(fd);
        fd = -1;
        path.clear();
        name.clear();
    }

    // A program that ends normally takes its mark file with it; a child it forked that ends
    // shares the descriptor and leaves it alone.
    ~SessionMark()
    {
        if (fd >= 0 && owner == ::getpid())
            release();
    }
};

SessionMark &session()
{
    static SessionMark mark;
    return mark;
}

// Whether the name still leads to the file open at fd: a mark file is removed only by a holder of
// its lock alone, and whoever locked the removed file takes the new one instead.
bool stillNamed(int fd, const QString &path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// The database a mark file marks.
QString databaseOf(const QString &markFile)
{
    const QFileInfo info(markFile);
    const QString name = info.fileName();
    return QDir(info.absolutePath()).filePath(name.mid(1, name.size() - 1 - kSuffix.size()));
}

// Opens the mark file for reading and writing, or for reading only where this user may not
// write it (a shared lock needs no more); a missing one is made with its database's permissions,
// so every user who may open the company may mark it, whatever this user's umask. -1 with errno
// when it cannot be opened or made.
int openMark(const QString &path, bool *writable)
{
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            *writable = true;
            return fd;
        }
        if (errno == ENOENT) {
            struct stat db {};
            const bool known = ::stat(QFile::encodeName(databaseOf(path)).constData(), &db) == 0;
            const mode_t mode = known ? (db.st_mode & 0666) : 0666;
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                // The umask narrowed the mode. As the database's journal, one made by the
                // administrator is the database owner's; a user gives it the database's group
                // when a member of it (with per-user groups, the mark would otherwise be of this
                // user's own group, and the database's mode would let nobody else take it alone).
                // A failure leaves what the umask made, which others still hold shared through
                // reading.
                if (known)
                    static_cast<void>(::fchown(fd, ::geteuid() == 0 ? db.st_uid : uid_t(-1), db.st_gid) == 0);
                if (known)
                    static_cast<void>(::fchmod(fd, mode) == 0);
                else
                    SharedFolder::adopt(fd, QFileInfo(path).absolutePath());
                *writable = true;
                return fd;
            }
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (!refused(errno))
            return -1;
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            *writable = false;
            return fd;
        }
        if (errno != ENOENT)
            return -1;
    }
    errno = EAGAIN;
    return -1;
}

// What keeps a mark from being made or locked, in the user's words: which file, why, and what
// the user can do. Never the system's text.
TvError markError(int error, const QString &path, bool alone)
{
    const QString file = QDir::toNativeSeparators(path);
    // Sentences on lines of their own: message boxes do not wrap.
    const QString what = QStringLiteral("Fisierul %1, prin care statiile de lucru arata ca folosesc societatea,\r\n").arg(file);
    QString text;
    if (refused(error) && !QFileInfo::exists(path))
        text = what + QStringLiteral("nu poate fi creat: nu aveti drept de scriere in dosarul bazelor de date.\r\n"
                                     "Cereti administratorului drept de scriere asupra dosarului.");
    else if (error == EROFS)
        text = what + QStringLiteral("nu poate fi scris: dosarul bazelor de date este doar pentru citire.\r\n"
                                     "Cereti administratorului drept de scriere asupra dosarului.");
    else if (refused(error) && alone)
        text = what + QStringLiteral("nu poate fi blocat pentru aceasta operatie: nu aveti drept de scriere asupra lui.\r\n"
                                     "Cereti administratorului drept de scriere asupra lui sau faceti operatia ca "
                                     "utilizatorul care are acest drept.");
    else if (refused(error))
        text = what + QStringLiteral("nu poate fi deschis: nu aveti drept de citire asupra lui.\r\n"
                                     "Cereti administratorului drept de citire si scriere asupra lui.");
    else if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS)
        text = what + QStringLiteral("nu poate fi blocat: dosarul bazelor de date nu ofera blocari de fisiere.\r\nUn dosar "
                                     "partajat trebuie sa transmita blocarile serverului; cereti administratorului sa le activeze.");
    else
        text = what + QStringLiteral("nu poate fi deschis sau blocat.\r\nVerificati ca dosarul bazelor de date este accesibil "
                                     "si incercati din nou.");
    return TvError(InUseMark::kErrorNumber, text);
}

}

InUseMark::~InUseMark()
{
    if (m_fd < 0)
        return;
    if (m_sessions) {
        setLock(m_fd, Lock::Shared);
        return;
    }
    // Held alone: nobody else uses the file, which would otherwise outlive the company.
    if (stillNamed(m_fd, m_path))
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

QString InUseMark::markPath(const QString &databasePath)
{
    const QString found = FileUtil::resolvePath(databasePath);
    const QFileInfo info(found.isEmpty() ? databasePath : found);
    return QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + kSuffix);
}

bool InUseMark::isMarkFile(const QString &fileName)
{
    return fileName.size() > kSuffix.size() + 1 && fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(kSuffix);
}

int InUseMark::lockAt(const QString &path, bool alone, bool *opened)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool writable = false;
        const int fd = openMark(path, &writable);
        if (fd < 0) {
            const int error = errno;
            // A folder this user may only read: no mark can be made there, and none is needed to
            // read the company.
            if (!alone && refused(error) && !QFileInfo::exists(path))
                return -2;
            throw markError(error, path, alone);
        }
        if (alone && !writable) {
            ::close(fd);
            // Just made by another user, whose umask it still bears for a moment.
            if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
                continue;
            throw markError(EACCES, path, true);
        }
        if (!setLock(fd, alone ? Lock::Alone : Lock::Shared)) {
            const int error = errno;
            ::close(fd);
            if (heldElsewhere(error))
                return -1;
            throw markError(error, path, alone);
        }
        if (stillNamed(fd, path)) {
            if (opened)
                *opened = writable;
            return fd;
        }
        ::close(fd);
    }
    throw markError(EAGAIN, path, alone);
}

bool InUseMark::holdForSession(const QString &databasePath)
{
    releaseSession();
    const QString path = markPath(databasePath);
    const QDeadlineTimer wait(kBriefHoldMs);
    for (;;) {
        bool writable = false;
        const int fd = lockAt(path, false, &writable);
        if (fd == -2)
            return true;
        if (fd >= 0) {
            SessionMark &mark = session();
            mark.writable = writable;
            mark.path = path;
            mark.name = QFile::encodeName(path);
            mark.fd = fd;
            mark.owner = ::getpid();
            return true;
        }
        if (wait.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void InUseMark::releaseSession()
{
    session().release();
}

std::unique_ptr<InUseMark> InUseMark::takeAlone(const QString &databasePath, bool sessionIsOwner, int waitMs)
{
    const QString path = markPath(databasePath);
    std::unique_ptr<InUseMark> mark(new InUseMark);
    mark->m_path = path;
    const QDeadlineTimer wait(waitMs);
    for (;;) {
        const SessionMark &own = session();
        if (sessionIsOwner && own.fd >= 0 && stillNamed(own.fd, path)) {
            if (!own.writable)
                throw markError(EACCES, path, true);
            if (setLock(own.fd, Lock::Alone)) {
                mark->m_fd = own.fd;
                mark->m_sessions = true;
                return mark;
            }
            if (!heldElsewhere(errno))
                throw markError(errno, path, true);
        } else {
            mark->m_fd = lockAt(path, true);
            if (mark->m_fd >= 0)
                return mark;
        }
        if (wait.hasExpired())
            return nullptr;
        QThread::msleep(50);
    }
}

void InUseMark::removeUnused(const QString &markFile)
{
    // A mark this user may not write stays: nobody's login needs more than to read it.
    const int fd = ::open(QFile::encodeName(markFile).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    if (setLock(fd, Lock::Alone) && stillNamed(fd, markFile))
        ::unlink(QFile::encodeName(markFile).constData());
    ::close(fd);
}
