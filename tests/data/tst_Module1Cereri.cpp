/*
 * Qt Test cases for the transfer-request functions of Module1: the listing of request lines about
 * to expire, the largest request number of a year, and the renumbering of a year's requests. init
 * gives each test a fresh database from the fixture and adds partner 5. The helpers request, line
 * and order build request headers, their detail lines, and import orders that point at a line. A
 * RecordingPresenter created inside a test collects every message the functions show, so each test
 * checks both the result and what was reported. cleanup resets the fixed clock and closes all
 * connections before the next test.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "Module1Lookups.h"
#include "RecordingPresenter.h"

#include <QtTest>

using namespace Module1;

class tst_Module1Cereri : public QObject {
    Q_OBJECT

private:
    CompanyFixture fixture;
    Connection db;

    // Inserts a request header with journal number J1 and returns its new key. A null QString for
    // nr or data stores SQL NULL rather than an empty string. The default intermediary 5 is the
    // partner init inserts, so only an explicit other code points at a missing partner.
    qint64 request(const QString &nr, const QString &data, int intermediar = 5)
    {
        db.execute("INSERT INTO CV_Cerere_Transfer (Nr, Data, NrJrVama, ID_Intermediar) VALUES (?, ?, 'J1', ?)",
                   {nr.isNull() ? Value::null() : Value(nr), data.isNull() ? Value::null() : Value(data), intermediar});
        return db.lastInsertRowId();
    }
    // Adds a detail line under the given request and returns its key; without an expiry,
    // DataExpirare is stored as NULL.
    qint64 line(qint64 request, const QString &expires = QString())
    {
        db.execute("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CTAntet, DataExpirare) VALUES (?, ?)",
                   {Value(request), expires.isNull() ? Value::null() : Value(expires)});
        return db.lastInsertRowId();
    }
    // Marks a detail line as ordered by inserting an import order whose ID_CerereTransfer holds
    // the line key. The tests below expect such lines to be left out of the expiry list and expect
    // their requests to keep their numbers.
    void order(qint64 line)
    {
        db.execute("INSERT INTO CV_Comanda_Import (ID_CerereTransfer, DataIntrare, DataValidare) VALUES (?, '2007-03-01', '2007-03-01 10:00:00')",
                   {Value(line)});
    }
    // Every request as "key Nr Data", by key.
    QStringList requests()
    {
        QStringList out;
        Recordset rs = db.query("SELECT ID_CerereTransferAntet, Nr, Data FROM CV_Cerere_Transfer ORDER BY 1");
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2 %3").arg(rs.value(0).toString(), Nz(rs.value(1), "-").toString(),
                                                   Nz(rs.value(2), "-").toString());
        return out;
    }
    static QString row(qint64 key, const QString &nr, const QString &data)
    {
        // Builds the same "key Nr Data" text as requests(), so expected lists can be written from
        // keys and values.
        return QStringLiteral("%1 %2 %3").arg(key).arg(nr, data);
    }

private slots:
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        // Partner 5 is named Intermediar SA, the name the expiry listing must show as the
        // intermediary.
        db = fixture.fresh();
        db.execute("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (5, 'Intermediar SA', 'F')");
    }
    void cleanup()
    {
        Clock::reset();
        // The handle held by this object is released before closeAll, so none of this test's
        // connections stays open.
        db = Connection();
        Connection::closeAll();
    }

    // The rows fix the cutoff. At 15:30 on the 10th, lines expiring up to 2007-03-11 00:00 are
    // listed, but the 11th at 10:00 and the 12th are not. At 00:01 on the 11th the cutoff moves to
    // the start of the 12th. In neither row do the ordered line, the line without expiry or the
    // line under an unknown intermediary appear.
    void getCereriExpirate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("afternoon of the 10th")
            << QDateTime(QDate(2007, 3, 10), QTime(15, 30))
            << QStringList{"tomorrow", "tomorrow 00:00", "today", "last month"};
        QTest::newRow("just after midnight of the 11th")
            << QDateTime(QDate(2007, 3, 11), QTime(0, 1))
            << QStringList{"tomorrow", "tomorrow 00:00", "tomorrow 10:00", "day after", "today", "last month"};
    }

    void getCereriExpirate()
    {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, listed);
        const qint64 r = request("1", "2007-03-01");
        QHash<qint64, QString> names;
        names[line(r, "2007-03-11")] = "tomorrow";
        names[line(r, "2007-03-11 00:00:00")] = "tomorrow 00:00";
        names[line(r, "2007-03-11 10:00:00")] = "tomorrow 10:00";
        names[line(r, "2007-03-12")] = "day after";
        names[line(r, "2007-03-10")] = "today";
        names[line(r, "2007-02-10")] = "last month";
        // This line would qualify by date, a month past, so its absence from both rows shows that
        // a line with an import order is excluded.
        const qint64 ordered = line(r, "2007-02-10");
        names[ordered] = "ordered";
        order(ordered);
        names[line(r)] = "no expiry";
        // Partner 99 is never inserted, so this line, expired on the 1st, checks that a request
        // without a known intermediary is left out.
        const qint64 unknownIntermediary = request("2", "2007-03-01", 99);
        names[line(unknownIntermediary, "2007-03-01")] = "unknown intermediary";

        // The result depends on the fixed moment, which makes each data row's time the current
        // time; cleanup undoes it.
        Clock::setFixed(now);
        RecordingPresenter presenter;
        Recordset rs = Module1::getCereriExpirate();
        QVERIFY(!rs.isNone());
        QStringList got;
        for (; !rs.eof(); rs.moveNext()) {
            // Each returned line key is mapped back to its name. A key the test did not create
            // maps to an empty string and fails the comparison.
            got << names.value(rs.value("ID_CerereTransfer").toLongLong());
            QCOMPARE(rs.value("Nr").toString(), QString("1"));
            QCOMPARE(rs.value("NrJrVama").toString(), QString("J1"));
            QCOMPARE(rs.value("Intermediar").toString(), QString("Intermediar SA"));
            QCOMPARE(rs.value("Data").toDate(), QDate(2007, 3, 1));
        }
        // Row order is not checked, so both lists are sorted before comparing.
        got.sort();
        listed.sort();
        QCOMPARE(got, listed);
        QVERIFY(presenter.shown.isEmpty());

        const int lineColumns = db.query("SELECT * FROM CV_Cerere_Transfer_Detalii").fieldCount();
        // All detail columns come first, then four request columns with Nr first and Intermediar
        // last.
        QCOMPARE(rs.fieldCount(), lineColumns + 4);
        QCOMPARE(rs.field(0).name, QString("ID_CerereTransfer"));
        QCOMPARE(rs.field(lineColumns).name, QString("Nr"));
        QCOMPARE(rs.field(lineColumns + 3).name, QString("Intermediar"));
    }

    void getCereriExpirate_failure()
    {
        // Removing the import-order table makes the listing query fail. The function then returns
        // a None recordset and shows exactly one message naming getDisconectedRecordset.
        db.execute("DROP TABLE CV_Comanda_Import");
        RecordingPresenter presenter;
        QVERIFY(Module1::getCereriExpirate().isNone());
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastPrompt().contains(" in procedura getDisconectedRecordset din Module Module1 Linia: "));
    }

    // The rows show which numbers count. Only requests dated in 2008 count, including 23:59 on 31
    // December. Text such as A3 or 99A is skipped. 12.7 counts as 12, 0012 as 12, 1e2 as 100 and "
    // 15 " as 15. A lone -1, NULL or zero gives 0, and no qualifying number also gives 0 rather
    // than an empty result.
    void getMaxNrCerere_data()
    {
        QTest::addColumn<QStringList>("numbers");   // "Nr|Data"
        QTest::addColumn<int>("expected");
        QTest::newRow("7, 12, A3") << QStringList{"7|2008-02-01", "12|2008-03-01", "A3|2008-04-01"} << 12;
        QTest::newRow("no requests") << QStringList{} << 0;
        QTest::newRow("only other years") << QStringList{"50|2007-12-31", "60|2009-01-01"} << 0;
        QTest::newRow("12.7 rounds down") << QStringList{"12.7|2008-02-01", "3|2008-02-01"} << 12;
        QTest::newRow("placeholder of the first") << QStringList{"-1|2008-02-01"} << 0;
        QTest::newRow("placeholder beside 4") << QStringList{"-1|2008-02-01", "4|2008-01-01"} << 4;
        QTest::newRow("date with a time of day") << QStringList{"9|2008-12-31 23:59:00"} << 9;
        QTest::newRow("no number") << QStringList{"|2008-02-01"} << 0;
        QTest::newRow("leading zeros") << QStringList{"0012|2008-02-01", "9|2008-03-01"} << 12;
        QTest::newRow("zero") << QStringList{"0|2008-02-01", "000|2008-02-01"} << 0;
        QTest::newRow("digits after text") << QStringList{"99A|2008-02-01", "7|2008-02-01"} << 7;
        QTest::newRow("written otherwise, larger") << QStringList{"1e2|2008-02-01", "99|2008-02-01"} << 100;
        QTest::newRow("spaces around") << QStringList{" 15 |2008-02-01", "14|2008-02-01"} << 15;
    }

    void getMaxNrCerere()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, expected);
        for (const QString &n : numbers) {
            const QStringList parts = n.split('|');
            // An empty part before the bar becomes a null QString, which request stores as a NULL
            // number.
            request(parts[0].isEmpty() ? QString() : parts[0], parts[1]);
        }
        RecordingPresenter presenter;
        QCOMPARE(GetMaxNrCerere(2008), std::optional<qint32>(expected));
        QVERIFY(presenter.shown.isEmpty());
    }

    void getMaxNrCerere_failures()
    {
        // 99999999999 does not fit a 32-bit number, so the lookup fails with error 6, shows one
        // message and returns nullopt.
        request("99999999999", "2008-02-01");
        RecordingPresenter presenter;
        QCOMPARE(GetMaxNrCerere(2008), std::nullopt);
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastPrompt().startsWith("Eroare 6 - "));
        QVERIFY(presenter.lastPrompt().endsWith(" in procedura GetMaxNrCerere din Module Module1 Linia: 40"));

        // With both tables gone the query itself fails. The recordset helper reports first and
        // GetMaxNrCerere reports again, giving two messages.
        db.execute("DROP TABLE CV_Cerere_Transfer_Detalii");
        db.execute("DROP TABLE CV_Cerere_Transfer");
        presenter.clear();
        QCOMPARE(GetMaxNrCerere(2008), std::nullopt);
        QCOMPARE(presenter.shown.size(), 2);
        QVERIFY(presenter.shown.at(0).prompt.contains(" in procedura getDisconectedRecordset "));
        QVERIFY(presenter.lastPrompt().endsWith(" in procedura GetMaxNrCerere din Module Module1 Linia: 30"));
    }

    void numerotare()
    {
        // Requests 1 to 5 are dated in 2008 and keep their numbers, so the largest 2008 number
        // before renumbering is 5.
        for (int n = 1; n <= 5; ++n)
            request(QString::number(n), QStringLiteral("2008-0%1-01").arg(n));
        const qint64 may = request("30", "2007-05-01");            // lines waiting, dated last
        line(may);
        const qint64 february = request("10", "2007-02-01");       // two lines, none ordered
        line(february);
        line(february);
        const qint64 withoutLines = request("20", "2007-02-01");   // same date, later key
        const qint64 allOrdered = request("11", "2007-01-15");
        order(line(allOrdered));
        const qint64 halfOrdered = request("12", "2007-01-20");
        line(halfOrdered);
        order(line(halfOrdered));
        const qint64 undated = request("13", QString());
        const qint64 older = request("7", "2006-11-30 10:00:00");
        const qint64 later = request("1", "2009-01-05");

        RecordingPresenter presenter;
        QVERIFY(NumerotareCereriTransfer(2008));
        QVERIFY(presenter.shown.isEmpty());
        const QString jan1 = "2008-01-01";
        // Earlier requests that have a date and no ordered line move to 2008-01-01 and take
        // numbers after 5, by date and then by key. older (2006-11-30) gets 6, february gets 7,
        // withoutLines gets 8 (same date, later key) and may gets 9. A request with any ordered
        // line keeps its number and date, as do the undated one and the 2009 one.
        const QStringList expected{
            row(1, "1", "2008-01-01"), row(2, "2", "2008-02-01"), row(3, "3", "2008-03-01"),
            row(4, "4", "2008-04-01"), row(5, "5", "2008-05-01"),
            row(may, "9", jan1), row(february, "7", jan1), row(withoutLines, "8", jan1),
            row(allOrdered, "11", "2007-01-15"), row(halfOrdered, "12", "2007-01-20"),
            row(undated, "13", "-"), row(older, "6", jan1), row(later, "1", "2009-01-05")};
        QCOMPARE(requests(), expected);

        // A second run finds nothing left to move, so the list is unchanged and the largest 2008
        // number is now 9.
        QVERIFY(NumerotareCereriTransfer(2008));
        QCOMPARE(requests(), expected);
        QCOMPARE(GetMaxNrCerere(2008), std::optional<qint32>(9));
    }

    void numerotare_failingPartWayChangesNothing()
    {
        request("4", "2008-03-01");
        request("1", "2007-01-10");
        const qint64 refused = request("2", "2007-01-11");
        request("3", "2007-01-12");
        // The trigger aborts the update of request "2", which follows "1" in date order, so the
        // failure comes part way through. The unchanged list shows the whole renumbering is rolled
        // back, and no transaction stays open.
        db.execute(QStringLiteral("CREATE TRIGGER refuza BEFORE UPDATE ON CV_Cerere_Transfer WHEN OLD.ID_CerereTransferAntet = %1"
                                  " BEGIN SELECT RAISE(ABORT, 'renumerotare refuzata'); END")
                       .arg(refused));
        const QStringList before = requests();
        RecordingPresenter presenter;
        QVERIFY(!NumerotareCereriTransfer(2008));
        QCOMPARE(requests(), before);
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastPrompt().startsWith("Eroare "));
        QVERIFY(presenter.lastPrompt().contains("renumerotare refuzata"));
        QVERIFY(presenter.lastPrompt().endsWith(" in procedura NumerotareCereriTransfer din Module Module1 Linia: 70"));
        QVERIFY(!db.inTransaction());
    }

    void numerotare_stopsWithoutTheLargestNumber()
    {
        // The largest 2008 number does not fit 32 bits, so the renumbering returns false and
        // leaves the table untouched.
        request("99999999999", "2008-03-01");
        request("1", "2007-01-10");
        const QStringList before = requests();
        RecordingPresenter presenter;
        QVERIFY(!NumerotareCereriTransfer(2008));
        QCOMPARE(requests(), before);
        // The lookup's failure is reported once, by the renumbering, after its rollback.
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastPrompt().contains(" in procedura NumerotareCereriTransfer "));
    }

    void numerotare_overflowChangesNothing()
    {
        // 2147483646 is one below the 32-bit maximum. The first moved request would take
        // 2147483647 and the second would overflow, so error 6 is raised part way and the first
        // assignment is undone too.
        request("2147483646", "2008-03-01");
        request("1", "2007-01-10");
        request("2", "2007-01-11");
        const QStringList before = requests();
        RecordingPresenter presenter;
        QVERIFY(!NumerotareCereriTransfer(2008));
        QCOMPARE(requests(), before);
        QVERIFY(presenter.lastPrompt().startsWith("Eroare 6 - "));
        QVERIFY(presenter.lastPrompt().endsWith(" in procedura NumerotareCereriTransfer din Module Module1 Linia: 60"));
    }
};

// Builds a main that runs these slots without creating a GUI application.
QTEST_GUILESS_MAIN(tst_Module1Cereri)
#include "tst_Module1Cereri.moc"
