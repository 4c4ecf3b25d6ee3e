#include "Clock.h"
#include "CompanyFixture.h"
#include "Connection.h"
#include "DataError.h"
#include "MaintenanceFixture.h"
#include "Module1Denominare.h"
#include "NewDatabaseFile.h"
#include "Session.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"
#include "Workstation.h"
#include "basUtilitiesIntretinere.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <cstdio>
#include <sqlite3.h>
#include <iostream>
#include <string>

// Other workstations on the same company file: one that keeps it open while it is compacted and
// restored elsewhere, and maintenance killed at random moments.
class tst_IntretinereStatii : public QObject {
    Q_OBJECT

    CompanyFixture m_company;
    QString m_template;

    QProcess *start(const QStringList &args) { return startWorkstation(this, args, true); }

    static QString answer(QProcess *p)
    {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(60000))
                return QString();
        return QString::fromUtf8(p->readLine()).trimmed();
    }

    static QString ask(QProcess *p, const QString &command)
    {
        p->write((command + QLatin1Char('\n')).toUtf8());
        return answer(p);
    }

    // Each write the workstation was told succeeded is in the final file, or, when a restore threw
    // it away, in the backup that the restore made of the file it replaced: never lost.
    static void checkWrites(const QString &db, const QStringList &answers, const QStringList &replaced = {})
    {
        QList<Connection> files{Connection::open(db)};
        for (const QString &r : replaced)
            files << Connection::open(r);
        for (const QString &a : answers) {
            const QStringList parts = a.split(QLatin1Char(' '));
            QVERIFY2(parts.value(0) == QLatin1String("ok") || parts.value(0) == QLatin1String("refused"), qPrintable(a));
            if (parts.value(0) != QLatin1String("ok"))
                continue;
            int found = 0;
            for (const Connection &c : files)
                found += c.scalar(QStringLiteral("SELECT count(*) FROM CV_TipMarfa WHERE Denumire = ?"), {Value(parts.value(1))}).toInt();
            QVERIFY2(found >= 1, qPrintable(QStringLiteral("write %1 lost").arg(parts.value(1))));
        }
        files.clear();
        Connection::closeAll();
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        m_company.makeTemplate();
        m_template = QDir(TestSupport::tempDir()).filePath(QStringLiteral("template.mdb"));
    }

    void writerKeepsItsWritesThroughCompactionAndRestore()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 200);
        Connection::closeAll();
        QProcess *writer = start({QStringLiteral("--writer"), db});
        QStringList answers;

        answers << ask(writer, QStringLiteral("w1"));
        basUtilities::CompactareBazaDate(db);
        answers << ask(writer, QStringLiteral("w2"));
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        Connection::closeAll();
        basUtilities::RestaurareBazaDate(saved, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
        answers << ask(writer, QStringLiteral("w3"));
        QCOMPARE(answers, (QStringList{QStringLiteral("ok w1"), QStringLiteral("ok w2"), QStringLiteral("ok w3")}));

        // Now writing without pause while the file is compacted and restored under it, again and
        // again, until told to stop.
        writer->write("loop stop\n");
        bool done = false;
        const auto drain = [&] {
            while (writer->canReadLine()) {
                const QString line = QString::fromUtf8(writer->readLine()).trimmed();
                if (line == QLatin1String("done"))
                    done = true;
                else
                    answers << line;
            }
        };
        int swaps = 0, busy = 0;
        QStringList replaced;
        for (int i = 0; swaps < 4 && i < 40; ++i) {
            QTest::qWait(QRandomGenerator::global()->bounded(30));
            drain();
            try {
                if (i % 2 == 0) {
                    basUtilities::CompactareBazaDate(db);
                } else {
                    const QString copy = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
                    Connection::closeAll();
                    replaced << basUtilities::RestaurareBazaDate(copy, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
                }
                ++swaps;
            } catch (const TvError &e) {
                QCOMPARE(e.number(), long(DataError::Busy));
                ++busy;
            }
            Connection::closeAll();
            writer->waitForReadyRead(10);
            drain();
        }
        QFile(gCaleBazaDate + QStringLiteral("stop")).open(QIODevice::WriteOnly);
        while (!done) {
            QVERIFY(writer->waitForReadyRead(30000));
            drain();
        }
        qInfo("%d swaps, %d refused as busy, %lld writes, %lld refused", swaps, busy, qint64(answers.size()),
              qint64(answers.filter(QStringLiteral("refused")).size()));
        QVERIFY(swaps >= 2);
        if (!answers.filter(QStringLiteral("refused")).isEmpty())
            qInfo("%s", qPrintable(answers.filter(QStringLiteral("refused")).constFirst()));
        writer->write("q\n");
        QVERIFY(writer->waitForFinished(30000));
        QCOMPARE(writer->exitCode(), 0);
        checkWrites(db, answers, replaced);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Backups taken while another workstation commits without pause: each opens whole and holds
    // the writer's commits up to some point, none half and none out of order.
    void backupsTakenWhileAWriterCommitsAreWhole()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 3000);
        Connection::closeAll();
        QProcess *writer = start({QStringLiteral("--writer"), db});
        writer->write("loop stop\n");
        QVERIFY(writer->waitForReadyRead(30000));
        QStringList backups;
        int busy = 0;
        for (int i = 0; i < 8; ++i) {
            QTest::qWait(QRandomGenerator::global()->bounded(20));
            try {
                backups << basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate + QString::number(i));
            } catch (const TvError &e) {
                // A writer that never lets go is answered "busy, try again", never with a torn copy.
                QCOMPARE(e.number(), long(DataError::Busy));
                ++busy;
            }
        }
        QVERIFY2(backups.size() >= 4, qPrintable(QStringLiteral("%1 backups refused as busy").arg(busy)));
        QFile(gCaleBazaDate + QStringLiteral("stop")).open(QIODevice::WriteOnly);
        QStringList answers;
        for (bool done = false; !done;) {
            QVERIFY(writer->waitForReadyRead(30000));
            while (writer->canReadLine()) {
                const QString line = QString::fromUtf8(writer->readLine()).trimmed();
                done = done || line == QLatin1String("done");
                if (!done)
                    answers << line;
            }
        }
        writer->write("q\n");
        QVERIFY(writer->waitForFinished(30000));
        QVERIFY(answers.filter(QStringLiteral("ok ")).size() > 8);
        checkWrites(db, answers);

        int previous = 0;
        for (const QString &b : backups) {
            const Connection c = Connection::open(b);
            QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            // The writes are numbered in order: a whole backup holds loop0 .. loop(n-1), nothing else.
            const int n = c.scalar(QStringLiteral("SELECT count(*) FROM CV_TipMarfa WHERE Denumire LIKE 'loop%'")).toInt();
            const int last = c.scalar(QStringLiteral("SELECT IFNULL(max(CAST(substr(Denumire, 5) AS INTEGER)) + 1, 0) FROM CV_TipMarfa "
                                                     "WHERE Denumire LIKE 'loop%'"))
                                 .toInt();
            QCOMPARE(n, last);
            QVERIFY(n >= previous);
            previous = n;
            Connection::closeAll();
        }
        qInfo("%lld writes; %lld backups, %d refused as busy; they hold %d writes at most", qint64(answers.size()),
              qint64(backups.size()), busy, previous);
    }

    // A workstation killed in the middle of a write leaves its journal beside the database: the
    // backup holds the database as it was before that write, whole.
    void backupAfterAWriterDiedInTheMiddleIsWhole()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 500);
        const QString before = MaintenanceFixture::signature(db);
        Connection::closeAll();
        QProcess *half = start({QStringLiteral("--half"), db});
        QCOMPARE(answer(half), QStringLiteral("mid"));
        QVERIFY(killWorkstation(half, 30000));
        delete half;
        QVERIFY(QFile::exists(db + QStringLiteral("-journal")));

        const QString backup = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        QCOMPARE(Connection::open(backup).scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(MaintenanceFixture::signature(backup), before);
        QCOMPARE(MaintenanceFixture::signature(db), before);
    }

    // 50 compactions, restores and redenominations, each killed at a random moment: the company
    // file opens whole, in the state before or after the operation.
    void killedMaintenanceLeavesOldOrNew()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 1500);
        Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda % 3 = 0"));
        const QString backups[2] = {basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate),
                                    QDir(gCaleBazaDate).filePath(QStringLiteral("Salv_Zelmar/b_Zelmar01_doi.mdb"))};
        QFile::copy(backups[0], backups[1]);
        MaintenanceFixture::fill(backups[1], 10);
        Connection::closeAll();

        int killedEarly = 0, finished = 0;
        // How long each kind takes here, learnt from the runs that ended before their kill.
        int took[3] = {30, 30, 30};
        for (int i = 0; i < 50; ++i) {
            const int kind = i % 3;
            const QString before = MaintenanceFixture::signature(db);
            QSet<QString> allowed{before};
            QStringList args{QStringLiteral("--maintain"), db};
            if (kind == 0) {
                args << QStringLiteral("compact");
            } else if (kind == 1) {
                args << QStringLiteral("restore") << backups[(i / 3) % 2];
                allowed << MaintenanceFixture::signature(backups[(i / 3) % 2]);
            } else {
                args << QStringLiteral("convert");
                const QString copy = db + QStringLiteral(".expected");
                QFile::remove(copy);
                QFile::copy(db, copy);
                const QString session = gConnectionString;
                gConnectionString = Connection::makeConnectionString(copy);
                Module1::ConversieLeiNoi();
                gConnectionString = session;
                allowed << MaintenanceFixture::signature(copy);
                Connection::closeAll();
                QFile::remove(copy);
            }
            QProcess *p = start(args);
            QCOMPARE(answer(p), QStringLiteral("start"));
            QTest::qSleep(QRandomGenerator::global()->bounded(took[kind] + 1));
            QVERIFY(killWorkstation(p, 30000));
            const QStringList end = QString::fromUtf8(p->readAll()).split(QLatin1Char(' '));
            if (end.value(0).trimmed() == QLatin1String("end")) {
                ++finished;
                took[kind] = end.value(1).toInt() * 5 / 4 + 1;
            } else {
                ++killedEarly;
                took[kind] = took[kind] * 5 / 4 + 5;
            }
            delete p;

            // As the next login does.
            NewDatabaseFile::removeLeftovers(gCaleBazaDate);
            NewDatabaseFile::removeLeftovers(gCaleBazaDate + QStringLiteral("Salv_Zelmar"));
            const Connection c = Connection::open(db);
            QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            Connection::closeAll();
            const QString after = MaintenanceFixture::signature(db);
            QVERIFY2(allowed.contains(after), qPrintable(QStringLiteral("run %1 (%2): %3 not in %4")
                                                             .arg(i).arg(args.value(2), after, QStringList(allowed.values()).join(QLatin1String(" | ")))));
            // No scratch database outlives the login's clean-up (a journal that SQLite found not hot
            // may stay, and so may a lock file its writer was killed while creating).
            QCOMPARE(QDir(gCaleBazaDate).entryList({QStringLiteral(".*.scratch")}, QDir::Files | QDir::Hidden).join(QLatin1Char(' ')),
                     QString());
            QCOMPARE(QDir(gCaleBazaDate + QStringLiteral("Salv_Zelmar"))
                         .entryList({QStringLiteral(".*.scratch")}, QDir::Files | QDir::Hidden)
                         .join(QLatin1Char(' ')),
                     QString());
        }
        qInfo("killed in the middle: %d, finished first: %d", killedEarly, finished);
        QVERIFY(killedEarly > 10);
    }
};

namespace {

void session(const QString &db)
{
    gCaleBazaDate = QFileInfo(db).absolutePath() + QLatin1Char('/');
    gNumeBD = QFileInfo(db).fileName();
    gDenumireSocietate = QStringLiteral("SOCIETATE");
    gConnectionString = Connection::makeConnectionString(db);
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString write(const QString &name)
{
    try {
        const Connection c = Connection::openConnectionString(gConnectionString);
        Transaction t(c);
        c.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES (?)"), {Value(name)});
        t.commit();
        return QStringLiteral("ok ") + name;
    } catch (const std::exception &e) {
        return QStringLiteral("refused ") + name + QLatin1Char(' ') + ErrorReport::shortText(e);
    }
}

// A workstation with the company open, as a window keeps it, writing when told.
int writerMain(char **argv)
{
    session(QString::fromLocal8Bit(argv[2]));
    const Connection window = Connection::openConnectionString(gConnectionString);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        if (command == QLatin1String("q"))
            return 0;
        if (command.startsWith(QLatin1String("loop "))) {
            // Until the other workstation leaves the file "stop" beside the database.
            const QString stop = gCaleBazaDate + command.mid(5);
            for (int i = 0; !QFile::exists(stop) && i < 100000; ++i)
                say(write(QStringLiteral("loop%1").arg(i)));
            say(QStringLiteral("done"));
        } else {
            say(write(command));
        }
    }
    return window.isOpen() ? 0 : 1;
}

// A workstation stopped in the middle of a write: its changes are in the database file and its
// journal beside it when it is killed.
int halfMain(char **argv)
{
    sqlite3 *db = nullptr;
    sqlite3_open(argv[2], &db);
    sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN; UPDATE CV_Comanda_Import SET Valoare = Valoare + 1, Expeditor = 'jumatate'",
                 nullptr, nullptr, nullptr);
    say(QStringLiteral("mid"));
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

int maintainMain(char **argv)
{
    session(QString::fromLocal8Bit(argv[2]));
    const QString kind = QString::fromLocal8Bit(argv[3]);
    say(QStringLiteral("start"));
    QElapsedTimer timer;
    timer.start();
    if (kind == QLatin1String("compact"))
        basUtilities::CompactareBazaDate(QString::fromLocal8Bit(argv[2]));
    else if (kind == QLatin1String("restore"))
        basUtilities::RestaurareBazaDate(QString::fromLocal8Bit(argv[4]), gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
    else {
        basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        Module1::ConversieLeiNoi();
    }
    say(QStringLiteral("end %1").arg(timer.elapsed()));
    // Waits to be killed, so that every run ends the same way.
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

}

WORKSTATION_TEST_MAIN(tst_IntretinereStatii, {"--writer", 3, writerMain}, {"--maintain", 4, maintainMain}, {"--half", 3, halfMain})

#include "tst_IntretinereStatii.moc"
