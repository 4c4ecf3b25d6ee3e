#include "Clock.h"
#include "CompanyFixture.h"
#include "Connection.h"
#include "DataError.h"
#include "MaintenanceFixture.h"
#include "Module1Denominare.h"
#include "ReadOnlyDatabase.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "SessionDatabase.h"
#include "SmallDisk.h"
#include "TableDefinition.h"
#include "TemplateDb.h"
#include "TestSupport.h"
#include "TvError.h"
#include "UpdatableRecordset.h"
#include "basUtilitiesIntretinere.h"

#include <QtTest>
#include <sqlite3.h>
#include <unistd.h>
#include <sys/stat.h>
#include <atomic>
#include <QThread>
#include <QTimer>
#include <QRandomGenerator>
#include <functional>
#include <iterator>

// Backup, compaction, restore and the redenomination's conversion, on real company files.
class tst_Intretinere : public QObject {
    Q_OBJECT

    CompanyFixture m_company;
    RecordingPresenter m_presenter;
    QString m_template;

    static long errorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const TvError &e) {
            return e.number();
        }
        return 0;
    }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Makes the company database at `file` into a file a restore refuses: "empty", "text", a
    // "foreign" database, a "hot journal" (a writer stopped in the middle: half-written pages and
    // the journal beside them), a "newer" structure, a version "1e20" or "version text", another
    // "company", or one whose header marks it "read-only" (a write version SQLite does not know).
    static void turnInto(const QString &file, const QString &kind)
    {
        QFile f(file);
        if (kind == QLatin1String("read-only") || kind == QLatin1String("read-only wal")) {
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(18));
            QCOMPARE(f.write(QByteArray(1, char(3))), qint64(1));
            if (kind == QLatin1String("read-only wal"))
                QCOMPARE(f.write(QByteArray(1, char(2))), qint64(1));
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(f.resize(0));
        } else if (kind == QLatin1String("text")) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("foreign")) {
            QVERIFY(f.remove());
            sqlite3 *other = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &other);
            sqlite3_exec(other, "CREATE TABLE KO_INFO (VERSIUNE INTEGER)", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        } else if (kind == QLatin1String("hot journal")) {
            const QString kept = file + QStringLiteral(".w");
            sqlite3 *writer = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &writer);
            sqlite3_exec(writer, "CREATE TABLE pad (x); INSERT INTO pad WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
                                 "WHERE i < 300) SELECT randomblob(1000) FROM r; PRAGMA cache_size = 2; BEGIN; "
                                 "UPDATE pad SET x = randomblob(1000)",
                         nullptr, nullptr, nullptr);
            QVERIFY(QFile::exists(file + QStringLiteral("-journal")));
            QFile::copy(file, kept);
            QFile::copy(file + QStringLiteral("-journal"), kept + QStringLiteral("-journal"));
            sqlite3_close(writer);
            QFile::remove(file);
            QFile::rename(kept, file);
            QFile::rename(kept + QStringLiteral("-journal"), file + QStringLiteral("-journal"));
        } else {
            const QString value = kind == QLatin1String("company") ? QStringLiteral("DENUMIRE = 'ALTA FIRMA'")
                                  : kind == QLatin1String("1e20")  ? QStringLiteral("VERSIUNE = 1e20")
                                  : kind == QLatin1String("version text") ? QStringLiteral("VERSIUNE = 'noua'")
                                                                          : QStringLiteral("VERSIUNE = 200");
            Connection::open(file).execute(QStringLiteral("UPDATE KO_INFO SET ") + value);
            Connection::closeFile(file);
        }
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        m_company.makeTemplate();
        m_template = QDir(TestSupport::tempDir()).filePath(QStringLiteral("template.mdb"));
    }

    void init()
    {
        Session::reset();
        m_presenter.clear();
        Clock::setFixed(QDateTime(QDate(2007, 7, 5), QTime(14, 30, 12)));
    }

    void cleanup()
    {
        Clock::reset();
        basUtilities::setRestoreHook({});
    }

    void backupName_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the example") << "SOCIETATE" << QTime(14, 30) << "SOCIETATE_Zelmar01_05.07.2007_14.30.mdb";
        QTest::newRow("first 10 characters") << "SOCIETATE COMERCIALA SRL" << QTime(14, 30) << "SOCIETATE _Zelmar01_05.07.2007_14.30.mdb";
        QTest::newRow("morning, two digits") << "ABC" << QTime(9, 5) << "ABC_Zelmar01_05.07.2007_09.05.mdb";
        QTest::newRow("unsafe characters") << "A/B:C*D?\"<" << QTime(14, 30) << "A_B_C_D____Zelmar01_05.07.2007_14.30.mdb";
        QTest::newRow("no name") << "" << QTime(14, 30) << "_Zelmar01_05.07.2007_14.30.mdb";
        QTest::newRow("leading dot") << ".ascuns" << QTime(14, 30) << "_ascuns_Zelmar01_05.07.2007_14.30.mdb";
        QTest::newRow("Romanian letters kept") << "Ţară Şi" << QTime(14, 30) << "Ţară Şi_Zelmar01_05.07.2007_14.30.mdb";
        QTest::newRow("no half of a character") << QStringLiteral("ABCDEFGHI\U0001F600Z") << QTime(14, 30)
                                                << "ABCDEFGHI_Zelmar01_05.07.2007_14.30.mdb";
        QTest::newRow("a whole character at the end") << QStringLiteral("ABCDEFGH\U0001F600Z") << QTime(14, 30)
                                                      << QStringLiteral("ABCDEFGH\U0001F600_Zelmar01_05.07.2007_14.30.mdb");
    }

    void backupName()
    {
        QFETCH(QString, company);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(basUtilities::NumeSalvare(company, QStringLiteral("Zelmar01.mdb"), QDateTime(QDate(2007, 7, 5), time)), expected);
    }

    // Two backups in one minute: both whole copies, under distinct names; the live file untouched.
    void backupHoldsEveryRowAndNeverReplacesOne()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 50);
        const QString before = MaintenanceFixture::signature(db);
        // A reader of the company stays open meanwhile, as another workstation's window would.
        const Connection reader = Connection::open(db);
        const Recordset rows = reader.query(QStringLiteral("SELECT * FROM CV_Comanda_Import"));

        const QString first = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        QCOMPARE(first, gCaleBazaDate + QStringLiteral("Salv_Zelmar/SOCIETATE_Zelmar01_05.07.2007_14.30.mdb"));
        MaintenanceFixture::fill(db, 1);
        const QString second = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("SOCIETATE_Zelmar01_05.07.2007_14.30_2.mdb"));

        QCOMPARE(MaintenanceFixture::signature(first), before);
        QCOMPARE(MaintenanceFixture::signature(second), MaintenanceFixture::signature(db));
        QVERIFY(MaintenanceFixture::signature(second) != before);
        QCOMPARE(QDir(gCaleBazaDate + QStringLiteral("Salv_Zelmar")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A disk that fills up during the backup: the message says so and names the backup, not the
    // live database; nothing is left in the backups' folder.
    void backupOnAFullDiskNamesTheBackup()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 400);
        const SmallDisk disk(gCaleBazaDate + QStringLiteral("Salv_Zelmar"), 64);
        if (!disk.mounted())
            QSKIP("no small file system can be mounted here");
        try {
            basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
            QFAIL("the backup fitted");
        } catch (const TvError &e) {
            QCOMPARE(e.description(), QStringLiteral("Nu mai este spatiu pe disc: ")
                                          + QDir::toNativeSeparators(gCaleBazaDate + QStringLiteral("Salv_Zelmar/SOCIETATE_Zelmar01_05.07.2007_14.30.mdb")));
        }
        QCOMPARE(QDir(gCaleBazaDate + QStringLiteral("Salv_Zelmar")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void backupOfMissingDatabaseFails()
    {
        MaintenanceFixture::freshFolder(m_template);
        gNumeBD = QStringLiteral("Zelmar02.mdb");
        QCOMPARE(errorOf([] { basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate); }), long(DataError::CantOpen));
        QVERIFY(QDir(gCaleBazaDate + QStringLiteral("Salv_Zelmar")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void templatesCopiedWithoutTheLabel()
    {
        const QString program = QDir(TestSupport::tempDir()).filePath(QStringLiteral("program"));
        QDir().mkpath(program + QStringLiteral("/lst"));
        auto write = [](const QString &path, const QByteArray &text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write(program + QStringLiteral("/lst/Tarif.lst"), "nou");
        write(program + QStringLiteral("/lst/Alt.LSX"), "alt");
        write(program + QStringLiteral("/lst/ComandaCV.lbl"), "eticheta");
        QDir().mkpath(program + QStringLiteral("/Salv_Zelmar/lst"));
        write(program + QStringLiteral("/Salv_Zelmar/lst/Tarif.lst"), "vechi");

        const QString databases = QDir(TestSupport::tempDir()).filePath(QStringLiteral("baze"));
        QCOMPARE(basUtilities::SalvareSabloane(program, databases), program + QStringLiteral("/Salv_Zelmar/lst"));
        const QDir saved(program + QStringLiteral("/Salv_Zelmar/lst"));
        QCOMPARE(saved.entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("Alt.LSX"), QStringLiteral("Tarif.lst")}));
        QCOMPARE(bytes(saved.filePath(QStringLiteral("Tarif.lst"))), QByteArray("nou"));

        QFile::remove(program + QStringLiteral("/lst/Tarif.lst"));
        QFile::remove(program + QStringLiteral("/lst/Alt.LSX"));
        QCOMPARE(errorOf([&] { basUtilities::SalvareSabloane(program, databases); }), 53L);
        QVERIFY(!QFileInfo::exists(databases));
    }

    // A program's folder that cannot take the copy (another user's, or a file in the way): the
    // templates go beside the backups of the databases folder, and nothing fails.
    void templatesGoBesideTheBackupsWhenTheProgramFolderCannotTakeThem()
    {
        const QString program = QDir(TestSupport::tempDir()).filePath(QStringLiteral("program-blocat"));
        QDir().mkpath(program + QStringLiteral("/lst"));
        QFile tarif(program + QStringLiteral("/lst/Tarif.lst"));
        QVERIFY(tarif.open(QIODevice::WriteOnly));
        tarif.write("nou");
        tarif.close();
        QFile inTheWay(program + QStringLiteral("/Salv_Zelmar"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        const QString databases = QDir(TestSupport::tempDir()).filePath(QStringLiteral("baze-sabloane"));
        QVERIFY(QDir().mkpath(databases));

        QCOMPARE(basUtilities::SalvareSabloane(program, databases), databases + QStringLiteral("/Salv_Zelmar/lst"));
        QCOMPARE(bytes(databases + QStringLiteral("/Salv_Zelmar/lst/Tarif.lst")), QByteArray("nou"));
    }

    void compactionShrinksAndKeepsEveryRow()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 3000);
        Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda % 10 <> 0"));
        const QString before = MaintenanceFixture::signature(db);
        const qint64 size = QFileInfo(db).size();
        const qint64 freed = Connection::open(db).scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong()
                             * Connection::open(db).scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        QVERIFY(freed > size / 3);

        basUtilities::CompactareBazaDate(db);
        QVERIFY2(QFileInfo(db).size() <= size - freed, qPrintable(QStringLiteral("%1 of %2").arg(QFileInfo(db).size()).arg(size)));
        QCOMPARE(MaintenanceFixture::signature(db), before);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // Nothing left beside it but the database itself.
        QCOMPARE(QDir(gCaleBazaDate).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Zelmar01.mdb")});
    }

    // A window of this program holding the database, or another connection in the middle of a
    // write: the compaction is refused and the file stays as it was.
    void compactionRefusedWhileInUse()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 20);
        const QByteArray before = bytes(db);
        {
            UpdatableRecordset window = Connection::open(db).queryUpdatable(QStringLiteral("SELECT * FROM KO_VAL"));
            QCOMPARE(errorOf([&] { basUtilities::CompactareBazaDate(db); }), long(DataError::Busy));
            // Not even when the shared connections were let go meanwhile.
            Connection::closeAll();
            QCOMPARE(errorOf([&] { basUtilities::CompactareBazaDate(db); }), long(DataError::Busy));
        }
        QCOMPARE(bytes(db), before);

        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(db).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM CV_Comanda_Import;", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(errorOf([&] { basUtilities::CompactareBazaDate(db); }), long(DataError::Busy));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(other);
        QCOMPARE(bytes(db), before);
        QCOMPARE(QDir(gCaleBazaDate).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Zelmar01.mdb")});
    }

    // A restore brings the backup's rows back; what it replaced is kept in a backup of its own.
    void restoreBringsBackTheBackup()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 30);
        Connection::open(db).execute(QStringLiteral("UPDATE KO_PAR SET Deviza = 'EUR'"));
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        const QString backedUp = MaintenanceFixture::signature(db);
        Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda > 5"));
        Connection::open(db).execute(QStringLiteral("UPDATE KO_PAR SET Deviza = 'USD'"));
        const QString changed = MaintenanceFixture::signature(db);
        Clock::setFixed(QDateTime(QDate(2007, 7, 5), QTime(15, 0)));

        const QString before = basUtilities::RestaurareBazaDate(saved, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
        QCOMPARE(MaintenanceFixture::signature(db), backedUp);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("SELECT Deviza FROM KO_PAR")).toString(), QStringLiteral("EUR"));
        QCOMPARE(QFileInfo(before).fileName(), QStringLiteral("SOCIETATE_Zelmar01_05.07.2007_15.00.mdb"));
        QCOMPARE(MaintenanceFixture::signature(before), changed);
        QCOMPARE(MaintenanceFixture::signature(saved), backedUp);
    }

    // Every step that writes new content into the company's file keeps the company's creation
    // stamp in it (the file is the same company's, whatever the content came from): a compaction,
    // a restore of its own backup, of another company's backup the user agreed to, and of an older
    // one brought to the program's structure. A restore gives the content a restore stamp of its
    // own, unlike the one it replaced.
    void companyKeepsItsCreationStamp_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("a compaction") << "compact";
        QTest::newRow("a restore of its own backup") << "own";
        QTest::newRow("a restore of another company's backup") << "other";
        QTest::newRow("a restore of an older backup, upgraded") << "older";
    }

    void companyKeepsItsCreationStamp()
    {
        QFETCH(QString, step);
        const int revision = templateRevision();
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 20);
        QVERIFY(SessionDatabase::stampCreation(db));
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        if (step == QLatin1String("other"))
            tamper(saved, "UPDATE KO_INFO SET DENUMIRE = 'ALTA FIRMA'; PRAGMA application_id = 4242");
        if (step == QLatin1String("older"))
            tamper(saved, "UPDATE KO_INFO SET VERSIUNE = 125");
        MaintenanceFixture::fill(db, 3);
        Connection::closeAll();
        const qint64 before = SessionDatabase::identityOf(db);
        Connection::closeAll();
        QVERIFY((before >> 32) != 0);

        if (step == QLatin1String("compact")) {
            basUtilities::CompactareBazaDate(db);
        } else {
            basUtilities::OptiuniRestaurare optiuni = stampingUpgrade(revision);
            if (step == QLatin1String("other"))
                optiuni.altaSocietate = QStringLiteral("ALTA FIRMA");
            basUtilities::RestaurareBazaDate(saved, gCaleBazaDate, gNumeBD, gDenumireSocietate, revision, optiuni);
            QCOMPARE(Connection::open(db).scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 20);
        }
        Connection::closeAll();
        const qint64 after = SessionDatabase::identityOf(db);
        Connection::closeAll();
        QCOMPARE(after >> 32, before >> 32);
        QCOMPARE((after & 0xffffffffLL) != (before & 0xffffffffLL), step != QLatin1String("compact"));
    }

    // Compaction and restore write into the company's file: it stays the same file, and a
    // connection another workstation opened before, idle or waiting for its lock meanwhile,
    // goes on in it and sees the new content.
    void theCompanyFileKeepsItsIdentity_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("compaction") << false;
        QTest::newRow("restore") << true;
    }

    void theCompanyFileKeepsItsIdentity()
    {
        QFETCH(bool, restore);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 300);
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        const QString backedUp = MaintenanceFixture::signature(saved);
        Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda % 2 = 0"));
        const QString expected = restore ? backedUp : MaintenanceFixture::signature(db);
        Connection::closeAll();
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(db).constData(), &before), 0);

        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(db).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(other, 10000);
        const auto count = [&] {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(other, "SELECT count(*) FROM CV_Comanda_Import", -1, &st, nullptr);
            const int rc = sqlite3_step(st);
            const int n = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -rc;
            sqlite3_finalize(st);
            return n;
        };
        QCOMPARE(count(), 150);
        // A third connection keeps a read open, so the operation waits for it, and the other
        // workstation's write meanwhile queues behind the operation (or, when it came first, the
        // operation waits for it).
        sqlite3 *reader = nullptr;
        sqlite3_open_v2(QFile::encodeName(db).constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM KO_PAR", nullptr, nullptr, nullptr), SQLITE_OK);
        std::atomic<int> written{-1};
        QThread *writer = QThread::create([&] {
            QThread::msleep(100);
            written = sqlite3_exec(other, "INSERT INTO CV_TipMarfa (Denumire) VALUES ('scris in timpul operatiei')", nullptr, nullptr, nullptr);
        });
        QTimer::singleShot(300, [&] { sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr); });
        writer->start();
        // The timer frees the reader while the operation waits: it runs the event loop meanwhile.
        QString overwritten;
        QThread *operation = QThread::create([&] {
            if (restore)
                overwritten = basUtilities::RestaurareBazaDate(saved, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
            else
                basUtilities::CompactareBazaDate(db);
        });
        operation->start();
        QTRY_VERIFY_WITH_TIMEOUT(operation->isFinished(), 20000);
        QVERIFY(writer->wait(20000));
        delete operation;
        delete writer;
        sqlite3_close_v2(reader);

        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(db).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(int(written), SQLITE_OK);
        QCOMPARE(count(), restore ? 300 : 150);
        sqlite3_close_v2(other);
        QCOMPARE(MaintenanceFixture::signature(db), expected);
        // The write came after the operation, or before it: then a restore overwrote it, and its
        // backup of the file holds it.
        const QString mark = QStringLiteral("SELECT count(*) FROM CV_TipMarfa WHERE Denumire = 'scris in timpul operatiei'");
        const Connection c = Connection::open(db);
        int found = c.scalar(mark).toInt();
        if (restore)
            found += Connection::open(overwritten).scalar(mark).toInt();
        QCOMPARE(found, 1);
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A backup in WAL mode restores its content, not its mode: the company's file stays in the
    // rollback journal mode every workstation opens it in.
    void restoreOfAWalBackupKeepsTheJournalMode()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 30);
        const QString source = gCaleBazaDate + QStringLiteral("Salv_Zelmar/x_Zelmar01_wal.mdb");
        QDir().mkpath(QFileInfo(source).path());
        QFile::copy(db, source);
        sqlite3 *other = nullptr;
        sqlite3_open(QFile::encodeName(source).constData(), &other);
        sqlite3_exec(other, "PRAGMA journal_mode = WAL; DELETE FROM CV_Comanda_Import WHERE ID_Comanda > 10", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(int(bytes(source).at(18)), 2);
        Connection::closeAll();

        basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
        const QByteArray header = bytes(db).left(20);
        QCOMPARE(int(header.at(18)), 1);
        QCOMPARE(int(header.at(19)), 1);
        QVERIFY(!QFile::exists(db + QStringLiteral("-wal")));
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 10);
    }

    void restoreRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("the live file") << "self" << " este chiar baza de date curenta si nu poate fi restaurat peste ea!";
        QTest::newRow("not a database") << "text" << " nu este o baza de date a programului!";
        QTest::newRow("another program's database") << "foreign" << " nu este o baza de date a programului!";
        QTest::newRow("a newer structure") << "newer" << " are structura unei versiuni mai noi a programului si nu poate fi restaurat!";
        QTest::newRow("a version beyond any number") << "1e20" << " are structura unei versiuni mai noi a programului si nu poate fi restaurat!";
        QTest::newRow("a version that is text") << "version text" << " nu este o baza de date a programului!";
        QTest::newRow("a hard link to the live file") << "link" << " este chiar baza de date curenta si nu poate fi restaurat peste ea!";
        QTest::newRow("a named pipe") << "pipe" << " nu este o baza de date a programului!";
        QTest::newRow("a journal of an unfinished write") << "hot journal"
                                                          << " are alaturi jurnalul unei scrieri neterminate si nu poate fi restaurat!";
        QTest::newRow("a header that lets it be read only") << "read-only"
                                                            << " este marcat ca baza de date care poate fi doar citita si nu poate fi restaurat!";
        QTest::newRow("a header that lets it be read only, in WAL") << "read-only wal"
                                                            << " este marcat ca baza de date care poate fi doar citita si nu poate fi restaurat!";
    }

    void restoreRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 5);
        QString source = gCaleBazaDate + QStringLiteral("Salv_Zelmar/x_Zelmar01_ales.mdb");
        QDir().mkpath(QFileInfo(source).path());
        if (kind == QLatin1String("self")) {
            source = gCaleBazaDate + QStringLiteral("Salv_Zelmar/../Zelmar01.mdb");
        } else if (kind == QLatin1String("link")) {
            QVERIFY(::link(QFile::encodeName(db).constData(), QFile::encodeName(source).constData()) == 0);
        } else if (kind == QLatin1String("pipe")) {
            // Nobody ever writes into it: opening it to read would wait for ever.
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        } else {
            QFile::copy(db, source);
            turnInto(source, kind);
        }
        const bool pipe = kind == QLatin1String("pipe");
        const QByteArray chosen = pipe ? QByteArray() : bytes(source);
        const QByteArray live = bytes(db);
        const BllResult check = basUtilities::VerificareRestaurare(source, db, 150);
        QVERIFY(!check.ok);
        QCOMPARE(check.message, QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(source) + message);
        QCOMPARE(errorOf([&] { basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, 150); }), 3051L);
        QCOMPARE(bytes(db), live);
        if (!pipe)
            QCOMPARE(bytes(source), chosen);
        QVERIFY(QDir(gCaleBazaDate + QStringLiteral("Salv_Zelmar")).entryList({QStringLiteral("SOCIETATE*")}, QDir::Files).isEmpty());
    }

    // The chosen file changes after it was checked (the window checks it first) and after the
    // restore looked at it, before it is copied: what the restore writes is what it checks, so the
    // change is refused before the first page reaches the company, and no backup of the company is
    // made for a restore that does not happen.
    void restoreRefusesAFileChangedAfterItsCheck_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("emptied") << "empty" << " nu este o baza de date a programului!";
        QTest::newRow("replaced by a text") << "text" << " nu este o baza de date a programului!";
        QTest::newRow("replaced by another program's database") << "foreign" << " nu este o baza de date a programului!";
        QTest::newRow("replaced by a newer structure") << "newer"
                                                       << " are structura unei versiuni mai noi a programului si nu poate fi restaurat!";
        QTest::newRow("half written, its journal beside it") << "hot journal"
                                                             << " are alaturi jurnalul unei scrieri neterminate si nu poate fi restaurat!";
        QTest::newRow("replaced by another company's backup") << "company"
                                                              << " este o salvare a societatii \"ALTA FIRMA\" si nu poate fi restaurat!";
        QTest::newRow("marked to be read only") << "read-only"
                                                << " este marcat ca baza de date care poate fi doar citita si nu poate fi restaurat!";
        QTest::newRow("marked to be read only, in WAL") << "read-only wal"
                                                << " este marcat ca baza de date care poate fi doar citita si nu poate fi restaurat!";
    }

    void restoreRefusesAFileChangedAfterItsCheck()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 40);
        const QString source = gCaleBazaDate + QStringLiteral("Salv_Zelmar/x_Zelmar01_ales.mdb");
        QDir().mkpath(QFileInfo(source).path());
        QFile::copy(db, source);
        Connection::open(source).execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda > 10"));
        Connection::closeAll();
        const QByteArray live = bytes(db);

        basUtilities::setRestoreHook([&](const QString &step) {
            QCOMPARE(step, QStringLiteral("checked"));
            turnInto(source, change);
        });
        try {
            basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, 150);
            QFAIL("restored");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), basUtilities::kRestaurareRefuzata);
            QCOMPARE(e.description(), QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(source) + message);
        }
        QCOMPARE(bytes(db), live);
        QVERIFY(QDir(gCaleBazaDate + QStringLiteral("Salv_Zelmar")).entryList({QStringLiteral("SOCIETATE*")}, QDir::Files).isEmpty());
    }

    // After a restore no table hands out a key it had handed out before the restore, whichever file
    // had counted further: each counter is the larger of the live file's and the backup's. Orders
    // count their keys in the template; a table of the test's own, which the restore leaves out,
    // counts them too.
    void restoreNeverHandsAKeyOutAgain_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("addedAfterBackup");   // keys the live file handed out after the backup
        QTest::addColumn<int>("addedToBackup");      // keys the backup handed out after it was taken
        QTest::addColumn<bool>("backupCounts");      // the backup has counted the table's keys
        QTest::newRow("orders, the live file counted further") << "CV_Comanda_Import" << 7 << 0 << true;
        QTest::newRow("orders, the backup counted further") << "CV_Comanda_Import" << 0 << 5 << true;
        QTest::newRow("a table of its own, the live file counted further") << "T_Chei" << 9 << 2 << true;
        QTest::newRow("a table of its own the backup never counted") << "T_Chei" << 4 << 0 << false;
    }

    void restoreNeverHandsAKeyOutAgain()
    {
        QFETCH(QString, table);
        QFETCH(int, addedAfterBackup);
        QFETCH(int, addedToBackup);
        QFETCH(bool, backupCounts);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 20);
        const auto add = [&](const QString &file, int rows) {
            const Connection c = Connection::open(file);
            for (int i = 0; i < rows; ++i) {
                if (table == QLatin1String("T_Chei"))
                    c.execute(QStringLiteral("INSERT INTO T_Chei (Nume) VALUES ('r')"));
                else
                    MaintenanceFixture::fill(file, 1);
            }
        };
        Connection::open(db).execute(QStringLiteral("CREATE TABLE T_Chei (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nume TEXT)"));
        if (backupCounts)
            add(db, 3);
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        add(saved, addedToBackup);
        // What the live file handed out after the backup is deleted again: only its counter
        // remembers it.
        add(db, addedAfterBackup);
        const QString key = table == QLatin1String("T_Chei") ? QStringLiteral("ID") : QStringLiteral("ID_Comanda");
        const QString counted = QStringLiteral("SELECT IFNULL((SELECT seq FROM sqlite_sequence WHERE name = '%1'), 0)").arg(table);
        const qint64 live = Connection::open(db).scalar(counted).toLongLong();
        const qint64 backup = Connection::open(saved).scalar(counted).toLongLong();
        Connection::open(db).execute(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(table, key), {Value(backup)});
        Connection::closeAll();
        QVERIFY(live != backup);

        basUtilities::RestaurareBazaDate(saved, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
        if (table == QLatin1String("T_Chei")) {
            // A table the program never made is no part of what a restore brings back.
            QCOMPARE(Connection::open(db).scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'T_Chei'")).toInt(), 0);
            Connection::closeAll();
            return;
        }
        add(db, 1);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(key, table)).toLongLong(), qMax(live, backup) + 1);
        Connection::closeAll();
    }

    // The company `db` with `rows` orders, stamped 150, copied as the backup a restore is given.
    static QString chosenCopy(const QString &db, int rows)
    {
        MaintenanceFixture::fill(db, rows);
        Connection::open(db).execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 150"));
        const QString source = gCaleBazaDate + QStringLiteral("Salv_Zelmar/x_Zelmar01_ales.mdb");
        QDir().mkpath(QFileInfo(source).path());
        QFile::copy(db, source);
        return source;
    }

    // Makes the backup at `file` into one whose content a restore must not take although SQLite's
    // quick check passes or the company tables are there: an index that disagrees with its table,
    // a file of the company tables only, one that lost the currencies and the invoice lines, a view
    // naming a missing table; every table there but one that lost a column, one rebuilt with other
    // columns, a column of another kind, a second company row, no parameters row, its triggers
    // and indexes lost, a trigger or an index defined otherwise, a table without its key; and a
    // truncated file.
    static void damage(const QString &file, const QString &kind)
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        const auto run = [&](const QByteArray &sql) { QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK); };
        const auto names = [&](const char *sql) {
            QList<QByteArray> out;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                out.append(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
            sqlite3_finalize(st);
            return out;
        };
        const QHash<QString, QByteArray> structure{
            {QStringLiteral("invoice lines without their total"), "ALTER TABLE CV_Factura_Import_Detalii DROP COLUMN Total"},
            {QStringLiteral("rates rebuilt with other columns"), "DROP TABLE KO_VAL2; CREATE TABLE KO_VAL2 (A INTEGER, B BLOB)"},
            {QStringLiteral("rates of another kind"), "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                                      "replace(sql, 'CURS DOUBLE', 'CURS TEXT(12)') WHERE name = 'KO_VAL2'; "
                                                      "PRAGMA writable_schema = OFF"},
            {QStringLiteral("two company rows"), "DROP TRIGGER trg_KO_INFO_un_rand; "
                                                 "INSERT INTO KO_INFO (DENUMIRE, VERSIUNE) SELECT 'A DOUA', VERSIUNE FROM KO_INFO"},
            {QStringLiteral("no parameters row"), "DROP TRIGGER trg_KO_PAR_fara_stergere; DELETE FROM KO_PAR"},
            {QStringLiteral("a trigger that lets a second company row in"),
             "DROP TRIGGER trg_KO_INFO_un_rand; CREATE TRIGGER trg_KO_INFO_un_rand BEFORE INSERT ON KO_INFO BEGIN SELECT 1; END"},
            {QStringLiteral("rates indexed without their one rate a day"),
             "DROP INDEX idx_KO_VAL2_COD_DATA; CREATE INDEX idx_KO_VAL2_COD_DATA ON KO_VAL2 (COD, DATA)"},
            {QStringLiteral("currencies without their key"),
             "CREATE TABLE KO_VAL_fara (COD TEXT(3) NOT NULL COLLATE NOCASE, TITLU TEXT(30) COLLATE NOCASE); "
             "INSERT INTO KO_VAL_fara SELECT COD, TITLU FROM KO_VAL; DROP TABLE KO_VAL; ALTER TABLE KO_VAL_fara RENAME TO KO_VAL"},
        };
        if (structure.contains(kind)) {
            run(structure.value(kind));
        } else if (kind == QLatin1String("lost every trigger and index")) {
            for (const QByteArray &trigger : names("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
                run("DROP TRIGGER \"" + trigger + "\"");
            for (const QByteArray &index : names("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
                run("DROP INDEX \"" + index + "\"");
        } else if (kind == QLatin1String("index mismatch")) {
            // The index holds the order numbers while its definition names the senders.
            run("CREATE INDEX ix_Nr ON CV_Comanda_Import (Nr)");
            run("PRAGMA writable_schema = ON");
            run("UPDATE sqlite_master SET sql = 'CREATE INDEX ix_Nr ON CV_Comanda_Import (Expeditor)' WHERE name = 'ix_Nr'");
            run("PRAGMA writable_schema = OFF");
        } else if (kind == QLatin1String("company tables only")) {
            QList<QByteArray> drop;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT IN "
                                   "('KO_INFO', 'KO_PAR', 'UTILIZATORI') AND name NOT LIKE 'sqlite_%'", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                drop.append("DROP " + QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + " \""
                            + QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))) + "\"");
            sqlite3_finalize(st);
            run("PRAGMA foreign_keys = OFF");
            for (const QByteArray &sql : drop)
                run(sql);
        } else if (kind == QLatin1String("lost currencies and invoice lines")) {
            run("DROP TABLE KO_VAL; DROP TABLE CV_Factura_Import_Detalii");
        } else if (kind == QLatin1String("broken view")) {
            run("CREATE TABLE T_Plecat (x); CREATE VIEW qryPlecat AS SELECT x FROM T_Plecat; DROP TABLE T_Plecat");
        }
        sqlite3_close(db);
        if (kind == QLatin1String("truncated")) {
            QFile f(file);
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == QLatin1String("not a database")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        }
    }

    // A restore takes only a whole company: each of these backups is refused in the program's
    // words, at the window's check and in the restore itself (of a backup at the program's
    // structure, and of an older one before its upgrade makes what it lacks, or after an upgrade
    // that fails), and the live file stays as it was.
    void restoreTakesOnlyAWholeCompany_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("older");   // the older version stamped in it, which the restore upgrades first; empty: none
        QTest::newRow("a structure the upgrade cannot read") << "upgrade fails" << "140";
        for (const char *kind : {"index mismatch", "company tables only", "broken view", "not a database", "truncated"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1, older structure").arg(QLatin1String(kind)))) << QString::fromLatin1(kind) << "140";
        }
        // Whatever older version it has, unstamped too: the upgrade would make the lost tables empty.
        for (const char *stamp : {"124", "123", "NULL"})
            QTest::newRow(qPrintable(QStringLiteral("company tables only, stamped %1").arg(QLatin1String(stamp))))
                << "company tables only" << QString::fromLatin1(stamp);
        QTest::newRow("lost the currencies and the invoice lines, stamped 124") << "lost currencies and invoice lines" << "124";
        // Every table there, but not as the program has it; a column or a row every structure had
        // is asked of an older one too, before its upgrade would add the column empty.
        for (const char *kind : {"invoice lines without their total", "rates rebuilt with other columns", "rates of another kind",
                                 "two company rows", "no parameters row"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1, stamped 124").arg(QLatin1String(kind)))) << QString::fromLatin1(kind) << "124";
        }
        for (const char *kind : {"lost every trigger and index", "a trigger that lets a second company row in",
                                 "rates indexed without their one rate a day", "currencies without their key"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString();
    }

    void restoreTakesOnlyAWholeCompany()
    {
        QFETCH(QString, kind);
        QFETCH(QString, older);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        const QString source = chosenCopy(db, 60);
        if (!older.isEmpty())
            Connection::open(source).execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = ") + older);
        Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda > 30"));
        Connection::closeAll();
        damage(source, kind);
        if (kind == QLatin1String("index mismatch")) {
            // What the restore used to look at passes.
            ReadOnlyDatabase look(source);
            QCOMPARE(look.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
            QVERIFY(look.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"));
        }
        const QByteArray live = bytes(db);

        // An upgrade that makes, empty, every table and view of the template the copy lacks and
        // stamps the version, as the structure upgrade does; a structure it cannot read fails it.
        basUtilities::OptiuniRestaurare optiuni;
        optiuni.actualizare = [&](const QString &copy) {
            if (kind == QLatin1String("upgrade fails"))
                throw TvError(-2147467259, QStringLiteral("no such table: T_Plecat"));
            const Connection c = Connection::open(copy);
            Recordset made = Connection::open(m_template).query(QStringLiteral(
                "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%' ORDER BY type = 'view'"));
            for (; !made.eof(); made.moveNext()) {
                if (c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {made.value(0)}).toInt() == 0)
                    c.execute(made.value(1).toString());
            }
            c.execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 150"));
            Connection::closeFile(copy);
            Connection::closeFile(m_template);
        };
        const bool afterUpgrade = kind == QLatin1String("upgrade fails");
        const QString message = QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(source)
                                + (kind == QLatin1String("upgrade fails") ? QStringLiteral(" nu poate fi adus la structura programului si nu poate fi restaurat!")
                                                                         : QStringLiteral(" nu este o baza de date a programului!"));
        const BllResult check = basUtilities::VerificareRestaurare(source, db, 150);
        if (!afterUpgrade) {
            QVERIFY(!check.ok);
            QCOMPARE(check.message, message);
        }
        try {
            basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, 150, optiuni);
            QFAIL("restored");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), basUtilities::kRestaurareRefuzata);
            QCOMPARE(e.description(), message);
        }
        QCOMPARE(bytes(db), live);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        Connection::closeAll();
        // No backup of the company for a restore that did not happen, and no work file left.
        const QDir salvari(gCaleBazaDate + QStringLiteral("Salv_Zelmar"));
        QCOMPARE(salvari.entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("x_Zelmar01_ales.mdb")}));
    }

    // What the program itself writes, spelt or arranged otherwise, is taken: a text column
    // declared in another spelling of its kind, an index written with other spacing and quotes, a
    // table and a column of the company's own; and of an older structure what it did not have yet.
    void restoreTakesWhatTheProgramWrote_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("older");
        QTest::newRow("a text column spelt otherwise")
            << "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'DENUMIRE TEXT(35)', 'DENUMIRE VARCHAR(50)') "
               "WHERE name = 'KO_INFO'; PRAGMA writable_schema = OFF"
            << QString();
        QTest::newRow("an index written otherwise")
            << "DROP INDEX idx_KO_TER_NUME; CREATE  INDEX \"IDX_KO_TER_NUME\" ON \"KO_TER\"( \"NUME\" )" << QString();
        QTest::newRow("a table and a column of its own")
            << "CREATE TABLE T_Propriu (x); ALTER TABLE KO_TER ADD COLUMN Observatii2 TEXT" << QString();
        QTest::newRow("stamped 123, the note rows without keys of their own")
            << "DROP TABLE CV_Nota_Calculatie_DVI; CREATE TABLE CV_Nota_Calculatie_DVI (ID_NotaCalculatie INTEGER NOT NULL, "
               "ID_Deviza TEXT(3) COLLATE NOCASE, TipDVI TEXT, Valoare CURRENCY, NrArticole INTEGER, Total CURRENCY)"
            << "123";
        QTest::newRow("unstamped, before the recorded ledger notes and the column rules")
            << "DROP VIEW qryFacturiValidate; DROP TABLE CV_Factura_NDI; DROP TABLE SYS_ColumnRules" << "NULL";
    }

    void restoreTakesWhatTheProgramWrote()
    {
        QFETCH(QString, script);
        QFETCH(QString, older);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        const QString source = chosenCopy(db, 20);
        {
            const Connection c = Connection::open(source);
            c.executeScript(script);
            if (!older.isEmpty())
                c.execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = ") + older);
        }
        Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        Connection::closeAll();
        const BllResult check = basUtilities::VerificareRestaurare(source, db, 150);
        QVERIFY2(check.ok, qPrintable(check.message));
        // Without an upgrade here: the structure upgrade's own restore of older backups is the
        // maintenance window's.
        basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, 150);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 20);
        Connection::closeAll();
    }

    // The structure revision of the template the tests make their companies from.
    int templateRevision()
    {
        const int revision = Connection::open(m_template).scalar(QStringLiteral("SELECT VERSIUNE FROM KO_INFO")).toInt();
        Connection::closeFile(m_template);
        return revision;
    }

    // Runs a script on a backup as any program could, its schema writable.
    static void tamper(const QString &file, const QByteArray &script)
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        char *error = nullptr;
        const int rc = sqlite3_exec(db, "PRAGMA writable_schema = ON; " + script + "; PRAGMA writable_schema = OFF", nullptr, nullptr, &error);
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(text));
    }

    // An upgrade that makes the tables the copy lacks and stamps the program's version, as the
    // structure upgrade does.
    basUtilities::OptiuniRestaurare stampingUpgrade(int revision)
    {
        basUtilities::OptiuniRestaurare optiuni;
        optiuni.actualizare = [this, revision](const QString &copy) {
            const Connection c = Connection::open(copy);
            Recordset made = Connection::open(m_template).query(
                QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
            for (; !made.eof(); made.moveNext()) {
                if (c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {made.value(0)}).toInt() == 0)
                    c.execute(made.value(1).toString());
            }
            c.execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = ?"), {Value(revision)});
            Connection::closeFile(copy);
            Connection::closeFile(m_template);
        };
        return optiuni;
    }

    // A restore brings back a backup's rows and never its structure: its triggers, views, indexes
    // and declarations stay out of the company, which gets the template's; a value its column in
    // the template does not take, and a version no program stamped, refuse the restore with the
    // company as it was. At the program's version and from an older one alike (the upgrade then
    // writes into the restore's copy with nothing of the backup's own running).
    void restoreBringsBackDataNeverAStructure_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("older");      // stamped 125 and upgraded by the restore
        QTest::addColumn<QString>("refusal"); // the refusal's text after the file's name; empty: restored
        const QString date = QStringLiteral(" are date pe care programul nu le primeste si nu poate fi restaurat!\r\n");
        for (const bool older : {false, true}) {
            const QString at = older ? QStringLiteral(", from 125") : QString();
            const auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QString::fromLatin1(name) + at)); };
            row("a trigger that deletes the ledger lines at a save of the parameters")
                << QByteArray("CREATE TRIGGER trg_sterge AFTER UPDATE ON KO_PAR BEGIN DELETE FROM KO_LINII; END") << older << QString();
            row("a trigger that deletes the ledger lines at the stamp of a version")
                << QByteArray("CREATE TRIGGER trg_sterge_la_versiune AFTER UPDATE ON KO_INFO BEGIN DELETE FROM KO_LINII; END") << older << QString();
            row("a trigger that multiplies every new line's total")
                << QByteArray("CREATE TRIGGER trg_ori_zece AFTER INSERT ON CV_Factura_Import_Detalii BEGIN "
                              "UPDATE CV_Factura_Import_Detalii SET Total = Total * 10 WHERE rowid = NEW.rowid; END")
                << older << QString();
            row("an extra unique index")
                << QByteArray("CREATE UNIQUE INDEX idx_o_linie ON CV_Factura_Import_Detalii (ID_FacturaImport)") << older << QString();
            row("the parameters declared to refuse every write")
                << QByteArray("UPDATE sqlite_master SET sql = substr(rtrim(sql, char(10, 32)), 1, length(rtrim(sql, char(10, 32))) - 1) "
                              "|| ', CHECK (0))' WHERE name = 'KO_PAR'")
                << older << QString();
            row("the validated invoices' view redefined empty")
                << QByteArray("DROP VIEW qryFacturiValidate; CREATE VIEW qryFacturiValidate AS SELECT ID_FacturaImport FROM CV_Factura_Import WHERE 0")
                << older << QString();
            row("a view in place of a table of its own")
                << QByteArray("CREATE VIEW T_Vedere AS SELECT * FROM KO_LINII") << older << QString();
            row("text in an invoice line's total")
                << QByteArray("UPDATE CV_Factura_Import_Detalii SET Total = 'patru' WHERE ID_FacturaImport = 2") << older
                << date + QStringLiteral("Tabela CV_Factura_Import_Detalii, coloana Total: valoarea \"patru\" nu este un numar.");
            row("text in a ledger line's debit")
                << QByteArray("UPDATE KO_LINII SET DEBIT = 'o suta' WHERE NDI = 3") << older
                << date + QStringLiteral("Tabela KO_LINII, coloana DEBIT: valoarea \"o suta\" nu este un numar.");
            row("a binary value in a partner's name")
                << QByteArray("UPDATE KO_TER SET NUME = x'00ff' WHERE COD = 1") << older
                << date + QStringLiteral("Tabela KO_TER, coloana NUME: o valoare binara, unde programul asteapta un text.");
            row("a binary value in an invoice line's total")
                << QByteArray("UPDATE CV_Factura_Import_Detalii SET Total = x'00ff' WHERE ID_FacturaImport = 2") << older
                << date + QStringLiteral("Tabela CV_Factura_Import_Detalii, coloana Total: valoarea \"\" nu este un numar.");
            row("text that is no date in the parameters' DataIC")
                << QByteArray("UPDATE KO_PAR SET DataIC = 'ieri'") << older
                << date + QStringLiteral("Tabela KO_PAR, coloana DataIC: valoarea \"ieri\" nu este o data calendaristica.");
            row("text that is no date in a ledger line's DATAINR")
                << QByteArray("UPDATE KO_LINII SET DATAINR = 'ieri' WHERE NDI = 3") << older
                << date + QStringLiteral("Tabela KO_LINII, coloana DATAINR: valoarea \"ieri\" nu este o data calendaristica.");
            row("a number in the parameters' DataSC")
                << QByteArray("UPDATE KO_PAR SET DataSC = 12.5") << older
                << date + QStringLiteral("Tabela KO_PAR, coloana DataSC: valoarea \"12.5\" nu este o data calendaristica.");
            row("a day no month has in an invoice's date")
                << QByteArray("UPDATE CV_Factura_Import SET Data = '2007-02-30' WHERE ID_FacturaImport = 2") << older
                << date + QStringLiteral("Tabela CV_Factura_Import, coloana Data: valoarea \"2007-02-30\" nu este o data calendaristica.");
            row("an hour no day has in an order's DataValidare")
                << QByteArray("UPDATE CV_Comanda_Import SET DataValidare = '2005-06-01 25:00:00' WHERE ID_Comanda = 4") << older
                << date + QStringLiteral("Tabela CV_Comanda_Import, coloana DataValidare: valoarea \"2005-06-01 25:00:00\" nu este o data calendaristica.");
            row("dates and times in every form the program reads back")
                << QByteArray("UPDATE KO_PAR SET DataIC = '2007-01-01T08:30', DataSC = '2007-12-31 23:59:59.125', DataIN = '2007-01-01', "
                              "DataSN = NULL")
                << older << QString();
            row("a key counter beyond what a key can take")
                << QByteArray("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'CV_Comanda_Import'") << older
                << date + QStringLiteral("Tabela CV_Comanda_Import: contorul cheilor este 9223372036854775807, peste cea mai mare cheie pe "
                                         "care o primeste programul (2147483647).");
            row("a key beyond what a key can take")
                << QByteArray("UPDATE CV_Comanda_Import SET ID_Comanda = 2147483648 WHERE ID_Comanda = 10") << older
                << date + QStringLiteral("Tabela CV_Comanda_Import: contorul cheilor este 2147483648, peste cea mai mare cheie pe "
                                         "care o primeste programul (2147483647).");
            row("a key counter at the largest key")
                << QByteArray("UPDATE sqlite_sequence SET seq = 2147483647 WHERE name = 'CV_Comanda_Import'") << older << QString();
            row("a required column left empty once its NOT NULL is dropped")
                << QByteArray("UPDATE sqlite_master SET sql = replace(sql, 'ID_FacturaImport INTEGER NOT NULL', 'ID_FacturaImport INTEGER') "
                              "WHERE name = 'CV_Factura_Import_Detalii'; PRAGMA writable_schema = RESET; "
                              "UPDATE CV_Factura_Import_Detalii SET ID_FacturaImport = NULL WHERE ID_FacturaImport = 3")
                << older
                << date + QStringLiteral("Tabela CV_Factura_Import_Detalii, coloana ID_FacturaImport: randuri fara valoare, iar programul o cere completata.");
        }
        QTest::newRow("a version between two")
            << QByteArray("UPDATE KO_INFO SET VERSIUNE = 125.5") << false
            << QStringLiteral(" are versiunea de structura 125.5, pe care programul nu o cunoaste, si nu poate fi restaurat!");
        QTest::newRow("a version no program stamped")
            << QByteArray("UPDATE KO_INFO SET VERSIUNE = 0") << false
            << QStringLiteral(" are versiunea de structura 0, pe care programul nu o cunoaste, si nu poate fi restaurat!");
    }

    void restoreBringsBackDataNeverAStructure()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, older);
        QFETCH(QString, refusal);
        const int revision = templateRevision();
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 10);
        MaintenanceFixture::postedInvoices(db, 2);
        const QString source = gCaleBazaDate + QStringLiteral("Salv_Zelmar/x_Zelmar01_ales.mdb");
        QDir().mkpath(QFileInfo(source).path());
        QFile::copy(db, source);
        if (older)
            tamper(source, "UPDATE KO_INFO SET VERSIUNE = 125");
        tamper(source, script);
        Connection::open(db).execute(QStringLiteral("DELETE FROM KO_LINII"));
        Connection::closeAll();
        const QByteArray live = bytes(db);

        const BllResult check = basUtilities::VerificareRestaurare(source, db, revision);
        const QString name = QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(source);
        if (refusal.contains(QLatin1String("versiunea"))) {
            QVERIFY(!check.ok);
            QCOMPARE(check.message, name + refusal);
        } else {
            QVERIFY2(check.ok, qPrintable(check.message));
        }
        try {
            basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, revision, stampingUpgrade(revision));
            QVERIFY2(refusal.isEmpty(), "restored");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), basUtilities::kRestaurareRefuzata);
            QCOMPARE(e.description(), name + refusal);
            QCOMPARE(bytes(db), live);
            return;
        }
        // The company is the template's structure with the backup's rows, and behaves as one.
        QCOMPARE(MaintenanceFixture::structure(db), MaintenanceFixture::structure(m_template));
        const Connection c = Connection::open(db);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM KO_LINII")).toInt(), 6);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM qryFacturiValidate")).toInt(), 3);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 10);
        c.execute(QStringLiteral("UPDATE KO_PAR SET DataIN = '2007-01-01'"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM KO_LINII")).toInt(), 6);
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Total) VALUES (1, 'Alt serviciu', 5)"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT Total FROM CV_Factura_Import_Detalii WHERE Denumire = 'Alt serviciu'")).toDouble(), 5.0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT VERSIUNE FROM KO_INFO")).toInt(), revision);
        Connection::closeAll();
    }

    // Backups changed at random, as any program could change them, each given to a restore:
    // every restore it takes leaves the company with the template's structure exactly, whole,
    // holding the backup's orders; every one it refuses leaves the company as it was.
    void restoreFuzzKeepsTheTemplateStructure()
    {
        const int revision = templateRevision();
        QRandomGenerator random(66);
        const QList<TableInfo> &tables = TemplateDb::schema().tables;
        const auto anyTable = [&]() -> const TableInfo & { return tables.at(random.bounded(int(tables.size()))); };
        const auto anyColumn = [&](const TableInfo &t) -> const ColumnInfo & { return t.columns.at(random.bounded(int(t.columns.size()))); };
        const auto q = [](const QString &name) { return SqlIdent::quote(name).toUtf8(); };
        const QByteArrayList stamps{QByteArray::number(revision), QByteArray::number(revision - 1), "125", "125.5", "NULL", "0",
                                    "-3", QByteArray::number(revision + 1), "'x'", "1e20"};
        const std::function<QByteArray()> mutations[] = {
            [&] {
                const TableInfo &on = anyTable();
                static const char *events[] = {"INSERT", "UPDATE", "DELETE"};
                return "CREATE TRIGGER trg_f" + QByteArray::number(random.generate() % 100000) + " AFTER " + events[random.bounded(3)]
                       + " ON " + q(on.name) + " BEGIN DELETE FROM " + q(anyTable().name) + "; END";
            },
            [&] { return QByteArray("DROP VIEW qryFacturiValidate; CREATE VIEW qryFacturiValidate AS SELECT 1 AS ID_FacturaImport WHERE 0"); },
            [&] { return "CREATE VIEW v_f" + QByteArray::number(random.generate() % 100000) + " AS SELECT * FROM " + q(anyTable().name); },
            [&] {
                const TableInfo &on = anyTable();
                return QByteArray(random.bounded(2) ? "CREATE UNIQUE INDEX" : "CREATE INDEX") + " idx_f" + QByteArray::number(random.generate() % 100000)
                       + " ON " + q(on.name) + " (" + q(anyColumn(on).name) + ")";
            },
            [&] {
                return "UPDATE sqlite_master SET sql = substr(rtrim(sql, char(10, 32)), 1, length(rtrim(sql, char(10, 32))) - 1) || ', CHECK (0))' "
                       "WHERE type = 'table' AND name = '" + anyTable().name.toUtf8() + "'";
            },
            [&] {
                const TableInfo &on = anyTable();
                return "UPDATE " + q(on.name) + " SET " + q(anyColumn(on).name) + " = 'nu e numar' WHERE rowid IN (SELECT rowid FROM "
                       + q(on.name) + " LIMIT 1)";
            },
            [&] {
                const TableInfo &on = anyTable();
                const ColumnInfo &column = anyColumn(on);
                return "UPDATE sqlite_master SET sql = replace(sql, ' NOT NULL', '') WHERE name = '" + on.name.toUtf8()
                       + "'; PRAGMA writable_schema = RESET; UPDATE " + q(on.name) + " SET " + q(column.name) + " = NULL";
            },
            [&] { return "ALTER TABLE " + q(anyTable().name) + " ADD COLUMN Coloana_f TEXT DEFAULT 'x'"; },
            [&] { return QByteArray("CREATE TABLE T_Straina (x CHECK (x > 0)); INSERT INTO T_Straina VALUES (1)"); },
            [&] { return "UPDATE KO_INFO SET VERSIUNE = " + stamps.at(random.bounded(int(stamps.size()))); },
        };
        int taken = 0;
        int refused = 0;
        for (int round = 0; round < 60; ++round) {
            const QString db = MaintenanceFixture::freshFolder(m_template);
            MaintenanceFixture::fill(db, 4);
            MaintenanceFixture::postedInvoices(db, 2);
            const QString source = gCaleBazaDate + QStringLiteral("Salv_Zelmar/x_Zelmar01_ales.mdb");
            QDir().mkpath(QFileInfo(source).path());
            QFile::copy(db, source);
            QByteArrayList applied;
            sqlite3 *backup = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(source).constData(), &backup), SQLITE_OK);
            for (int n = 1 + random.bounded(3); n > 0; --n) {
                const QByteArray sql = mutations[random.bounded(int(std::size(mutations)))]();
                // A change SQLite refuses (a unique index its rows break) is simply not made.
                if (sqlite3_exec(backup, "PRAGMA writable_schema = ON; " + sql + "; PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr) == SQLITE_OK)
                    applied.append(sql);
            }
            sqlite3_close(backup);
            Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
            Connection::closeAll();
            const QByteArray live = bytes(db);
            const QByteArray what = applied.join("\n");
            try {
                basUtilities::RestaurareBazaDate(source, gCaleBazaDate, gNumeBD, gDenumireSocietate, revision, stampingUpgrade(revision));
            } catch (const TvError &e) {
                QVERIFY2(e.number() == basUtilities::kRestaurareRefuzata, qPrintable(e.description() + QLatin1Char('\n') + what));
                QVERIFY2(bytes(db) == live, what.constData());
                ++refused;
                continue;
            }
            ++taken;
            QVERIFY2(MaintenanceFixture::structure(db) == MaintenanceFixture::structure(m_template), what.constData());
            const Connection c = Connection::open(db);
            QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QVERIFY2(c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt() > 0 || what.contains("DELETE FROM"), what.constData());
            Connection::closeAll();
        }
        // Both ways were taken.
        QVERIFY(taken > 0);
        QVERIFY(refused > 0);
    }

    // The restore's own copy lies beside the backups, on the company's file system, under a name
    // no list of backups shows, and goes when the restore ends, refused or done.
    void restoreWorksBesideTheBackups_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("done") << false;
        QTest::newRow("refused after its upgrade") << true;
    }

    void restoreWorksBesideTheBackups()
    {
        QFETCH(bool, refused);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 10);
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        Connection::open(saved).execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 1"));
        Connection::closeAll();
        QString work;
        basUtilities::OptiuniRestaurare optiuni;
        optiuni.actualizare = [&](const QString &copy) {
            work = copy;
            QVERIFY(QFile::exists(copy));
            const Connection c = Connection::open(copy);
            c.execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 150"));
            if (refused)
                c.execute(QStringLiteral("DROP VIEW qryTertiLinii"));
            Connection::closeFile(copy);
        };
        const QString folder = gCaleBazaDate + QStringLiteral("Salv_Zelmar");
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        const long error = errorOf([&] { basUtilities::RestaurareBazaDate(saved, gCaleBazaDate, gNumeBD, gDenumireSocietate, 150, optiuni); });
        QCOMPARE(error, refused ? basUtilities::kRestaurareRefuzata : 0L);
        QCOMPARE(QFileInfo(work).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY2(!QFileInfo(work).fileName().endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive), qPrintable(work));
        QVERIFY(QFileInfo(work).fileName().startsWith(QLatin1Char('.')));
        QVERIFY(!QFile::exists(work));
        QStringList after = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (!refused)
            QCOMPARE(after.size(), before.size() + 1);   // the backup of what the restore replaced
        else
            QCOMPARE(after, before);
        for (const QString &name : after)
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    }

    // Looking at a backup changes nothing in it or beside it: a backup in WAL mode keeps its mode
    // and its bytes, and no file is left next to it.
    void restoreCheckLeavesTheBackupAsItWas()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 5);
        const QString source = gCaleBazaDate + QStringLiteral("Zelmar01_wal.mdb");
        QFile::copy(db, source);
        sqlite3 *other = nullptr;
        sqlite3_open(QFile::encodeName(source).constData(), &other);
        sqlite3_exec(other, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        const QStringList beside = QDir(gCaleBazaDate).entryList(QDir::Files | QDir::Hidden);
        const QByteArray before = bytes(source);
        QVERIFY(basUtilities::VerificareRestaurare(source, db, 9999).ok);
        QCOMPARE(bytes(source), before);
        QCOMPARE(QDir(gCaleBazaDate).entryList(QDir::Files | QDir::Hidden), beside);
    }
};

QTEST_GUILESS_MAIN(tst_Intretinere)
#include "tst_Intretinere.moc"
