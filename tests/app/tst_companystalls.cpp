#include "CallTraps.h"
#include "CompanyListFixture.h"
#include "Connection.h"
#include "ListaSocietati.h"
#include "ReadOnlyDatabase.h"
#include "RefusingShare.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "Workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <cstdio>

// Company steps of workstations that stall or die at a known point of their work while others
// write: a stall between making the list's lock file and locking it, a kill between reserving a
// database's name and renaming it over the reservation, a failed create that stalls while it
// removes what it made. Every company a workstation was told was made stays listed with its own
// database, and after the next start the list and the files agree.
class tst_CompanyStalls : public QObject {
    Q_OBJECT

    int m_counter = 0;

    static QString newFolder(int n) { return CompanyListFixture::newFolder(QString("opriri-%1").arg(n)); }

    static QString infoName(const QString &path) { return CompanyListFixture::infoName(path); }

    // The codes a workstation answered "done" for, from its lines "done <code>".
    static QStringList doneCodes(QProcess *p)
    {
        QStringList codes;
        for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("done "))
                codes << QString::fromLatin1(line.mid(5));
        return codes;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { Session::reset(); }
    void cleanup() { Connection::closeAll(); }

    // One workstation stalls after making the list's lock file, before locking it, for longer
    // than a second, while three others create companies; then it goes on with its own step.
    void stalledLockMakerLosesNoCompany_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("withoutLinks");   // a share without hard links or a rename that never replaces
        QTest::newRow("a create stalls") << "create" << false;
        QTest::newRow("a delete stalls") << "delete" << false;
        QTest::newRow("a create stalls on a share without links") << "create" << true;
    }

    void stalledLockMakerLosesNoCompany()
    {
        QFETCH(QString, op);
        QFETCH(bool, withoutLinks);
        const QString share = withoutLinks ? "share" : "disk";
        const QString folder = newFolder(++m_counter);
        if (op == "delete") {
            Recordset list;
            gDenumireSocietateNoua = "00";
            QVERIFY(ListaSocietati::adauga(folder, "D1", "De sters", &list).ok);
            Connection::closeAll();
        }

        QProcess *stalled = startWorkstation(this, {"--stalled", folder, op, op == "create" ? "S1" : "D1", share}, true);
        QVERIFY(CallTraps::waitUntilStopped(stalled));
        const std::vector<QProcess *> writers = startWorkstations(
            this, 3,
            [&](int w) {
                QStringList codes;
                for (int c = 0; c < 5; ++c)
                    codes << QString("%1%2").arg(QChar('A' + w)).arg(c);
                return QStringList{"--creates", folder, codes.join(','), share};
            },
            true);
        // It stalls for more than a second, and goes on while the others are at work.
        const int before = ListaSocietati::load(folder).recordCount();
        QTest::qWait(1200);
        QVERIFY(QTest::qWaitFor([&] { return ListaSocietati::load(folder).recordCount() > before; }, 30000));
        CallTraps::resume(stalled);

        std::vector<QProcess *> all = writers;
        all.push_back(stalled);
        const WorkstationEnds ends = waitForWorkstations(all);
        QVERIFY2(ends.ok(), qPrintable(ends.failure));
        QStringList done;
        for (QProcess *w : writers)
            done += doneCodes(w);
        const bool stalledDone = stalled->readAllStandardOutput().contains("done");
        QVERIFY(stalledDone);

        const Recordset list = ListaSocietati::load(folder);
        QStringList lost;
        for (const QString &cod : std::as_const(done))
            if (!ListaSocietati::hasCode(list, cod))
                lost << cod;
        QVERIFY2(lost.isEmpty(), qPrintable(QString("answered done, not listed: %1 of %2: %3").arg(lost.size()).arg(done.size()).arg(lost.join(' '))));
        QCOMPARE(ListaSocietati::hasCode(list, op == "create" ? "S1" : "D1"), op == "create");
        ListaSocietati::startUp(folder);
        QCOMPARE(CompanyListFixture::disagreement(folder), QStringList());
        QCOMPARE(ListaSocietati::load(folder).recordCount(), list.recordCount());
    }

    // On a share with neither a rename that refuses an existing name nor hard links, a create (or
    // the start's publish of a listed company's database) killed at each step of its publish: its
    // private reservation made, before its text is written; its claim on the name made, before
    // the claim holds its text; the claim holding it, before the database goes over it. The next
    // start gives the database its name, whole, and leaves no reservation behind.
    void publishKilledOnAShareLosesNoCompany_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("step");
        QTest::newRow("a create, at its private reservation") << "create" << "private";
        QTest::newRow("the start's publish, at its private reservation") << "start" << "private";
        QTest::newRow("a create, at the claim") << "create" << "claim";
        QTest::newRow("a create, at the database") << "create" << "database";
        QTest::newRow("the start's publish, at the claim") << "start" << "claim";
        QTest::newRow("the start's publish, at the database") << "start" << "database";
    }

    void publishKilledOnAShareLosesNoCompany()
    {
        QFETCH(QString, who);
        QFETCH(QString, step);
        const QString folder = newFolder(++m_counter);
        if (who == "start") {
            // As a create stopped between writing its row and publishing its database leaves it.
            Recordset list;
            gDenumireSocietateNoua = "00";
            QVERIFY(ListaSocietati::adauga(folder, "05", "Firma R", &list).ok);
            Connection::closeAll();
            QVERIFY(QFile::rename(folder + "Zelmar05.mdb", folder + "Zelmar05.mdb~nou"));
        }
        QProcess *p = startWorkstation(this, {"--publish-killed-on-share", folder, who, step}, true);
        QVERIFY(workstationEnded(p));
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        // As the kill left it: the company listed, its name claimed, its database beside it.
        QVERIFY(ListaSocietati::hasCode(ListaSocietati::load(folder), "05"));
        QVERIFY(QFileInfo(folder + "Zelmar05.mdb").size() < 100);
        QVERIFY(QFile::exists(folder + "Zelmar05.mdb~nou"));

        ListaSocietati::startUp(folder);
        QVERIFY(!QFile::exists(folder + "Zelmar05.mdb~nou"));
        QVERIFY(QFileInfo(folder + "Zelmar05.mdb").size() > 100);
        QCOMPARE(infoName(folder + "Zelmar05.mdb"), QString("Firma R"));
        QCOMPARE(CompanyListFixture::disagreement(folder), QStringList());
        QCOMPARE(QDir(folder).entryList({"*rezervare*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A create whose list write fails stalls while it removes the database it made; another
    // workstation creates the same code meanwhile and stalls at publishing its own database.
    void failedCreateRemovesOnlyItsOwnDatabase()
    {
        const QString folder = newFolder(++m_counter);
        QProcess *failing = startWorkstation(this, {"--create-failing", folder, "05", "Firma A"}, true);
        QVERIFY(CallTraps::waitUntilStopped(failing));
        QProcess *other = startWorkstation(this, {"--create-stopped-at-publish", folder, "05", "Firma B"}, true);
        // It reaches its publish at once, unless the failed create still holds the list.
        const bool otherAtPublish = CallTraps::waitUntilStopped(other, 4000);
        CallTraps::resume(failing);
        QVERIFY(workstationEnded(failing));
        QVERIFY(failing->readAllStandardOutput().contains("failed"));
        if (!otherAtPublish)
            QVERIFY(CallTraps::waitUntilStopped(other));
        CallTraps::resume(other);
        QVERIFY(workstationEnded(other));
        QCOMPARE(other->readAllStandardOutput().trimmed(), QByteArray("done 05"));

        ListaSocietati::startUp(folder);
        QVERIFY(ListaSocietati::hasCode(ListaSocietati::load(folder), "05"));
        QCOMPARE(CompanyListFixture::disagreement(folder), QStringList());
        QCOMPARE(infoName(folder + "Zelmar05.mdb"), QString("Firma B"));
    }
};

namespace {

// On "share", the list's lock file can be neither linked nor renamed into place.
void onFileSystem(const char *kind)
{
    if (qstrcmp(kind, "share") != 0)
        return;
    const auto lockName = [](const QByteArray &, const QByteArray &to) { return to.endsWith("/.Societat.xml.lock"); };
    CallTraps::arm({TrapCall::Link, lockName, TrapAction::Fail, EPERM, false});
    CallTraps::arm({TrapCall::Rename, lockName, TrapAction::Fail, EINVAL, false});
}

bool endsWith(const QByteArray &path, const char *end)
{
    return path.endsWith(end);
}

// Creates each code, one line for each: "done <code>", "refused <code>" or "failed <code>".
void createAll(const QString &folder, const QStringList &codes, const QString &name = QString())
{
    for (const QString &cod : codes) {
        gDenumireSocietateNoua = "00";
        Recordset list;
        const char *answer = "failed";
        try {
            answer = ListaSocietati::adauga(folder, cod, name.isEmpty() ? "Firma " + cod : name, &list).ok ? "done" : "refused";
        } catch (const std::exception &) {
        }
        std::printf("%s %s\n", answer, qPrintable(cod));
        std::fflush(stdout);
        Connection::closeAll();
    }
}

int stalledMain(char **argv)
{
    TestSupport::isolate();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString cod = QString::fromLocal8Bit(argv[4]);
    onFileSystem(argv[5]);
    // On the share the lock file is made under its own name: the stall falls between making it
    // there and locking it.
    const bool share = qstrcmp(argv[5], "share") == 0;
    CallTraps::arm({TrapCall::Flock,
                    [share](const QByteArray &path, const QByteArray &) {
                        return share ? path.endsWith("/.Societat.xml.lock") : path.contains("/.Societat.xml.lock");
                    },
                    TrapAction::Stop});
    if (qstrcmp(argv[3], "create") == 0) {
        createAll(folder, {cod}, "Oprita");
        return 0;
    }
    Recordset list;
    const bool ok = ListaSocietati::sterge(folder, CompanyListFixture::shown(folder, cod), &list).ok;
    std::puts(ok ? "done" : "refused");
    return 0;
}

int createsMain(char **argv)
{
    TestSupport::isolate();
    onFileSystem(argv[4]);
    createAll(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).split(','));
    return 0;
}

// A create of company 05 ("create") or a start finishing it ("start") on a share without links,
// killed at the write of its private reservation's text ("private") or at the rename that puts the
// claim's text ("claim") or the database ("database") in place.
int publishKilledOnShareMain(char **argv)
{
    TestSupport::isolate();
    const RefusingShare share;
    const bool claim = qstrcmp(argv[4], "claim") == 0;
    if (qstrcmp(argv[4], "private") == 0)
        CallTraps::arm({TrapCall::Write, [](const QByteArray &path, const QByteArray &) { return endsWith(path, "~nou.rezervare"); },
                        TrapAction::Kill});
    else
        CallTraps::arm({TrapCall::Rename,
                        [claim](const QByteArray &from, const QByteArray &to) {
                            return endsWith(to, "/Zelmar05.mdb") && endsWith(from, "~nou") != claim;
                        },
                        TrapAction::Kill});
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (qstrcmp(argv[3], "start") == 0)
        ListaSocietati::startUp(folder);
    else
        createAll(folder, {"05"}, "Firma R");
    return 0;
}

int createFailingMain(char **argv)
{
    TestSupport::isolate();
    CallTraps::arm({TrapCall::Rename, [](const QByteArray &, const QByteArray &to) { return endsWith(to, "/Societat.xml"); },
                    TrapAction::Fail, EIO});
    CallTraps::arm({TrapCall::Unlink, [](const QByteArray &path, const QByteArray &) { return endsWith(path, "~nou"); }, TrapAction::Stop});
    createAll(QString::fromLocal8Bit(argv[2]), {QString::fromLocal8Bit(argv[3])}, QString::fromLocal8Bit(argv[4]));
    return 0;
}

int createStoppedAtPublishMain(char **argv)
{
    TestSupport::isolate();
    CallTraps::arm({TrapCall::Rename,
                    [](const QByteArray &from, const QByteArray &to) { return endsWith(from, "~nou") && endsWith(to, ".mdb"); },
                    TrapAction::Stop});
    createAll(QString::fromLocal8Bit(argv[2]), {QString::fromLocal8Bit(argv[3])}, QString::fromLocal8Bit(argv[4]));
    return 0;
}

}

WORKSTATION_TEST_MAIN(tst_CompanyStalls, {"--stalled", 6, stalledMain}, {"--creates", 5, createsMain},
                      {"--publish-killed-on-share", 5, publishKilledOnShareMain}, {"--create-failing", 5, createFailingMain},
                      {"--create-stopped-at-publish", 5, createStoppedAtPublishMain})

#include "tst_companystalls.moc"
