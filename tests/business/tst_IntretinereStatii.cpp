#include "CallTraps.h"
#include "Clock.h"
#include "CompanyFixture.h"
#include "Connection.h"
#include "DataError.h"
#include "FacturaFixture.h"
#include "MaintenanceFixture.h"
#include "Module1Denominare.h"
#include "NewDatabaseFile.h"
#include "RecordingPresenter.h"
#include "RefusingShare.h"
#include "Session.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"
#include "Workstation.h"
#include "basUtilitiesIntretinere.h"
#include "cBLLFacturaImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <sqlite3.h>
#include <iostream>
#include <optional>
#include <string>

// The invoices the posting workstation posts in turn.
constexpr int kFacturi = 200;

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

    // Two workstations write two-row markers and a third posts invoices while this one compacts,
    // backs up and restores, back to back. Every write answered ok is whole and once in the file,
    // or, when a restore overwrote it, in the backup that restore made first; every write answered
    // refused is nowhere; the file stays whole.
    void writesStayWholeThroughMaintenance()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 300);
        {
            const Connection c = Connection::open(db);
            FacturaFixture::societate(c);
            Transaction t(c);
            for (int i = 0; i < kFacturi; ++i) {
                FacturaFixture::Nota n;
                n.depozitare = 100 + i;
                n.manipulare = 33.33;
                cBLLFacturaImport f;
                if (!FacturaFixture::factura(f, QStringLiteral("F%1").arg(i)) || !f.AddNotaCalculatie(FacturaFixture::nota(c, n)))
                    QFAIL("invoice not made");
            }
            t.commit();
        }
        gNumeBD = QStringLiteral("Zelmar01.mdb");
        Connection::closeAll();
        const std::vector<QProcess *> writers = startWorkstations(this, 3, [&](int w) {
            return w < 2 ? QStringList{QStringLiteral("--markers"), db, QString::number(w)} : QStringList{QStringLiteral("--postings"), db};
        }, true);
        // All set up before any writes: a workstation still reading its session would wait behind
        // the others' commits.
        for (QProcess *w : writers)
            QCOMPARE(answer(w), QStringLiteral("start"));
        for (QProcess *w : writers)
            w->write("go\n");

        QStringList overwritten;   // what each restore backed up before it wrote
        QString saved;
        int done = 0, busy = 0;
        QElapsedTimer timer;
        timer.start();
        // Until a restore got through too: on a loaded machine the first ones may all meet a writer.
        for (int i = 0; (timer.elapsed() < 2500 || done < 6 || overwritten.isEmpty()) && i < 90; ++i) {
            QTest::qWait(QRandomGenerator::global()->bounded(100));
            try {
                if (i % 3 == 0)
                    basUtilities::CompactareBazaDate(db);
                else if (i % 3 == 1 || saved.isEmpty())
                    saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
                else
                    overwritten << basUtilities::RestaurareBazaDate(saved, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
                ++done;
            } catch (const TvError &e) {
                QVERIFY2(e.number() == DataError::Busy, qPrintable(e.description()));
                ++busy;
            }
        }
        QFile(gCaleBazaDate + QStringLiteral("stop")).open(QIODevice::WriteOnly);
        QStringList answers;
        for (QProcess *w : writers) {
            for (QString line; (line = answer(w)) != QLatin1String("done");) {
                QVERIFY2(!line.isEmpty(), "a writer stopped answering");
                answers << line;
            }
            QVERIFY(workstationEnded(w, 30000));
            QCOMPARE(w->exitCode(), 0);
        }
        const qsizetype refused = answers.filter(QRegularExpression(QStringLiteral("^refused"))).size();
        qInfo("%d operations, %d refused as busy, %lld restores; %lld writes, %lld refused", done, busy, qint64(overwritten.size()),
              qint64(answers.size()), qint64(refused));
        if (refused > 0)
            qInfo("%s", qPrintable(answers.filter(QRegularExpression(QStringLiteral("^refused"))).constFirst()));
        QVERIFY(overwritten.size() >= 1);
        QVERIFY(answers.size() - refused > 20);

        QList<Connection> files{Connection::open(db)};
        for (const QString &o : overwritten)
            files << Connection::open(o);
        for (const Connection &c : files)
            QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        for (const QString &a : std::as_const(answers)) {
            const QStringList parts = a.split(QLatin1Char(' '));
            const bool ok = parts.value(0) == QLatin1String("ok");
            QVERIFY2(ok || parts.value(0) == QLatin1String("refused"), qPrintable(a));
            const QString what = parts.value(1);
            int holding = 0;
            for (const Connection &c : files) {
                int n = 0;
                if (what.startsWith(QLatin1Char('P'))) {
                    const Value key(what.mid(1).toInt());
                    n = c.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"), {key}).toInt();
                    // A posting is its ledger rows, balanced, or nothing.
                    const Value off = c.scalar(QStringLiteral("SELECT count(*) FROM KO_LINII l JOIN CV_Factura_NDI n ON n.NDI = l.NDI "
                                                              "WHERE n.ID_FacturaImport = ? GROUP BY l.NDI "
                                                              "HAVING abs(sum(l.DEBIT) - sum(l.CREDIT)) > 0.00005 OR count(*) < 2"),
                                               {key});
                    QVERIFY2(off.isNull(), qPrintable(a));
                } else {
                    n = c.scalar(QStringLiteral("SELECT count(*) FROM CV_TipMarfa WHERE Denumire IN (?, ?)"),
                                 {Value(what + QStringLiteral("a")), Value(what + QStringLiteral("b"))})
                            .toInt();
                    QVERIFY2(n == 0 || n == 2, qPrintable(QStringLiteral("%1: %2 of its 2 rows").arg(a).arg(n)));
                    n /= 2;
                }
                QVERIFY2(n <= 1, qPrintable(QStringLiteral("%1 stored %2 times").arg(a).arg(n)));
                holding += n;
            }
            if (ok)
                QVERIFY2(holding >= 1, qPrintable(QStringLiteral("%1: lost").arg(a)));
            else
                QVERIFY2(holding == 0, qPrintable(QStringLiteral("%1: stored all the same").arg(a)));
        }
        files.clear();
        Connection::closeAll();
    }

    // Several workstations back the company up in the same minute: every backup is published
    // under a name of its own, whole, and none is written over by another; also on a share whose
    // file system has neither a rename that refuses an existing name nor hard links.
    void backupsOfOneMinuteKeepTheirOwnNames_data()
    {
        QTest::addColumn<bool>("refusingShare");
        QTest::newRow("local disk") << false;
        QTest::newRow("share without rename or link") << true;
    }

    void backupsOfOneMinuteKeepTheirOwnNames()
    {
        QFETCH(bool, refusingShare);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 400);
        const QString signature = MaintenanceFixture::signature(db);
        Connection::closeAll();
        const int stations = 6, each = 10;
        const std::vector<QProcess *> backups = startWorkstations(this, stations, [&](int) {
            QStringList args{QStringLiteral("--backups"), db, QString::number(each)};
            if (refusingShare)
                args << QStringLiteral("share");
            return args;
        }, true);
        QStringList names;
        for (QProcess *p : backups) {
            QVERIFY(workstationEnded(p, 60000));
            QCOMPARE(p->exitCode(), 0);
            names << QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        QCOMPARE(names.size(), stations * each);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        const QDir folder(gCaleBazaDate + QStringLiteral("Salv_Zelmar"));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), names.size());
        for (const QString &name : std::as_const(names)) {
            QVERIFY2(name.startsWith(folder.filePath(QStringLiteral("SOCIETATE_Zelmar01_05.07.2007_14.30"))), qPrintable(name));
            QCOMPARE(Connection::open(name).scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(MaintenanceFixture::signature(name), signature);
        }
        Connection::closeAll();
    }

    // A long read at another workstation holds the compaction or the restore back: they wait for
    // it in short attempts, and meanwhile a third workstation's reads, which wait 5 s at most while
    // the long read lasts longer, all go through; the operation ends once the read is over.
    void othersReadWhileMaintenanceWaitsForALongReader_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("compaction") << false;
        QTest::newRow("restore") << true;
    }

    void othersReadWhileMaintenanceWaitsForALongReader()
    {
        QFETCH(bool, restore);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 300);
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda % 2 = 0"));
        const QString expected = restore ? MaintenanceFixture::signature(saved) : MaintenanceFixture::signature(db);
        Connection::closeAll();

        QProcess *reads = start({QStringLiteral("--reads"), db});
        QCOMPARE(answer(reads), QStringLiteral("start"));
        QProcess *reader = start({QStringLiteral("--long-reader"), db, QStringLiteral("6500")});
        QCOMPARE(answer(reader), QStringLiteral("reading"));
        try {
            if (restore)
                basUtilities::RestaurareBazaDate(saved, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
            else
                basUtilities::CompactareBazaDate(db);
        } catch (const TvError &e) {
            QFAIL(qPrintable(e.description()));
        }
        QCOMPARE(answer(reader), QStringLiteral("done"));
        QFile(gCaleBazaDate + QStringLiteral("stop")).open(QIODevice::WriteOnly);
        QStringList answers;
        for (QString line; (line = answer(reads)) != QLatin1String("done");) {
            QVERIFY2(!line.isEmpty(), "the reading workstation stopped answering");
            answers << line;
        }
        QVERIFY(workstationEnded(reads, 30000));
        QVERIFY(workstationEnded(reader, 30000));
        QCOMPARE(answers.filter(QStringLiteral("refused")), QStringList());
        QVERIFY2(answers.size() >= 20, qPrintable(QString::number(answers.size())));
        QCOMPARE(MaintenanceFixture::signature(db), expected);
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
        QVERIFY(workstationEnded(writer, 30000));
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

    // A compaction or a restore killed as it commits, its journal still beside the company's file
    // (hot: its pages are in the file, its old ones in the journal). The next restore, reached
    // without a login, reads the company's name as any connection does, rolling the unfinished
    // write back, and restores; nothing tells the user the file may only be read.
    void restoreAfterAStoppedWriteRollsItBack_data()
    {
        QTest::addColumn<QString>("stopped");
        QTest::newRow("a compaction") << "compact";
        QTest::newRow("a restore") << "restore";
    }

    void restoreAfterAStoppedWriteRollsItBack()
    {
        QFETCH(QString, stopped);
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 300);
        const QString backup = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        Connection::open(db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda % 2 = 0"));
        MaintenanceFixture::fill(db, 7);
        const QString other = QDir(gCaleBazaDate).filePath(QStringLiteral("Salv_Zelmar/b_Zelmar01_alta.mdb"));
        QVERIFY(QFile::copy(backup, other));
        MaintenanceFixture::fill(other, 11);
        Connection::closeAll();
        const QString before = MaintenanceFixture::signature(db);

        QStringList args{QStringLiteral("--stopped-at-commit"), db, stopped};
        if (stopped == QLatin1String("restore"))
            args << other;
        QProcess *p = start(args);
        QVERIFY(workstationEnded(p, 60000));
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        delete p;
        QVERIFY(QFile::exists(db + QStringLiteral("-journal")));

        QString altaSocietate;
        QCOMPARE(basUtilities::IntrebareAltaSocietate(backup, db, &altaSocietate), QString());
        const QString saved = basUtilities::RestaurareBazaDate(backup, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
        QVERIFY(!QFile::exists(db + QStringLiteral("-journal")));
        QCOMPARE(MaintenanceFixture::signature(db), MaintenanceFixture::signature(backup));
        // What the restore replaced was the content before the stopped write, rolled back whole.
        QCOMPARE(MaintenanceFixture::signature(saved), before);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        Connection::closeAll();
    }

    // A restore killed while it holds its own copy of the backup: the company file is whole and as
    // it was, the copy lies beside the backups under a name no list of backups shows, and the next
    // restore removes it.
    void killedRestoreLeavesNoCopyBehind()
    {
        const QString db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(db, 200);
        const QString backup = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        MaintenanceFixture::fill(db, 5);
        Connection::closeAll();
        const QString before = MaintenanceFixture::signature(db);

        QProcess *p = start({QStringLiteral("--restore-held"), db, backup});
        const QString copy = answer(p);
        QVERIFY2(copy.startsWith(QLatin1String("copy ")), qPrintable(copy));
        const QString work = copy.mid(5);
        QVERIFY(killWorkstation(p, 30000));
        delete p;

        const QString folder = QFileInfo(backup).absolutePath();
        QCOMPARE(QFileInfo(work).absolutePath(), folder);
        QVERIFY(QFile::exists(work));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*Zelmar01*.[mM][dD][bB]")}, QDir::Files | QDir::Hidden),
                 QStringList({QFileInfo(backup).fileName()}));
        QCOMPARE(MaintenanceFixture::signature(db), before);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        Connection::closeAll();

        basUtilities::RestaurareBazaDate(backup, gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
        QVERIFY(!QFile::exists(work));
        QCOMPARE(QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(MaintenanceFixture::signature(db), MaintenanceFixture::signature(backup));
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
    return stopInTheMiddleOfAWrite(argv[2], "UPDATE CV_Comanda_Import SET Valoare = Valoare + 1, Expeditor = 'jumatate'");
}

// Holds a read open on the company file for as many milliseconds as told, as a long report does.
int longReaderMain(char **argv)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, "BEGIN; SELECT count(*) FROM CV_Comanda_Import", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    say(QStringLiteral("reading"));
    QThread::msleep(QByteArray(argv[3]).toULong());
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    say(QStringLiteral("done"));
    return 0;
}

// Reads the company file as a window does, again and again until told to stop, saying how each
// read went.
int readsMain(char **argv)
{
    session(QString::fromLocal8Bit(argv[2]));
    const QString stop = gCaleBazaDate + QStringLiteral("stop");
    say(QStringLiteral("start"));
    while (!QFile::exists(stop)) {
        try {
            const Connection c = Connection::openConnectionString(gConnectionString);
            say(QStringLiteral("ok %1").arg(c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt()));
        } catch (const std::exception &e) {
            say(QStringLiteral("refused ") + ErrorReport::shortText(e));
        }
        QThread::msleep(20);
    }
    say(QStringLiteral("done"));
    return 0;
}

// Writes two-row markers "m<w>_<i>a" and "...b", one transaction each, until told to stop.
int markersMain(char **argv)
{
    session(QString::fromLocal8Bit(argv[2]));
    const QString stop = gCaleBazaDate + QStringLiteral("stop");
    const QString w = QString::fromLocal8Bit(argv[3]);
    say(QStringLiteral("start"));
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; !QFile::exists(stop) && i < 100000; ++i) {
        const QString name = QStringLiteral("m%1_%2").arg(w).arg(i);
        try {
            const Connection c = Connection::openConnectionString(gConnectionString);
            Transaction t(c);
            c.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES (?)"), {Value(name + QStringLiteral("a"))});
            c.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES (?)"), {Value(name + QStringLiteral("b"))});
            t.commit();
            say(QStringLiteral("ok ") + name);
        } catch (const std::exception &e) {
            say(QStringLiteral("refused ") + name + QLatin1Char(' ') + ErrorReport::shortText(e));
        }
    }
    say(QStringLiteral("done"));
    return 0;
}

// Posts the invoices in turn until told to stop; a refused one is left as it is.
int postingsMain(char **argv)
{
    session(QString::fromLocal8Bit(argv[2]));
    FacturaFixture::sesiune(Connection::openConnectionString(gConnectionString));
    gNumeBD = QFileInfo(QString::fromLocal8Bit(argv[2])).fileName();
    RecordingPresenter presenter;
    const QString stop = gCaleBazaDate + QStringLiteral("stop");
    say(QStringLiteral("start"));
    std::string go;
    std::getline(std::cin, go);
    for (int key = 1; key <= kFacturi && !QFile::exists(stop); ++key) {
        presenter.clear();
        bool ok = false;
        try {
            cBLLFacturaImport f;
            f.GetFactura(key);
            ok = f.AddNoteContabile();
        } catch (const std::exception &) {
        }
        say(QStringLiteral("%1 P%2 %3").arg(ok ? QStringLiteral("ok") : QStringLiteral("refused")).arg(key).arg(presenter.lastPrompt()));
    }
    say(QStringLiteral("done"));
    return 0;
}

// Backs the company up as many times as told, all in one minute, saying each backup's name; on a
// share without a rename that refuses an existing name or hard links when a fourth argument is given.
int backupsMain(char **argv)
{
    session(QString::fromLocal8Bit(argv[2]));
    Clock::setFixed(QDateTime(QDate(2007, 7, 5), QTime(14, 30)));
    std::optional<RefusingShare> share;
    if (argv[4])
        share.emplace();
    for (int i = 0; i < QByteArray(argv[3]).toInt(); ++i)
        say(basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate));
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

// Restores the backup it is given into the company, says where its own copy is once it holds it,
// and waits there to be killed.
int restoreHeldMain(char **argv)
{
    session(QString::fromLocal8Bit(argv[2]));
    basUtilities::OptiuniRestaurare optiuni;
    optiuni.actualizare = [](const QString &copy) {
        say(QStringLiteral("copy ") + copy);
        std::string line;
        std::getline(std::cin, line);
    };
    basUtilities::RestaurareBazaDate(QString::fromLocal8Bit(argv[3]), gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999, optiuni);
    return 0;
}

// Compacts the company, or restores the backup it is given into it, killed as the write commits:
// at the removal of the company's journal.
int stoppedAtCommitMain(char **argv)
{
    const QString db = QString::fromLocal8Bit(argv[2]);
    session(db);
    const QByteArray journal = "/" + QFile::encodeName(gNumeBD) + "-journal";
    CallTraps::arm({TrapCall::Unlink, [journal](const QByteArray &path, const QByteArray &) { return path.endsWith(journal); },
                    TrapAction::Kill});
    if (qstrcmp(argv[3], "compact") == 0)
        basUtilities::CompactareBazaDate(db);
    else
        basUtilities::RestaurareBazaDate(QString::fromLocal8Bit(argv[4]), gCaleBazaDate, gNumeBD, gDenumireSocietate, 9999);
    return 0;
}

WORKSTATION_TEST_MAIN(tst_IntretinereStatii, {"--restore-held", 4, restoreHeldMain}, {"--stopped-at-commit", 4, stoppedAtCommitMain},
                      {"--writer", 3, writerMain}, {"--markers", 4, markersMain},
                      {"--postings", 3, postingsMain}, {"--backups", 4, backupsMain}, {"--maintain", 4, maintainMain}, {"--half", 3, halfMain},
                      {"--long-reader", 4, longReaderMain}, {"--reads", 3, readsMain})

#include "tst_IntretinereStatii.moc"
