/*
 * Exercises the cBLLRapoarte report queries (transfer requests, orders, sales, client statistics,
 * the client list and the default period) against a company database that CompanyFixture prepares
 * once and hands out fresh before each test. Each test seeds rows through ReportFixture,
 * OrderFixture or plain SQL on m_c, calls a static report method and compares whole columns pulled
 * out with the column and value helpers, so both membership and row order are checked. Data-driven
 * tests pair a _data method with its test through QFETCH. cleanup resets Clock and Session after
 * every test, so a fixed time or session state set by one test cannot reach the next.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "DateUtil.h"
#include "RecordingPresenter.h"
#include "ReportFixture.h"
#include "Session.h"
#include "TestSupport.h"
#include "cBLLComandaImport.h"
#include "cBLLFacturaImport.h"
#include "cBLLRapoarte.h"

#include <QObject>
#include <QtTest>

namespace {

// The March 2026 bounds shared by the period tests; kMartie31 is the last day, so rows stored at
// any time on it must still fall inside.
const QDate kMartie1(2026, 3, 1);
const QDate kMartie31(2026, 3, 31);

// Collects one column of every row as text, in recordset order. A missing field gives an empty
// list because the loop stops at once when fieldIndex is negative, so a comparison then fails on
// content instead of reading a bad index.
QStringList column(const Recordset &r, const QString &name)
{
    QStringList out;
    const int c = r.fieldIndex(name);
    for (int i = 0; c >= 0 && i < r.recordCount(); ++i)
        out << r.valueAt(i, c).toString();
    return out;
}

// Reads one cell as text; unlike column it does not check that the field exists, so callers pass
// only names the report is expected to return.
QString value(const Recordset &r, int row, const QString &name)
{
    return r.valueAt(row, r.fieldIndex(name)).toString();
}

}

class tst_cBLLRapoarte : public QObject {
    Q_OBJECT
private slots:
    // Prepares the shared company database once for the whole run; init then takes a fresh copy
    // per test.
    void initTestCase() { m_db.prepare(); }

    // Each test starts from a fresh connection with the order fixture's parties already in it,
    // which the seeded requests, orders and invoices refer to by partner code.
    void init()
    {
        m_c = m_db.fresh();
        OrderFixture::parties(m_c);
    }

    void cleanup()
    {
        // Clock and Session are global, so resetting them here keeps a fixed clock or session
        // state from one test out of the next.
        Clock::reset();
        Session::reset();
    }

    // Requests by date with their own lines; closed ones only with "Inchise"; a request without
    // lines, one outside the period and one whose intermediary is gone are never listed.
    void transferRequestsOfThePeriodWithTheirLines_data()
    {
        QTest::addColumn<bool>("toate");
        QTest::addColumn<QDate>("dela");
        QTest::addColumn<QStringList>("antete");
        QTest::addColumn<QStringList>("linii");
        // Requests 1, 2 and 5 fall in March and have lines; the line Nr repeats once per line of
        // its request, in request order: three for 1, two for 2, one for 5.
        QTest::newRow("toate") << true << kMartie1 << QStringList{"1", "2", "5"}
                               << QStringList{"1", "1", "1", "2", "2", "5"};
        QTest::newRow("inchise") << false << kMartie1 << QStringList{"2", "5"} << QStringList{"2", "2", "5"};
        // Starting on 31 March keeps only request 5, stored at 10:30 that day, so a start on the
        // same day still takes in a later time of it.
        QTest::newRow("ultima zi, pana la sfarsitul ei") << true << kMartie31 << QStringList{"5"} << QStringList{"5"};
    }
    void transferRequestsOfThePeriodWithTheirLines()
    {
        QFETCH(bool, toate);
        QFETCH(QDate, dela);
        QFETCH(QStringList, antete);
        QFETCH(QStringList, linii);
        // 6 and 4 sit one day on either side of March, 3 has no lines and 7 points at intermediary
        // 99, which no seeded party has; each covers one exclusion named above.
        ReportFixture::cerere(m_c, "6", "2026-02-28", 1, 1);
        ReportFixture::cerere(m_c, "5", "2026-03-31 10:30:00", 1, 1);
        ReportFixture::cerere(m_c, "1", "2026-03-01", 3, 2);
        ReportFixture::cerere(m_c, "2", "2026-03-05", 2, 2);
        ReportFixture::cerere(m_c, "3", "2026-03-10", 0, 0);
        ReportFixture::cerere(m_c, "4", "2026-04-01", 1, 1);
        ReportFixture::cerere(m_c, "7", "2026-03-03", 1, 1, 99);

        Recordset m, d;
        // getCereriTransfer fills headers into m and lines into d and must return true; the two
        // recordsets are checked separately.
        QVERIFY(cBLLRapoarte::getCereriTransfer(dela, kMartie31, toate, m, d));
        QCOMPARE(column(m, "Nr"), antete);
        QCOMPARE(column(d, "Nr"), linii);
        // The header row carries the intermediary's name, joined from the parties seeded in init.
        QCOMPARE(value(m, 0, "Nume"), QStringLiteral("Agent SRL"));
        // Each line carries its request's key, the request's date and every line column.
        QCOMPARE(column(d, "ID_CTAntet").first(), value(m, 0, "ID_CerereTransferAntet"));
        // Only the presence of these two columns is checked, not their values.
        QVERIFY(d.fieldIndex("NrDocTransport") >= 0 && d.fieldIndex("Data") >= 0);
    }

    // A period ending on 31/12/9999 finds what lies in it: requests, orders, sales and statistics.
    void periodEndingOnTheLastDayOfTheCalendar()
    {
        // 31/12/9999 as the end date: each report must still find the rows stored on that day,
        // however it turns the end date into a bound.
        const QDate end(9999, 12, 31);
        ReportFixture::cerere(m_c, "1", "2026-03-01", 1, 1);
        ReportFixture::cerere(m_c, "2", "9999-12-31 10:00:00", 1, 1);
        Recordset m, d;
        QVERIFY(cBLLRapoarte::getCereriTransfer(kMartie1, end, true, m, d));
        QCOMPARE(column(m, "Nr"), (QStringList{"1", "2"}));
        QCOMPARE(column(d, "Nr"), (QStringList{"1", "2"}));

        ReportFixture::factura(m_c, 10, "f1", "2026-03-01", 100, 0);
        ReportFixture::factura(m_c, 10, "f9", "9999-12-31 18:00:00", 100, 0);
        QCOMPARE(column(cBLLRapoarte::getVanzari(kMartie1, end), "Nr").size(), 2);
        // The statistics count the same two invoices as the sales report; with empty name bounds
        // every client is included.
        QCOMPARE(column(cBLLRapoarte::getStatisticiClienti(kMartie1, end, {}, {}, false), "Nr").size(), 2);

        OrderFixture::Comanda o;
        o.nr = "o9";
        o.dataIntrare = end;
        OrderFixture::comanda(m_c, o);
        // The orders report takes only an upper date, so the order entered on 31/12/9999 must show
        // up when that date is the limit.
        QVERIFY(column(cBLLRapoarte::getComenzi(end, cBLLRapoarte::Comenzi::Toate, true), "Nr").contains(QStringLiteral("o9")));
    }

    // Every time of a period's last day is inside it, whatever form it is stored in (fractions of
    // a second, a 'T'), up to 31/12/9999; the next day is not. The orders report has no first day.
    void everyTimeOfTheLastDayIsInThePeriod_data()
    {
        QTest::addColumn<QDate>("la");
        QTest::addColumn<QString>("stocat");
        QTest::addColumn<bool>("inPerioada");
        QTest::addColumn<bool>("inComenzi");
        const QDate ultima(9999, 12, 31);
        QTest::newRow("fractiuni de secunda") << kMartie31 << "2026-03-31 23:59:59.500" << true << true;
        QTest::newRow("cu T") << kMartie31 << "2026-03-31T18:00:00" << true << true;
        QTest::newRow("doar data") << kMartie31 << "2026-03-31" << true << true;
        QTest::newRow("prima zi, cu T") << kMartie31 << "2026-03-01T00:00:00" << true << true;
        QTest::newRow("ziua de dupa") << kMartie31 << "2026-04-01" << false << false;
        QTest::newRow("ziua de dupa, la miezul noptii") << kMartie31 << "2026-04-01T00:00:00.000" << false << false;
        // The day before is outside the period reports but inside the orders report, which has no
        // first day; the two expected flags differ only in this row.
        QTest::newRow("ziua de dinainte") << kMartie31 << "2026-02-28 23:59:59.999" << false << true;
        QTest::newRow("31/12/9999, fractiuni") << ultima << "9999-12-31 23:59:59.999" << true << true;
        QTest::newRow("31/12/9999, cu T") << ultima << "9999-12-31T23:59:59" << true << true;
    }
    void everyTimeOfTheLastDayIsInThePeriod()
    {
        QFETCH(QDate, la);
        QFETCH(QString, stocat);
        QFETCH(bool, inPerioada);
        QFETCH(bool, inComenzi);
        // The same stored text goes into a request, an invoice and an order, so each row checks
        // all four reports against one format.
        ReportFixture::cerere(m_c, "c1", stocat, 1, 0);
        ReportFixture::factura(m_c, 10, "f1", stocat, 100, 0);
        OrderFixture::Comanda o;
        o.nr = "o1";
        // OrderFixture::comanda takes the entry date as a QDate, so the raw text form is written
        // afterwards with an UPDATE on the key it returns.
        m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET DataIntrare = ? WHERE ID_Comanda = ?"),
                    {Value(stocat), Value(OrderFixture::comanda(m_c, o))});

        // A stored value is either inside the period, giving exactly one row in each period
        // report, or outside, giving none.
        const int n = inPerioada ? 1 : 0;
        Recordset m, d;
        QVERIFY(cBLLRapoarte::getCereriTransfer(kMartie1, la, true, m, d));
        QCOMPARE(m.recordCount(), n);
        QCOMPARE(d.recordCount(), n);
        QCOMPARE(cBLLRapoarte::getVanzari(kMartie1, la).recordCount(), n);
        QCOMPARE(cBLLRapoarte::getStatisticiClienti(kMartie1, la, {}, {}, false).recordCount(), n);
        QCOMPARE(cBLLRapoarte::getComenzi(la, cBLLRapoarte::Comenzi::Toate, true).recordCount(), inComenzi ? 1 : 0);
    }

    void ordersUpToADayByClientOrKindOfGoods_data()
    {
        QTest::addColumn<int>("optiune");
        QTest::addColumn<bool>("peClienti");
        QTest::addColumn<QStringList>("comenzi");
        using C = cBLLRapoarte::Comenzi;
        // o4, entered on 1 April, is after the day and never listed. o1 has no note or invoice, o2
        // has a note, o3 a note and invoice F1: Neinchise keeps only o1 and Nefacturate drops only
        // o3.
        QTest::newRow("toate, clienti") << int(C::Toate) << true << QStringList{"o1", "o3", "o2"};
        QTest::newRow("toate, tip marfa") << int(C::Toate) << false << QStringList{"o1", "o3", "o2"};
        QTest::newRow("neinchise") << int(C::Neinchise) << true << QStringList{"o1"};
        QTest::newRow("nefacturate") << int(C::Nefacturate) << true << QStringList{"o1", "o2"};
    }
    void ordersUpToADayByClientOrKindOfGoods()
    {
        QFETCH(int, optiune);
        QFETCH(bool, peClienti);
        QFETCH(QStringList, comenzi);
        OrderFixture::partner(m_c, 30, QStringLiteral("Alfa SRL"));
        const qint32 tip2 = OrderFixture::tipMarfa(m_c, QStringLiteral("Electronice"));
        OrderFixture::Comanda o;
        o.nr = "o1";
        o.dataIntrare = QDate(2026, 3, 20);
        OrderFixture::comanda(m_c, o);
        o = {};
        o.nr = "o2";
        o.beneficiar = 30;
        o.tipMarfa = tip2;
        o.dataIntrare = kMartie31;
        OrderFixture::nota(m_c, OrderFixture::comanda(m_c, o));
        o = {};
        o.nr = "o3";
        o.tipMarfa = tip2;
        o.dataIntrare = QDate(2026, 3, 25);
        // factura takes the key that nota returns, so o3's invoice hangs off its note.
        OrderFixture::factura(m_c, OrderFixture::nota(m_c, OrderFixture::comanda(m_c, o)), "F1");
        o = {};
        o.nr = "o4";
        o.dataIntrare = QDate(2026, 4, 1);
        OrderFixture::comanda(m_c, o);
        // By kind of goods o3 (25 March) comes before o2 (31 March): the same kind, by date.
        const Recordset r = cBLLRapoarte::getComenzi(kMartie31, cBLLRapoarte::Comenzi(optiune), peClienti);
        QCOMPARE(column(r, "Nr"), comenzi);
    }

    void ordersStatesCompareWithoutCase()
    {
        // The criterion is given in lower case and must still match the order just added.
        OrderFixture::comanda(m_c, OrderFixture::Comanda{});
        QCOMPARE(cBLLComandaImport().getComenziByCriteria(QStringLiteral("Inchisa = 'nu'")).recordCount(), 1);
    }

    // Every invoice of the period whose client exists, last day until its end; amounts from
    // both line tables, missing ones 0.
    void salesOfThePeriod()
    {
        seedInvoices();
        // f1 has 100 on one line table and 50 on the other, so its TotalFT is their sum, 150; f3
        // has no lines and reads 0 for both amounts.
        const Recordset r = cBLLRapoarte::getVanzari(kMartie1, kMartie31);
        QStringList nr = column(r, "Nr");
        // The sales report's row order is not checked here, only which invoices it lists.
        nr.sort();
        QCOMPARE(nr, (QStringList{"f1", "f2", "f3"}));
        for (int i = 0; i < r.recordCount(); ++i) {
            const QString n = value(r, i, "Nr");
            const double ft = r.valueAt(i, r.fieldIndex("TotalFT")).toDouble();
            const double tva = r.valueAt(i, r.fieldIndex("TVA")).toDouble();
            if (n == "f1") {
                QCOMPARE(ft, 150.0);
                QCOMPARE(tva, 28.5);
                QCOMPARE(value(r, i, "NUME"), QStringLiteral("Client SA"));
            } else if (n == "f2") {
                QCOMPARE(ft, 300.0);
            } else {
                QCOMPARE(ft, 0.0);
                QCOMPARE(tva, 0.0);
            }
        }
        // Without a filter the invoice list counts five of the six seeded invoices, and a month
        // with no invoices gives an empty recordset rather than a failure.
        QCOMPARE(cBLLFacturaImport::getFacturiVanzari(QString()).recordCount(), 5);
        QCOMPARE(cBLLRapoarte::getVanzari(QDate(2025, 1, 1), QDate(2025, 1, 31)).recordCount(), 0);
    }

    // An invoice whose lines add up beyond what money can hold fails neither report when it lies
    // outside the period; inside it, both name it and give no rows instead of a bare "Overflow".
    void anInvoiceBeyondTheMoneyRange_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("linii");
        QTest::addColumn<double>("articol");
        QTest::addColumn<double>("fix");
        QTest::addColumn<bool>("inPerioada");
        // A line of 6e14 fits on its own; two of them, or one plus a fixed line of the same
        // amount, add up to 1.2e15, which the test expects beyond the money range. 1e16 is beyond
        // it on a single line.
        QTest::newRow("doua linii, inainte de perioada") << "2026-02-15" << 2 << 6e14 << 0.0 << false;
        QTest::newRow("doua linii, dupa perioada") << "2026-04-15" << 2 << 6e14 << 0.0 << false;
        QTest::newRow("doua linii, in perioada") << "2026-03-15" << 2 << 6e14 << 0.0 << true;
        QTest::newRow("o linie si una fixa, in perioada") << "2026-03-15" << 1 << 6e14 << 6e14 << true;
        QTest::newRow("o linie peste domeniu, in perioada") << "2026-03-20" << 1 << 1e16 << 0.0 << true;
    }
    void anInvoiceBeyondTheMoneyRange()
    {
        QFETCH(QString, data);
        QFETCH(int, linii);
        QFETCH(double, articol);
        QFETCH(double, fix);
        QFETCH(bool, inPerioada);
        seedInvoices();
        // The overload with a separate fixed amount creates f9 with its first line; any further
        // lines of the same amount follow below.
        const qint32 f9 = ReportFixture::factura(m_c, 30, "f9", data, articol, fix, 0);
        for (int i = 1; i < linii; ++i)
            m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Cant, PretTFT, TVA, "
                                       "Total) VALUES (?, 'Serviciu', 1, ?, 0, ?)"),
                        {Value(f9), Value(articol), Value(articol)});
        // Records the messages the reports show, so the checks below see exactly what the two
        // calls displayed.
        RecordingPresenter presenter;
        const Recordset vanzari = cBLLRapoarte::getVanzari(kMartie1, kMartie31);
        const Recordset statistici = cBLLRapoarte::getStatisticiClienti(kMartie1, kMartie31, {}, {}, true);
        // Outside the period no message may appear and both reports list their usual invoices, as
        // if f9 did not exist; the statistics come by turnover, f2 300, f1 150, f3 0.
        if (!inPerioada) {
            QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
            QStringList nr = column(vanzari, "Nr");
            nr.sort();
            QCOMPARE(nr, (QStringList{"f1", "f2", "f3"}));
            QCOMPARE(column(statistici, "Nr"), (QStringList{"f2", "f1", "f3"}));
            return;
        }
        // Inside the period both reports give up: each returns a none recordset and shows one
        // message, two in all.
        QVERIFY(vanzari.isNone());
        QVERIFY(statistici.isNone());
        QCOMPARE(presenter.shown.size(), 2);
        // The message gives the invoice date in DateUtil's local format, so the expected text is
        // built the same way.
        const QString zi = DateUtil::formatLocal(QDate::fromString(data, Qt::ISODate));
        for (const MessageRequest &m : std::as_const(presenter.shown)) {
            QVERIFY2(m.prompt.startsWith(QStringLiteral("Factura nr. f9 din %1 (alfa-Beta SRL) are liniile insumate peste "
                                                        "suma maxima admisa").arg(zi)),
                     qPrintable(m.prompt));
            // The bare overflow text of the number conversion must not reach the user.
            QVERIFY2(!m.prompt.contains(QStringLiteral("Numarul este prea mare")), qPrintable(m.prompt));
        }
    }

    void clientStatisticsByRangeAndOrder_data()
    {
        QTest::addColumn<QString>("dela");
        QTest::addColumn<QString>("la");
        QTest::addColumn<bool>("cifraAfaceri");
        QTest::addColumn<QStringList>("facturi");
        // By name, client 30's f2 comes before client 10's f1 and client 40's f3; with
        // cifraAfaceri the same order follows from the amounts 300, 150 and 0.
        QTest::newRow("toti, dupa nume") << "" << "" << false << QStringList{"f2", "f1", "f3"};
        QTest::newRow("toti, cifra de afaceri") << "" << "" << true << QStringList{"f2", "f1", "f3"};
        // A lower bound in lower case still takes in client 10 and every client after it.
        QTest::newRow("de la, fara deosebire de litere") << "client sa" << "" << false << QStringList{"f1", "f3"};
        // An upper bound is inclusive: client 10 is listed along with the client before it.
        QTest::newRow("pana la") << "" << "Client SA" << false << QStringList{"f2", "f1"};
        // x-Beta as a lower bound keeps f1 and f3 but not f2, whose client has Beta after its
        // dash.
        QTest::newRow("numele de dupa liniuta") << "x-Beta" << "" << false << QStringList{"f1", "f3"};
        // A bound with an apostrophe must neither break the query nor show a message; it keeps
        // only f3.
        QTest::newRow("apostrof") << "O'Brien" << "" << false << QStringList{"f3"};
    }
    void clientStatisticsByRangeAndOrder()
    {
        QFETCH(QString, dela);
        QFETCH(QString, la);
        QFETCH(bool, cifraAfaceri);
        QFETCH(QStringList, facturi);
        seedInvoices();
        RecordingPresenter presenter;
        const Recordset r = cBLLRapoarte::getStatisticiClienti(kMartie1, kMartie31, dela, la, cifraAfaceri);
        QVERIFY(presenter.shown.isEmpty());
        QCOMPARE(column(r, "Nr"), facturi);
    }

    void clientStatisticsLargestTurnoverFirst()
    {
        seedInvoices();
        // Client 40 gains a 1000 invoice in March, which must move f7 ahead of f2's 300.
        ReportFixture::factura(m_c, 40, "f7", "2026-03-20", 1000, 0);
        const Recordset r = cBLLRapoarte::getStatisticiClienti(kMartie1, kMartie31, {}, {}, true);
        QCOMPARE(column(r, "Nr"), (QStringList{"f7", "f2", "f1", "f3"}));
    }

    // A storno reverses its invoice: its rows are listed, their amounts negative, so a client's
    // turnover nets out and the reversed client ranks last.
    void stornoCountsAgainstTheSale()
    {
        seedInvoices();
        // The storno repeats the original's number, client, date and 300; only the IsStorno flag
        // set afterwards makes it a reversal.
        const qint32 storno = ReportFixture::factura(m_c, 30, "f2", "2026-03-31 18:00:00", 300, 0);
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET IsStorno = 1 WHERE ID_FacturaImport = ?"), {Value(storno)});
        const Recordset r = cBLLRapoarte::getVanzari(kMartie1, kMartie31);
        double ft = 0, tva = 0;
        int facturiF2 = 0;
        for (int i = 0; i < r.recordCount(); ++i) {
            if (value(r, i, "Nr") != QStringLiteral("f2"))
                continue;
            ++facturiF2;
            ft += r.valueAt(i, r.fieldIndex("TotalFT")).toDouble();
            tva += r.valueAt(i, r.fieldIndex("TVA")).toDouble();
        }
        // Both f2 rows are listed and their amounts cancel: +300 and -300 give 0, and the tax
        // likewise.
        QCOMPARE(facturiF2, 2);
        QCOMPARE(ft, 0.0);
        QCOMPARE(tva, 0.0);
        const Recordset s = cBLLRapoarte::getStatisticiClienti(kMartie1, kMartie31, {}, {}, true);
        // By turnover the storno row, at -300, comes after f3's 0 and ends the list.
        QCOMPARE(column(s, "Nr"), (QStringList{"f2", "f1", "f3", "f2"}));
        QCOMPARE(s.valueAt(s.recordCount() - 1, s.fieldIndex("TotalFT")).toDouble(), -300.0);
    }

    void clientPickerNameAndDefaultPeriod()
    {
        // numeClient drops the text up to the first dash and keeps the rest, later dashes
        // included; a name without a dash comes back unchanged.
        QCOMPARE(cBLLRapoarte::numeClient("alfa-Beta-Gama"), QStringLiteral("Beta-Gama"));
        QCOMPARE(cBLLRapoarte::numeClient("Client SA"), QStringLiteral("Client SA"));

        // With the clock fixed and no period yet set for the company, both ends of the financial
        // year fall back to the clock's date.
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        QDate in, sn;
        cBLLRapoarte::anFinanciar(in, sn);
        QCOMPARE(in, QDate(2026, 12, 12));
        QCOMPARE(sn, QDate(2026, 12, 12));
        CompanyFixture::setPeriod(m_c, QDate(2026, 1, 1), QDate(2026, 12, 31));
        cBLLRapoarte::anFinanciar(in, sn);
        QCOMPARE(in, QDate(2026, 1, 1));
        QCOMPARE(sn, QDate(2026, 12, 31));

        OrderFixture::partner(m_c, 50, QStringLiteral("Furnizor"));
        // Partner 50 is marked 'f' and partner 20 'm'; the client list leaves out the 'f' one and
        // lists the others by name.
        m_c.execute(QStringLiteral("UPDATE KO_TER SET TIP = 'f' WHERE COD = 50"));
        m_c.execute(QStringLiteral("UPDATE KO_TER SET TIP = 'm' WHERE COD = 20"));
        QCOMPARE(column(cBLLRapoarte::getClienti(), "Nume"), (QStringList{"Agent SRL", "Client SA"}));
    }

private:
    // Clients 10 "Client SA", 30 "alfa-Beta SRL", 40 "Zeta"; invoices f1 (1 March, 100 + 50),
    // f2 (31 March at 18:00, 300), f3 (15 March, no lines), f4 and f6 outside March, f5 of a
    // client that is gone.
    void seedInvoices()
    {
        OrderFixture::partner(m_c, 30, QStringLiteral("alfa-Beta SRL"));
        OrderFixture::partner(m_c, 40, QStringLiteral("Zeta"));
        ReportFixture::factura(m_c, 10, "f1", "2026-03-01", 100, 50);
        ReportFixture::factura(m_c, 30, "f2", "2026-03-31 18:00:00", 300, 0);
        ReportFixture::factura(m_c, 40, "f3", "2026-03-15", 0, 0);
        ReportFixture::factura(m_c, 20, "f4", "2026-04-01", 10, 0);
        ReportFixture::factura(m_c, 99, "f5", "2026-03-10", 10, 0);
        // f6 is one second before the period, checking its start as f2 checks its end.
        ReportFixture::factura(m_c, 20, "f6", "2026-02-28 23:59:59", 10, 0);
    }

    // Prepared once in initTestCase; m_c is replaced with a fresh connection before each test.
    CompanyFixture m_db;
    // The connection every fixture and raw statement of a test goes through.
    Connection m_c;
};

QTEST_GUILESS_MAIN(tst_cBLLRapoarte)
#include "tst_cBLLRapoarte.moc"
