#include "NewDatabaseFile.h"

#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <memory>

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

}

void write(const QString &target, const std::function<void(const QString &scratchPath)> &fill)
{
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink())
        throw fileExists(target);

    QString scratch;
    std::unique_ptr<QLockFile> owner;
    for (int attempt = 0; !owner; ++attempt) {
        scratch = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
                  + QString::number(QRandomGenerator::global()->generate64(), 36) + kSuffix;
        if (QFileInfo::exists(scratch))
            continue;
        owner = ownerLock(scratch);
        if (!owner && attempt >= 8)
            throw TvError(75, QStringLiteral("Fisierul nu poate fi creat: ") + QDir::toNativeSeparators(target));
    }
    struct Cleanup {
        QString file;
        ~Cleanup()
        {
            if (!file.isEmpty()) {
                QFile::remove(file);
                QFile::remove(file + kJournal);
            }
        }
    } cleanup{scratch};

    fill(scratch);

    // QFile::rename never replaces an existing file, so a database made meanwhile is kept.
    if (!QFile::rename(scratch, target))
        throw fileExists(target);
    cleanup.file.clear();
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
