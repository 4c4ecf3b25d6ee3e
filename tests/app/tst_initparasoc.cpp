/*
 * Each case builds its own company database, points gConnectionString at it and may rewrite some
 * columns. It then calls Module1::InitParaSoc and compares the session globals and the messages
 * the RecordingPresenter collected. makeDb must run before exec, since exec reaches the database
 * only through the gConnectionString that makeDb sets. Cases that check what a load leaves alone
 * call setSentinels before the load and verifySentinels after it. init resets the session and
 * empties the recorded messages, and cleanup closes every connection, so no global value, message
 * or open file passes from one case to the next.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "Connection.h"
#include "MessagePresenter.h"
#include "Module1Lookups.h"
#include "Module1Params.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TemplateDb.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Loading the company parameters into the session: defaults for Null columns, conversions, and
// a failed load that leaves every earlier value whole.
class tst_InitParaSoc : public QObject {
    Q_OBJECT

    RecordingPresenter m_messages;
    // Numbers the database files, so each call of makeDb gets a new one: par1.mdb, then par2.mdb,
    // and so on.
    int m_counter = 0;

    // A small company database whose KO_PAR columns take any value (numbers, texts, Null), so
    // each case can store exactly what it tests.
    QString makeDb()
    {
        const QString path = QDir(TestSupport::tempDir()).filePath(QString("par%1.mdb").arg(++m_counter));
        {
            // An empty file is made at the path first; the inner block closes it before the
            // connection opens the same path.
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
        const Connection cn = Connection::open(path);
        // The KO_PAR row holds VENIT as the text '7', StornareNegru as 1 and HDProcentComision as
        // 0, which loadsEveryParameter expects as 7, true and false. The two KO_INCHIDERI rows
        // give a record count of 2.
        cn.executeScript(
            "CREATE TABLE KO_PAR (DataIN DATE, DataSN DATE, DataIC DATETIME, DataSC DATETIME, Client, CONTCLIENTI,"
            " TVACumparare, TVAVanzare, ContPlataBeneficiar, VENIT, StornareNegru, Deviza, DenComision,"
            " DenDepozitare, DenIntocmireDVI, DenManipAnterioare, DenManipulare, HDProcentComision BOOLEAN,"
            " DenAsistenta);"
            "INSERT INTO KO_PAR (DataIN, DataSN, DataIC, DataSC, Client, CONTCLIENTI, TVACumparare, TVAVanzare,"
            " ContPlataBeneficiar, VENIT, StornareNegru, Deviza, DenComision, DenDepozitare, DenIntocmireDVI,"
            " DenManipAnterioare, DenManipulare, HDProcentComision, DenAsistenta) VALUES ('2007-01-01',"
            " '2007-12-31', '2007-03-01 08:00:00', '2007-03-31 18:30:00', '4111', '4112', '4426', '4427', '461',"
            " '7', 1, 'EUR', 'Comision', 'Depozitare', 'Intocmire DVI', 'Manipulari anterioare', 'Manipulare', 0,"
            " 'Asistenta');"
            "CREATE TABLE KO_INFO (PlanC, TCOST);"
            "INSERT INTO KO_INFO VALUES (1, 'MP');"
            "CREATE TABLE KO_INCHIDERI (An INTEGER, ID_Luna INTEGER);"
            "INSERT INTO KO_INCHIDERI VALUES (2007, 1), (2007, 2);");
        // Both InitParaSoc and exec reach the database through this global, so it must be set
        // before either of them runs.
        gConnectionString = Connection::makeConnectionString(path);
        return path;
    }

    static void exec(const QString &sql, const QList<Value> &params = {})
    {
        // Opens a connection from gConnectionString on each call, so statements go to the database
        // of the latest makeDb.
        Connection::openConnectionString(gConnectionString).execute(sql, params);
    }

    // Values that no load produces, to see what a load changed.
    static void setSentinels()
    {
        gContClient = gTVACumparare = gTVAVanzare = gContPlataBeneficiar = "vechi";
        gDeviza = gDenComision = gDenDepozitare = gDenIntocmireDVI = gDenManipAnterioare = gDenManipulare = "vechi";
        gDenAsistenta = "vechi";
        gVenit = 99;
        gStornareNegru = true;
        gHDProcentComision = false;
        gDataIN = gDataSN = QDate(2001, 1, 1);
        gDataIC = gDataSC = QDateTime(QDate(2001, 1, 1), QTime(1, 2, 3));
        gPlanC = 77;
        // An empty Recordset reads as isNone, unlike the loaded but rowless one that a load of an
        // empty KO_INCHIDERI gives.
        gInchideri = Recordset();
    }

    static void verifySentinels()
    {
        // If a failed load had written over any of these sentinels, one of the comparisons below
        // fails.
        for (const QString *s : {&gContClient, &gTVACumparare, &gTVAVanzare, &gContPlataBeneficiar, &gDeviza,
                                 &gDenComision, &gDenDepozitare, &gDenIntocmireDVI, &gDenManipAnterioare,
                                 &gDenManipulare, &gDenAsistenta})
            QCOMPARE(*s, QString("vechi"));
        QCOMPARE(gVenit, quint8(99));
        QCOMPARE(gStornareNegru, true);
        QCOMPARE(gHDProcentComision, false);
        QCOMPARE(gDataIN, QDate(2001, 1, 1));
        QCOMPARE(gDataSC, QDateTime(QDate(2001, 1, 1), QTime(1, 2, 3)));
        QCOMPARE(gPlanC, 77);
        QVERIFY(gInchideri.isNone());
    }

    void InitParaSocAndExpectNoMessage()
    {
        // Any message shown by the load fails the case, with that message's prompt as the reason.
        Module1::InitParaSoc();
        QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastPrompt()));
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void init()
    {
        // Clears the session globals, so no value from an earlier case can pass for one this case
        // loaded.
        Session::reset();
        m_messages.clear();
    }

    // Closes the connections, so no case's database stays open into the next case.
    void cleanup() { Connection::closeAll(); }

    // The test fixture's company in a period holds what a login would load from it: dates inside
    // the year count as in the period, the days either side do not.
    void fixtureInPeriodMatchesALogin()
    {
        CompanyFixture fixture;
        fixture.makeTemplate();
        fixture.freshInPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
        // The values the fixture left are kept. The session is then reset with only the connection
        // string restored, so the dates compared come from InitParaSoc alone.
        const QDate in = gDataIN, sn = gDataSN;
        const QDateTime ic = gDataIC, sc = gDataSC;
        const QString database = gConnectionString;
        Session::reset();
        gConnectionString = database;
        InitParaSocAndExpectNoMessage();
        QCOMPARE(gDataIN, in);
        QCOMPARE(gDataSN, sn);
        QCOMPARE(gDataIC, ic);
        QCOMPARE(gDataSC, sc);
        // Both ends of the period count as inside it; the day before the start and the day after
        // the end do not.
        const std::pair<QDate, bool> days[] = {{QDate(2026, 1, 1), true}, {QDate(2026, 12, 31), true},
                                               {QDate(2025, 12, 31), false}, {QDate(2027, 1, 1), false}};
        for (const auto &[day, inside] : days)
            QVERIFY2(Module1::InPerioadaCulegere(day) == inside, qPrintable(day.toString(Qt::ISODate)));
        const Recordset par = Connection::openConnectionString(gConnectionString)
                                  .query(QStringLiteral("SELECT DATAIN1, DATASN1 FROM KO_PAR"));
        // The fixture writes the next period's start, 2027-01-01, one day after the period's end
        // of 2026-12-31.
        QCOMPARE(par.value(0).toDate(), QDate(2027, 1, 1));
    }

    void loadsEveryParameter()
    {
        makeDb();
        InitParaSocAndExpectNoMessage();
        QCOMPARE(gContClient, QString("4111"));
        QCOMPARE(gTVACumparare, QString("4426"));
        QCOMPARE(gTVAVanzare, QString("4427"));
        QCOMPARE(gContPlataBeneficiar, QString("461"));
        QCOMPARE(gVenit, quint8(7));
        QCOMPARE(gStornareNegru, true);
        QCOMPARE(gDataIN, QDate(2007, 1, 1));
        QCOMPARE(gDataSN, QDate(2007, 12, 31));
        QCOMPARE(gDataIC, QDateTime(QDate(2007, 3, 1), QTime(8, 0)));
        QCOMPARE(gDataSC, QDateTime(QDate(2007, 3, 31), QTime(18, 30)));
        QCOMPARE(gDeviza, QString("EUR"));
        QCOMPARE(gDenComision, QString("Comision"));
        QCOMPARE(gDenDepozitare, QString("Depozitare"));
        QCOMPARE(gDenIntocmireDVI, QString("Intocmire DVI"));
        QCOMPARE(gDenManipAnterioare, QString("Manipulari anterioare"));
        QCOMPARE(gDenManipulare, QString("Manipulare"));
        QCOMPARE(gHDProcentComision, false);
        QCOMPARE(gDenAsistenta, QString("Asistenta"));
        QCOMPARE(gPlanC, 1);
        QCOMPARE(gInchideri.recordCount(), 2);
    }

    void nullRowTakesTheDefaults()
    {
        makeDb();
        exec("UPDATE KO_PAR SET DataIN = NULL, DataSN = NULL, DataIC = NULL, DataSC = NULL, Client = NULL,"
             " CONTCLIENTI = NULL, TVACumparare = NULL, TVAVanzare = NULL, ContPlataBeneficiar = NULL, VENIT = NULL,"
             " StornareNegru = NULL, Deviza = NULL, DenComision = NULL, DenDepozitare = NULL, DenIntocmireDVI = NULL,"
             " DenManipAnterioare = NULL, DenManipulare = NULL, HDProcentComision = NULL, DenAsistenta = NULL");
        exec("UPDATE KO_INFO SET PlanC = NULL");
        exec("DELETE FROM KO_INCHIDERI");
        setSentinels();
        // The clock is fixed, so Null dates default to a known moment: each date global takes its
        // day, and each date-time global takes the whole moment.
        const QDateTime moment(QDate(2009, 4, 30), QTime(23, 59, 58));
        Clock::setFixed(moment);
        Module1::InitParaSoc();
        // Resets the clock right after the load, so no later step reads the fixed moment.
        Clock::reset();
        QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastPrompt()));
        for (const QString *s : {&gContClient, &gTVACumparare, &gTVAVanzare, &gContPlataBeneficiar, &gDeviza,
                                 &gDenComision, &gDenDepozitare, &gDenIntocmireDVI, &gDenManipAnterioare,
                                 &gDenManipulare, &gDenAsistenta})
            QCOMPARE(*s, QString());
        QCOMPARE(gVenit, quint8(0));
        QCOMPARE(gStornareNegru, false);
        QCOMPARE(gDataIN, moment.date());
        QCOMPARE(gDataSN, moment.date());
        QCOMPARE(gDataIC, moment);
        QCOMPARE(gDataSC, moment);
        // A Null HDProcentComision loads as true, while a Null StornareNegru loads as false.
        QCOMPARE(gHDProcentComision, true);
        QCOMPARE(gPlanC, 0);
        // A KO_INCHIDERI with no rows still loads as a recordset, so gInchideri is no longer the
        // isNone one that setSentinels left.
        QVERIFY(!gInchideri.isNone());
        QCOMPARE(gInchideri.recordCount(), 0);
    }

    // VENIT loads as its value whether it is stored as text or as a number. Empty or blank text
    // gives 0, and 255 still loads, while 300 overflows in failedLoadKeepsEveryEarlierValue. A
    // non-zero StornareNegru reads as true and a Null one as false. The text 7.5 loads as 8, its
    // even neighbour.
    void venitAndStornare_data()
    {
        QTest::addColumn<QVariant>("venit");
        QTest::addColumn<QVariant>("stornare");
        QTest::addColumn<int>("expectedVenit");
        QTest::addColumn<bool>("expectedStornare");
        QTest::newRow("text 7, storno 0") << QVariant("7") << QVariant(0) << 7 << false;
        QTest::newRow("number 7, storno 1") << QVariant(7) << QVariant(1) << 7 << true;
        QTest::newRow("empty text, storno 2") << QVariant("") << QVariant(2) << 0 << true;
        QTest::newRow("blanks, storno -1") << QVariant("  ") << QVariant(-1) << 0 << true;
        QTest::newRow("255, storno Null") << QVariant(255) << QVariant() << 255 << false;
        QTest::newRow("text 7.5 rounds to even") << QVariant("7.5") << QVariant(0) << 8 << false;
    }

    void venitAndStornare()
    {
        QFETCH(QVariant, venit);
        QFETCH(QVariant, stornare);
        QFETCH(int, expectedVenit);
        QFETCH(bool, expectedStornare);
        makeDb();
        exec("UPDATE KO_PAR SET VENIT = ?, StornareNegru = ?", {Value::fromVariant(venit), Value::fromVariant(stornare)});
        // Starts from the opposite of the expected value, so a load that leaves gStornareNegru
        // alone fails the comparison.
        gStornareNegru = !expectedStornare;
        InitParaSocAndExpectNoMessage();
        QCOMPARE(int(gVenit), expectedVenit);
        QCOMPARE(gStornareNegru, expectedStornare);
    }

    void failedLoadKeepsEveryEarlierValue_data()
    {
        // Each row breaks the database in one way and names part of the error text it expects. The
        // Linia number tells which step of the load failed, as 4 for VENIT and 11 for DataSC.
        QTest::addColumn<QString>("breakSql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("VENIT abc") << "UPDATE KO_PAR SET VENIT = 'abc'"
                                   << "Eroare 13 - Valoare de alt tip decat cel cerut in procedura InitParaSoc din Module Module1 Linia: 4";
        QTest::newRow("VENIT 300") << "UPDATE KO_PAR SET VENIT = 300"
                                   << "Eroare 6 - Numarul este prea mare in procedura InitParaSoc din Module Module1 Linia: 4";
        QTest::newRow("no KO_PAR row") << "DELETE FROM KO_PAR" << "Eroare 3021 - ";
        QTest::newRow("no KO_INFO row") << "DELETE FROM KO_INFO" << "Eroare 3021 - ";
        QTest::newRow("no KO_INCHIDERI") << "DROP TABLE KO_INCHIDERI" << "Linia: 13";
        QTest::newRow("bad date") << "UPDATE KO_PAR SET DataSC = 'maine'" << "Linia: 11";
    }

    void failedLoadKeepsEveryEarlierValue()
    {
        QFETCH(QString, breakSql);
        QFETCH(QString, expected);
        makeDb();
        exec(breakSql);
        setSentinels();
        Module1::InitParaSoc();
        // A failed load shows exactly one message, in the extended form and with no buttons given,
        // and changes no global.
        QCOMPARE(m_messages.shown.size(), 1);
        QVERIFY2(m_messages.lastPrompt().contains(expected), qPrintable(m_messages.lastPrompt()));
        QVERIFY(m_messages.lastPrompt().startsWith("Eroare "));
        QVERIFY(m_messages.lastPrompt().contains(" in procedura InitParaSoc din Module Module1 Linia: "));
        QVERIFY(m_messages.shown.last().extended);
        QCOMPARE(m_messages.shown.last().buttons, 0);
        verifySentinels();
    }

    void missingDatabaseReportsOnce()
    {
        // The path names a file that does not exist; the load reports at Linia 1 and must not
        // create the file.
        gConnectionString = Connection::makeConnectionString(TestSupport::tempDir() + "/lipsa.mdb");
        setSentinels();
        Module1::InitParaSoc();
        QCOMPARE(m_messages.shown.size(), 1);
        QVERIFY(m_messages.lastPrompt().contains("in procedura InitParaSoc din Module Module1 Linia: 1"));
        verifySentinels();
        QVERIFY(!QFile::exists(TestSupport::tempDir() + "/lipsa.mdb"));
    }

    // A Client that is Null, empty or blank gives way to CONTCLIENTI; when both are Null, the
    // account is empty.
    void clientAccountFallsBackToTheWindowsAccount_data()
    {
        QTest::addColumn<QVariant>("client");
        QTest::addColumn<QVariant>("contClienti");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Client set") << QVariant("4111") << QVariant("4118") << "4111";
        QTest::newRow("Client Null") << QVariant() << QVariant("4118") << "4118";
        QTest::newRow("both Null") << QVariant() << QVariant() << "";
        QTest::newRow("Client empty text") << QVariant("") << QVariant("4118") << "4118";
        QTest::newRow("Client blank") << QVariant("  ") << QVariant("4118") << "4118";
    }

    void clientAccountFallsBackToTheWindowsAccount()
    {
        QFETCH(QVariant, client);
        QFETCH(QVariant, contClienti);
        QFETCH(QString, expected);
        makeDb();
        exec("UPDATE KO_PAR SET Client = ?, CONTCLIENTI = ?", {Value::fromVariant(client), Value::fromVariant(contClienti)});
        InitParaSocAndExpectNoMessage();
        QCOMPARE(gContClient, expected);
    }

    void planC_data()
    {
        QTest::addColumn<QVariant>("planC");
        QTest::addColumn<int>("expected");
        QTest::newRow("Null") << QVariant() << 0;
        QTest::newRow("2") << QVariant(2) << 2;
    }

    void planC()
    {
        QFETCH(QVariant, planC);
        QFETCH(int, expected);
        makeDb();
        exec("UPDATE KO_INFO SET PlanC = ?", {Value::fromVariant(planC)});
        // A value that no load gives, so a Null PlanC must be turned into 0 rather than left as it
        // was.
        gPlanC = 55;
        InitParaSocAndExpectNoMessage();
        QCOMPARE(gPlanC, expected);
    }

    void templateDatabaseLoads()
    {
        // Removing any copy already at the path lets QFile::copy succeed, since that call does not
        // overwrite an existing file.
        const QString path = QDir(TestSupport::tempDir()).filePath("template-copy.mdb");
        QFile::remove(path);
        QVERIFY(QFile::copy(TestSupport::binDir() + "/" + TemplateDb::fileName(), path));
        // The copy is made readable and writable by its owner, whatever the template's own
        // permissions were.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        gConnectionString = Connection::makeConnectionString(path);
        InitParaSocAndExpectNoMessage();
        // These are the template's own parameters: unlike makeDb's row, StornareNegru loads as
        // false and HDProcentComision as true.
        QCOMPARE(gContClient, QString("4111"));
        QCOMPARE(gVenit, quint8(7));
        QCOMPARE(gStornareNegru, false);
        QCOMPARE(gHDProcentComision, true);
        QCOMPARE(gPlanC, 0);
        QCOMPARE(gDenComision, QString("Comision"));
    }
};

QTEST_GUILESS_MAIN(tst_InitParaSoc)
#include "tst_initparasoc.moc"
