#include "DatabaseCopy.h"

#include "DataError.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr long kFileExists = 58;

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

[[noreturn]] void fail(sqlite3 *db, int rc, const QString &path)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw TvError(rc & 0xff, message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
}

DbPtr openDb(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK)
        fail(raw, rc, path);
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

}

void DatabaseCopy::copy(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source))
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: ") + QDir::toNativeSeparators(source));
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink())
        throw TvError(kFileExists, QStringLiteral("Fisierul exista deja: ") + QDir::toNativeSeparators(target));

    QString scratch;
    do {
        scratch = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QLatin1Char('.')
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

    {
        DbPtr from = openDb(source, SQLITE_OPEN_READONLY);
        DbPtr to = openDb(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            fail(to.get(), sqlite3_errcode(to.get()), target);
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
        if (rc != SQLITE_DONE)
            fail(nullptr, rc, source);
        if (finish != SQLITE_OK)
            fail(to.get(), finish, target);
    }

    // QFile::rename never replaces an existing file, so a database made meanwhile is kept.
    if (!QFile::rename(scratch, target))
        throw TvError(kFileExists, QStringLiteral("Fisierul exista deja: ") + QDir::toNativeSeparators(target));
    cleanup.file.clear();
}
