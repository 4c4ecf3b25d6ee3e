#include "SharedFolder.h"

#include "FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SharedFolder {

namespace {

#ifdef Q_OS_UNIX
// What the folder gives what is made in it, applied to the file or folder open at fd.
void adoptAs(int fd, const struct stat &folder)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0 || made.st_uid != ::geteuid())
        return;
    // A user may give a file of its own any group it is a member of; a folder whose group it is
    // not in is one it writes as its owner or as anyone, and the group then gets nothing.
    if (made.st_gid != folder.st_gid && ::fchown(fd, uid_t(-1), folder.st_gid) == 0)
        made.st_gid = folder.st_gid;
    const mode_t owner = made.st_mode & 0700;
    mode_t mode = made.st_mode & 07777;
    if ((folder.st_mode & S_IWGRP) && made.st_gid == folder.st_gid)
        mode |= owner >> 3;
    if (folder.st_mode & S_IWOTH)
        mode |= owner >> 6;
    if (S_ISDIR(made.st_mode) && (folder.st_mode & S_ISGID) && made.st_gid == folder.st_gid)
        mode |= S_ISGID;
    // A change of group may have taken the setgid bit of a folder; it is given again above.
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_mode & 07777) != mode)
        static_cast<void>(::fchmod(fd, mode) == 0);
}

bool folderOf(const QString &path, struct stat *folder)
{
    const QString parent = QFileInfo(path).absolutePath();
    return ::stat(QFile::encodeName(parent).constData(), folder) == 0 && S_ISDIR(folder->st_mode);
}

int openMade(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}
#endif

}

void adopt(int fd, const QString &folder)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    if (fd >= 0 && ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        adoptAs(fd, info);
#else
    Q_UNUSED(fd);
    Q_UNUSED(folder);
#endif
}

void adopt(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat folder {};
    if (!folderOf(path, &folder))
        return;
    const int fd = openMade(path);
    if (fd < 0)
        return;
    adoptAs(fd, folder);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

bool makePath(const QString &folder)
{
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The missing folders, innermost first.
    QStringList missing;
    for (QString at = target; !QFileInfo(at).exists();) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        if (up == at)
            break;
        at = up;
    }
    if (missing.isEmpty()) {
        if (!QFileInfo(target).isDir())
            return false;
        adopt(target);
        return true;
    }
    for (const QString &at : std::as_const(missing)) {
        // Another workstation may make it meanwhile: then it is that one's, and as good.
        if (!QDir().mkdir(at) && !QFileInfo(at).isDir())
            return false;
        adopt(at);
    }
    return true;
}

QString commit(QSaveFile &file)
{
    adopt(int(file.handle()), QFileInfo(file.fileName()).absolutePath());
    return FileUtil::commit(file);
}

}
