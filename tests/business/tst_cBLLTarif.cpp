/*
 * Tests the tariff object cBLLTarif together with the Module1 price lookups that read its article
 * lines. Each test takes a fresh company database, adds articles to G_ARTMAG and creates tariffs
 * through addTariff as the editing window would, then checks the header table CV_TARIF and the two
 * line tables, CV_Tarife_Articole and CV_Tarife_Articole_Fixe, directly with SQL. Globals such as
 * gUserName and the gDen names, and the Clock, are set by the tests themselves. init resets the
 * Session and clears m_presenter, which collects the messages shown, so message counts start at
 * zero. Locking, concurrent change and rollback are checked through refused saves, thrown TvError
 * and the recorded prompts.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "DataError.h"
#include "Module1Tarife.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cBLLTarif.h"

#include <QtTest>

namespace {

// A line of tariff 1 for article "A1"; Null where a column is given as Null.
void line(const Connection &c, const Value &tarif, const Value &cantMax, const Value &pret, bool inValuta = false)
{
    // Always tariff 1 and article A1, so each lookup case needs a fresh database to hold a single
    // row.
    c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Tarif, ID_Articol, Denumire, Tarif, CantMax, PretStandard, InValuta)"
                             " VALUES (1, 'A1', 'Articol', ?, ?, ?, ?)"),
              {tarif, cantMax, pret, Value(inValuta)});
}

void article(const Connection &c, const QString &code, const QString &name, const QString &um = QStringLiteral("BUC"))
{
    // Registers an article; tariffs created afterwards get one line for it.
    c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, UM) VALUES (?, ?, ?)"), {Value(code), Value(name), Value(um)});
}

qint64 count(const Connection &c, const QString &sql, const QList<Value> &params = {})
{
    // Turns a one-value SELECT into a number to compare; a Null answer reads as 0.
    return c.scalar(sql, params).toLongLong();
}

// A tariff saved through the object, as the window saves it.
qint32 addTariff(const QString &name, const QDate &start, bool closed = false, bool isPublic = true,
                 const QString &user = QStringLiteral("ION"))
{
    // Only the fields the tests vary are set; a failed Add stops the whole run with qFatal, so
    // callers never get an unset ID.
    cBLLTarif t;
    t.setObservatii(name);
    t.setDataInceput(start);
    t.setInchis(closed);
    t.setIsPublic(isPublic);
    t.setUserName(user);
    if (!t.Add())
        qFatal("Add failed");
    return t.ID();
}

}

class tst_cBLLTarif : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_db.prepare(); }

    void init()
    {
        // Session and the recorded messages are shared across tests, so each test starts with
        // neither.
        Session::reset();
        m_presenter.clear();
    }

    void lineValueRule_data()
    {
        QTest::addColumn<Value>("tarif");
        QTest::addColumn<Value>("cantMax");
        QTest::addColumn<Value>("pret");
        QTest::addColumn<double>("cantitate");
        QTest::addColumn<QString>("expected");
        const Value null = Value::null();
        // Up to CantMax a line costs PretStandard; above it the excess is charged at Tarif: 20
        // gives 100 + (20 - 10) x 5 = 150, 10.5 gives 100 + 0.5 x 5 = 102.5, and a negative
        // quantity stays at 100.
        QTest::newRow("below CantMax") << Value(5) << Value(10) << Value(100) << 4.0 << "100";
        QTest::newRow("at CantMax") << Value(5) << Value(10) << Value(100) << 10.0 << "100";
        QTest::newRow("above CantMax") << Value(5) << Value(10) << Value(100) << 20.0 << "150";
        QTest::newRow("fractional excess") << Value(5) << Value(10) << Value(100) << 10.5 << "102.5";
        QTest::newRow("negative quantity") << Value(5) << Value(10) << Value(100) << -3.0 << "100";
        // With CantMax and PretStandard at 0 the whole quantity is excess: 4 x 2.5 = 10.
        QTest::newRow("plain unit price") << Value(2.5) << Value(0) << Value(0) << 4.0 << "10";
        QTest::newRow("all zero") << Value(0) << Value(0) << Value(0) << 1000.0 << "0";
        // A Null column counts as 0: Null Tarif leaves 100, Null CantMax makes all 3 units excess
        // (100 + 3 x 5 = 115), Null PretStandard gives 0 + 10 x 5 = 50.
        QTest::newRow("Null Tarif") << null << Value(10) << Value(100) << 20.0 << "100";
        QTest::newRow("Null CantMax") << Value(5) << null << Value(100) << 3.0 << "115";
        QTest::newRow("Null PretStandard") << Value(5) << Value(10) << null << 20.0 << "50";
        QTest::newRow("all Null") << null << null << null << 7.0 << "0";
        // The quantity and the excess are the decimals stored: 0.3 - 0.1 is 0.2, never a single's
        // 0.2000000179 (2000.0002), and 519.34 x 2 is 1038.68, never 519.34002685... x 2 (1038.6801).
        QTest::newRow("exact excess") << Value(10000) << Value(0.1) << Value(0) << 0.3 << "2000";
        QTest::newRow("two decimals a single misses") << Value(2) << Value(0) << Value(0) << 519.34 << "1038.68";
        QTest::newRow("an excess a single misses") << Value(2) << Value(10) << Value(100) << 519.34 << "1118.68";
        // The result keeps four decimals and rounds a half to the even digit: 0.0003 x 0.5 =
        // 0.00015 becomes 0.0002, 0.00025 also 0.0002, 0.00005 becomes 0 and 0.00035 becomes
        // 0.0004.
        QTest::newRow("half up to even") << Value(0.0003) << Value(10) << Value(0) << 10.5 << "0.0002";
        QTest::newRow("half down to even") << Value(0.0005) << Value(10) << Value(0) << 10.5 << "0.0002";
        QTest::newRow("half to zero") << Value(0.0001) << Value(10) << Value(0) << 10.5 << "0";
        QTest::newRow("above a half") << Value(0.0007) << Value(10) << Value(0) << 10.5 << "0.0004";
        // 4.9765 x 1.5 is 7.46475, a true half (7.4647499999999996 as a double product).
        QTest::newRow("a half the double misses") << Value(4.9765) << Value(10) << Value(0) << 11.5 << "7.4648";
    }
    void lineValueRule()
    {
        QFETCH(Value, tarif);
        QFETCH(Value, cantMax);
        QFETCH(Value, pret);
        QFETCH(double, cantitate);
        QFETCH(QString, expected);
        // Each row gets its own fresh database because line always writes tariff 1, article A1.
        const Connection c = m_db.fresh();
        line(c, tarif, cantMax, pret);
        QCOMPARE(Module1::GetTarifCantitate(1, QStringLiteral("A1"), cantitate).toString(), expected);
        // The article code matches whatever its letter case.
        QCOMPARE(Module1::GetTarifCantitate(1, QStringLiteral("a1"), cantitate).toString(), expected);
    }

    void unitPriceAndFlag()
    {
        const Connection c = m_db.fresh();
        // A four-decimal unit price and InValuta true come back unchanged, through the Currency
        // result and the out flag.
        line(c, Value(12.3456), Value(0), Value(0), true);
        bool inValuta = false;
        QCOMPARE(Module1::GetTarifArticol(1, QStringLiteral("A1"), inValuta), Currency::fromString(QStringLiteral("12.3456")));
        QVERIFY(inValuta);

        c.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET Tarif=NULL, InValuta=0"));
        // A Null Tarif reads as an empty Currency, and the flag is overwritten with the stored 0
        // rather than kept at its earlier true.
        QCOMPARE(Module1::GetTarifArticol(1, QStringLiteral("A1"), inValuta), Currency());
        QVERIFY(!inValuta);

        // A code that would break a pasted statement is only a value.
        c.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET ID_Articol=?, Tarif=7"), {Value(QStringLiteral("X' OR '1'='1"))});
        QCOMPARE(Module1::GetTarifArticol(1, QStringLiteral("X' OR '1'='1"), inValuta), Currency::fromInt(7));
    }

    void missingLineFailsToTheCaller()
    {
        const Connection c = m_db.fresh();
        line(c, Value(5), Value(0), Value(0));
        bool inValuta = true;
        // A wrong article on an existing tariff and a right article on a missing tariff both count
        // as a missing line.
        for (const auto &[tariff, code] : {std::pair{1, "B2"}, std::pair{2, "A1"}}) {
            try {
                Module1::GetTarifCantitate(tariff, QString::fromLatin1(code), 1);
                QFAIL("a missing line must fail");
            } catch (const TvError &e) {
                // Each lookup throws TvError with number 3021 rather than returning a zero price.
                QCOMPARE(e.number(), 3021L);
            }
            try {
                Module1::GetTarifArticol(tariff, QString::fromLatin1(code), inValuta);
                QFAIL("a missing line must fail");
            } catch (const TvError &e) {
                QCOMPARE(e.number(), 3021L);
            }
        }
        QVERIFY(inValuta);   // untouched
        // The failure is left to the caller: nothing is shown to the user.
        QVERIFY(m_presenter.shown.isEmpty());
    }

    void addSeedsFixedItemsAndArticleLines()
    {
        const Connection c = m_db.fresh();
        gDenDepozitare = QStringLiteral("Depozitare d'Or");   // bound, so an apostrophe is only a letter
        gDenManipulare = QStringLiteral("Manipulare");
        gDenComision = QStringLiteral("Comision");
        gDenAsistenta = QStringLiteral("Asistenta vamala");
        // The fixed clock lets DataValidare be compared exactly.
        const QDateTime moment(QDate(2026, 12, 12), QTime(9, 0));
        Clock::setFixed(moment);

        // A company without articles: the seven fixed rows and no line.
        const qint32 first = addTariff(QString(), QDate(2026, 1, 1));
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole_Fixe WHERE ID_Tarif=?"), {Value(first)}), 7);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole WHERE ID_Tarif=?"), {Value(first)}), 0);

        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"));
        article(c, QStringLiteral("A2"), QStringLiteral("Transport"));
        cBLLTarif t;
        // No observations, no IsPublic and an empty currency code: the stored header must hold
        // Null for the empty texts and false for IsPublic.
        t.setDataInceput(QDate(2026, 2, 1));
        t.setUserName(QStringLiteral("ION"));
        t.setID_Deviza(Value(QString()));
        QVERIFY(t.Add());
        // Keys grow with each Add.
        QVERIFY(t.ID() > first);

        Recordset head = c.query(QStringLiteral("SELECT * FROM CV_TARIF WHERE ID_Tarif=?"), {Value(t.ID())});
        QVERIFY(head.value(QStringLiteral("Observatii")).isNull());
        QVERIFY(head.value(QStringLiteral("ID_Deviza")).isNull());
        QCOMPARE(head.value(QStringLiteral("UserName")).toString(), QStringLiteral("ION"));
        // Add stamps DataValidare with the clock's time.
        QCOMPARE(head.value(QStringLiteral("DataValidare")).toDateTime(), moment);
        QCOMPARE(head.value(QStringLiteral("IsPublic")).toBool(), false);

        Recordset fixed = c.query(QStringLiteral("SELECT ID_ArticolFix, Denumire, Tarif, CantMax, PretStandard, InValuta"
                                                 " FROM CV_Tarife_Articole_Fixe WHERE ID_Tarif=? ORDER BY ID_Asociere"),
                                  {Value(t.ID())});
        // The first three names and the last come from the gDen globals, the apostrophe kept as
        // written; the middle three are fixed texts.
        const QStringList names = {QStringLiteral("Depozitare d'Or"), QStringLiteral("Manipulare"), QStringLiteral("Comision"),
                                   QStringLiteral("NrZileGratuiteMagazinaj"), QStringLiteral("DVI Primara"),
                                   QStringLiteral("DVI Complementara"), QStringLiteral("Asistenta vamala")};
        // ID_ArticolFix runs from 0 to 6 in ID_Asociere order, and every amount and flag starts at
        // 0.
        for (int i = 0; i < 7; ++i, fixed.moveNext()) {
            QCOMPARE(fixed.value(0).toInt(), i);
            QCOMPARE(fixed.value(1).toString(), names[i]);
            for (int col = 2; col <= 5; ++col)
                QCOMPARE(fixed.value(col).toDouble(), 0.0);
        }
        QVERIFY(fixed.eof());

        Recordset lines = c.query(QStringLiteral("SELECT ID_Articol, Denumire, Tarif, CantMax, PretStandard, InValuta"
                                                 " FROM CV_Tarife_Articole WHERE ID_Tarif=? ORDER BY ID_Articol"),
                                  {Value(t.ID())});
        // One line per article, ordered by code, so A1 comes first.
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.value(1).toString(), QStringLiteral("Vamuire"));
        QCOMPARE(lines.value(5).toBool(), false);
        // A new line is all zero, so even 50 units price at 0.
        QCOMPARE(Module1::GetTarifCantitate(t.ID(), QStringLiteral("A2"), 50), Currency());
        // The class has no cleanup, so a test that fixes the clock resets it itself.
        Clock::reset();
    }

    void failingSeedLeavesNothing()
    {
        const Connection c = m_db.fresh();
        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"));
        const qint32 before = addTariff(QStringLiteral("Vechi"), QDate(2026, 1, 1));
        // A trigger that aborts every insert into the article lines makes the seeding of a new
        // tariff fail partway.
        c.execute(QStringLiteral("CREATE TRIGGER tst_fail BEFORE INSERT ON CV_Tarife_Articole"
                                 " BEGIN SELECT RAISE(ABORT, 'linie refuzata'); END"));
        cBLLTarif t;
        t.GetTarif(before);
        t.setObservatii(QStringLiteral("Nou"));
        // Add on an object loaded from an existing tariff creates a new one; here it must fail as
        // a whole.
        QVERIFY(!t.Add());
        QCOMPARE(t.ID(), before);   // still the tariff held before, not a key that was rolled back
        // Exactly one error message, in the form that names Add and cBLLTarif, is shown.
        QCOMPARE(m_presenter.shown.size(), 1);
        QVERIFY(m_presenter.lastPrompt().startsWith(QStringLiteral("Eroare ")));
        QVERIFY(m_presenter.lastPrompt().contains(QStringLiteral(" in procedura Add din Class cBLLTarif Linia: ")));
        // The counts are those of the first tariff alone, its header, seven fixed rows and A1
        // line, so nothing of the failed Add remains and no transaction stays open.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_TARIF")), 1);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole_Fixe")), 7);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole")), 1);
        QVERIFY(!c.inTransaction());
    }

    void tariffListOpenOrAllNewestFirst()
    {
        m_db.fresh();
        const qint32 old = addTariff(QStringLiteral("Vechi"), QDate(2025, 1, 1));
        const qint32 closed = addTariff(QStringLiteral("Inchis"), QDate(2026, 6, 1), true);
        const qint32 newest = addTariff(QStringLiteral("Nou"), QDate(2026, 9, 1));
        const qint32 undated = addTariff(QStringLiteral("Fara data"), QDate());
        cBLLTarif t;
        // Reads the ID_Tarif column in recordset order.
        auto ids = [](Recordset rs) {
            QList<qint32> out;
            for (; !rs.eof(); rs.moveNext())
                out.append(rs.value(QStringLiteral("ID_Tarif")).toInt());
            return out;
        };
        // Open tariffs come newest DataInceput first, the undated one last; the closed one appears
        // only when asked for.
        QCOMPARE(ids(t.GetTarife()), (QList<qint32>{newest, old, undated}));
        QCOMPARE(ids(t.GetTarife(true)), (QList<qint32>{newest, closed, old, undated}));
        // The pick lists offer the open ones by name.
        Recordset pick = cBLLTarif::TarifeDeschise();
        QCOMPARE(pick.fieldCount(), 2);
        // The pick list has two columns and orders by name, so the undated tariff, named Fara
        // data, leads.
        QCOMPARE(ids(pick), (QList<qint32>{undated, newest, old}));
    }

    void loadUpdateAndNullForEmptyTexts()
    {
        const Connection c = m_db.fresh();
        // gUserName is the current user; addTariff still writes the owner it is given.
        gUserName = QStringLiteral("ION");
        const qint32 id = addTariff(QStringLiteral("Aerian"), QDate(2026, 3, 1), false, false);
        cBLLTarif t;
        t.GetTarif(id);
        QCOMPARE(t.ID(), id);
        QCOMPARE(t.Observatii(), QStringLiteral("Aerian"));
        QCOMPARE(t.DataInceput(), QDate(2026, 3, 1));
        QVERIFY(!t.IsPublic());
        QVERIFY(t.ID_Deviza().isNull());

        // An empty text is written as Null, not as an empty string.
        t.setObservatii(QString());
        t.setID_Deviza(Value(QStringLiteral("EUR")));
        t.setInchis(true);
        QVERIFY(t.Update());
        Recordset rs = c.query(QStringLiteral("SELECT Observatii, ID_Deviza, Inchis FROM CV_TARIF WHERE ID_Tarif=?"), {Value(id)});
        QVERIFY(rs.value(0).isNull());
        QCOMPARE(rs.value(1).toString(), QStringLiteral("EUR"));
        QVERIFY(rs.value(2).toBool());

        // A tariff that is not there leaves the values of the one loaded before.
        t.GetTarif(id + 100);
        QCOMPARE(t.ID(), id);
        QVERIFY(t.Inchis());

        // An update of no row is refused and fails.
        t.setID(id + 100);
        QVERIFY(!t.Update());
        // The refusal is shown to the user with this exact text.
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Tariful nu mai exista."));
    }

    // A save over what another workstation saved since the load is refused, within one second
    // too; reloaded, the tariff saves, and again. A tariff deleted elsewhere is neither saved nor
    // deleted, and no line of it is written.
    void changedOrDeletedElsewhere()
    {
        const Connection c = m_db.fresh();
        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"));
        gUserName = QStringLiteral("ION");
        // With the clock fixed, b's save and a's later attempt share one time, which is the case
        // the refusal must still catch.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)));
        const qint32 id = addTariff(QStringLiteral("Aerian"), QDate(2026, 3, 1));
        const auto stored = [&] {
            return c.scalar(QStringLiteral("SELECT Observatii FROM CV_TARIF WHERE ID_Tarif=?"), {Value(id)}).toString();
        };
        cBLLTarif a;
        a.GetTarif(id);
        cBLLTarif b;
        // a and b load the same state; b saves first, so a's save would overwrite a change it has
        // not seen.
        b.GetTarif(id);
        b.setObservatii(QStringLiteral("B"));
        QVERIFY(b.Update());
        a.setObservatii(QStringLiteral("A"));
        QVERIFY(!a.Update());
        // The refusal asks the user to reopen the tariff.
        QVERIFY2(m_presenter.lastPrompt().contains(QStringLiteral("Redeschideti")), qPrintable(m_presenter.lastPrompt()));
        QCOMPARE(stored(), QStringLiteral("B"));
        // Reloading takes in b's change; two saves in a row then succeed, so a save does not count
        // itself as a change made elsewhere.
        a.GetTarif(id);
        a.setObservatii(QStringLiteral("A"));
        QVERIFY(a.Update());
        QVERIFY(a.Update());
        QCOMPARE(stored(), QStringLiteral("A"));

        // Lines are read while the tariff still exists, to be written after it is gone.
        UpdatableRecordset lines = a.GetArticole();
        m_presenter.clear();
        cBLLTarif d;
        d.GetTarif(id);
        // A third object deletes the tariff; a's save and delete are then both refused with the
        // same message.
        QVERIFY(d.Delete());
        QVERIFY(!a.Update());
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Tariful nu mai exista."));
        m_presenter.clear();
        QVERIFY(!a.Delete());
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Tariful nu mai exista."));
        lines.addNew();
        lines.setValue(QStringLiteral("ID_Tarif"), Value(id));
        lines.setValue(QStringLiteral("ID_Articol"), Value(QStringLiteral("A1")));
        // Writing the new line throws TvError with that text instead of adding a line with no
        // tariff.
        try {
            lines.update();
            QFAIL("a line of a deleted tariff was written");
        } catch (const TvError &e) {
            QCOMPARE(e.description(), QStringLiteral("Tariful nu mai exista."));
        }
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole WHERE ID_Tarif=?"), {Value(id)}), 0);
        // The deletion removed the only header.
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM CV_TARIF")), 0);
        Clock::reset();
    }

    void lockRefusesAnotherUsersPrivateTariff()
    {
        const Connection c = m_db.fresh();
        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"));
        // Two tariffs of the same owner, one private and one public; another user then tries to
        // change each.
        const qint32 priv = addTariff(QStringLiteral("Al lui Ion"), QDate(2026, 1, 1), false, false, QStringLiteral("ION"));
        const qint32 pub = addTariff(QStringLiteral("Public"), QDate(2026, 1, 1), false, true, QStringLiteral("ION"));

        gUserName = QStringLiteral("MARIA");
        cBLLTarif t;
        t.GetTarif(priv);
        t.setObservatii(QStringLiteral("schimbat"));
        t.setUserName(gUserName);
        // Update and Delete of another owner's private tariff are both refused, one exclamation
        // message each, the last naming the owner.
        QVERIFY(!t.Update());
        QVERIFY(!t.Delete());
        QCOMPARE(m_presenter.shown.size(), 2);
        QVERIFY(m_presenter.lastPrompt().contains(QStringLiteral("ION")));
        QCOMPARE(m_presenter.shown.last().buttons, int(vbExclamation));
        // Neither the header text nor the seven fixed rows changed, and no transaction is left
        // open.
        QCOMPARE(c.scalar(QStringLiteral("SELECT Observatii FROM CV_TARIF WHERE ID_Tarif=?"), {Value(priv)}).toString(),
                 QStringLiteral("Al lui Ion"));
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole_Fixe WHERE ID_Tarif=?"), {Value(priv)}), 7);
        QVERIFY(!c.inTransaction());

        // A public tariff is anyone's.
        cBLLTarif p;
        p.GetTarif(pub);
        p.setUserName(gUserName);
        // A public tariff saves for any user.
        QVERIFY(p.Update());

        // The owner, whatever the letter case of the name.
        gUserName = QStringLiteral("ion");
        t.setUserName(QStringLiteral("ION"));
        // With the owner's name in another case the save and the delete go through, and the header
        // is gone.
        QVERIFY(t.Update());
        QVERIFY(t.Delete());
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_TARIF WHERE ID_Tarif=?"), {Value(priv)}), 0);

        // A Null public flag does not lock; a private tariff with a Null owner locks out a named
        // user; an owner stored with spaces and in another case still matches the user.
        QVERIFY(!cBLLTarif::BlocatPentru(Value::null(), Value(QStringLiteral("ION")), QStringLiteral("MARIA")));
        QVERIFY(cBLLTarif::BlocatPentru(Value(false), Value::null(), QStringLiteral("MARIA")));
        QVERIFY(!cBLLTarif::BlocatPentru(Value(false), Value(QStringLiteral(" Ion ")), QStringLiteral("ION")));
    }

    void deleteRemovesTheTariffFromAllThreeTables()
    {
        const Connection c = m_db.fresh();
        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"));
        article(c, QStringLiteral("A2"), QStringLiteral("Transport"));
        const qint32 gone = addTariff(QStringLiteral("Sters"), QDate(2026, 1, 1));
        const qint32 kept = addTariff(QStringLiteral("Ramas"), QDate(2026, 1, 1));

        // Delete on an object that loaded nothing fails without a message.
        cBLLTarif empty;
        QVERIFY(!empty.Delete());
        QVERIFY(m_presenter.shown.isEmpty());

        cBLLTarif t;
        t.GetTarif(gone);
        QVERIFY(t.Delete());
        QCOMPARE(t.ID(), gone);   // the object keeps its values
        // Only rows of the deleted key go, from each of the three tables; the other tariff keeps
        // its rows.
        for (const char *table : {"CV_TARIF", "CV_Tarife_Articole", "CV_Tarife_Articole_Fixe"}) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_Tarif=?").arg(QLatin1String(table));
            QCOMPARE(count(c, sql, {Value(gone)}), 0);
            QVERIFY(count(c, sql, {Value(kept)}) > 0);
        }
    }

    void lineRecordsetsWriteThrough()
    {
        const Connection c = m_db.fresh();
        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"));
        cBLLTarif t;
        t.GetTarif(addTariff(QStringLiteral("T"), QDate(2026, 1, 1)));
        // The seven fixed rows come back as an editable recordset; the last one is ID_ArticolFix
        // 6.
        UpdatableRecordset fixed = t.GetArticoleFixe();
        QCOMPARE(fixed.recordCount(), 7);
        fixed.moveLast();
        QCOMPARE(fixed.value(QStringLiteral("ID_ArticolFix")).toInt(), 6);
        fixed.setValue(QStringLiteral("Tarif"), Value(25));
        // update writes the edited row to its table at once, as the counts below read back.
        fixed.update();
        UpdatableRecordset lines = t.GetArticole();
        // The line recordset starts on its first row, A1, the only article here.
        lines.setValue(QStringLiteral("PretStandard"), Value(100));
        lines.update();
        QCOMPARE(count(c, QStringLiteral("SELECT Tarif FROM CV_Tarife_Articole_Fixe WHERE ID_ArticolFix=6")), 25);
        // With CantMax 0 and Tarif 0, one unit prices at PretStandard plus 0, so 100.
        QCOMPARE(Module1::GetTarifCantitate(t.ID(), QStringLiteral("A1"), 1), Currency::fromInt(100));
    }

    // The line recordsets answer to the tariff's lock at each write, also when the tariff was
    // made private by its owner after they were read.
    void lineRecordsetsFollowTheLock()
    {
        const Connection c = m_db.fresh();
        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"));
        const qint32 id = addTariff(QStringLiteral("T"), QDate(2026, 1, 1), false, true, QStringLiteral("ION"));
        gUserName = QStringLiteral("MARIA");
        cBLLTarif t;
        t.GetTarif(id);
        UpdatableRecordset fixed = t.GetArticoleFixe();
        UpdatableRecordset lines = t.GetArticole();
        // The tariff is made private behind the object, after both recordsets were read.
        c.execute(QStringLiteral("UPDATE CV_TARIF SET IsPublic = 0 WHERE ID_Tarif = ?"), {Value(id)});
        fixed.setValue(QStringLiteral("Tarif"), Value(25));
        lines.setValue(QStringLiteral("PretStandard"), Value(100));
        // Each update throws TvError WriteRefused naming the owner, and leaves no transaction
        // open.
        for (UpdatableRecordset *rs : {&fixed, &lines}) {
            try {
                rs->update();
                QFAIL("another user's write went through");
            } catch (const TvError &e) {
                QCOMPARE(e.number(), long(DataError::WriteRefused));
                QVERIFY(e.description().contains(QStringLiteral("ION")));
            }
            QVERIFY(!c.inTransaction());
        }
        // No amount was written in either table.
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole_Fixe WHERE Tarif <> 0")), 0);
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole WHERE PretStandard <> 0")), 0);

        // The owner writes, whatever the case of the name, once the tariff is opened as it now
        // stands: the lines read before its lock changed are refused as changed elsewhere.
        gUserName = QStringLiteral("ion");
        QVERIFY_THROWS_EXCEPTION(TvError, fixed.update());
        // abandonEdit drops the pending values before the tariff and its recordsets are read
        // again.
        fixed.abandonEdit();
        lines.abandonEdit();
        t.GetTarif(id);
        fixed = t.GetArticoleFixe();
        lines = t.GetArticole();
        fixed.setValue(QStringLiteral("Tarif"), Value(25));
        lines.setValue(QStringLiteral("PretStandard"), Value(100));
        // Fresh recordsets of the reloaded tariff accept the owner's writes.
        fixed.update();
        lines.update();
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole_Fixe WHERE Tarif = 25")), 1);
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole WHERE PretStandard = 100")), 1);
    }

    void synchronisationAddsMissingLinesOnce()
    {
        const Connection c = m_db.fresh();
        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"));
        // Both tariffs get an A1 line at creation; A2 and A3 are added afterwards, so each tariff
        // lacks two lines.
        const qint32 open = addTariff(QStringLiteral("Deschis"), QDate(2026, 1, 1));
        const qint32 closed = addTariff(QStringLiteral("Inchis"), QDate(2026, 1, 1), true);
        // Tarif 9 marks the existing lines so the check below can see they are kept, not
        // rewritten.
        c.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET Tarif=9"));
        article(c, QStringLiteral("A2"), QStringLiteral("Transport"));
        article(c, QStringLiteral("A3"), QStringLiteral("Asigurare"));

        cBLLTarif t;
        t.GetTarif(open);
        // Sincronizare adds the missing lines of the loaded tariff only and returns how many it
        // added.
        QCOMPARE(t.Sincronizare(), 2);
        QCOMPARE(cBLLTarif::SincronizareTarife(), 2);   // the closed tariff's two
        // A second run finds nothing missing and adds nothing.
        QCOMPARE(cBLLTarif::SincronizareTarife(), 0);
        for (qint32 id : {open, closed}) {
            QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole WHERE ID_Tarif=?"), {Value(id)}), 3);
            QCOMPARE(count(c, QStringLiteral("SELECT Tarif FROM CV_Tarife_Articole WHERE ID_Tarif=? AND ID_Articol='A1'"), {Value(id)}), 9);
        }
        // A new line takes its Denumire from the article.
        QCOMPARE(c.scalar(QStringLiteral("SELECT Denumire FROM CV_Tarife_Articole WHERE ID_Tarif=? AND ID_Articol='A3'"), {Value(closed)})
                     .toString(),
                 QStringLiteral("Asigurare"));
    }

    void printLinesArticlesThenFixedItems()
    {
        const Connection c = m_db.fresh();
        // Each article carries its UM, which the printout shows.
        article(c, QStringLiteral("A1"), QStringLiteral("Vamuire"), QStringLiteral("POZ"));
        article(c, QStringLiteral("A2"), QStringLiteral("Transport"), QStringLiteral("KM"));
        cBLLTarif t;
        t.GetTarif(addTariff(QStringLiteral("T"), QDate(2026, 1, 1)));
        // A2's article is removed after the tariff got its line, so the printout must skip that
        // line.
        c.execute(QStringLiteral("DELETE FROM G_ARTMAG WHERE CODART='A2'"));
        Recordset head = t.ListareAntet();
        QCOMPARE(head.value(QStringLiteral("Observatii")).toString(), QStringLiteral("T"));
        Recordset rs = t.ListareLinii();
        QStringList cols;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cols.append(rs.field(i).name);
        // Article rows and fixed rows share one column list, with UM last.
        QCOMPARE(cols, (QStringList{"ID_Tarif", "ID_Articol", "Denumire", "Tarif", "CantMax", "PretStandard", "InValuta", "UM"}));
        QCOMPARE(rs.recordCount(), 8);   // A1, then the seven fixed items; A2's article is gone
        QCOMPARE(rs.value(QStringLiteral("ID_Articol")).toString(), QStringLiteral("A1"));
        QCOMPARE(rs.value(QStringLiteral("UM")).toString(), QStringLiteral("POZ"));
        rs.moveNext();
        // The fixed rows follow, their ID_ArticolFix standing as the article code, starting at 0,
        // each with a UM of its own.
        QCOMPARE(rs.value(QStringLiteral("ID_Articol")).toString(), QStringLiteral("0"));
        QCOMPARE(rs.value(QStringLiteral("UM")).toString(), QStringLiteral("KG/ZI"));
        rs.moveLast();
        QCOMPARE(rs.value(QStringLiteral("UM")).toString(), QStringLiteral(" "));
    }

private:
    // Prepared once in initTestCase; each test calls fresh on it.
    CompanyFixture m_db;
    // Records the messages shown during the tests; init clears it.
    RecordingPresenter m_presenter;
};

QTEST_GUILESS_MAIN(tst_cBLLTarif)
#include "tst_cBLLTarif.moc"
