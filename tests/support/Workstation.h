#pragma once

#include "Connection.h"
#include "Session.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <vector>

#include <sqlite3.h>

// Starts this test program again as another workstation with the arguments its main() reads; its
// messages (standard error) are dropped unless `showMessages`, and its standard output too unless
// the test reads what it answers there. The owner deletes it.
inline QProcess *startWorkstation(QObject *owner, const QStringList &args, bool readsOutput = false,
                                  bool showMessages = false)
{
    auto *p = new QProcess(owner);
    if (!readsOutput)
        p->setStandardOutputFile(QProcess::nullDevice());
    if (showMessages)
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        p->setStandardErrorFile(QProcess::nullDevice());
    // A start refused by a machine short of processes or memory for a moment is tried again.
    for (int attempt = 1;; ++attempt) {
        p->start(QCoreApplication::applicationFilePath(), args);
        if (p->waitForStarted())
            return p;
        if (attempt == 5)
            qFatal("workstation did not start: %s", qPrintable(p->errorString()));
        QThread::msleep(200 * attempt);
    }
}

// Starts `count` workstations at once, the w-th with the arguments `argsOf(w)`.
inline std::vector<QProcess *> startWorkstations(QObject *owner, int count, const std::function<QStringList(int)> &argsOf,
                                                 bool readsOutput = false, bool showMessages = false)
{
    std::vector<QProcess *> stations;
    for (int w = 0; w < count; ++w)
        stations.push_back(startWorkstation(owner, argsOf(w), readsOutput, showMessages));
    return stations;
}

// How the workstations a test waited for ended: their exit codes in order, or what went wrong
// when one did not end by itself in time.
struct WorkstationEnds {
    QList<int> codes;
    QString failure;

    bool ok() const { return failure.isEmpty(); }
    int sum() const { return std::accumulate(codes.begin(), codes.end(), 0); }
};

// Waits until the workstation has ended; true when it has, also when its end was already seen
// while the test waited for its output (waitForFinished answers false for such a process).
inline bool workstationEnded(QProcess *p, int msecs = 30000)
{
    return p->state() == QProcess::NotRunning || p->waitForFinished(msecs);
}

inline WorkstationEnds waitForWorkstations(const std::vector<QProcess *> &stations, int msecs = 120000)
{
    WorkstationEnds ends;
    for (QProcess *p : stations) {
        if (!workstationEnded(p, msecs)) {
            ends.failure = QStringLiteral("workstation %1 did not end in time").arg(ends.codes.size());
            break;
        }
        if (p->exitStatus() != QProcess::NormalExit) {
            ends.failure = QStringLiteral("workstation %1 crashed").arg(ends.codes.size());
            break;
        }
        ends.codes.append(p->exitCode());
    }
    return ends;
}

// Kills the workstation outright (SIGKILL); true when it died of it within the time.
inline bool killWorkstation(QProcess *p, int msecs = 10000)
{
    p->kill();
    return workstationEnded(p, msecs) && p->exitStatus() == QProcess::CrashExit;
}

// In a workstation: the company database file it was given becomes the session's.
inline void openWorkstationCompany(const char *db)
{
    gConnectionString = Connection::makeConnectionString(QString::fromLocal8Bit(db));
}

// Kills the workstation once `working` holds (it has written something, so it dies in the middle of
// its work rather than before it), or when the wait is over; true when it died of the kill.
// `thenMsecs` lets it work on a little before the kill.
inline bool killWorkstationAtWork(QProcess *p, const std::function<bool()> &working, int waitMsecs = 30000, int thenMsecs = 0)
{
    // Killed either way: the wait only lets it reach its work first.
    static_cast<void>(QTest::qWaitFor(working, waitMsecs));
    if (thenMsecs > 0)
        QTest::qWait(thenMsecs);
    return killWorkstation(p);
}

// A workstation stopped in the middle of a write to the database at path: `sql` runs in an open
// transaction with so small a page cache that its pages reach the file, the old ones its journal;
// it says "mid" and waits to be killed, which leaves that journal beside the file.
inline int stopInTheMiddleOfAWrite(const char *path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr);
    if (sqlite3_exec(db, (QByteArray("PRAGMA cache_size = 2; BEGIN; ") + sql).constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    std::fputs("mid\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::msleep(100);
}

// A part this test program plays when started as a workstation: the flag its first argument is,
// the fewest arguments it needs (the program's name counted) and what it runs.
struct WorkstationRole {
    const char *flag;
    int argc;
    int (*run)(char **argv);
};

// The exit code of the role the arguments name; none when they name none and the tests run.
inline std::optional<int> playWorkstationRole(int argc, char **argv, std::initializer_list<WorkstationRole> roles)
{
    for (const WorkstationRole &role : roles)
        if (argc >= role.argc && qstrcmp(argv[1], role.flag) == 0) {
            // As the program's start does: a window's record reads its bound controls.
            TestSupport::installLayers();
            return role.run(argv);
        }
    return std::nullopt;
}

// The main() of a test that starts itself again as workstations playing the roles given, the
// tests and the roles alike under an application of that kind (a QApplication where they open
// windows).
#define WORKSTATION_TEST_MAIN_WITH(Application, TestObject, ...)                             \
    int main(int argc, char **argv)                                                           \
    {                                                                                         \
        Application app(argc, argv);                                                          \
        if (const std::optional<int> role = playWorkstationRole(argc, argv, {__VA_ARGS__}))   \
            return *role;                                                                     \
        TestObject test;                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&test, argc, argv);                                               \
    }

#define WORKSTATION_TEST_MAIN(TestObject, ...) WORKSTATION_TEST_MAIN_WITH(QCoreApplication, TestObject, __VA_ARGS__)
