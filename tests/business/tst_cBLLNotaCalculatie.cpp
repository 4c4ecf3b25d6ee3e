/*
 * Exercises the calculation-note object cBLLNotaCalculatie against a prepared company database.
 * Each slot builds a tariff and an import order through OrderFixture, then creates or loads a
 * note. It then checks both the object's properties and the rows left in CV_Nota_Calculatie and in
 * its declaration and article tables. RecordingPresenter captures the boxes the object shows, so
 * prompts, button kinds and scripted Yes/No answers can be asserted. init gives each slot a
 * company connection, the session's currency settings and a fixed clock, and cleanup resets the
 * clock and the session, so no slot leaks state into the next.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cBLLComandaImport.h"
#include "cBLLNotaCalculatie.h"

#include <QObject>
#include <QtTest>

#include <functional>

namespace {

// The fixed moment the clock returns in every slot; the validation stamp a note stores is compared
// against it, or against it plus an hour after a later save.
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 15, 0));

// Builds a Currency from decimal text, so expected amounts are written exactly rather than passing
// through a binary double.
Currency money(const char *text)
{
    return Currency::fromString(QString::fromLatin1(text));
}

using TestSupport::boundControl;

using Item = OrderFixture::Item;

}

// Qt Test case whose private slots run in declaration order, each wrapped by init and cleanup.
class tst_cBLLNotaCalculatie : public QObject {
    Q_OBJECT
private slots:
    // Prepares the shared database fixture once, before any slot runs.
    void initTestCase() { m_db.prepare(); }

    void init()
    {
        // Each slot gets its connection from the company fixture, and the slot's direct queries
        // read what the object wrote through it.
        m_c = OrderFixture::company(m_db);
        // The session currency: a new note takes it as its ID_Deviza, as the first slot checks
        // with EUR.
        gDeviza = QStringLiteral("EUR");
        // With this flag on, a new note's commission is marked as billed in currency (HDComision
        // true); the print slot later shows that commission in EUR.
        gHDProcentComision = true;
        // Freezes time so DataValidare and the storage-day count are predictable.
        Clock::setFixed(kNow);
    }

    void cleanup()
    {
        // Undo the fixed clock and the session, so changes such as a different gUserName in one
        // slot do not reach the next.
        Clock::reset();
        Session::reset();
    }

    void creationPricesTheOrder()
    {
        // Storage: 10 up to 50 kg, 0.5 per kg above; handling 20 + 0.1 per kg, in currency;
        // 3 free days; assistance 45.5 in currency.
        const qint32 tarif = OrderFixture::tarif(m_c, {Item{0.5, 50, 10, false}, Item{0.1, 0, 20, true}, Item{0, 7.5, 0, false},
                                                       Item{0, 3, 0, false}, Item{}, Item{}, Item{45.5, 0, 0, true}});
        OrderFixture::Comanda row;
        row.nr = QStringLiteral("C-17");
        // The intermediary's currency is USD here, yet the note is still stored in the session
        // currency EUR, as checked below.
        row.devizaIntermediar = Value(QStringLiteral("USD"));
        const qint32 comanda = OrderFixture::comanda(m_c, row);

        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        n.setNrArticoleDVI(4);   // inserted as the object holds it
        // Created before the call so any box shown during creation is recorded; success must show
        // none.
        RecordingPresenter boxes;
        // The third argument selects the plain refusal prompts seen in creationRefusals; on
        // success no box appears.
        QVERIFY(n.AddFromComanda(comanda, QDate(2026, 3, 10), true));
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(n.Pk() > 0);
        // ProcentComision is taken from the third tariff item's second field, 7.5, while the
        // stored Comision amount stays 0.
        QCOMPARE(n.ProcentComision(), 7.5);

        Recordset rs = m_c.query(QStringLiteral("SELECT * FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"), {Value(n.Pk())});
        QCOMPARE(rs.recordCount(), 1);
        // 2 to 10 March is 9 days with the entry day, less 3 free: 6 days at 10 + 50 x 0.5.
        QCOMPARE(rs.value(QStringLiteral("Depozitare")).toCurrency(), money("210"));
        QCOMPARE(rs.value(QStringLiteral("HDDepozitare")).toBool(), false);
        // Handling is 20 plus 0.1 for each kilogram, with no CantMax threshold; for a 100 kg order
        // that is 20 + 10 = 30, and the item's currency flag is copied into HDManipulare.
        QCOMPARE(rs.value(QStringLiteral("Manipulare")).toCurrency(), money("30"));
        QCOMPARE(rs.value(QStringLiteral("HDManipulare")).toBool(), true);
        // Assistance is the seventh item's flat fee, stored as given.
        QCOMPARE(rs.value(QStringLiteral("Asistenta")).toCurrency(), money("45.5"));
        QCOMPARE(rs.value(QStringLiteral("Comision")).toDouble(), 0.0);
        QCOMPARE(rs.value(QStringLiteral("HDComision")).toBool(), true);
        QCOMPARE(rs.value(QStringLiteral("ValoriPlatite")).toCurrency(), money("250.5"));
        QCOMPARE(rs.value(QStringLiteral("HDValoriPlatite")).toBool(), true);
        QCOMPARE(rs.value(QStringLiteral("ID_Deviza")).toString(), QStringLiteral("EUR"));
        QCOMPARE(rs.value(QStringLiteral("Nr")).toString(), QStringLiteral("C-17"));
        // Nr is copied from the order's number, Data from the date passed to AddFromComanda.
        QCOMPARE(rs.value(QStringLiteral("Data")).toDate(), QDate(2026, 3, 10));
        QCOMPARE(rs.value(QStringLiteral("ID_Comanda")).toInt(), comanda);
        QCOMPARE(rs.value(QStringLiteral("ID_Beneficiar")).toInt(), 10);
        QCOMPARE(rs.value(QStringLiteral("ID_Tarif")).toInt(), tarif);
        QCOMPARE(rs.value(QStringLiteral("NrArticoleDVI")).toInt(), 4);
        // UserName and DataValidare stamp who created the note and when, from the session user and
        // the fixed clock.
        QCOMPARE(rs.value(QStringLiteral("UserName")).toString(), QStringLiteral("ION"));
        QCOMPARE(rs.value(QStringLiteral("DataValidare")).toDateTime(), kNow);
        // Creation alone writes no declaration rows, even with NrArticoleDVI at 4; the split is a
        // separate call.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI")).toInt(), 0);

        // Reloads the order through its own business object to see the closed state the note left
        // on it.
        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(comanda)});
        QVERIFY(o.EsteInchisa());   // the note closes its order
    }

    // Handling of 100 up to 10 kg and 5 for each kilogram above; the excess is rounded half to
    // even before pricing. For example, 11.5 kg leaves 1.5, rounded to 2, giving 100 + 2 x 5 =
    // 110, while 12.5 kg leaves 2.5, which also rounds to 2.
    void weightRatesRoundTheExcessToWholeKilograms_data()
    {
        QTest::addColumn<float>("greutate");
        QTest::addColumn<QString>("manipulare");
        QTest::newRow("below CantMax") << 4.0f << "100";
        QTest::newRow("at CantMax") << 10.0f << "100";
        QTest::newRow("half a kilo above rounds to 0") << 10.5f << "100";
        QTest::newRow("1.5 above rounds to 2") << 11.5f << "110";
        QTest::newRow("2.5 above rounds to 2") << 12.5f << "110";
        // 20.3 kg leaves 10.3 above the threshold, rounded to 10: 100 + 10 x 5 = 150.
        QTest::newRow("fractional weight") << 20.3f << "150";
    }
    void weightRatesRoundTheExcessToWholeKilograms()
    {
        QFETCH(float, greutate);
        QFETCH(QString, manipulare);
        // Only the second item, handling, carries prices; the first, storage, is left empty.
        const qint32 tarif = OrderFixture::tarif(m_c, {Item{}, Item{5, 10, 100, false}});
        OrderFixture::Comanda row;
        row.greutate = greutate;
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, row), QDate(2026, 3, 2)));
        QCOMPARE(n.Manipulare(), Currency::fromString(manipulare));
    }

    // ZileDepozitare is static. It counts the days from the entry moment to the note date, the
    // entry day included, subtracts the free days, rounds half to even and never goes below zero.
    void storageDays()
    {
        // ora is the entry's time of day; it stays at midnight unless a case sets it.
        struct Case { QDate nota; double gratuite; int zile; QTime ora = QTime(0, 0); };
        const QDate intrare(2026, 3, 2);
        const QList<Case> cases = {
            {intrare, 0, 1},                  // the entry day counts
            {intrare.addDays(2), 3, 0},       // within the free days
            {intrare.addDays(-5), 0, 0},      // dated before the entry: never negative
            {intrare.addDays(9), 2, 8},
            {intrare, 0.5, 0},                // 0.5 rounds to the even 0
            {intrare.addDays(1), 0.5, 2},     // 1.5 rounds to 2
            {intrare.addDays(2), 0.5, 2},     // 2.5 rounds to 2
            // The entry's time of day counts: 8.5 days + 1 - 3 free = 6.5, to the even 6.
            {intrare.addDays(9), 3, 6, QTime(12, 0)},
            {intrare.addDays(9), 3, 6, QTime(18, 0)},   // 6.25
            {intrare.addDays(9), 3, 7, QTime(6, 0)},    // 6.75
        };
        // Worked case: a note nine days after entry with 2 free days gives 9 + 1 - 2 = 8.
        for (const Case &c : cases)
            QCOMPARE(cBLLNotaCalculatie::ZileDepozitare(QDateTime(intrare, c.ora), c.nota, c.gratuite), qint16(c.zile));
        // A far-off note date yields more days than a 16-bit count holds, so the function throws
        // TvError instead of wrapping; the test expects error number 6 as is.
        try {
            cBLLNotaCalculatie::ZileDepozitare(QDateTime(intrare, QTime(0, 0)), QDate(2200, 1, 1), 0);
            QFAIL("days beyond a 16-bit count must overflow");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), 6L);
        }
    }

    // The same day rule as storageDays, now through AddFromComanda reading the entry time stored
    // on the order row.
    void storageCountsTheStoredEntryTime()
    {
        // 10 a day whatever the weight, 3 free days; the order entered at noon.
        const qint32 tarif = OrderFixture::tarif(m_c, {Item{0, 1000, 10, false}, Item{}, Item{}, Item{0, 3, 0, false}});
        OrderFixture::Comanda row;
        row.dataIntrare = QDate(2005, 3, 1);
        const qint32 comanda = OrderFixture::comanda(m_c, row);
        // The fixture stores only a date; this moves the stored entry to noon. A note nine days
        // later then gives 8.5 + 1 - 3 = 6.5 days, rounded to 6, at 10 a day.
        m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET DataIntrare = '2005-03-01 12:00:00'"));
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(comanda, QDate(2005, 3, 10)));
        QCOMPARE(n.Depozitare(), money("60"));   // 6 days, not 7
    }

    // Storage and handling both use the item's third field as a flat price, so each result is
    // simply the rate rounded to cents, half to even: 0.125 goes down to 0.12 and 0.375 up to
    // 0.38.
    void amountsRoundHalvesToEven_data()
    {
        QTest::addColumn<double>("rata");
        QTest::addColumn<QString>("rotunjit");
        QTest::newRow("0.125 to 0.12") << 0.125 << "0.12";
        QTest::newRow("0.375 to 0.38") << 0.375 << "0.38";
        QTest::newRow("2.665 to 2.66") << 2.665 << "2.66";
        // 1234567.895 becomes 1234567.90, showing that large amounts keep their cents.
        QTest::newRow("large amount keeps its cents") << 1234567.895 << "1234567.9";
    }
    void amountsRoundHalvesToEven()
    {
        QFETCH(double, rata);
        QFETCH(QString, rotunjit);
        // The standard price alone, for one day: storage and handling are the rate rounded.
        const qint32 tarif = OrderFixture::tarif(m_c, {Item{0, 1000, rata, false}, Item{0, 1000, rata, false}});
        OrderFixture::Comanda row;
        // Entry and note fall on the same day, so a single storage day is priced.
        row.dataIntrare = QDate(2026, 3, 5);
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, row), QDate(2026, 3, 5)));
        QCOMPARE(n.Depozitare(), Currency::fromString(rotunjit));
        QCOMPARE(n.Manipulare(), Currency::fromString(rotunjit));
    }

    // Checks the order in which AddFromComanda refuses: tariff first, then the declaration's
    // number and date, then a closed order. Each refusal must write nothing.
    void creationRefusals()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {});
        OrderFixture::Comanda fara;
        // One order lacks the declaration number; the next has the number but no date.
        fara.nrDVI = Value::null();
        const qint32 faraDVI = OrderFixture::comanda(m_c, fara);
        fara.nrDVI = Value(QStringLiteral("D1"));
        fara.dataDVI = Value::null();
        const qint32 faraData = OrderFixture::comanda(m_c, fara);
        const qint32 inchisa = OrderFixture::comanda(m_c, {});
        // Giving this order a note closes it.
        OrderFixture::nota(m_c, inchisa);
        const int noteBefore = m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt();

        RecordingPresenter boxes;
        cBLLNotaCalculatie n;
        // A property set before the refusals; it must come through all of them unchanged.
        n.setManipulare(money("7"));
        QVERIFY(!n.AddFromComanda(faraDVI, QDate(2026, 3, 5), true));   // no tariff chosen comes first
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Trebuie sa alegeti un tarif"));
        QCOMPARE(boxes.shown.last().buttons, int(vbInformation));

        n.setID_Tarif(tarif);
        // Either missing field gives the same prompt.
        for (qint32 comanda : {faraDVI, faraData}) {
            QVERIFY(!n.AddFromComanda(comanda, QDate(2026, 3, 5), true));
            QCOMPARE(boxes.lastPrompt(), QStringLiteral("Trebuie sa precizati data si nr DVI"));
            QCOMPARE(boxes.shown.last().buttons, int(vbInformation));
        }
        QVERIFY(!n.AddFromComanda(inchisa, QDate(2026, 3, 5), true));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Comanda este inchisa"));
        QCOMPARE(boxes.shown.last().buttons, int(vbExclamation));
        // With the third argument false, the refusal comes out as a formatted error text naming
        // the error number, the procedure and the class, rather than the plain prompt.
        QVERIFY(!n.AddFromComanda(inchisa, QDate(2026, 3, 5), false));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Eroare -2147221403 - Comanda este inchisa in procedura AddFromComanda "
                                                    "din Class Module cBLLNotaCalculatie Linia: 30"));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt(), noteBefore);
        // No refusal assigns a key; Pk stays at the new-note value 0.
        QCOMPARE(n.Pk(), 0);
        QCOMPARE(n.Manipulare(), money("7"));   // a refusal changes no property
    }

    void aSecondNoteMadeMeanwhileIsRefused()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {});
        const qint32 comanda = OrderFixture::comanda(m_c, {});
        // Another workstation's note lands between the closed test and the insert: the unique
        // index on the note's order refuses ours.
        m_c.execute(QStringLiteral("CREATE TEMP TRIGGER alta_statie BEFORE INSERT ON CV_Nota_Calculatie "
                                   "WHEN NEW.Nr <> 'alta' BEGIN "
                                   "INSERT INTO CV_Nota_Calculatie (Nr, ID_Comanda) VALUES ('alta', NEW.ID_Comanda); END"));
        RecordingPresenter boxes;
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        // The unique-index failure is reported with the same closed-order prompt that an existing
        // note gives.
        QVERIFY(!n.AddFromComanda(comanda, QDate(2026, 3, 5), true));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Comanda este inchisa"));
        QCOMPARE(n.Pk(), 0);
        // The amounts computed for the refused insert are not left on the object.
        QCOMPARE(n.Depozitare(), Currency());
        m_c.execute(QStringLiteral("DROP TRIGGER alta_statie"));
        // With the trigger dropped the table is empty, so the trigger's own row was undone along
        // with the refused insert.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt(), 0);
    }

    // A tariff with an incomplete item must fail before anything is inserted.
    void aMissingTariffItemCreatesNothing()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {});
        const qint32 comanda = OrderFixture::comanda(m_c, {});
        RecordingPresenter boxes;
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        // Removing the seventh item (ID_ArticolFix 6, the assistance fee) makes the item lookup
        // fail; the error number is checked only as the message prefix.
        m_c.execute(QStringLiteral("DELETE FROM CV_Tarife_Articole_Fixe WHERE ID_ArticolFix = 6"));
        QVERIFY(!n.AddFromComanda(comanda, QDate(2026, 3, 5)));
        QVERIFY(boxes.lastPrompt().startsWith(QStringLiteral("Eroare 3021 - ")));
        QVERIFY(boxes.lastPrompt().endsWith(QStringLiteral(" in procedura AddFromComanda din Class Module cBLLNotaCalculatie Linia: 80")));
        // A NULL CantMax on the first item fails in a different way, again leaving no note and Pk
        // at 0.
        m_c.execute(QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET CantMax = NULL WHERE ID_ArticolFix = 0"));
        QVERIFY(!n.AddFromComanda(comanda, QDate(2026, 3, 5)));
        QVERIFY(boxes.lastPrompt().startsWith(QStringLiteral("Eroare 94 - ")));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt(), 0);
        QCOMPARE(n.Pk(), 0);
    }

    // The tariff key 70000 lies beyond a 16-bit integer; it must pass through AddFromComanda and
    // into the stored note unchanged.
    void tariffKeysAre32Bit()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {Item{}, Item{0, 0, 12, false}}, 70000);
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 5)));
        QCOMPARE(n.Manipulare(), money("12"));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT ID_Tarif FROM CV_Nota_Calculatie")).toInt(), 70000);
    }

    // The first article goes to one primary declaration and the rest to complementary declarations
    // of at most three each: 8 gives 1 + 3 + 3 + 1, 10 gives 1 + 3 + 3 + 3, and 0 gives no rows.
    void splitOfArticlesOverDeclarations_data()
    {
        QTest::addColumn<int>("articole");
        QTest::addColumn<QList<int>>("randuri");
        QTest::newRow("none") << 0 << QList<int>{};
        QTest::newRow("one: the primary alone") << 1 << QList<int>{1};
        QTest::newRow("two") << 2 << QList<int>{1, 1};
        QTest::newRow("four: at the limit") << 4 << QList<int>{1, 3};
        QTest::newRow("five") << 5 << QList<int>{1, 3, 1};
        QTest::newRow("eight") << 8 << QList<int>{1, 3, 3, 1};
        QTest::newRow("ten") << 10 << QList<int>{1, 3, 3, 3};
    }
    void splitOfArticlesOverDeclarations()
    {
        QFETCH(int, articole);
        QFETCH(QList<int>, randuri);
        // Primary 80 in currency, complementary 12.5 per article in lei.
        const qint32 tarif = OrderFixture::tarif(m_c, {Item{}, Item{}, Item{}, Item{}, Item{80, 0, 0, true}, Item{12.5, 0, 0, false}});
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 5)));
        // A stale row inserted beforehand must be replaced by the split, since only the expected
        // rows may remain.
        m_c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_DVI (ID_NotaCalculatie, TipDVI, NrArticole) VALUES (?, 'veche', 9)"),
                    {Value(n.Pk())});
        n.setNrArticoleDVI(qint16(articole));
        QVERIFY(n.Articole2DVI());
        // HasDVI is true only when the split produced rows.
        QCOMPARE(n.HasDVI(), !randuri.isEmpty());
        Recordset rs = m_c.query(QStringLiteral("SELECT TipDVI, NrArticole, Valoare, Total, ID_Deviza FROM CV_Nota_Calculatie_DVI "
                                                "WHERE ID_NotaCalculatie = ? ORDER BY rowid"), {Value(n.Pk())});
        QCOMPARE(rs.recordCount(), randuri.size());
        for (int i = 0; i < randuri.size(); ++i) {
            const bool primara = i == 0;
            QCOMPARE(rs.valueAt(i, 0).toString(), primara ? QStringLiteral("Primara") : QStringLiteral("Complementara"));
            QCOMPARE(rs.valueAt(i, 1).toInt(), randuri[i]);
            const Currency rata = primara ? money("80") : money("12.5");
            QCOMPARE(rs.valueAt(i, 2).toCurrency(), rata);
            // Total is the row's rate times its article count, for example 3 x 12.5 = 37.5.
            QCOMPARE(rs.valueAt(i, 3).toCurrency(), rata * double(randuri[i]));
            // Only the primary row carries a currency, the session's EUR, because its tariff item
            // is flagged in currency; complementary rows store NULL.
            QCOMPARE(rs.valueAt(i, 4), primara ? Value(QStringLiteral("EUR")) : Value::null());
        }
    }

    // A failed split keeps the previous declarations, and an invoiced note or a note without a
    // tariff is refused without touching them.
    void splitIsAllOrNothing()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {});
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 5)));
        n.setNrArticoleDVI(4);
        QVERIFY(n.Articole2DVI());

        RecordingPresenter boxes;
        // Without the complementary item the split for 8 fails, and the earlier 1,3 rows remain.
        m_c.execute(QStringLiteral("DELETE FROM CV_Tarife_Articole_Fixe WHERE ID_ArticolFix = 5"));
        n.setNrArticoleDVI(8);
        QVERIFY(!n.Articole2DVI());
        QVERIFY(boxes.lastPrompt().endsWith(QStringLiteral(" in procedura Articole2DVI din Class Module cBLLNotaCalculatie Linia: 50")));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT group_concat(NrArticole) FROM CV_Nota_Calculatie_DVI")).toString(), QStringLiteral("1,3"));

        // An invoiced note keeps its declarations; no tariff, no split.
        OrderFixture::factura(m_c, n.Pk(), QStringLiteral("F1"));
        n.setNrArticoleDVI(1);
        QVERIFY(!n.Articole2DVI());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Nota de calculatie este inchisa"));
        // With the tariff cleared on a note that is still invoiced, the tariff prompt appears, so
        // the tariff check runs before the closed check.
        n.setID_Tarif(0);
        QVERIFY(!n.Articole2DVI());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Trebuie sa alegeti un tarif"));
        // Two rows remain, the original primary and complementary, untouched by every refusal.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI")).toInt(), 2);
    }

    // The "DVI" button's save: the article count and its declarations stand or fall together; a
    // refusal leaves the stored count, the old declarations and the property as they were.
    void countAndSplitInOneTransaction()
    {
        cBLLNotaCalculatie n;
        QVERIFY(notaCuDVI(n, 4));
        // Reads the stored article count, the commission and the declaration counts as one string,
        // so a partial write to any of them shows.
        const auto stored = [this] {
            return m_c.scalar(QStringLiteral("SELECT NrArticoleDVI || ':' || Comision || ':' || (SELECT group_concat(NrArticole) "
                                             "FROM CV_Nota_Calculatie_DVI) FROM CV_Nota_Calculatie")).toString();
        };
        QCOMPARE(stored(), QStringLiteral("4:0.0:1,3"));

        RecordingPresenter boxes;
        // before breaks one step of the save; after restores the database for the next case.
        struct Case { const char *name; std::function<void()> before; std::function<void()> after; QString message; };
        const QList<Case> cases = {
            {"tariff without the complementary item",
             [&] { m_c.executeScript(QStringLiteral("CREATE TEMP TABLE item5 AS SELECT * FROM CV_Tarife_Articole_Fixe "
                                                    "WHERE ID_ArticolFix = 5; DELETE FROM CV_Tarife_Articole_Fixe WHERE ID_ArticolFix = 5;")); },
             [&] { m_c.executeScript(QStringLiteral("INSERT INTO CV_Tarife_Articole_Fixe SELECT * FROM item5; DROP TABLE item5;")); },
             QStringLiteral(" in procedura UpdateArticole2DVI din Class Module cBLLNotaCalculatie Linia: 50")},
            {"a declaration row refused by the database",
             [&] { m_c.execute(QStringLiteral("CREATE TEMP TRIGGER plin BEFORE INSERT ON CV_Nota_Calculatie_DVI "
                                              "WHEN NEW.TipDVI = 'Complementara' BEGIN SELECT RAISE(ABORT, 'disc plin'); END")); },
             [&] { m_c.execute(QStringLiteral("DROP TRIGGER plin")); },
             QStringLiteral("disc plin in procedura UpdateArticole2DVI din Class Module cBLLNotaCalculatie Linia: 50")},
            {"invoiced meanwhile",
             [&] { OrderFixture::factura(m_c, n.Pk(), QStringLiteral("F1")); },
             [&] { m_c.execute(QStringLiteral("DELETE FROM CV_Factura_Note_Calculatie")); },
             QStringLiteral("Nota de calculatie este inchisa")},
        };
        for (const Case &c : cases) {
            c.before();
            n.setNrArticoleDVI(8);
            // The commission changes too, so a refused save must also leave the stored header
            // unwritten.
            n.setComision(money("99"));
            QVERIFY2(!n.UpdateArticole2DVI(), c.name);
            QVERIFY2(boxes.lastPrompt().endsWith(c.message), qPrintable(boxes.lastPrompt()));
            QCOMPARE(stored(), QStringLiteral("4:0.0:1,3"));
            // After a refusal the property falls back to the stored 4.
            QCOMPARE(n.NrArticoleDVI(), qint16(4));
            c.after();
        }
        n.setNrArticoleDVI(8);
        QVERIFY(n.UpdateArticole2DVI());
        // The successful save writes the header (count 8, commission 99) and replaces the
        // declarations with 1,3,3,1 in one go.
        QCOMPARE(stored(), QStringLiteral("8:99.0:1,3,3,1"));
    }

    // Rows opened while the note was open are refused, inside the write, once an invoice gathers
    // it: a changed, an added and a deleted row alike.
    void rowsOfAnInvoicedNoteStayAsBilled()
    {
        cBLLNotaCalculatie n;
        QVERIFY(notaCuDVI(n, 4));
        m_c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, Articol, Cant) VALUES (?, 'Transport', 1)"),
                    {Value(n.Pk())});
        // Both grids are opened while the note is still open; the invoice added after them must
        // still stop their writes.
        UpdatableRecordset dvi = n.GetDVI();
        UpdatableRecordset articole = n.GetArticole();
        OrderFixture::factura(m_c, n.Pk(), QStringLiteral("F1"));
        const QString before = m_c.scalar(QStringLiteral("SELECT (SELECT group_concat(Valoare) FROM CV_Nota_Calculatie_DVI) || '/' || "
                                                         "(SELECT group_concat(Articol || Cant) FROM CV_Nota_Calculatie_Articole)")).toString();
        const QList<std::pair<const char *, std::function<void()>>> writes = {
            {"changed", [&] { dvi.moveFirst(); dvi.setValue(QStringLiteral("Valoare"), Value(money("1"))); dvi.update(); }},
            {"added", [&] { articole.addNew(); articole.setValue(QStringLiteral("ID_NotaCalculatie"), Value(n.Pk()));
                            articole.setValue(QStringLiteral("Articol"), Value(QStringLiteral("Altul"))); articole.update(); }},
            {"deleted", [&] { articole.moveFirst(); articole.deleteCurrent(); }},
        };
        // Each write must throw TvError carrying ErrNotaInchisa rather than complete.
        for (const auto &[name, write] : writes) {
            try {
                write();
                QFAIL(name);
            } catch (const TvError &e) {
                QCOMPARE(e.number(), cBLLNotaCalculatie::ErrNotaInchisa);
                QCOMPARE(e.description(), QStringLiteral("Nota de calculatie este inchisa"));
            }
            // Discards the refused edit on both recordsets so the next write starts from a clean
            // state.
            dvi.abandonEdit();
            articole.abandonEdit();
        }
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT (SELECT group_concat(Valoare) FROM CV_Nota_Calculatie_DVI) || '/' || "
                                           "(SELECT group_concat(Articol || Cant) FROM CV_Nota_Calculatie_Articole)")).toString(), before);
        // The refused writes leave no transaction open on the connection.
        QVERIFY(!m_c.inTransaction());

        // Open again once the invoice lets it go.
        m_c.execute(QStringLiteral("DELETE FROM CV_Factura_Note_Calculatie"));
        // The same recordset, reused once the invoice link is removed, writes normally.
        dvi.moveFirst();
        dvi.setValue(QStringLiteral("Valoare"), Value(money("1")));
        dvi.update();
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Valoare FROM CV_Nota_Calculatie_DVI ORDER BY rowid")).toDouble(), 1.0);
    }

    // Loading maps NULL columns to empty values without defaults and rounds amounts to four
    // decimals; a missing key leaves the object's other properties as they were.
    void loadKeepsNullsAndMissesQuietly()
    {
        const qint32 comanda = OrderFixture::comanda(m_c, {});
        m_c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie (Nr, Data, ID_Comanda, ID_Beneficiar, ID_Tarif, ID_Deviza, "
                                   "Depozitare, Comision, HDComision, NrArticoleDVI) "
                                   "VALUES (NULL, '2026-03-05', ?, 10, 300, NULL, NULL, 1.23445, 1, 5)"), {Value(comanda)});
        const qint32 key = qint32(m_c.lastInsertRowId());
        cBLLNotaCalculatie n;
        Recordset rs;
        n.getNotaCalculatie(key, rs);
        QCOMPARE(n.Pk(), key);
        QCOMPARE(rs.recordCount(), 1);
        QVERIFY(n.ID_Deviza().isNull());   // not "0"
        QCOMPARE(n.Nr(), QString());
        QCOMPARE(n.Depozitare(), Currency());
        QCOMPARE(n.Comision(), money("1.2344"));   // four decimals, the half to even
        QCOMPARE(n.ID_Tarif(), 300);
        QCOMPARE(n.NrArticoleDVI(), qint16(5));
        QVERIFY(n.HDComision());
        // The object exposes the name of its key column through the dynamic property pkname.
        QCOMPARE(n.property(QStringLiteral("pkname")).toString(), QStringLiteral("ID_NotaCalculatie"));

        Recordset other;
        // A key that does not exist sets Pk to -1 and leaves the recordset empty (isNone), while
        // ID_Tarif keeps the previous load's value.
        n.getNotaCalculatie(key + 1, other);
        QCOMPARE(n.Pk(), -1);
        QVERIFY(other.isNone());
        QCOMPARE(n.ID_Tarif(), 300);
    }

    void updateWritesBackAndRefusesAnInvoicedNote()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {});
        cBLLNotaCalculatie n;
        RecordingPresenter boxes;
        QVERIFY(!n.Update());   // no note: no message
        QVERIFY(boxes.shown.isEmpty());
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 5)));
        n.setComision(money("1500.1234"));
        n.setHDDepozitare(true);
        // An empty currency string is stored as NULL, as the check below shows.
        n.setID_Deviza(Value(QString()));
        n.setNrArticoleDVI(3);
        // A different session user and a later clock: Update must stamp both on the row.
        gUserName = QStringLiteral("MARIA");
        Clock::setFixed(kNow.addSecs(3600));
        QVERIFY(n.Update());
        Recordset rs = m_c.query(QStringLiteral("SELECT Comision, HDDepozitare, ID_Deviza, NrArticoleDVI, UserName, DataValidare "
                                                "FROM CV_Nota_Calculatie"));
        QCOMPARE(rs.value(0).toDouble(), 1500.1234);
        QVERIFY(rs.value(1).toBool());
        QVERIFY(rs.value(2).isNull());
        QCOMPARE(rs.value(3).toInt(), 3);
        QCOMPARE(rs.value(4).toString(), QStringLiteral("MARIA"));
        QCOMPARE(rs.value(5).toDateTime(), kNow.addSecs(3600));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI")).toInt(), 0);   // no split by Update

        // Linking the note to an invoice closes it; Update is then refused and the stored
        // commission stays.
        OrderFixture::factura(m_c, n.Pk(), QStringLiteral("F1"));
        QVERIFY(n.EsteInchisa());
        n.setComision(money("1"));
        QVERIFY(!n.Update());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Nota de calculatie este inchisa"));
        QCOMPARE(boxes.shown.last().buttons, int(vbExclamation));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Comision FROM CV_Nota_Calculatie")).toDouble(), 1500.1234);
    }

    // A header save over what another workstation saved since the load is refused, within one
    // second too, by Update and by the declarations' count alike; reloaded, the note saves, and
    // again. A note deleted elsewhere is not written back.
    void saveRefusedOverAnotherWorkstationsChange()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {});
        cBLLNotaCalculatie a;
        a.setID_Tarif(tarif);
        QVERIFY(a.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 5)));
        const qint32 key = a.Pk();
        Recordset rs;
        // A second object loading the same note, as another workstation would.
        cBLLNotaCalculatie b;
        b.getNotaCalculatie(key, rs);
        RecordingPresenter boxes;
        b.setComision(money("7"));
        // b's save makes a's loaded copy stale.
        QVERIFY(b.Update());
        const auto stored = [&] { return m_c.scalar(QStringLiteral("SELECT Comision FROM CV_Nota_Calculatie")).toDouble(); };
        a.setComision(money("9"));
        // The clock stays fixed, so a's creation and b's save carry the same instant; a is refused
        // all the same.
        QVERIFY(!a.Update());
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("Redeschideti")), qPrintable(boxes.lastPrompt()));
        // The declarations' save is refused the same way and writes no rows.
        a.setNrArticoleDVI(4);
        QVERIFY(!a.UpdateArticole2DVI());
        QCOMPARE(stored(), 7.0);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI")).toInt(), 0);

        // Reloading refreshes a's view; it can then save, and save again, because its own save
        // does not make it stale.
        a.getNotaCalculatie(key, rs);
        a.setComision(money("9"));
        QVERIFY(a.Update());
        QVERIFY(a.Update());
        QCOMPARE(stored(), 9.0);
        boxes.clear();
        // Now b holds the stale view and is refused.
        QVERIFY(!b.Update());
        QCOMPARE(stored(), 9.0);

        // With the row deleted elsewhere, Update reports it gone and does not recreate it.
        m_c.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie"));
        boxes.clear();
        QVERIFY(!a.Update());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Nota de calculatie nu mai exista."));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt(), 0);
    }

    // A note without an assistance fee (an older row) reads and prints it as 0; printing writes
    // nothing, so the note loaded before the print still saves.
    void printWritesNothingAndTheNoteStillSaves()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {});
        cBLLNotaCalculatie scrisa;
        scrisa.setID_Tarif(tarif);
        QVERIFY(scrisa.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 5)));
        // Simulates an older row with no assistance fee.
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Asistenta = NULL"));

        cBLLNotaCalculatie n;
        Recordset rs;
        n.getNotaCalculatie(scrisa.Pk(), rs);
        QCOMPARE(n.Asistenta(), Currency());
        RecordingPresenter boxes;
        Recordset antet, linii;
        n.getPrintInfo(antet, linii);
        // The print header gives 0 rather than NULL for the missing fee, while the stored column
        // stays NULL.
        QCOMPARE(antet.value(QStringLiteral("Asistenta")).toDouble(), 0.0);
        QVERIFY(!antet.value(QStringLiteral("Asistenta")).isNull());
        QVERIFY(m_c.scalar(QStringLiteral("SELECT Asistenta FROM CV_Nota_Calculatie")).isNull());

        boxes.clear();
        n.setComision(money("12"));
        // Printing changed nothing that the stale-save check compares, so the note loaded before
        // the print still saves.
        QVERIFY2(n.Update(), qPrintable(boxes.lastPrompt()));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Comision FROM CV_Nota_Calculatie")).toDouble(), 12.0);
    }

    void deleteAsksRefusesAndRollsBack()
    {
        const qint32 tarif = OrderFixture::tarif(m_c, {});
        // Each case chooses whether the note has declarations, articles, both or neither, plus the
        // confirmation text expected; with neither, Delete asks nothing.
        struct Case { bool dvi; bool articol; QString question; };
        const QList<Case> cases = {
            {false, false, QString()},
            {true, false, QStringLiteral("Exista : DVI-uri  SIGUR DORITI SA STERGETI")},
            {false, true, QStringLiteral("Exista : Articole  SIGUR DORITI SA STERGETI")},
            {true, true, QStringLiteral("Exista : DVI-uri si Articole  SIGUR DORITI SA STERGETI")},
        };
        RecordingPresenter boxes;
        for (const Case &c : cases) {
            const qint32 comanda = OrderFixture::comanda(m_c, {});
            cBLLNotaCalculatie n;
            n.setID_Tarif(tarif);
            QVERIFY(n.AddFromComanda(comanda, QDate(2026, 3, 5)));
            const qint32 key = n.Pk();
            if (c.dvi) {
                n.setNrArticoleDVI(5);
                QVERIFY(n.Articole2DVI());
            }
            if (c.articol)
                m_c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, Articol) VALUES (?, 'X')"),
                            {Value(key)});
            boxes.clear();
            if (!c.question.isEmpty()) {
                // Answers No first, which deletes nothing and lets the Yes/No prompt be checked;
                // Yes then performs the real delete.
                boxes.answers = {vbNo};
                QVERIFY(!n.Delete());
                QCOMPARE(boxes.lastPrompt(), c.question);
                QCOMPARE(boxes.shown.last().buttons, int(vbYesNo));
                boxes.answers = {vbYes};
            }
            QVERIFY(n.Delete());
            // After a delete the object is reset to a new note with Pk 0.
            QCOMPARE(n.Pk(), 0);
            QCOMPARE(n.ID_Tarif(), tarif);   // Nou keeps the tariff
            // The note and both child tables are emptied for that key.
            for (const char *table : {"CV_Nota_Calculatie", "CV_Nota_Calculatie_DVI", "CV_Nota_Calculatie_Articole"})
                QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE ID_NotaCalculatie = ?").arg(QLatin1String(table)),
                                    {Value(key)}).toInt(), 0);
            cBLLComandaImport o;
            o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(comanda)});
            QVERIFY(!o.EsteInchisa());   // the order is open again
        }

        // An invoiced note with declarations: the question first, then the refusal.
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 5)));
        n.setNrArticoleDVI(2);
        QVERIFY(n.Articole2DVI());
        OrderFixture::factura(m_c, n.Pk(), QStringLiteral("F1"));
        boxes.clear();
        boxes.answers = {vbYes};
        // The question is still asked before the invoice refusal, so two boxes were shown.
        QVERIFY(!n.Delete());
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Nota de calculatie este facturata. Nu o puteti sterge"));
        QCOMPARE(boxes.shown.last().buttons, int(vbInformation));

        // A failure part-way leaves the note with all its rows.
        m_c.execute(QStringLiteral("DELETE FROM CV_Factura_Note_Calculatie"));
        // A trigger makes the declaration delete fail partway; the note and its two declaration
        // rows must remain, so the delete is undone as a whole.
        m_c.execute(QStringLiteral("CREATE TEMP TRIGGER refuz BEFORE DELETE ON CV_Nota_Calculatie_DVI "
                                   "BEGIN SELECT RAISE(ABORT, 'disc plin'); END"));
        boxes.answers = {vbYes};
        QVERIFY(!n.Delete());
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("disc plin in procedura Delete din Class Module cBLLNotaCalculatie")));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"), {Value(n.Pk())}).toInt(), 1);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = ?"), {Value(n.Pk())}).toInt(), 2);
        m_c.execute(QStringLiteral("DROP TRIGGER refuz"));
    }

    void printRecords()
    {
        // Handling is fixed at 30, the primary declaration 80 and the complementary 12.5 in lei,
        // and assistance 45 in lei; storage has no price, so it adds 0.
        const qint32 tarif = OrderFixture::tarif(m_c, {Item{}, Item{0, 0, 30, false}, Item{}, Item{}, Item{80, 0, 0, false},
                                                       Item{12.5, 0, 0, false}, Item{45, 0, 0, false}});
        // A request line whose reference appears as PozitieCT in the print header.
        const qint32 linie = OrderFixture::cerere(m_c, QStringLiteral("CT-9"), 1);
        OrderFixture::Comanda row;
        row.cerere = Value(linie);
        row.nr = QStringLiteral("C-3");
        // The intermediary's amount, printed as ManipulariAnterioare.
        row.valoareIntermediar = Value(100.25);
        cBLLNotaCalculatie n;
        RecordingPresenter boxes;
        Recordset antet;
        Recordset linii;
        // Printing with no note loaded asks the user to select one and leaves the header empty.
        n.getPrintInfo(antet, linii);
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Trebuie sa selectati o nota de calculatie"));
        QVERIFY(antet.isNone());

        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, row), QDate(2026, 3, 5)));
        // Seven articles split into the primary and two complementary rows of three.
        n.setNrArticoleDVI(7);   // primary, then two equal rows of three
        QVERIFY(n.Articole2DVI());
        m_c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, Articol, Cant, Pret, PretTotal) "
                                   "VALUES (?, 'Transport', 2, 10, 20)"), {Value(n.Pk())});
        // Values written past the object: the commission of 1000 must appear in the totals, and
        // the paid values of 777 must stay out.
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Comision = 1000, ValoriPlatite = 777"));
        OrderFixture::comanda(m_c, {});
        // A second order with its own note whose assistance is NULL; the header must still hold a
        // single record, and that NULL must stay NULL after printing.
        m_c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie (ID_Comanda, Asistenta) VALUES (2, NULL)"));
        OrderFixture::factura(m_c, n.Pk(), QStringLiteral("F-12"));

        n.getPrintInfo(antet, linii);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie WHERE Asistenta IS NULL")).toInt(), 1);
        QCOMPARE(antet.recordCount(), 1);
        const QList<QPair<QString, Value>> expected = {
            {"Beneficiar", Value(QStringLiteral("Client SA"))}, {"Comanda", Value(QStringLiteral("C-3"))},
            {"CODFISCAL", Value(QStringLiteral("RO123"))}, {"TELEFON", Value(QStringLiteral("021555"))},
            {"NrColete", Value(3)}, {"Greutate", Value(100.0)}, {"NrDocTransport", Value(QStringLiteral("AWB-1"))},
            {"PozitieCT", Value(QStringLiteral("CT-9"))}, {"ManipulariAnterioare", Value(100.25)},
            {"NrFactura", Value(QStringLiteral("F-12"))}, {"DeclarantVamal", Value(QStringLiteral("ION"))},
            {"DataComanda", Value(QDate(2026, 3, 2))}, {"Nr", Value(QStringLiteral("C-3"))},
            // Each amount with the currency its invoice bills it in: the assistance as its tariff
            // marked it (here in lei), the commission as the session's setting marked it.
            {"DevizaDepozitare", Value(QStringLiteral("LEI"))}, {"DevizaManipulare", Value(QStringLiteral("LEI"))},
            {"DevizaComision", Value(QStringLiteral("EUR"))}, {"DevizaAsistenta", Value(QStringLiteral("LEI"))},
            {"DevizaManipulariAnterioare", Value(QStringLiteral("LEI"))}, {"DevizaValoriPlatite", Value(QStringLiteral("LEI"))},
        };
        // Compared as Value, so type and content must both match; a failure message shows the
        // column and what was read.
        for (const auto &[column, value] : expected)
            QVERIFY2(antet.value(column) == value, qPrintable(column + QLatin1Char(' ') + antet.value(column).toString()));
        // The header has no single Total column; totals are computed per currency below.
        QVERIFY(antet.fieldIndex(QStringLiteral("Total")) < 0);

        // The article line comes first, then the declarations in stored order; each line's Deviza
        // column names its currency.
        QCOMPARE(linii.recordCount(), 4);
        const QList<std::tuple<QString, double, double>> lines = {
            {"Transport", 2, 20}, {"DVI Primara", 1, 80}, {"DVI Complementara", 3, 37.5}, {"DVI Complementara", 3, 37.5}};
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(linii.valueAt(i, 1).toString(), std::get<0>(lines[i]));
            QCOMPARE(linii.valueAt(i, 2).toDouble(), std::get<1>(lines[i]));
            QCOMPARE(linii.valueAt(i, 4).toDouble(), std::get<2>(lines[i]));
            QCOMPARE(linii.valueAt(i, linii.fieldIndex(QStringLiteral("Deviza"))).toString(), QStringLiteral("LEI"));
        }
        // The total per currency: 20 articles + 80 + 6 x 12.5 declarations + 30 handling + 0 storage
        // + 100.25 paid + the assistance of 45 (its tariff's fee in lei) in lei, the commission of
        // 1000 in EUR; the note's own paid values (777) stay out.
        const auto totaluri = [&] {
            // Flattens the per-currency totals into "currency amount" strings, in the order
            // getTotaluriTiparire returns them.
            QStringList out;
            for (const cBLLNotaCalculatie::TotalDeviza &t : cBLLNotaCalculatie::getTotaluriTiparire(antet, linii))
                out << t.Deviza + QLatin1Char(' ') + QString::number(t.Suma.toDouble());
            return out;
        };
        QCOMPARE(totaluri(), (QStringList{"LEI 350.25", "EUR 1000"}));
        // textTotaluri writes each total with a comma for decimals, dots for thousands and two
        // decimals, one currency per line.
        QCOMPARE(cBLLNotaCalculatie::textTotaluri(cBLLNotaCalculatie::getTotaluriTiparire(antet, linii)),
                 QStringLiteral("350,25 LEI\n1.000,00 EUR"));

        // Handling, the articles and the declarations in EUR, the intermediary in USD: no currency is
        // added to another, each line says its own.
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET HDManipulare = 1"));
        // Marks the article lines as billed in the note's currency.
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie_Articole SET HDDeviza = 1"));
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie_DVI SET ID_Deviza = 'EUR' WHERE TipDVI = 'Primara'"));
        m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET ID_DevizaIntermediar = 'USD'"));
        // Reprints after the flag changes: handling, the article and the primary declaration
        // follow the note's EUR, and the intermediary follows its USD.
        n.getPrintInfo(antet, linii);
        QCOMPARE(antet.value(QStringLiteral("DevizaManipulare")).toString(), QStringLiteral("EUR"));
        QCOMPARE(antet.value(QStringLiteral("DevizaManipulariAnterioare")).toString(), QStringLiteral("USD"));
        QStringList devize;
        for (int i = 0; i < linii.recordCount(); ++i)
            devize << linii.valueAt(i, linii.fieldIndex(QStringLiteral("Deviza"))).toString();
        QCOMPARE(devize, (QStringList{"EUR", "EUR", "LEI", "LEI"}));
        // LEI keeps the two complementary rows and the assistance, 37.5 + 37.5 + 45 = 120; EUR
        // gathers 1000 + 30 + 20 + 80 = 1130.
        QCOMPARE(totaluri(), (QStringList{"LEI 120", "EUR 1130", "USD 100.25"}));

        // A note in lei bills every amount in lei, whatever its flags.
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET ID_Deviza = ' lei '"));
        // The note's currency is stored with spaces and in lower case, yet still counts as lei.
        n.getPrintInfo(antet, linii);
        QCOMPARE(antet.value(QStringLiteral("DevizaAsistenta")).toString(), QStringLiteral("LEI"));
        // Amounts chosen by flags fold into lei, 20 + 75 + 30 + 45 + 1000 = 1170, while the
        // primary row keeps its own stated EUR and the intermediary its USD.
        QCOMPARE(totaluri(), (QStringList{"LEI 1170", "EUR 80", "USD 100.25"}));
    }

    // Controls2Prop reads child controls of the form by name into the matching properties;
    // boundControl adds each child with the property to read and its text.
    void controlsOfTheWindow()
    {
        QObject form;
        // Text with dots for thousands and a comma for decimals, read as 1234.56.
        boundControl(&form, QStringLiteral("bDepozitare"), QString(), "Text", QStringLiteral("1.234,56"));
        boundControl(&form, QStringLiteral("bComision"), QString(), "Text", QString());
        // An amount that cannot be parsed produces the only error box, and the other controls are
        // still read.
        boundControl(&form, QStringLiteral("bAsistenta"), QString(), "Text", QStringLiteral("abc"));
        boundControl(&form, QStringLiteral("bHDDepozitare"), QString(), "Text", QStringLiteral("True"));
        // An empty text clears a property set earlier to zero or NULL rather than keeping the old
        // value.
        boundControl(&form, QStringLiteral("bNrArticoleDVI"), QString(), "Text", QString());
        boundControl(&form, QStringLiteral("bID_Deviza"), QStringLiteral("Text;"), "Text", QString());
        // A control with no matching property adds no further box.
        boundControl(&form, QStringLiteral("bNuExista"), QString(), "Text", QStringLiteral("x"));
        cBLLNotaCalculatie n;
        n.setComision(money("5"));
        n.setNrArticoleDVI(4);
        n.setID_Deviza(Value(QStringLiteral("EUR")));
        RecordingPresenter boxes;
        n.Controls2Prop(&form);
        QCOMPARE(n.Depozitare(), money("1234.56"));
        QCOMPARE(n.Comision(), Currency());
        QVERIFY(n.HDDepozitare());
        QCOMPARE(n.NrArticoleDVI(), qint16(0));
        QVERIFY(n.ID_Deviza().isNull());
        QCOMPARE(boxes.shown.size(), 1);   // the one bad control, the others still read
        QVERIFY(boxes.lastPrompt().endsWith(QStringLiteral(" in procedura BoundControl din Class Module cBLLNotaCalculatie Linia: 10")));
    }

    // Declaration and article grids write back by rowid, so rows with identical values can each be
    // changed on their own.
    void gridsWriteRowsBackByRowid()
    {
        cBLLNotaCalculatie n;
        // Seven articles give a primary row and two identical complementary rows.
        QVERIFY(notaCuDVI(n, 7));
        UpdatableRecordset dvi = n.GetDVI();
        QCOMPARE(dvi.recordCount(), 3);
        dvi.moveLast();   // the second of two equal rows
        dvi.setValue(QStringLiteral("Valoare"), Value(money("15")));
        // Only the last row changes, even though its twin holds the same values.
        dvi.update();
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT group_concat(Valoare) FROM (SELECT Valoare FROM CV_Nota_Calculatie_DVI "
                                           "ORDER BY rowid)")).toString(), QStringLiteral("80,12.5,15"));

        UpdatableRecordset articole = n.GetArticole();
        articole.addNew();
        articole.setValue(QStringLiteral("ID_NotaCalculatie"), Value(n.Pk()));
        articole.setValue(QStringLiteral("Articol"), Value(QStringLiteral("Transport")));
        articole.update();
        // A second article row identical to the first, so only the rowid tells them apart.
        articole.addNew();
        articole.setValue(QStringLiteral("ID_NotaCalculatie"), Value(n.Pk()));
        articole.setValue(QStringLiteral("Articol"), Value(QStringLiteral("Transport")));
        articole.update();
        articole.moveFirst();
        // Deleting the first row leaves exactly one of the two.
        articole.deleteCurrent();
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_Articole")).toInt(), 1);
    }

private:
    // A note of a new order priced by a tariff whose primary declaration is 80 and complementary
    // 12.5 an article, its articles split over declarations as the "DVI" button does.
    bool notaCuDVI(cBLLNotaCalculatie &n, qint16 articole)
    {
        // Item five carries the primary fee and item six the complementary one; the others are
        // left empty.
        n.setID_Tarif(OrderFixture::tarif(m_c, {Item{}, Item{}, Item{}, Item{}, Item{80, 0, 0, false}, Item{12.5, 0, 0, false}}));
        // A refused creation ends the helper early, so the caller's QVERIFY fails there.
        if (!n.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 5)))
            return false;
        n.setNrArticoleDVI(articole);
        // Saves the count and the split together, as countAndSplitInOneTransaction checks.
        return n.UpdateArticole2DVI();
    }

    // Database fixture, prepared once per run in initTestCase.
    CompanyFixture m_db;
    // Reassigned by init before each slot and used by the slots' direct queries.
    Connection m_c;
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(tst_cBLLNotaCalculatie)
#include "tst_cBLLNotaCalculatie.moc"
