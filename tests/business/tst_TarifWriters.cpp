#include "CompanyFixture.h"
#include "Connection.h"
#include "Session.h"
#include "Statement.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "cBLLTarif.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

// Several workstations adding tariffs to one company database at once, one of them killed in
// the middle: every tariff left is whole, with its seven fixed items and a line per article.
class tst_TarifWriters : public QObject {
    Q_OBJECT

    static constexpr int kArticles = 300;
    static constexpr int kWriters = 4;
    static constexpr int kTariffsEach = 8;

    CompanyFixture m_fixture;

    QProcess *startWriter(const QString &db, int count, const QString &user)
    {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {"--writer", db, QString::number(count), user});
        if (!p->waitForStarted())
            qFatal("writer did not start");
        return p;
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        m_fixture.makeTemplate();
    }

    void concurrentAddsLeaveOnlyWholeTariffs()
    {
        const Connection c = m_fixture.fresh();
        const QString db = c.path();
        {
            Transaction tx(c);
            Statement st(c, QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART) VALUES (?, ?)"));
            for (int i = 0; i < kArticles; ++i) {
                st.bind({Value(QStringLiteral("A%1").arg(i)), Value(QStringLiteral("Articol %1").arg(i))});
                st.step();
                st.reset();
            }
            tx.commit();
        }

        // The victim adds tariffs until it is killed, most likely inside an Add.
        QProcess *victim = startWriter(db, -1, QStringLiteral("VICTIMA"));
        std::vector<QProcess *> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.push_back(startWriter(db, kTariffsEach, QStringLiteral("USER%1").arg(w)));
        // A writer kept waiting past the busy timeout is told so and its Add leaves nothing.
        std::vector<int> failed;
        for (QProcess *p : writers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            failed.push_back(p->exitCode());
        }
        QDeadlineTimer started(60000);
        while (c.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF WHERE UserName='VICTIMA'")).toInt() < 2
               && !started.hasExpired())
            QTest::qWait(20);
        victim->kill();
        QVERIFY(victim->waitForFinished(10000));
        QCOMPARE(victim->exitStatus(), QProcess::CrashExit);

        Connection::closeAll();
        const Connection after = Connection::open(db);
        QCOMPARE(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        for (int w = 0; w < kWriters; ++w)
            QCOMPARE(after.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF WHERE UserName=?"),
                                  {Value(QStringLiteral("USER%1").arg(w))}).toInt(), kTariffsEach - failed[size_t(w)]);
        QVERIFY(after.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF WHERE UserName='VICTIMA'")).toInt() >= 2);
        // Whole tariffs only, and no line without its tariff.
        QCOMPARE(after.scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM CV_TARIF T WHERE"
                     " (SELECT COUNT(DISTINCT ID_ArticolFix) FROM CV_Tarife_Articole_Fixe F WHERE F.ID_Tarif=T.ID_Tarif) <> 7"
                     " OR (SELECT COUNT(*) FROM CV_Tarife_Articole_Fixe F WHERE F.ID_Tarif=T.ID_Tarif) <> 7"
                     " OR (SELECT COUNT(*) FROM CV_Tarife_Articole A WHERE A.ID_Tarif=T.ID_Tarif) <> ?"),
                                 {Value(kArticles)}).toInt(), 0);
        QCOMPARE(after.scalar(QStringLiteral(
                     "SELECT (SELECT COUNT(*) FROM CV_Tarife_Articole WHERE ID_Tarif NOT IN (SELECT ID_Tarif FROM CV_TARIF))"
                     " + (SELECT COUNT(*) FROM CV_Tarife_Articole_Fixe WHERE ID_Tarif NOT IN (SELECT ID_Tarif FROM CV_TARIF))")).toInt(),
                 0);
    }
};

// A workstation: adds count tariffs (for ever when count is negative) as user; the exit code is
// the number of Adds that failed (reported on stderr).
static int writerMain(char **argv)
{
    gConnectionString = Connection::makeConnectionString(QString::fromLocal8Bit(argv[2]));
    const int count = QByteArray(argv[3]).toInt();
    const QString user = QString::fromLocal8Bit(argv[4]);
    gUserName = user;
    gDenDepozitare = QStringLiteral("Depozitare");
    int failures = 0;
    for (int i = 0; count < 0 || i < count; ++i) {
        cBLLTarif t;
        t.setObservatii(QStringLiteral("%1 %2").arg(user).arg(i));
        t.setUserName(user);
        t.setDataInceput(QDate(2026, 1, 1));
        if (!t.Add())
            ++failures;
        QThread::msleep(5);   // a person between two tariffs, however quick
    }
    return failures;
}

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return writerMain(argv);
    }
    QCoreApplication app(argc, argv);
    tst_TarifWriters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TarifWriters.moc"
