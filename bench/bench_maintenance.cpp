#include "BenchInterleaved.h"
#include "BenchOffice.h"
#include "BenchProcess.h"
#include "Connection.h"
#include "Session.h"
#include "TableDefinition.h"
#include "TemplateDb.h"
#include "business/basUtilitiesIntretinere.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

// The backup, the compaction and the restore of an mkoffice office of 1,000, 10,000 and 100,000
// invoices: the backup beside a plain copy of the same file made durable on the disk as it makes
// its own, the compaction beside SQLite's own VACUUM of the same file in place, the restore beside
// the same work done bare with SQLite alone (and, as the floor, SQLite's backup API copying the
// backup over the company), measured in turns. Wall time: the disk is most of the work.
// TOLVANIX_BENCH_SIZES (e.g. "1000,10000") chooses the offices.
namespace {

// The folder's entry on the disk, as a published backup's.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ::fsync(fd);
    ::close(fd);
}

// The same bytes to a new file, on the disk with its folder entry before the call returns: what a
// backup promises.
void plainCopy(const QString &from, const QString &to)
{
    if (!QFile::copy(from, to))
        qFatal("copy failed");
    QFile f(to);
    f.open(QIODevice::ReadOnly);
    ::fsync(f.handle());
    syncFolder(QFileInfo(to).absolutePath());
}

sqlite3 *bareOpen(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr) != SQLITE_OK)
        qFatal("open failed");
    return raw;
}

void bareExec(sqlite3 *db, const QString &sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(db));
}

// SQLite's own rebuild of the same file in place: the work a compaction cannot avoid.
void vacuumInPlace(const QString &db)
{
    sqlite3 *raw = bareOpen(db, SQLITE_OPEN_READWRITE);
    bareExec(raw, QStringLiteral("VACUUM"));
    sqlite3_close(raw);
}

// SQLite's backup API from `from` into the live database.
void backupApiInto(sqlite3 *from, const QString &db)
{
    sqlite3 *to = bareOpen(db, SQLITE_OPEN_READWRITE);
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE)
        qFatal("backup failed");
    sqlite3_backup_finish(backup);
    sqlite3_close(to);
}

// The backup written over the company as it is: SQLite's integrity check of it, a durable copy of
// the live database, SQLite's backup API from the backup into the live database. No restore can
// do less; it takes the backup's structure with its rows.
void backupApiRestore(const QString &db, const QString &source, const QString &kept)
{
    sqlite3 *from = bareOpen(source, SQLITE_OPEN_READONLY);
    sqlite3_exec(from, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
    plainCopy(db, kept);
    backupApiInto(from, db);
    sqlite3_close(from);
}

// What the restore's work is made of, as SQL of the template, written out before the runs.
struct SameWork {
    QString templateFile;
    QStringList drops;    // the template's indexes and triggers, made again once the rows are in
    QStringList fills;    // each table of the template filled from the backup, column by column
    QStringList makes;
};

SameWork sameWork()
{
    SameWork w;
    w.templateFile = QStringLiteral(TOLVANIX_BIN_DIR "/") + TemplateDb::fileName();
    for (const TemplateDb::Object &o : TemplateDb::objects()) {
        if (o.type != QLatin1String("index") && o.type != QLatin1String("trigger"))
            continue;
        w.drops.append(QStringLiteral("DROP %1 main.%2").arg(o.type.toUpper(), SqlIdent::quote(o.name)));
        w.makes.append(o.sql);
    }
    for (const TableInfo &t : TemplateDb::schema().tables) {
        QStringList columns;
        for (const ColumnInfo &c : t.columns)
            columns.append(SqlIdent::quote(c.name));
        const QString name = SqlIdent::quote(t.name);
        w.fills.append(QStringLiteral("DELETE FROM main.%1").arg(name));
        w.fills.append(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM salvare.%1").arg(name, columns.join(QLatin1Char(','))));
    }
    return w;
}

// The restore's work bare, with SQLite alone: the backup's integrity check, a durable copy of the
// live database (what the restore keeps of it), a copy of the template file taking the backup's
// rows table by table with its indexes and triggers made after them, and that copy written into
// the live database through the backup API.
void sameWorkRestore(const SameWork &w, const QString &db, const QString &source, const QString &kept, const QString &work)
{
    sqlite3 *check = bareOpen(source, SQLITE_OPEN_READONLY);
    sqlite3_exec(check, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
    sqlite3_close(check);
    plainCopy(db, kept);
    if (!QFile::copy(w.templateFile, work))
        qFatal("template copy failed");
    QFile(work).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *filled = bareOpen(work, SQLITE_OPEN_READWRITE);
    bareExec(filled, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY"));
    bareExec(filled, QStringLiteral("ATTACH DATABASE '%1' AS salvare").arg(QString(source).replace(QLatin1Char('\''), QStringLiteral("''"))));
    bareExec(filled, QStringLiteral("BEGIN"));
    for (const QStringList *step : {&w.drops, &w.fills, &w.makes})
        for (const QString &sql : *step)
            bareExec(filled, sql);
    bareExec(filled, QStringLiteral("COMMIT; DETACH DATABASE salvare"));
    backupApiInto(filled, db);
    sqlite3_close(filled);
    QFile::remove(work);
}

QList<int> sizes()
{
    QList<int> out;
    for (const QByteArray &n : qgetenv("TOLVANIX_BENCH_SIZES").split(','))
        if (n.toInt() > 0)
            out.append(n.toInt());
    return out.isEmpty() ? QList<int>{1000, 10000, 100000} : out;
}

// Each operation and its baselines in turns, so that a machine whose load changes during the run
// weighs on both alike; the copies each one makes are removed after it, untimed, alike.
void interleaved(int invoices, const SameWork &w)
{
    QTemporaryDir dir;
    const QString db = benchOfficeCopy(dir.path(), invoices);
    Connection::closeAll();
    gCaleBazaDate = QFileInfo(db).absolutePath() + QLatin1Char('/');
    gNumeBD = QFileInfo(db).fileName();
    gDenumireSocietate = QStringLiteral("SOCIETATE");
    const int revision = Connection::open(db).scalar(QStringLiteral("SELECT VERSIUNE FROM KO_INFO")).toInt();
    Connection::closeAll();
    const QString copy = db + QStringLiteral(".copy");
    const QString kept = db + QStringLiteral(".kept");
    const QString work = db + QStringLiteral(".work");
    const QString source = db + QStringLiteral(".restore");
    plainCopy(db, source);
    std::printf("\n%d invoices: company %.1f MB\n", invoices, double(QFileInfo(db).size()) / (1 << 20));
    QString made;
    const auto removeMade = [&] { QFile::remove(made); };
    Interleaved({{"PlainCopy", [&] { plainCopy(db, copy); }, [&] { QFile::remove(copy); }},
                 {"Backup", [&] { made = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate); }, removeMade},
                 {"VacuumInPlace", [&] { vacuumInPlace(db); }},
                 {"Compaction", [&] { basUtilities::CompactareBazaDate(db); }},
                 {"BackupApiRestore", [&] { backupApiRestore(db, source, kept); }, [&] { QFile::remove(kept); }},
                 {"SameWorkRestore", [&] { sameWorkRestore(w, db, source, kept, work); }, [&] { QFile::remove(kept); }},
                 {"Restore", [&] { made = basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, revision); },
                  removeMade}},
                {{"Backup", "PlainCopy", 1.2},
                 {"Compaction", "VacuumInPlace", 1.2},
                 {"Restore", "SameWorkRestore", 1.3},
                 {"Restore", "BackupApiRestore", 0},
                 {"SameWorkRestore", "BackupApiRestore", 0}},
                Interleaved::Clock::Wall)
        .run(invoices >= 100000 ? 3 : 9);
}

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    const SameWork w = sameWork();
    for (int invoices : sizes())
        interleaved(invoices, w);
    Connection::closeAll();
    return 0;
}
