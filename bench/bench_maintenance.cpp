#include "BenchCompany.h"
#include "BenchProcess.h"
#include "BenchInterleaved.h"
#include "Connection.h"
#include "Session.h"
#include "Statement.h"
#include "Transaction.h"
#include "business/basUtilitiesIntretinere.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

// The backup, the compaction and the restore of a company with 10,000 invoices (their lines, fixed
// lines, notes with articles and declarations, orders and ledger entries): the backup beside a
// plain copy of the same file made durable on the disk as it makes its own, the compaction beside
// SQLite's own VACUUM of the same file in place, the restore beside the same copy and SQLite's
// backup API bare, measured in turns. Wall time: the disk is most of the work.
namespace {

constexpr int kInvoices = 10000;

QString company()
{
    return benchCompany([](const QString &path) {
        const Connection cn = Connection::open(path);
        Transaction tx(cn);
        cn.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (10, 'Client SA', 'C')"));
        Statement order(cn, QStringLiteral("INSERT INTO CV_Comanda_Import (ID_Comanda, ID_Beneficiar, ID_TipMarfa, Nr, DataIntrare, "
                                           "DataValidare, Valoare, ID_Deviza, Expeditor) VALUES (?, 10, 1, ?, ?, ?, ?, 'EUR', 'Expeditor SRL')"));
        Statement note(cn, QStringLiteral("INSERT INTO CV_Nota_Calculatie (ID_NotaCalculatie, Nr, Data, ID_Beneficiar, ID_Comanda, ID_Tarif, "
                                          "ID_Deviza, Depozitare, Comision, ValoriPlatite, Manipulare, Asistenta) "
                                          "VALUES (?, ?, ?, 10, ?, 1, 'EUR', 120.5, 3000, 45, 80, 25)"));
        Statement article(cn, QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol, Articol, Cant, Pret, "
                                             "PretTotal) VALUES (?, ?, 'Serviciu de manipulare', 2, 35.5, 71)"));
        Statement dvi(cn, QStringLiteral("INSERT INTO CV_Nota_Calculatie_DVI (ID_NotaCalculatie, TipDVI, Valoare, NrArticole, Total) "
                                         "VALUES (?, 'P', 40, 4, 160)"));
        Statement invoice(cn, QStringLiteral("INSERT INTO CV_Factura_Import (ID_FacturaImport, Nr, Data, DataScadenta, ID_Client, ID_Deviza, "
                                             "Curs, CotaTVA, Observatii, UserName, DataValidare) "
                                             "VALUES (?, ?, ?, ?, 10, 'EUR', 4.9750, 19, 'Factura de servicii vamale', 'ION', ?)"));
        Statement link(cn, QStringLiteral("INSERT INTO CV_Factura_Note_Calculatie (ID_Factura, ID_NotaCalculatie) VALUES (?, ?)"));
        Statement line(cn, QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, "
                                          "PretValutaFT, PretFT, PretTFT, TVA, Modificabil, Total) "
                                          "VALUES (?, ?, 'Serviciu de manipulare', 2, 35.5, 176.61, 353.23, 67.11, 0, 420.34)"));
        Statement fixed(cn, QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, "
                                           "PretValutaFT, PretFT, PretTFT, TVA) VALUES (?, ?, 'Depozitare', 1, 120.5, 599.49, 599.49, 113.9)"));
        Statement ledger(cn, QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, JURNAL, DATAINR, CONT, EXPL, DEBIT, CREDIT, DOC, TERT, "
                                            "UTILIZATOR, TIMP, CodSucursala) VALUES (?, ?, 'JV', ?, ?, 'Factura client', ?, ?, ?, 10, 'ION', ?, '01')"));
        const QDate start(2026, 1, 1);
        for (int i = 1; i <= kInvoices; ++i) {
            const QString day = start.addDays(i % 360).toString(Qt::ISODate);
            const QString stamp = day + QStringLiteral(" 10:00:00");
            const QString nr = QString::number(i);
            insertRow(order, {Value(i), Value(nr), Value(day), Value(stamp), Value(1000.0 + i)});
            insertRow(note, {Value(i), Value(nr), Value(day), Value(i)});
            for (int a = 0; a < 3; ++a) {
                insertRow(article, {Value(i), Value(QStringLiteral("ART%1").arg(a))});
            }
            insertRow(dvi, {Value(i)});
            insertRow(invoice, {Value(i), Value(nr), Value(day), Value(day), Value(stamp)});
            insertRow(link, {Value(i), Value(i)});
            for (int a = 0; a < 3; ++a) {
                insertRow(line, {Value(i), Value(QStringLiteral("ART%1").arg(a))});
            }
            for (int f : {1, 2, 3, 6, 7}) {
                insertRow(fixed, {Value(i), Value(f)});
            }
            const char *accounts[] = {"4111", "704", "4427", "462"};
            for (int l = 0; l < 4; ++l) {
                insertRow(ledger, {Value(i), Value(l + 1), Value(day), Value(QString::fromLatin1(accounts[l])), Value(l == 0 ? 1000.0 : 0.0),
                                   Value(l == 0 ? 0.0 : 333.33), Value(nr), Value(stamp)});
            }
        }
        tx.commit();
        Connection::closeAll();
        gCaleBazaDate = QFileInfo(path).absolutePath() + QLatin1Char('/');
        gNumeBD = QFileInfo(path).fileName();
        gDenumireSocietate = QStringLiteral("SOCIETATE");
    });
}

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

// SQLite's own rebuild of the same file in place: the work a compaction cannot avoid.
void vacuumInPlace(const QString &db)
{
    sqlite3 *raw = bareOpen(db, SQLITE_OPEN_READWRITE);
    if (sqlite3_exec(raw, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("VACUUM failed");
    sqlite3_close(raw);
}

// The same work as a restore, bare: SQLite's integrity check of the chosen file, a durable copy of
// the live database (what the restore keeps of it), then SQLite's backup API from the chosen file
// into the live database.
void bareRestore(const QString &db, const QString &source, const QString &kept)
{
    sqlite3 *from = bareOpen(source, SQLITE_OPEN_READONLY);
    sqlite3_exec(from, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
    plainCopy(db, kept);
    sqlite3 *to = bareOpen(db, SQLITE_OPEN_READWRITE);
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE)
        qFatal("backup failed");
    sqlite3_backup_finish(backup);
    sqlite3_close(to);
    sqlite3_close(from);
}

// Each operation and its baseline in turns, so that a machine whose load changes during the run
// weighs on both alike; the copies each one makes are removed after it, untimed, alike.
void interleaved()
{
    const QString db = company();
    const QString copy = db + QStringLiteral(".copy");
    const QString kept = db + QStringLiteral(".kept");
    const QString source = db + QStringLiteral(".restore");
    for (const QString &f : {copy, kept, source})
        QFile::remove(f);
    plainCopy(db, source);
    std::printf("company: %.1f MB\n", double(QFileInfo(db).size()) / (1 << 20));
    QString made;
    const auto removeMade = [&] { QFile::remove(made); };
    Interleaved({{"PlainCopy", [&] { plainCopy(db, copy); }, [&] { QFile::remove(copy); }},
                 {"Backup", [&] { made = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate); }, removeMade},
                 {"VacuumInPlace", [&] { vacuumInPlace(db); }},
                 {"Compaction", [&] { basUtilities::CompactareBazaDate(db); }},
                 {"BackupApiRestore", [&] { bareRestore(db, source, kept); }, [&] { QFile::remove(kept); }},
                 {"Restore", [&] { made = basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, 1 << 30); },
                  removeMade}},
                {{"Backup", "PlainCopy", 1.2}, {"Compaction", "VacuumInPlace", 1.2}, {"Restore", "BackupApiRestore", 1.5}},
                Interleaved::Clock::Wall)
        .run(9);
}

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    interleaved();
    Connection::closeAll();
    return 0;
}
