/*
 * Qt Test cases for EsteInchisa, which answers from the session recordset gInchideri, and
 * InPerioadaCulegere, which compares a date with the session values gDataIC and gDataSC. init
 * resets the session, opens a fresh database, closes March 2007 and loads the closed months into
 * gInchideri. cleanup resets the session again and closes all connections. Failure cases show that
 * an unanswerable closed-month check counts as closed.
 */
#include "CompanyFixture.h"
#include "Module1Lookups.h"
#include "RecordingPresenter.h"

#include <QtTest>

using namespace Module1;

class tst_Module1Periods : public QObject {
    Q_OBJECT

private:
    CompanyFixture fixture;
    Connection db;

    // Copies the KO_INCHIDERI rows into the session recordset; months closed afterwards are seen
    // only after calling this again.
    void loadClosedMonths() { gInchideri = db.query("select * from KO_INCHIDERI"); }

private slots:
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        Session::reset();
        db = fixture.fresh();
        db.execute("INSERT INTO KO_INCHIDERI (An, ID_Luna) VALUES (2007, 3)");
        loadClosedMonths();
    }
    void cleanup()
    {
        Session::reset();
        db = Connection();
        Connection::closeAll();
    }

    // With March 2007 closed, every moment from the 1st at midnight to the 31st at 23:59 is
    // closed. The same month of another year and the neighbouring months are not.
    void esteInchisa_data()
    {
        QTest::addColumn<QDateTime>("data");
        QTest::addColumn<bool>("closed");
        QTest::newRow("first day") << QDateTime(QDate(2007, 3, 1), QTime(0, 0)) << true;
        QTest::newRow("last minute") << QDateTime(QDate(2007, 3, 31), QTime(23, 59)) << true;
        QTest::newRow("next month") << QDateTime(QDate(2007, 4, 1), QTime(0, 0)) << false;
        QTest::newRow("same month a year before") << QDateTime(QDate(2006, 3, 15), QTime(12, 0)) << false;
        QTest::newRow("month before") << QDateTime(QDate(2007, 2, 28), QTime(23, 59)) << false;
    }

    void esteInchisa()
    {
        QFETCH(QDateTime, data);
        QFETCH(bool, closed);
        RecordingPresenter presenter;
        QCOMPARE(EsteInchisa(data), closed);
        // The date-only overload must give the same answer.
        QCOMPARE(EsteInchisa(data.date()), closed);
        QVERIFY(presenter.shown.isEmpty());
    }

    // The session's copy answers: a month closed later counts from the next reload, and the
    // session recordset keeps its own filter and position.
    void esteInchisa_readsTheSessionCopy()
    {
        db.execute("INSERT INTO KO_INCHIDERI (An, ID_Luna) VALUES (2007, 4)");
        // This filter hides every row of the session copy, yet March still reads as closed. The
        // filter and the empty count remain afterwards, so the check neither uses nor disturbs the
        // caller's filter.
        gInchideri.setFilter({Criterion::eq("An", 2006)});
        QVERIFY(!EsteInchisa(QDate(2007, 4, 10)));
        QVERIFY(EsteInchisa(QDate(2007, 3, 10)));
        QVERIFY(gInchideri.isFiltered());
        QCOMPARE(gInchideri.recordCount(), 0);
        loadClosedMonths();
        QVERIFY(EsteInchisa(QDate(2007, 4, 10)));
    }

    void esteInchisa_failureCountsAsClosed()
    {
        // An empty recordset makes the check fail with error 91. The date is then treated as
        // closed, with one extended OK-only message.
        gInchideri = Recordset();
        RecordingPresenter presenter;
        QVERIFY(EsteInchisa(QDate(2007, 6, 1)));
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastPrompt().startsWith("Eroare 91 - "));
        QVERIFY(presenter.lastPrompt().endsWith(" in procedura EsteInchisa din Module Module1 Linia: 20"));
        QVERIFY(presenter.shown.last().extended);
        QCOMPARE(presenter.shown.last().buttons, int(vbOKOnly));

        loadClosedMonths();
        presenter.clear();
        // An invalid date fails with error 13 and is also treated as closed.
        QVERIFY(EsteInchisa(QDate()));
        QVERIFY(presenter.lastPrompt().startsWith("Eroare 13 - "));
    }

    // The period is compared by day: its first and last day are inside whatever the time of day on
    // either side, and a period left unset (both ends the moment of the login) is that whole day.
    void inPerioadaCulegere_data()
    {
        QTest::addColumn<QDateTime>("ic");
        QTest::addColumn<QDateTime>("sc");
        QTest::addColumn<QDateTime>("data");
        QTest::addColumn<bool>("inside");
        const QDateTime jan1(QDate(2007, 1, 1), QTime(0, 0)), dec31(QDate(2007, 12, 31), QTime(0, 0));
        QTest::newRow("start itself") << jan1 << dec31 << jan1 << true;
        QTest::newRow("end itself") << jan1 << dec31 << dec31 << true;
        QTest::newRow("end day afternoon") << jan1 << dec31 << QDateTime(QDate(2007, 12, 31), QTime(14, 0)) << true;
        QTest::newRow("minute before start") << jan1 << dec31 << QDateTime(QDate(2006, 12, 31), QTime(23, 59)) << false;
        QTest::newRow("middle") << jan1 << dec31 << QDateTime(QDate(2007, 6, 15), QTime(12, 0)) << true;
        QTest::newRow("next year") << jan1 << dec31 << QDateTime(QDate(2008, 1, 1), QTime(0, 0)) << false;
        // With bounds at 08:00 and 18:30, midnight on the first day and 23:00 on the last are
        // still inside, because the hours at either end are ignored.
        const QDateTime from8(QDate(2007, 1, 1), QTime(8, 0)), to18(QDate(2007, 12, 31), QTime(18, 30));
        QTest::newRow("first day before its hour") << from8 << to18 << jan1 << true;
        QTest::newRow("last day after its hour") << from8 << to18 << QDateTime(QDate(2007, 12, 31), QTime(23, 0)) << true;
        QTest::newRow("day after a timed end") << from8 << to18 << QDateTime(QDate(2008, 1, 1), QTime(0, 0)) << false;
        const QDateTime login(QDate(2026, 12, 14), QTime(9, 41, 7));
        QTest::newRow("unset: today at midnight") << login << login << QDate(2026, 12, 14).startOfDay() << true;
        QTest::newRow("unset: today in the evening") << login << login << QDateTime(QDate(2026, 12, 14), QTime(20, 0)) << true;
        QTest::newRow("unset: yesterday") << login << login << QDate(2026, 12, 13).startOfDay() << false;
        QTest::newRow("unset: tomorrow") << login << login << QDate(2026, 12, 15).startOfDay() << false;
    }

    void inPerioadaCulegere()
    {
        QFETCH(QDateTime, ic);
        QFETCH(QDateTime, sc);
        QFETCH(QDateTime, data);
        QFETCH(bool, inside);
        // The period bounds are session values, set directly before each pair of calls.
        gDataIC = ic;
        gDataSC = sc;
        QCOMPARE(InPerioadaCulegere(data), inside);
        QCOMPARE(InPerioadaCulegere(data.date()), inside);
    }
};

QTEST_GUILESS_MAIN(tst_Module1Periods)
#include "tst_Module1Periods.moc"
