#include "NewDatabaseFile.h"

#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace NewDatabaseFile {

namespace {

constexpr long kFileExists = 58;

TvError fileExists(const QString &target)
{
    return TvError(kFileExists, QStringLiteral("Fisierul exista deja: ") + QDir::toNativeSeparators(target));
}

}

void write(const QString &target, const std::function<void(const QString &scratchPath)> &fill)
{
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink())
        throw fileExists(target);

    QString scratch;
    do {
        scratch = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
                  + QString::number(QRandomGenerator::global()->generate64(), 36);
    } while (QFileInfo::exists(scratch));
    struct Cleanup {
        QString file;
        ~Cleanup()
        {
            if (!file.isEmpty()) {
                QFile::remove(file);
                QFile::remove(file + QStringLiteral("-journal"));
            }
        }
    } cleanup{scratch};

    fill(scratch);

    // QFile::rename never replaces an existing file, so a database made meanwhile is kept.
    if (!QFile::rename(scratch, target))
        throw fileExists(target);
    cleanup.file.clear();
}

}
