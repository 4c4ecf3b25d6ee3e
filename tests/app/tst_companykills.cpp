#include "Connection.h"
#include "CompanyListFixture.h"
#include "ListaSocietati.h"
#include "ReadOnlyDatabase.h"
#include "Session.h"
#include "TestSupport.h"
#include "Workstation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <cstdio>

// A workstation killed at a random moment of a company's create, delete or rename: after the next
// start the list and the files agree, nothing the step made is left over, and the code can be
// created again.
class tst_CompanyKills : public QObject {
    Q_OBJECT

    int m_counter = 0;

    static QString newFolder(int n) { return CompanyListFixture::newFolder(QString("ucideri-%1").arg(n)); }

    static ListaSocietati::Rand shown(const QString &folder, const QString &cod)
    {
        return CompanyListFixture::shown(folder, cod);
    }

    static BllResult run(const QString &op, const QString &folder, const QString &cod, const QString &name)
    {
        gDenumireSocietateNoua = "00";
        Recordset list;
        if (op == "create")
            return ListaSocietati::adauga(folder, cod, name, &list);
        if (op == "delete")
            return ListaSocietati::sterge(folder, shown(folder, cod), &list);
        return ListaSocietati::redenumeste(folder, {{shown(folder, cod), Value(name)}}, &list);
    }

    static QStringList disagreement(const QString &folder) { return CompanyListFixture::disagreement(folder); }

    static QString infoName(const QString &path) { return CompanyListFixture::infoName(path); }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { Session::reset(); }
    void cleanup() { Connection::closeAll(); }

    void killedAtAnyMoment_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("create") << "create";
        QTest::newRow("delete") << "delete";
        QTest::newRow("rename") << "rename";
    }

    void killedAtAnyMoment()
    {
        QFETCH(QString, op);
        const QString folder = newFolder(++m_counter);
        QVERIFY(run("create", folder, "D1", "Firma D1").ok);

        // The step's length in this build, so the kills fall across the whole of it.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(run(op, folder, op == "create" ? "T1" : "D1", "Numele 0").ok);
        const qint64 span = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
        if (op == "delete")
            QVERIFY(run("create", folder, "D1", "Firma D1").ok);
        Connection::closeAll();

        int kills = 0;
        for (int attempt = 1; kills < 50; ++attempt) {
            QVERIFY2(attempt <= 300, "the kills never fell inside the step");
            // A code of its own for each create (never D1 or T1).
            static const QString first = "ABCEFGHIJKLMNOPQRSUVWXYZ123456789";
            const QString cod = op == "create" ? QString("%1%2").arg(first.at(attempt / 10)).arg(attempt % 10) : "D1";
            const QString name = QString("Numele %1").arg(attempt);
            QProcess *p = startWorkstation(this, {"--" + op, folder, cod, name}, true);
            QVERIFY(p->waitForReadyRead(30000));
            QThread::usleep(QRandomGenerator::global()->bounded(quint32(span)));
            QVERIFY(killWorkstation(p));
            const bool finished = p->readAllStandardOutput().contains("done");
            delete p;
            if (!finished)
                ++kills;

            ListaSocietati::startUp(folder);
            const QStringList differ = disagreement(folder);
            QVERIFY2(differ.isEmpty(), qPrintable(op + " " + QString::number(attempt) + ": " + differ.join(", ")));
            const Recordset list = ListaSocietati::load(folder);
            if (op == "create") {
                // Made whole under its name, or made again now.
                if (ListaSocietati::hasCode(list, cod))
                    QCOMPARE(infoName(folder + ListaSocietati::numeFisier(cod)), name);
                else
                    QVERIFY(run("create", folder, cod, name).ok);
            } else if (op == "delete") {
                if (ListaSocietati::hasCode(list, cod))
                    QVERIFY(run("delete", folder, cod, name).ok);
                QVERIFY(run("create", folder, cod, "Firma D1").ok);
            } else {
                const QString stored = shown(folder, cod).denumire.toString();
                QVERIFY2(stored == name || stored == QString("Numele %1").arg(attempt - 1) || stored == "Numele 0",
                         qPrintable(stored));
                if (stored != name)
                    QVERIFY(run("rename", folder, cod, name).ok);
            }
            QVERIFY(disagreement(folder).isEmpty());
            Connection::closeAll();
        }
    }

    // A company whose file a workstation left in the middle of a write (killed, its journal beside
    // the file) is shown in the list as its file holds it, the write undone, as the step then reads
    // it: its delete and rename go on, never refused as a company replaced elsewhere.
    void companyLeftInTheMiddleOfAWrite_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("delete") << "delete";
        QTest::newRow("rename") << "rename";
    }

    void companyLeftInTheMiddleOfAWrite()
    {
        QFETCH(QString, op);
        const QString folder = newFolder(++m_counter);
        QVERIFY(run("create", folder, "D1", "Firma D1").ok);
        Connection::closeAll();
        const QString db = folder + ListaSocietati::numeFisier("D1");
        QProcess *half = startWorkstation(this, {"--half", db}, true);
        QVERIFY(half->waitForReadyRead(30000));
        QCOMPARE(half->readLine().trimmed(), QByteArray("mid"));
        QVERIFY(killWorkstation(half));
        delete half;
        QVERIFY(QFile::exists(db + "-journal"));

        const BllResult result = run(op, folder, "D1", "Numele nou");
        QVERIFY2(result.ok, qPrintable(result.message));
        if (op == "delete")
            QVERIFY(!QFile::exists(db));
        else
            QCOMPARE(shown(folder, "D1").denumire.toString(), QString("Numele nou"));
        QVERIFY(!QFile::exists(db + "-journal"));
        QVERIFY(disagreement(folder).isEmpty());
    }
};

// A workstation stopped in the middle of adding partners to the database it is given.
static int halfMain(char **argv)
{
    return stopInTheMiddleOfAWrite(argv[2], "INSERT INTO KO_TER (COD, NUME, TIP) WITH RECURSIVE r(i) AS (SELECT 1000 UNION ALL "
                                            "SELECT i + 1 FROM r WHERE i < 3000) SELECT i, printf('%040d', i), 'C' FROM r");
}

// A workstation doing one step on the folder; "go" before it starts, "done" once it has ended.
static int workstationMain(char **argv)
{
    TestSupport::isolate();
    const QString op = QString::fromLatin1(argv[1]).mid(2);
    std::fputs("go\n", stdout);
    std::fflush(stdout);
    gDenumireSocietateNoua = "00";
    Recordset list;
    BllResult result;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString cod = QString::fromLocal8Bit(argv[3]);
    const QString name = QString::fromLocal8Bit(argv[4]);
    if (op == "create") {
        result = ListaSocietati::adauga(folder, cod, name, &list);
    } else {
        const ListaSocietati::Rand rand = CompanyListFixture::shown(folder, cod);
        result = op == "delete" ? ListaSocietati::sterge(folder, rand, &list)
                                : ListaSocietati::redenumeste(folder, {{rand, Value(name)}}, &list);
    }
    std::fputs(result.ok ? "done\n" : "refused\n", stdout);
    std::fflush(stdout);
    // Waits for the kill: a kill after the step is told apart from one inside it.
    QThread::sleep(60);
    return 0;
}

WORKSTATION_TEST_MAIN(tst_CompanyKills, {"--create", 5, workstationMain}, {"--delete", 5, workstationMain},
                      {"--rename", 5, workstationMain}, {"--half", 3, halfMain})

#include "tst_companykills.moc"
