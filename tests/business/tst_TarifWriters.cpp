#include "CompanyFixture.h"
#include "Connection.h"
#include "Session.h"
#include "Statement.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "Workstation.h"
#include "cBLLTarif.h"

#include <QCoreApplication>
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

    static QStringList writerArgs(const QString &db, int count, const QString &user)
    {
        return {"--writer", db, QString::number(count), user};
    }

private slots:
    void initTestCase() { m_fixture.prepare(); }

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
        QProcess *victim = startWorkstation(this, writerArgs(db, -1, QStringLiteral("VICTIMA")), false, true);
        // A writer kept waiting past the busy timeout is told so and its Add leaves nothing.
        const WorkstationEnds ends = waitForWorkstations(startWorkstations(this, kWriters, [&](int w) {
            return writerArgs(db, kTariffsEach, QStringLiteral("USER%1").arg(w));
        }, false, true));
        QVERIFY2(ends.ok(), qPrintable(ends.failure));
        const QList<int> &failed = ends.codes;
        QVERIFY(killWorkstationAtWork(victim, [&] {
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF WHERE UserName='VICTIMA'")).toInt() >= 2;
        }, 60000));

        Connection::closeAll();
        const Connection after = Connection::open(db);
        QCOMPARE(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        for (int w = 0; w < kWriters; ++w)
            QCOMPARE(after.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF WHERE UserName=?"),
                                  {Value(QStringLiteral("USER%1").arg(w))}).toInt(), kTariffsEach - failed[w]);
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
    openWorkstationCompany(argv[2]);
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

WORKSTATION_TEST_MAIN(tst_TarifWriters, {"--writer", 5, writerMain})

#include "tst_TarifWriters.moc"
