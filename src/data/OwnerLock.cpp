#include "OwnerLock.h"

#include "FileUtil.h"
#include "SharedFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "<lock file>.<random>.pending": the lock file before it takes its name.
const QString kPending = QStringLiteral(".pending");

QByteArray thisProgram()
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
    return n > 0 ? QFileInfo(QFile::decodeName(QByteArray(exe, int(n)))).fileName().toUtf8() : QByteArray();
}

// Who holds the lock, one value a line: process, program, computer, its identity, its boot.
QByteArray ownerText()
{
    return QByteArray::number(qint64(::getpid())) + '\n' + thisProgram() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
           + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

bool lockAlone(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to the file open at fd: a lock file is removed only by a holder of
// its kernel lock, and whoever locked a removed file starts again.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(open, named);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

enum class Found { Gone, Held, LeftBehind };

// The lock file already at path: removed when its owner is gone. Its owner holds the kernel lock
// from before the file had its name (or, where it was made under its name, from before it wrote
// anything into it) until it has removed the name: a lock free here is nobody's. An empty file is
// one whose maker stopped before it locked it; if it runs on, it finds the name gone and starts
// again. Only where kernel locks stay on each computer of a share could another computer's owner
// still run: its file, which names it, goes only once it is old.
// A lock whose owner is gone but which this user may not remove (a folder with the sticky bit,
// where only a file's owner removes it) stays: *leftBy then names the user who made it.
Found examine(const QByteArray &path, qint64 otherComputerStaleMsecs, QString *leftBy)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? Found::Gone : Found::Held;
    struct stat info {};
    if (!lockAlone(fd) || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Found::Held;
    }
    if (!stillNamed(fd, path)) {
        ::close(fd);
        return Found::Gone;
    }
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t n = ::read(fd, text.data(), size_t(text.size()));
    text.resize(n > 0 ? int(n) : 0);
    const QList<QByteArray> lines = text.split('\n');
    bool ownerGone = true;
    if (lines.size() >= 3 && !lines.at(0).isEmpty()) {
        const bool thisComputer = lines.at(2) == QSysInfo::machineHostName().toUtf8()
                                  && (lines.size() < 4 || lines.at(3).isEmpty() || lines.at(3) == QSysInfo::machineUniqueId());
        const qint64 age = QFileInfo(QFile::decodeName(path)).lastModified().msecsTo(QDateTime::currentDateTime());
        ownerGone = thisComputer || (otherComputerStaleMsecs > 0 && qAbs(age) > otherComputerStaleMsecs);
    }
    Found found = ownerGone ? Found::Gone : Found::Held;
    if (ownerGone && stillNamed(fd, path) && ::unlink(path.constData()) != 0 && (errno == EPERM || errno == EACCES)) {
        // An empty one is a maker's between its making and its lock, which it takes next.
        found = text.isEmpty() ? Found::Held : Found::LeftBehind;
        if (found == Found::LeftBehind && leftBy)
            *leftBy = SharedFolder::userName(info.st_uid);
    }
    ::close(fd);
    return found;
}

enum class Made { Taken, Exists, Again, Failed };

// Writes the lock under a name of its own, filled and locked, and gives it the lock's name
// without replacing a file; on a share with neither call it is made under the lock's name, locked
// before it is filled.
Made make(const QByteArray &path, int *fdOut, int *error)
{
    const QByteArray pending = path + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + kPending.toUtf8();
    int fd = ::open(pending.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno;
        return errno == EEXIST ? Made::Again : Made::Failed;
    }
    SharedFolder::adopt(fd, QFileInfo(QFile::decodeName(path)).absolutePath());
    // Refused only while a clean-up takes it for a stopped writer's: that one removes it.
    if (!lockAlone(fd)) {
        ::close(fd);
        return Made::Again;
    }
    if (!writeAll(fd, ownerText())) {
        *error = errno ? errno : EIO;
        ::unlink(pending.constData());
        ::close(fd);
        return Made::Failed;
    }
    bool published = ::link(pending.constData(), path.constData()) == 0;
    int linkError = published ? 0 : errno;
    if (published)
        ::unlink(pending.constData());
    else if (FileUtil::unsupportedCall(linkError)) {
        published = FileUtil::renameNoReplace(pending.constData(), path.constData()) == 0;
        linkError = published ? 0 : errno;
    }
    if (published) {
        *fdOut = fd;
        return Made::Taken;
    }
    // A clean-up that took it for a stopped writer's, before it was locked, removed it.
    const bool removed = linkError == ENOENT && !stillNamed(fd, pending);
    ::unlink(pending.constData());
    ::close(fd);
    if (linkError == EEXIST)
        return Made::Exists;
    if (removed)
        return Made::Again;
    if (!FileUtil::unsupportedCall(linkError)) {
        *error = linkError;
        return Made::Failed;
    }

    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno;
        return errno == EEXIST ? Made::Exists : Made::Failed;
    }
    SharedFolder::adopt(fd, QFileInfo(QFile::decodeName(path)).absolutePath());
    // Another took the file for a stopped maker's while it was empty: it is that one's now.
    if (!lockAlone(fd) || !stillNamed(fd, path)) {
        ::close(fd);
        return Made::Again;
    }
    if (!writeAll(fd, ownerText())) {
        *error = errno ? errno : EIO;
        ::unlink(path.constData());
        ::close(fd);
        return Made::Failed;
    }
    *fdOut = fd;
    return Made::Taken;
}

}

OwnerLock::~OwnerLock()
{
    const QByteArray path = QFile::encodeName(m_path);
    if (stillNamed(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
}

std::unique_ptr<OwnerLock> OwnerLock::tryTake(const QString &path, qint64 otherComputerStaleMsecs, bool *held, QString *leftBy)
{
    const QByteArray name = QFile::encodeName(path);
    int error = 0;
    if (leftBy)
        leftBy->clear();
    // Each round either takes the lock, finds it held, or has seen a lock go: a few are plenty.
    for (int round = 0; round < 16; ++round) {
        int fd = -1;
        switch (make(name, &fd, &error)) {
        case Made::Taken:
            if (held)
                *held = false;
            return std::unique_ptr<OwnerLock>(new OwnerLock(path, fd));
        case Made::Exists:
            switch (examine(name, otherComputerStaleMsecs, leftBy)) {
            case Found::Held:
            case Found::LeftBehind:
                if (held)
                    *held = true;
                return nullptr;
            case Found::Gone:
                break;
            }
            break;
        case Made::Again:
            break;
        case Made::Failed:
            if (held)
                *held = false;
            errno = error;
            return nullptr;
        }
    }
    if (held)
        *held = true;
    return nullptr;
}

bool OwnerLock::isUnpublished(const QString &fileName)
{
    static const QRegularExpression re(QStringLiteral(R"(^\..+\.lock\.[0-9a-z]+\.pending$)"));
    return re.match(fileName).hasMatch();
}

void OwnerLock::removeUnpublished(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info {};
    if (lockAlone(fd) && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && stillNamed(fd, name))
        ::unlink(name.constData());
    ::close(fd);
}
