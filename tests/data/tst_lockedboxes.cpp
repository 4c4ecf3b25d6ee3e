/*
 * Checks, through a recording presenter, that a box shown while a write transaction is open meets
 * an expected failure, whether the transaction sits on the test's own connection, in a savepoint
 * or on another thread. Each case checks the process-wide count, shows the box under QEXPECT_FAIL,
 * then ends the transaction and checks that later boxes pass.
 */
#include "Connection.h"
#include "MessagePresenter.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "Transaction.h"

#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <thread>

// The presenter of the tests fails a case that shows a box while a write transaction is open
// anywhere in the process, whatever connection or thread holds it; once the transaction has ended,
// a box is fine.
class tst_LockedBoxes : public QObject {
    Q_OBJECT

    QString m_path;

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        // Made once and shared by both cases; the first case's insert is rolled back, so the table
        // stays as made.
        m_path = TestSupport::makeDatabase(QStringLiteral("Zelmar01.mdb"), "CREATE TABLE T (x INTEGER);");
    }
    void cleanup() { Connection::closeAll(); }

    void boxInsideATransactionFailsTheCase_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("outermost") << false;
        QTest::newRow("inside a savepoint") << true;
    }
    void boxInsideATransactionFailsTheCase()
    {
        QFETCH(bool, nested);
        RecordingPresenter boxes;
        const Connection cn = Connection::open(m_path);
        {
            // Never committed, so leaving the block rolls back the insert; inner was declared
            // later and is destroyed first.
            Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
            std::optional<Transaction> inner;
            if (nested)
                inner.emplace(cn);
            // 1 in both rows: the savepoint in the nested row does not count as a second
            // transaction.
            QCOMPARE(Transaction::openInProcess(), 1);
            QEXPECT_FAIL("", "a box while the write holds the lock", Continue);
            MsgBoxEx(QStringLiteral("Factura a fost modificata"), vbExclamation);
        }
        QCOMPARE(Transaction::openInProcess(), 0);
        MsgBoxEx(QStringLiteral("dupa rollback"));
        {
            Transaction t(cn);
            t.commit();
        }
        MsgBox(QStringLiteral("dupa commit"));
        // The box shown under the transaction is still recorded, so all three count.
        QCOMPARE(boxes.shown.size(), 3);
    }

    // The box may be shown on any connection: another thread's write counts.
    void anotherThreadsTransactionCounts()
    {
        RecordingPresenter boxes;
        std::mutex m;
        std::condition_variable cv;
        bool open = false, done = false;
        std::thread writer([&] {
            {
                Transaction t(Connection::open(m_path));
                std::unique_lock lock(m);
                open = true;
                cv.notify_all();
                cv.wait(lock, [&] { return done; });
            }
            Connection::closeAll();
        });
        {
            std::unique_lock lock(m);
            // The box waits until the writer's transaction is open; otherwise it could come too
            // early to fail.
            cv.wait(lock, [&] { return open; });
        }
        QEXPECT_FAIL("", "a box while another connection holds the lock", Continue);
        MsgBoxEx(QStringLiteral("in alt fir"));
        {
            std::lock_guard lock(m);
            done = true;
        }
        // Once woken, the writer ends its transaction and closes its connections before join
        // returns.
        cv.notify_all();
        writer.join();
        QCOMPARE(Transaction::openInProcess(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_LockedBoxes)
#include "tst_lockedboxes.moc"
