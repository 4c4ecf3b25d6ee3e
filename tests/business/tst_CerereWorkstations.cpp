#include "CompanyFixture.h"
#include "Connection.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "Workstation.h"
#include "cBLLCerereTransfer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <vector>

// Eight workstations saving new requests of one year into one company database at once, and one
// killed while it saves: every request gets its own number, none is lost, and none is left half
// written.
class tst_CerereWorkstations : public QObject {
    Q_OBJECT

    static constexpr int kWriters = 8;
    static constexpr int kEach = 12;

    CompanyFixture m_fixture;

private slots:
    void initTestCase() { m_fixture.prepare(); }

    void distinctNumbersAndNoHalfRequest()
    {
        const Connection c = m_fixture.fresh();
        const QString db = c.path();
        OrderFixture::parties(c);
        Connection::closeAll();

        QProcess *victim = startWorkstation(this, {"--save", db, "victim", "100000", "pause"});
        const WorkstationEnds ends = waitForWorkstations(startWorkstations(this, kWriters, [&](int w) {
            return QStringList{"--save", db, QString::number(w), QString::number(kEach)};
        }));
        QVERIFY2(ends.ok(), qPrintable(ends.failure));
        for (int code : ends.codes)
            QVERIFY(code >= 0 && code <= kEach);
        const int saved = ends.sum();
        const Connection after = Connection::open(db);
        QVERIFY(killWorkstationAtWork(victim, [&] {
            return after.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer WHERE UserName = 'VICTIM'")).toInt() >= 3;
        }));

        QCOMPARE(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // Every save that answered done is there, each with a number of its own, 1..n without gaps.
        QCOMPARE(saved, kWriters * kEach);
        QCOMPARE(after.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer WHERE UserName <> 'VICTIM'")).toInt(), saved);
        const int total = after.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer")).toInt();
        QCOMPARE(after.scalar(QStringLiteral("SELECT count(DISTINCT Nr) FROM CV_Cerere_Transfer")).toInt(), total);
        QCOMPARE(after.scalar(QStringLiteral("SELECT max(CAST(Nr AS INTEGER)) FROM CV_Cerere_Transfer")).toInt(), total);
        QCOMPARE(after.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer WHERE Nr IS NULL OR Nr = '-1' "
                                             "OR ID_Intermediar IS NULL OR DataValidare IS NULL")).toInt(), 0);
    }

    // A database kept locked past the busy wait: the save is refused with a message, the process
    // goes on, and nothing is written.
    void busyDatabaseGivesAMessage()
    {
        const Connection c = m_fixture.fresh();
        const QString db = c.path();
        OrderFixture::parties(c);
        // The lock is held here until the saver has ended, however slowly a loaded machine starts it.
        const Connection holder = Connection::open(db);
        holder.execute(QStringLiteral("BEGIN IMMEDIATE"));
        QProcess *saver = startWorkstation(this, {"--once", db});
        QVERIFY(workstationEnded(saver, 60000));
        holder.execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(saver->exitStatus(), QProcess::NormalExit);
        QCOMPARE(saver->exitCode(), 1);
        QCOMPARE(Connection::open(db).scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer")).toInt(), 0);
    }
};

// One save: 0 when done, 1 when refused with a message, 2 when refused silently.
static int onceMain(char **argv)
{
    openWorkstationCompany(argv[2]);
    gUserName = QStringLiteral("ION");
    RecordingPresenter told;
    cBLLCerereTransfer c;
    c.setData(QDate(2026, 6, 1));
    c.setID_Intermediar(Value(20));
    if (c.Save())
        return 0;
    return told.shown.isEmpty() ? 2 : 1;
}

// A workstation saving new air requests of 2026 with an empty number; a save refused by a busy
// database is told (a message) and tried again. The exit code is the number saved. With a fifth
// argument it pauses a moment after each save, as a clerk does: SQLite hands its lock to no one in
// turn, and a station saving back to back in a fast build would keep the others out for good.
static int saveMain(char **argv)
{
    openWorkstationCompany(argv[2]);
    gUserName = QString::fromLocal8Bit(argv[3]).toUpper();
    const int count = QByteArray(argv[4]).toInt();
    const bool pause = argv[5] != nullptr;
    RecordingPresenter told;
    int saved = 0;
    for (int i = 0; i < count; ++i) {
        cBLLCerereTransfer c;
        c.setData(QDate(2026, 6, 1 + i % 28));
        c.setID_Intermediar(Value(20));
        c.setIsAer(true);
        int tries = 0;
        while (!c.Save()) {
            if (told.shown.isEmpty() || ++tries == 20)
                return 200;
            told.clear();
        }
        ++saved;
        if (pause)
            QThread::msleep(5);
    }
    return saved;
}

WORKSTATION_TEST_MAIN(tst_CerereWorkstations, {"--save", 5, saveMain}, {"--once", 3, onceMain})

#include "tst_CerereWorkstations.moc"
