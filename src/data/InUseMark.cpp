#include "InUseMark.h"

#include "FileUtil.h"
#include "TvError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".folosit");

struct SessionMark {
    QString path;
    int fd = -1;
};

SessionMark &session()
{
    static SessionMark mark;
    return mark;
}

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

// Whether the name still leads to the file open at fd: a mark file is removed only by a holder of
// its lock alone, and whoever locked the removed file takes the new one instead.
bool stillNamed(int fd, const QString &path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

TvError markError(int error, const QString &path)
{
    return TvError(75, QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": ") + QDir::toNativeSeparators(path));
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

int InUseMark::lockAt(const QString &path, bool alone)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            throw markError(errno, path);
        if (!setLock(fd, alone ? Lock::Alone : Lock::Shared)) {
            const int error = errno;
            ::close(fd);
            if (heldElsewhere(error))
                return -1;
            throw markError(error, path);
        }
        if (stillNamed(fd, path))
            return fd;
        ::close(fd);
    }
    throw TvError(75, QStringLiteral("Fisierul nu poate fi blocat: ") + QDir::toNativeSeparators(path));
}

bool InUseMark::holdForSession(const QString &databasePath)
{
    releaseSession();
    const QString path = markPath(databasePath);
    // A delete or a rename holds it alone for a moment only.
    const QDeadlineTimer wait(3000);
    for (;;) {
        const int fd = lockAt(path, false);
        if (fd >= 0) {
            session() = {path, fd};
            return true;
        }
        if (wait.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void InUseMark::releaseSession()
{
    SessionMark &mark = session();
    if (mark.fd < 0)
        return;
    if (setLock(mark.fd, Lock::Alone) && stillNamed(mark.fd, mark.path))
        ::unlink(QFile::encodeName(mark.path).constData());
    ::close(mark.fd);
    mark = {};
}

std::unique_ptr<InUseMark> InUseMark::takeAlone(const QString &databasePath, bool sessionIsOwner)
{
    const QString path = markPath(databasePath);
    std::unique_ptr<InUseMark> mark(new InUseMark);
    mark->m_path = path;
    const SessionMark &own = session();
    if (sessionIsOwner && own.fd >= 0 && stillNamed(own.fd, path)) {
        if (!setLock(own.fd, Lock::Alone)) {
            if (heldElsewhere(errno))
                return nullptr;
            throw markError(errno, path);
        }
        mark->m_fd = own.fd;
        mark->m_sessions = true;
        return mark;
    }
    mark->m_fd = lockAt(path, true);
    if (mark->m_fd < 0)
        return nullptr;
    return mark;
}

void InUseMark::removeUnused(const QString &markFile)
{
    const int fd = ::open(QFile::encodeName(markFile).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    if (setLock(fd, Lock::Alone) && stillNamed(fd, markFile))
        ::unlink(QFile::encodeName(markFile).constData());
    ::close(fd);
}
