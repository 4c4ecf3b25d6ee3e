#include "NewDatabaseFile.h"

#include "FileUtil.h"
#include "OwnerLock.h"
#include "SharedFolder.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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
const QString kPrivate = QStringLiteral(".rezervare");

const QRegularExpression &scratchName()
{
    static const QRegularExpression re(QStringLiteral(R"(^\..+\.[0-9a-z]+\.scratch$)"));
    return re;
}

// The owner's lock: taken only when the program that held it no longer runs on this computer
// (or never took it). A lock of another computer is never taken away.
std::unique_ptr<OwnerLock> ownerLock(const QString &scratch)
{
    return OwnerLock::tryTake(scratch + kLock, 0);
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
    std::unique_ptr<OwnerLock> m_owner;
    bool m_kept = false;
};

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

// A name held by a publisher between its reservation and its rename: the scratch file's name, so
// that the reservation of a publisher that stopped there can be told and removed.
const QByteArray kReservation = QByteArrayLiteral("TOLVANIX-REZERVARE ");

// The reservation of file's publish, whole, under a private name: ".<file>.rezervare".
QString privateReservation(const QString &file)
{
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + kPrivate;
}

PublishCalls &publishCalls()
{
    static PublishCalls calls;
    return calls;
}

#ifdef Q_OS_UNIX
int renameNoReplace(const char *from, const char *to)
{
    return publishCalls().renameNoReplace ? publishCalls().renameNoReplace(from, to) : FileUtil::renameNoReplace(from, to);
}

int hardLink(const char *from, const char *to)
{
    return publishCalls().link ? publishCalls().link(from, to) : ::link(from, to);
}

TvError systemError(int error, const QString &target)
{
    return TvError(75, FileUtil::errnoText(error) + QStringLiteral(": ") + QDir::toNativeSeparators(target));
}

// Where neither call exists: the name is reserved by creating it exclusively (refused when it
// exists, on every file system), the reservation's text, written whole beforehand under a private
// name, is renamed over it, then the scratch file is renamed over that reservation of our own.
// Another publisher's file is never replaced: it could not have taken a reserved name. A stop
// between the claim and its text leaves an empty file that the private reservation names, which
// the next start tells from any other.
bool publishOverReservation(const QString &scratch, const QString &target)
{
    const QByteArray to = QFile::encodeName(target);
    const QString text = privateReservation(scratch);
    const QByteArray textName = QFile::encodeName(text);
    {
        const int fd = ::open(textName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            throw systemError(errno, text);
        const QByteArray mark = kReservation + QFile::encodeName(QFileInfo(scratch).fileName()) + '\n'
                                + QFile::encodeName(QFileInfo(target).fileName()) + '\n';
        const bool written = ::write(fd, mark.constData(), size_t(mark.size())) == mark.size() && ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        if (!written) {
            ::unlink(textName.constData());
            throw systemError(error ? error : EIO, text);
        }
    }
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        ::unlink(textName.constData());
        if (error == EEXIST)
            return false;
        throw systemError(error, target);
    }
    struct stat reserved {};
    ::fstat(fd, &reserved);
    ::close(fd);
    // Our claim takes its text; the text's inode is the reservation from here on.
    struct stat marked {};
    const bool named = ::stat(textName.constData(), &marked) == 0 && ::rename(textName.constData(), to.constData()) == 0;
    if (named)
        reserved = marked;
    if (named && ::rename(QFile::encodeName(scratch).constData(), to.constData()) == 0)
        return true;
    const int error = errno;
    // Our reservation goes, not a file that took its place.
    struct stat now {};
    if (::lstat(to.constData(), &now) == 0 && now.st_ino == reserved.st_ino && now.st_dev == reserved.st_dev)
        ::unlink(to.constData());
    ::unlink(textName.constData());
    throw systemError(error, target);
}
#endif

// Gives the scratch file the name target unless a file of that name exists: never replaces one,
// and never opens it. False when the name is taken.
bool publish(const QString &scratch, const QString &target)
{
#ifdef Q_OS_UNIX
    const QByteArray from = QFile::encodeName(scratch);
    const QByteArray to = QFile::encodeName(target);
    if (renameNoReplace(from.constData(), to.constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (!FileUtil::unsupportedCall(errno))
        throw systemError(errno, target);
    // A file system without the flag: a hard link is refused on an existing name just the same.
    if (hardLink(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (!FileUtil::unsupportedCall(errno))
        throw systemError(errno, target);
    return publishOverReservation(scratch, target);
#else
    // MoveFileEx without MOVEFILE_REPLACE_EXISTING, which QFile::rename would follow by a copy.
    return QFile::exists(target) ? false : QFile::rename(scratch, target);
#endif
}

// The file a reservation names when the file is one: a few bytes beginning with the mark.
QString reservationOf(const QString &path)
{
    // Only a small regular file is opened: a pipe would never answer.
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 512)
        return QString();
#endif
    QFile f(path);
    if (f.size() > 512 || !f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = f.read(512);
    if (!text.startsWith(kReservation) || !text.endsWith('\n'))
        return QString();
    // "<mark><file>\n", and since the reservation is written whole, "<target>\n" after it.
    return QFile::decodeName(text.mid(kReservation.size(), text.indexOf('\n') - kReservation.size()));
}

// The name a private reservation was made for (its second line); empty for any other file.
QString reservedTarget(const QString &path)
{
    if (reservationOf(path).isEmpty())
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = f.read(512).split('\n');
    return lines.size() == 3 ? QFile::decodeName(lines.at(1)) : QString();
}

// An empty regular file: what a claim is before its text takes its place.
bool emptyFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
#else
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
#endif
}

// The claim of file's publish to target left empty by a publisher that stopped before its text
// took its place: the private reservation of file names target.
bool claimLeftEmpty(const QString &file, const QString &target)
{
    const QString text = privateReservation(file);
    return emptyFile(target) && reservationOf(text) == QFileInfo(file).fileName()
           && reservedTarget(text) == QFileInfo(target).fileName();
}

// The scratch file a reservation names, when it names one.
QString reservedFor(const QString &path)
{
    const QString scratch = reservationOf(path);
    return scratchName().match(scratch).hasMatch() ? scratch : QString();
}

// A name taken whatever its letter case: the office's folder may be shared with Windows.
bool taken(const QString &target)
{
    const QFileInfo info(target);
    return info.exists() || info.isSymLink() || !FileUtil::findFile(info.absolutePath(), info.fileName()).isEmpty();
}

}

void write(const QString &target, const std::function<void(const QString &scratchPath)> &fill)
{
    writeFirstFree([&](int n) { return n == 1 ? target : QString(); }, fill);
}

QString writeFirstFree(const std::function<QString(int n)> &nameOf, const std::function<void(const QString &scratchPath)> &fill)
{
    const QString first = nameOf(1);
    const QFileInfo info(first);
    int n = 1;
    while (taken(nameOf(n)))
        if (nameOf(++n).isEmpty())
            throw fileExists(first);
    Scratch scratch(info);
    fill(scratch.path());
    SharedFolder::adopt(scratch.path());
    syncFile(scratch.path());
    for (;; ++n) {
        const QString target = nameOf(n);
        if (target.isEmpty())
            throw fileExists(first);
        if (taken(target))
            continue;
        if (publish(scratch.path(), target)) {
            scratch.kept();
            syncFolder(info.absolutePath());
            return target;
        }
    }
}

bool publishNoReplace(const QString &file, const QString &target)
{
    if (taken(target) || !publish(file, target))
        return false;
    // A reservation an earlier publish of the file left unwritten is nobody's now.
    forgetReservation(file);
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool finishReservedPublish(const QString &file, const QString &target)
{
    // The file goes over its own reservation only (its text, or its claim still empty), never
    // over another file.
    const QString name = QFileInfo(file).fileName();
    if (name.isEmpty() || !QFileInfo(file).isFile() || (reservationOf(target) != name && !claimLeftEmpty(file, target))
        || ::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    QFile::remove(privateReservation(file));
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

void forgetReservation(const QString &file)
{
    const QString text = privateReservation(file);
    if (reservationOf(text) == QFileInfo(file).fileName() || emptyFile(text))
        QFile::remove(text);
}

void withWorkFile(const QString &folder, const QString &name, const std::function<void(const QString &path)> &use)
{
    const Scratch work(QFileInfo(QDir(folder).filePath(name)));
    use(work.path());
}

namespace {

// Whether a publisher still at work has a private reservation (other than own) naming target: an
// empty file under that name may be its claim.
bool claimedByLive(const QDir &dir, const QString &own, const QString &target)
{
    for (const QString &name : dir.entryList({QStringLiteral("*") + kPrivate}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = reservationOf(dir.filePath(name));
        if (name != own && scratchName().match(file).hasMatch() && reservedTarget(dir.filePath(name)) == target
            && !ownerLock(dir.filePath(file)))
            return true;
    }
    return false;
}

// A private reservation its publisher stopped before writing (an empty file): the file it was
// for is in its name. It goes once that publisher no longer runs (a scratch file's owner), or, for
// a file that is no scratch file (a new company's), once that file is gone.
void removeUnwrittenReservation(const QDir &dir, const QString &name)
{
    const QString file = name.mid(1).chopped(kPrivate.size());
    if (!scratchName().match(file).hasMatch()) {
        if (!file.isEmpty() && !QFileInfo::exists(dir.filePath(file)))
            QFile::remove(dir.filePath(name));
        return;
    }
    const std::unique_ptr<OwnerLock> owner = ownerLock(dir.filePath(file));
    if (owner && emptyFile(dir.filePath(name)))
        QFile::remove(dir.filePath(name));
}

// A private reservation whose publisher no longer runs goes, with the claim it left empty; one of
// a file that is no scratch file (a new company's) is its caller's until that file is gone.
void removePrivateReservation(const QDir &dir, const QString &name)
{
    const QString text = dir.filePath(name);
    const QString file = reservationOf(text);
    if (!scratchName().match(file).hasMatch()) {
        if (!QFileInfo::exists(dir.filePath(file)))
            QFile::remove(text);
        return;
    }
    const std::unique_ptr<OwnerLock> owner = ownerLock(dir.filePath(file));
    if (!owner)
        return;
    const QString target = reservedTarget(text);
    if (!target.isEmpty() && claimLeftEmpty(dir.filePath(file), dir.filePath(target)) && !claimedByLive(dir, name, target))
        QFile::remove(dir.filePath(target));
    QFile::remove(text);
}

}

void removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        QString scratch;
        QString reservation;
        if (OwnerLock::isUnpublished(name)) {
            OwnerLock::removeUnpublished(dir.filePath(name));
            continue;
        }
        if (name.endsWith(kPrivate) && !reservationOf(dir.filePath(name)).isEmpty()) {
            removePrivateReservation(dir, name);
            continue;
        }
        if (name.startsWith(QLatin1Char('.')) && name.endsWith(kPrivate) && emptyFile(dir.filePath(name))) {
            removeUnwrittenReservation(dir, name);
            continue;
        }
        if (scratchName().match(name).hasMatch())
            scratch = name;
        else if (name.endsWith(kLock) && scratchName().match(name.chopped(kLock.size())).hasMatch())
            scratch = name.chopped(kLock.size());
        else if (name.endsWith(kJournal) && scratchName().match(name.chopped(kJournal.size())).hasMatch())
            scratch = name.chopped(kJournal.size());
        else if (!(scratch = reservedFor(dir.filePath(name))).isEmpty())
            reservation = name;
        else
            continue;
        const QString path = dir.filePath(scratch);
        const std::unique_ptr<OwnerLock> owner = ownerLock(path);
        if (!owner)
            continue;
        // Read again under the owner's lock: a publisher may have renamed its file over it since.
        if (!reservation.isEmpty() && reservedFor(dir.filePath(reservation)) == scratch)
            QFile::remove(dir.filePath(reservation));
        QFile::remove(path);
        QFile::remove(path + kJournal);
    }
}

void setPublishCalls(PublishCalls calls)
{
    publishCalls() = std::move(calls);
}

}
