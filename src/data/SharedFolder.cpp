#include "SharedFolder.h"

#include "FileUtil.h"
#include "Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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
    const bool isFolder = S_ISDIR(made.st_mode);
    const bool sticky = folder.st_mode & S_ISVTX;
    if ((folder.st_mode & S_IWGRP) && made.st_gid == folder.st_gid)
        mode |= owner >> 3;
    // A sticky folder lets everyone make files but keeps each its maker's: a file made in it is
    // never everyone's to write, and a folder made in it keeps every file its maker's the same way.
    if ((folder.st_mode & S_IWOTH) && (isFolder || !sticky))
        mode |= owner >> 6;
    if (isFolder && sticky)
        mode |= S_ISVTX;
    if (isFolder && (folder.st_mode & S_ISGID) && made.st_gid == folder.st_gid)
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

bool statPath(const QString &path, struct stat *info)
{
    return ::stat(QFile::encodeName(path).constData(), info) == 0;
}

bool mayUse(const QString &path, int how)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), how, AT_EACCESS) == 0;
}

// A share whose mount gives every file the same owner and mode: they tell nothing of who may
// replace what on the server.
bool modesSetByMount(const QString &folder)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    const auto type = static_cast<unsigned long>(fs.f_type);
    return type == 0x517BUL /* smb */ || type == 0xFF534D42UL /* cifs */ || type == 0xFE534D42UL /* smb2 */;
}

// Where only a file's owner (or the folder's) may replace or remove it, and this user is neither.
bool keptForOwner(const struct stat &folder, const struct stat &file)
{
    const uid_t me = ::geteuid();
    return me != 0 && (folder.st_mode & S_ISVTX) && folder.st_uid != me && file.st_uid != me;
}

// The system's entry of a group, while it lives; found is null where the system knows none.
struct GroupEntry {
    explicit GroupEntry(gid_t gid)
    {
        const long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
        buffer.resize(size > 0 ? int(size) : 16384);
        if (::getgrgid_r(gid, &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || (found && !found->gr_name))
            found = nullptr;
    }
    QByteArray buffer;
    struct group entry {};
    struct group *found = nullptr;
};

QString groupName(gid_t gid)
{
    const GroupEntry group(gid);
    return group.found ? QString::fromLocal8Bit(group.found->gr_name) : QString::number(qulonglong(gid));
}

// Whether users other than the folder's owner may make files in it: everyone, or a group that is
// not the owner's own (a group of the owner's name with no other member, as systems give each
// user, is the owner alone).
bool othersWrite(const struct stat &folder)
{
    if (folder.st_mode & S_IWOTH)
        return true;
    if (!(folder.st_mode & S_IWGRP))
        return false;
    const GroupEntry group(folder.st_gid);
    const QByteArray owner = QFile::encodeName(userName(folder.st_uid));
    if (!group.found || owner != group.found->gr_name)
        return true;
    for (char **member = group.found->gr_mem; member && *member; ++member)
        if (owner != *member)
            return true;
    return false;
}

// The databases folder that holds path (the session's, when path lies in it), else path's folder.
QString databasesFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString databases = gCaleBazaDate.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(gCaleBazaDate).absoluteFilePath());
    return !databases.isEmpty() && (folder == databases || folder.startsWith(databases + QLatin1Char('/'))) ? databases : folder;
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
    const QString why = FileUtil::commit(file);
    if (why.isEmpty())
        return why;
    const QString kept = othersFile(file.fileName());
    return kept.isEmpty() ? why : kept;
}

QString openFailure(const QSaveFile &file)
{
    // QSaveFile refuses at its opening an existing file this user may not write.
    const QString kept = othersFile(file.fileName());
    return kept.isEmpty() ? FileUtil::errorText(file) : kept;
}

Setup setupOf(const QString &folder)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    if (!statPath(folder, &info) || !S_ISDIR(info.st_mode) || !othersWrite(info) || modesSetByMount(folder))
        return Setup::OneUser;
    if (info.st_mode & S_ISVTX)
        return Setup::Sticky;
    return info.st_mode & S_ISGID ? Setup::Group : Setup::NoSetgid;
#else
    Q_UNUSED(folder);
    return Setup::OneUser;
#endif
}

QString remedy(const QString &folder)
{
    QString group = QStringLiteral("<grupul utilizatorilor>");
#ifdef Q_OS_UNIX
    struct stat info {};
    if (statPath(folder, &info) && info.st_gid != 0)
        group = groupName(info.st_gid);
#endif
    const QString f = QDir::toNativeSeparators(QDir::cleanPath(folder));
    return QStringLiteral("administratorul sa faca din dosarul %1\r\nun dosar al unui grup al utilizatorilor programului, "
                          "cu setgid si fara bitul sticky:\r\nchgrp -R %2 %1; chmod -R g+rwX %1; find %1 -type d -exec chmod 2770 {} +")
        .arg(f, group);
}

QString setupText(const QString &folder)
{
    QString what;
    switch (setupOf(folder)) {
    case Setup::Sticky:
        what = QStringLiteral("are bitul sticky:\r\nin el doar cel care a facut un fisier il poate inlocui sau sterge, "
                              "asa ca un utilizator\r\nnu poate schimba lista societatilor scrisa de altul si nu poate "
                              "lucra intr-o societate\r\nin care programul altuia s-a oprit in mijlocul unei salvari");
        break;
    case Setup::NoSetgid:
        what = QStringLiteral("poate fi scris si de alti utilizatori, dar nu are bitul setgid:\r\njurnalul pe care il "
                              "lasa un program oprit in mijlocul unei salvari ramane al grupului propriu al utilizatorului "
                              "lui,\r\nasa ca ceilalti nu pot lucra in acea societate pana cand el porneste din nou programul");
        break;
    case Setup::OneUser:
    case Setup::Group:
        return QString();
    }
    // The command ends the text: a period after it would be copied with it.
    return QStringLiteral("Dosarul bazelor de date %1 %2.\r\nCa mai multi utilizatori sa lucreze impreuna, %3")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), what, remedy(folder));
}

QString userName(unsigned uid)
{
#ifdef Q_OS_UNIX
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? int(size) : 16384, Qt::Uninitialized);
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
#endif
    return QString::number(qulonglong(uid));
}

QString keptBy(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat file {};
    struct stat folder {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0 || !statPath(QFileInfo(path).absolutePath(), &folder)
        || !keptForOwner(folder, file))
        return QString();
    return userName(file.st_uid);
#else
    Q_UNUSED(path);
    return QString();
#endif
}

QString othersFile(const QString &path)
{
    const QString owner = keptBy(path);
    if (owner.isEmpty())
        return QString();
    return QStringLiteral("este al utilizatorului %1,\r\niar dosarul %2 are bitul sticky, care lasa doar proprietarul "
                          "unui fisier\r\nsa-l inlocuiasca, sa-l redenumeasca sau sa-l stearga.\r\nCereti utilizatorului "
                          "%1 sa faca schimbarea; ca oricare utilizator sa o poata face,\r\n%3")
        .arg(owner, QDir::toNativeSeparators(QFileInfo(path).absolutePath()), remedy(databasesFolderOf(path)));
}

QString leftJournalUser(const QString &databasePath)
{
#ifdef Q_OS_UNIX
    const QString journal = databasePath + QStringLiteral("-journal");
    struct stat file {};
    struct stat folder {};
    // An empty journal holds no save to roll back: SQLite passes it by.
    if (::lstat(QFile::encodeName(journal).constData(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_size == 0
        || file.st_uid == ::geteuid() || ::geteuid() == 0 || !statPath(QFileInfo(journal).absolutePath(), &folder))
        return QString();
    const bool takenOver = mayUse(journal, R_OK | W_OK) && mayUse(QFileInfo(journal).absolutePath(), W_OK | X_OK)
                           && !keptForOwner(folder, file);
    return takenOver ? QString() : userName(file.st_uid);
#else
    Q_UNUSED(databasePath);
    return QString();
#endif
}

}
