/*
 * Tests article adds, checks, reads, saves, deletes and searches, plus family discount tiers,
 * against a company database the fixture recreates for each test. Articles go through static
 * cBLLArticole functions that take an ArticolDetaliu of locale strings (decimal comma) and return
 * a BllResult with ok, a message and the widget to focus. Tiers go through a cBLLDiscounturi
 * object whose chain is read with Trepte before any Salveaza or StergeUltima. Each test seeds rows
 * with plain SQL, calls the business layer and then reads the tables back. Failing writes are
 * forced with triggers that RAISE(ABORT); the test expects a thrown TvError and no partial rows.
 */
#include "CompanyFixture.h"
#include "RecordingPresenter.h"
#include "Rounding.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cBLLArticole.h"
#include "cBLLDiscounturi.h"

#include <QtTest>

namespace {

// Fills all five fields that AdaugaArticol requires (code, name, family, unit, VAT rate), so a
// test that blanks one of them sees only that check fail.
ArticolDetaliu article(const QString &cod, const QString &name = QStringLiteral("Vamuire"))
{
    ArticolDetaliu d;
    d.CODART = cod;
    d.DENART = name;
    d.FAMART = QStringLiteral("1");
    d.UM = QStringLiteral("BUC");
    d.COTATVA = QStringLiteral("19");
    return d;
}

// Reads the single value of a scalar query as an int; meant for COUNT queries.
int count(const Connection &c, const QString &sql)
{
    return c.scalar(sql).toInt();
}

}

// Articles (checks, add with the tariff lines, save, delete guard, search) and discount tiers.
class tst_cBLLArticole : public QObject {
    Q_OBJECT
private slots:
    // The schema is prepared once per class, and each test then takes a fresh() connection so rows
    // never carry over.
    void initTestCase() { m_db.prepare(); }

    void addGivesEveryTariffOneZeroLine()
    {
        Connection c = m_db.fresh();
        // With no rows in CV_TARIF the add writes the article and no tariff line.
        QVERIFY(cBLLArticole::AdaugaArticol(article(QStringLiteral("A1"))).ok);   // no tariff: no line
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole")), 0);
        // Tariff 2 is closed (Inchis = 1), yet the check below expects it to get lines as well.
        c.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, Observatii, Inchis) VALUES (1,'Deschis',0), (2,'Inchis',1)"));
        // Tariff 1 kept the line of an article deleted and added again; it must not get a second.
        c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, ID_Tarif, Tarif, CantMax, PretStandard)"
                                 " VALUES ('B2', 1, 5, 0, 0)"));
        // The code is passed with spaces around it and stored trimmed as 'B2', which is what lets
        // it meet the line already kept for 'B2'.
        QVERIFY(cBLLArticole::AdaugaArticol(article(QStringLiteral(" B2 "))).ok);
        QCOMPARE(c.scalar(QStringLiteral("SELECT CODART FROM G_ARTMAG WHERE CODART='B2'")).toString(), QStringLiteral("B2"));
        Recordset rs = c.query(QStringLiteral("SELECT ID_Tarif, ID_Articol, COUNT(*), MAX(Tarif), MAX(Denumire)"
                                              " FROM CV_Tarife_Articole GROUP BY ID_Tarif, ID_Articol ORDER BY 1, 2"));
        // Four groups: tariffs 1 and 2 times articles A1 and B2. The loop proves each group has
        // one line, so the kept line was not duplicated.
        QCOMPARE(rs.recordCount(), 4);   // both tariffs, closed one included, for both articles
        for (; !rs.eof(); rs.moveNext())
            QCOMPARE(rs.value(2).toInt(), 1);
        // The kept line keeps its price 5 instead of being reset to zero.
        QCOMPARE(c.scalar(QStringLiteral("SELECT Tarif FROM CV_Tarife_Articole WHERE ID_Tarif=1 AND ID_Articol='B2'")).toDouble(), 5.0);
        // A new line takes its Denumire from the article name, here the default "Vamuire".
        QCOMPARE(c.scalar(QStringLiteral("SELECT Denumire FROM CV_Tarife_Articole WHERE ID_Tarif=2 AND ID_Articol='A1'")).toString(),
                 QStringLiteral("Vamuire"));

        // A tariff line that cannot be written takes the article back with it.
        c.execute(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON CV_Tarife_Articole BEGIN SELECT RAISE(ABORT, 'x'); END"));
        // The trigger aborts every tariff-line insert. The add throws instead of returning a
        // result, and the next check proves the article row was rolled back too.
        QVERIFY_THROWS_EXCEPTION(TvError, cBLLArticole::AdaugaArticol(article(QStringLiteral("C3"))));
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM G_ARTMAG WHERE CODART='C3'")), 0);
    }

    void addChecksInOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString tail = QStringLiteral(" trebuie completat pentru a se putea adauga articolul !");
        // Each row blanks one field. The message is the field label plus the shared tail, and the
        // focus is the widget to select. A space-only code or unit counts as empty. In the
        // duplicate row "a1 " meets the stored 'A1', so the match ignores case and trailing
        // spaces, while the message repeats the raw text, hence the two spaces.
        QTest::newRow("code") << "CODART" << " " << QStringLiteral("Cod articol") + tail << "txtCamp0";
        QTest::newRow("name") << "DENART" << "" << QStringLiteral("Denumire") + tail << "txtCamp2";
        QTest::newRow("family") << "FAMART" << "" << QStringLiteral("Famile articole") + tail << "DataCombo2";
        QTest::newRow("unit") << "UM" << " " << QStringLiteral("Unitate de masura") + tail << "txtCamp5";
        QTest::newRow("vat empty") << "COTATVA" << "" << QStringLiteral("Cota TVA") + tail << "txtCamp7";
        QTest::newRow("vat letters") << "COTATVA" << "x9" << "Va rugam introduceti o valoare numerica pentru Cota TVA !" << "txtCamp7";
        QTest::newRow("duplicate") << "CODART" << "a1 " << "Articolul cu codul a1  exista deja ! Articolul nu se poate adauga !" << "txtCamp0";
    }
    void addChecksInOrder()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('A1', 'x')"));
        ArticolDetaliu d = article(QStringLiteral("NOU"));
        // The pointers line up index by index with names, so indexOf(field) picks the member to
        // overwrite; both lists must stay in the same order.
        QString *fields[] = {&d.CODART, &d.DENART, &d.FAMART, &d.UM, &d.COTATVA};
        const QStringList names{QStringLiteral("CODART"), QStringLiteral("DENART"), QStringLiteral("FAMART"),
                                QStringLiteral("UM"), QStringLiteral("COTATVA")};
        *fields[names.indexOf(field)] = value;
        const BllResult r = cBLLArticole::AdaugaArticol(d);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, focus);
        // Only the seeded A1 row remains, so every refused add writes nothing.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM G_ARTMAG")), 1);
    }

    void detailTakesEverythingFromItsRow()
    {
        Connection c = m_db.fresh();
        // Both rows below show how Detaliu formats columns: 9 becomes "9,00", 1234.5 becomes
        // "1.234,50" (dot thousands, two decimals), and Tarif1 12.5 becomes "12,5" with no fixed
        // decimals.
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, DenAltaLimba, COTATVA, PROVENIENTA, Tarif1, COST)"
                                 " VALUES ('A', 'Prim', 'First', 9, 'P', 12.5, 1234.5)"));
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('B', 'Doi')"));
        bool found = false;
        ArticolDetaliu a = cBLLArticole::Detaliu(QStringLiteral("A"), &found);
        QVERIFY(found);
        QCOMPARE(a.COTATVA, QStringLiteral("9,00"));
        QCOMPARE(a.COST, QStringLiteral("1.234,50"));
        QCOMPARE(a.Tarif1, QStringLiteral("12,5"));
        ArticolDetaliu b = cBLLArticole::Detaliu(QStringLiteral("B"), &found);
        // NULL columns read back as empty strings, except Tarif1, which reads "0".
        QCOMPARE(b.DenAltaLimba, QString());
        QCOMPARE(b.COTATVA, QString());
        QCOMPARE(b.PROVENIENTA, QString());
        QCOMPARE(b.Tarif1, QStringLiteral("0"));
        // An unknown code only clears found.
        cBLLArticole::Detaliu(QStringLiteral("nu"), &found);
        QVERIFY(!found);
    }

    void saveChecksRecomputesAndWritesTwoDecimals()
    {
        Connection c = m_db.fresh();
        RecordingPresenter p;
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, UM, COTATVA, COST) VALUES ('A', 'N', 'BUC', 19, 10)"));
        bool found = false;
        const ArticolDetaliu shown = cBLLArticole::Detaliu(QStringLiteral("A"), &found);
        QVERIFY(found);
        // A price in currency without its currency is refused and writes nothing.
        const Value before = c.scalar(QStringLiteral("SELECT PRETVFT FROM G_ARTMAG"));
        ArticolDetaliu refused = shown;
        // A currency price given with no CODDEVIZAVANZ is the case refused here.
        refused.PRETVFT = QStringLiteral("12,345");
        refused.PRETDEVIZAVANZ = QStringLiteral("3");
        QCOMPARE(cBLLArticole::SalveazaArticol(refused).message, QStringLiteral("Va rugam alegeti codul valutei !"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT PRETVFT FROM G_ARTMAG")), before);
        // The detail as shown, with the price as its box shows it once left: the save computes the
        // price with taxes and the mark-up from it.
        ArticolDetaliu d = shown;
        d.PRETVFT = QStringLiteral("12,35");
        d.PRETDEVIZAVANZ = QStringLiteral("3");
        d.CODDEVIZAVANZ = QStringLiteral("EUR");
        QVERIFY(cBLLArticole::SalveazaArticol(d).ok);
        Recordset rs = c.query(QStringLiteral("SELECT PRETVFT, PRETVTTI, ADAOS, COTATVA, CODART FROM G_ARTMAG"));
        QCOMPARE(rs.value(0).toDouble(), 12.35);
        QCOMPARE(rs.value(1).toDouble(), 14.70);   // 12.35 + 19% = 14.6965 -> 14.70
        // The mark-up is worked from cost 10 and price 12.35: (12.35 - 10) / 10 * 100 = 23.5.
        QCOMPARE(rs.value(2).toDouble(), 23.50);
        QCOMPARE(rs.value(3).toInt(), 19);
        QCOMPARE(rs.value(4).toString(), QStringLiteral("A"));

        ArticolDetaliu none;
        // A default detail has no code, so the save asks for an article to be selected first.
        QCOMPARE(cBLLArticole::SalveazaArticol(none).message, QStringLiteral("Va rugam selectati un articol !"));
        // A space-only unit is refused on a save too, with the modify wording at the end instead
        // of the add wording.
        d.UM = QStringLiteral(" ");
        QCOMPARE(cBLLArticole::SalveazaArticol(d).message,
                 QStringLiteral("Unitate de masura trebuie completat pentru a se putea modifica articolul !"));
        d.UM = QStringLiteral("KG");
        // A code with no row in G_ARTMAG makes the save fail rather than insert a new row.
        d.CODART = QStringLiteral("GONE");
        const BllResult r = cBLLArticole::SalveazaArticol(d);
        QVERIFY(!r.ok);
        QVERIFY(r.message.contains(QStringLiteral("sters la alta statie de lucru")));
    }

    // Each price is worked from the other exactly and rounded once, halves away from zero:
    // 12,35 + 10 % is 13,585 (13.584999999999999 by doubles).
    void pricesFromEachOther_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("cota");
        QTest::addColumn<QString>("pret");   // the price typed: without VAT (box 10) or with it (box 11)
        QTest::addColumn<double>("pretFaraTVA");
        QTest::addColumn<double>("pretCuTVA");
        // With VAT: 12.35 * 1.10 = 13.585 rounds up to 13.59; 0.15 * 1.10 = 0.165 rounds up to
        // 0.17.
        QTest::newRow("12,35 + 10 %") << 10 << "10" << "12,35" << 12.35 << 13.59;
        QTest::newRow("0,15 + 10 %") << 10 << "10" << "0,15" << 0.15 << 0.17;
        QTest::newRow("12,35 + 19 %") << 10 << "19" << "12,35" << 12.35 << 14.70;
        // Without VAT: 0.1705 / 1.10 = 0.155 rounds to 0.16, and the typed box itself is rounded
        // to 0.17; 14.6965 / 1.19 = 12.35 exactly.
        QTest::newRow("0,1705 less 10 %") << 11 << "10" << "0,1705" << 0.16 << 0.17;
        QTest::newRow("14,6965 less 19 %") << 11 << "19" << "14,6965" << 12.35 << 14.70;
        // At rate 0 both boxes get 2.01 from "2,005". The double nearest 2.005 lies below it, so
        // the rounding has to work on the typed decimal.
        QTest::newRow("no VAT") << 10 << "0" << "2,005" << 2.01 << 2.01;
    }
    void pricesFromEachOther()
    {
        QFETCH(int, box);
        QFETCH(QString, cota);
        QFETCH(QString, pret);
        QFETCH(double, pretFaraTVA);
        QFETCH(double, pretCuTVA);
        ArticolDetaliu d;
        d.COTATVA = cota;
        (box == 10 ? d.PRETVFT : d.PRETVTTI) = pret;
        cBLLArticole::CalculPreturi(d, box);
        double faraTVA = 0, cuTVA = 0;
        // Both prices are parsed back from their locale text before being compared as doubles.
        QVERIFY(VbMath::parseLocaleNumber(d.PRETVFT, &faraTVA));
        QVERIFY(VbMath::parseLocaleNumber(d.PRETVTTI, &cuTVA));
        QCOMPARE(faraTVA, pretFaraTVA);
        QCOMPARE(cuTVA, pretCuTVA);
    }

    // The VAT rate and the price in currency are whole-number columns: a fractional box is rounded
    // once, when it is written, halves to even, so the column holds what the record reads; absurd
    // values are refused, on an add as on a save.
    void wholeNumberColumnsRoundOnce_data()
    {
        QTest::addColumn<QString>("tva");
        QTest::addColumn<QString>("pret");
        QTest::addColumn<int>("storedTva");
        QTest::addColumn<int>("storedPret");
        QTest::addColumn<QString>("refusal");
        // Half to even: 19.5 -> 20 and 3.5 -> 4, but 18.5 -> 18 and 2.5 -> 2; 9.49 -> 9 and 7.495
        // -> 7.
        QTest::newRow("halves up to even") << "19,5" << "3,5" << 20 << 4 << "";
        QTest::newRow("halves down to even") << "18,5" << "2,5" << 18 << 2 << "";
        QTest::newRow("below a half") << "9,49" << "7,495" << 9 << 7 << "";
        // The rate must lie within 0 to 100, and 1e308 is refused as well. A price of 1e308 is
        // refused as too large for the column.
        QTest::newRow("negative rate") << "-1" << "0" << 0 << 0 << "Cota TVA trebuie sa fie intre 0 si 100 !";
        QTest::newRow("huge rate") << "1e308" << "0" << 0 << 0 << "Cota TVA trebuie sa fie intre 0 si 100 !";
        QTest::newRow("huge price") << "19" << "1e308" << 0 << 0 << "Pretul vanzare valuta este prea mare !";
    }
    void wholeNumberColumnsRoundOnce()
    {
        QFETCH(QString, tva);
        QFETCH(QString, pret);
        QFETCH(int, storedTva);
        QFETCH(int, storedPret);
        QFETCH(QString, refusal);
        Connection c = m_db.fresh();
        RecordingPresenter p;
        ArticolDetaliu d;
        d.CODART = QStringLiteral("N1");
        d.DENART = QStringLiteral("Nou");
        d.FAMART = QStringLiteral("1");
        d.UM = QStringLiteral("BUC");
        d.COTATVA = tva;
        d.PRETDEVIZAVANZ = pret;
        d.CODDEVIZAVANZ = QStringLiteral("EUR");
        const BllResult added = cBLLArticole::AdaugaArticol(d);
        QCOMPARE(added.message, refusal);
        // For a refused row the add wrote nothing. A row with rate 19 is then seeded, and the same
        // detail is saved over it to check that the save refuses too and leaves 19.
        if (!refusal.isEmpty()) {
            QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM G_ARTMAG")).toInt(), 0);
            c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, UM, COTATVA) VALUES ('N1', 'Nou', 'BUC', 19)"));
            QCOMPARE(cBLLArticole::SalveazaArticol(d).message, refusal);
            QCOMPARE(c.scalar(QStringLiteral("SELECT COTATVA FROM G_ARTMAG")).toInt(), 19);
            return;
        }
        const QString read = QStringLiteral("SELECT typeof(COTATVA), COTATVA, typeof(PRETDEVIZAVANZ), PRETDEVIZAVANZ FROM G_ARTMAG");
        // Pass 0 checks what the add stored. The columns are then zeroed and the record saved, so
        // pass 1 checks that the save stores the same rounded values. typeof must say integer, not
        // real.
        for (int pass = 0; pass < 2; ++pass) {
            Recordset rs = c.query(read);
            QCOMPARE(rs.value(0).toString(), QStringLiteral("integer"));
            QCOMPARE(rs.value(1).toInt(), storedTva);
            QCOMPARE(rs.value(2).toString(), QStringLiteral("integer"));
            QCOMPARE(rs.value(3).toInt(), storedPret);
            c.execute(QStringLiteral("UPDATE G_ARTMAG SET COTATVA = 0, PRETDEVIZAVANZ = 0"));
            // Saved over the row as the window shows it.
            d.Afisat = cBLLArticole::Detaliu(d.CODART, nullptr).Afisat;
            QVERIFY(cBLLArticole::SalveazaArticol(d).ok);
        }
    }

    void deleteGuard_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("message");
        const QString docs = QStringLiteral("Articolul este inregistrat in documente.Operatia nu se poate efectua");
        // The line holds 'a' in lower case and still blocks the delete of 'A'.
        QTest::newRow("document line") << "INSERT INTO G_LDOCUM (ARTID) VALUES ('a')" << docs;
        QTest::newRow("note") << "INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol) VALUES (1, 'A')" << docs;
        QTest::newRow("invoice") << "INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol) VALUES (1, 'A')" << docs;
        QTest::newRow("priced tariff line")
            << "INSERT INTO CV_Tarife_Articole (ID_Articol, ID_Tarif, Tarif, CantMax, PretStandard) VALUES ('A', 1, 0, 0, 10)"
            << "Articolul are preturi in tarife.Operatia nu se poate efectua";
        // A tariff line with every price zero does not block the delete. The last check shows that
        // this line, like the priced one, stays in CV_Tarife_Articole.
        QTest::newRow("zero tariff line")
            << "INSERT INTO CV_Tarife_Articole (ID_Articol, ID_Tarif, Tarif, CantMax, PretStandard) VALUES ('A', 1, 0, 0, 0)"
            << "";
    }
    void deleteGuard()
    {
        QFETCH(QString, use);
        QFETCH(QString, message);
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('A', 'N')"));
        c.execute(use);
        // The empty search lists the one seeded article, so index 0 in that list is 'A'.
        const Recordset lista = cBLLArticole::Lista(cBLLArticole::Cautare(QString(), QString()));
        const BllResult r = cBLLArticole::StergeArticol(QStringLiteral("A"), lista, 0);
        QCOMPARE(r.message, message);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM G_ARTMAG")), message.isEmpty() ? 0 : 1);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole")), use.contains(QStringLiteral("Tarife")) ? 1 : 0);
    }

    void searchBindsItsText()
    {
        Connection c = m_db.fresh();
        // The rows hold a quote, an underscore and a percent sign, to show that each search text
        // is matched literally rather than pasted into SQL or read as LIKE wildcards.
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('X_1', 'O''Brien'), ('XA1', 'Obor'), ('B', '100% net')"));
        auto codes = [](const ArticoleQuery &q) {
            QStringList out;
            for (Recordset rs = cBLLArticole::Lista(q); !rs.eof(); rs.moveNext())
                out << rs.value(QStringLiteral("CODART")).toString();
            return out;
        };
        // "o'b" finds O'Brien but not Obor, whatever the case of the letters.
        QCOMPARE(codes(cBLLArticole::Cautare(QStringLiteral("Denumire 1"), QStringLiteral("o'b"))), QStringList{QStringLiteral("X_1")});
        // "X_" finds only X_1, so the underscore does not match XA1's 'A' as a wildcard would.
        QCOMPARE(codes(cBLLArticole::Cautare(QStringLiteral("COD"), QStringLiteral("X_"))), QStringList{QStringLiteral("X_1")});
        QCOMPARE(codes(cBLLArticole::Cautare(QStringLiteral("Denumire 1"), QStringLiteral("100%"))), QStringList{QStringLiteral("B")});
        // A text of only spaces filters nothing and lists all three rows.
        QCOMPARE(codes(cBLLArticole::Cautare(QStringLiteral("COD"), QStringLiteral("  "))).size(), 3);
        QCOMPARE(codes(cBLLArticole::Cautare(QStringLiteral("COD"), QStringLiteral("x"))),
                 (QStringList{QStringLiteral("X_1"), QStringLiteral("XA1")}));
    }

    // A name is found whatever the case of its letters, Romanian ones included.
    void searchIsBlindToTheCaseOfEveryLetter_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // "șurub" finds the ȘURUB row but not SURUB, so only case is ignored, not the diacritics;
        // the ascii row finds just SURUB.
        QTest::newRow("s comma") << "Denumire 1" << QString::fromUtf8("șurub") << QStringList{QStringLiteral("S8")};
        QTest::newRow("i circumflex") << "Denumire 1" << QString::fromUtf8("îNCH") << QStringList{QStringLiteral("I1")};
        QTest::newRow("a breve inside") << "Denumire 1" << QString::fromUtf8("pĂr") << QStringList{QStringLiteral("P1")};
        QTest::newRow("ascii") << "Denumire 1" << QStringLiteral("SUR") << QStringList{QStringLiteral("S9")};
        QTest::newRow("code") << "COD" << QString::fromUtf8("ș") << QStringList{QString::fromUtf8("ȘA")};
    }

    void searchIsBlindToTheCaseOfEveryLetter()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Connection c = m_db.fresh();
        c.execute(QString::fromUtf8("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('S8', 'ȘURUB M8'), ('S9', 'SURUB M9'), "
                                    "('I1', 'ÎNCHIRIERE'), ('P1', 'PĂRȚI'), ('ȘA', 'Sarma')"));
        QStringList out;
        for (Recordset rs = cBLLArticole::Lista(cBLLArticole::Cautare(column, text)); !rs.eof(); rs.moveNext())
            out << rs.value(QStringLiteral("CODART")).toString();
        QCOMPARE(out, found);
    }

    void recordReadsByCode()
    {
        Connection c = m_db.fresh();
        // COTATVA and UM are NULL in the row, and the checks below expect them to overwrite the 5
        // and "KG" set beforehand with 0 and an empty string.
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, COTATVA, UM) VALUES ('A''1', 'Nume', NULL, NULL)"));
        cBLLArticole a;
        QCOMPARE(a.PkName(), QStringLiteral("CodArt"));
        a.CotaTVA = 5;
        a.UM = QStringLiteral("KG");
        a.GetArticol(QStringLiteral("A'1"));
        QCOMPARE(a.Pk(), QStringLiteral("A'1"));
        QCOMPARE(a.DenArt, QStringLiteral("Nume"));
        QCOMPARE(a.CotaTVA, 0);
        QCOMPARE(a.UM, QString());
        // Loading a code with no row leaves the key of the last record loaded.
        a.GetArticol(QStringLiteral("NONE"));
        QCOMPARE(a.Pk(), QStringLiteral("A'1"));
    }

    void tierChain()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (3, 'F')"));
        cBLLDiscounturi f(cBLLDiscounturi::Tip::Familie, QStringLiteral("3"));
        f.Trepte();   // the window shows the chain first
        cBLLDiscounturi::Treapta t;
        // An empty maximum is refused before any range check.
        QCOMPARE(f.Salveaza(std::nullopt, QStringLiteral("1"), QString(), QStringLiteral("5"), &t).message,
                 QStringLiteral("Trebuie sa completati toate valorile"));
        // A minimum of 10 above a maximum of 5 is refused.
        QVERIFY(!f.Salveaza(std::nullopt, QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("5"), &t).ok);
        QVERIFY(f.Salveaza(std::nullopt, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("5"), &t).ok);
        const qint32 first = t.ID_Discount;
        // The key that Salveaza returns is the one just inserted, here the table's largest.
        QCOMPARE(first, qint32(c.scalar(QStringLiteral("SELECT MAX(ID_Discount) FROM \"Familii Articole - Discounturi\"")).toInt()));
        // The next tier starts above the last maximum whatever the box says; decimal comma.
        QVERIFY(f.Salveaza(std::nullopt, QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("12,5"), &t).ok);
        // The typed minimum 3 is ignored: the new tier starts at the last maximum plus one, 10 + 1
        // = 11.
        QCOMPARE(t.CantMin, 11);
        QCOMPARE(c.scalar(QStringLiteral("SELECT Discount FROM \"Familii Articole - Discounturi\" WHERE ID_Discount=?"),
                          {Value(t.ID_Discount)}).toDouble(), 12.5);
        const qint32 second = t.ID_Discount;
        // An identical tier elsewhere does not confuse the key read back.
        QVERIFY(f.Salveaza(std::nullopt, QStringLiteral("21"), QStringLiteral("40000"), QStringLiteral("7"), &t).ok);
        QVERIFY(t.ID_Discount != second);
        // 40000 is stored and read back whole.
        QCOMPARE(t.CantMax, 40000);   // above 32767 works

        // The first tier's maximum cannot change once another tier follows it; changing only its
        // discount to 6 is accepted.
        QCOMPARE(f.Salveaza(first, QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("5"), &t).message,
                 QStringLiteral("Nu puteti modifica cantitatea maxima!"));
        QVERIFY(f.Salveaza(first, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("6"), &t).ok);
        QCOMPARE(f.Trepte().first().Discount, 6.0);
        // Only the last tier can be deleted. The second tier is in the middle of three, so
        // deleting it is refused; deleting the last one leaves two.
        QCOMPARE(f.StergeUltima(second).message, QStringLiteral("Trebuie sa selecati ultimul din lista!"));
        QVERIFY(f.StergeUltima(f.Trepte().last().ID_Discount).ok);
        QCOMPARE(f.Trepte().size(), 2);
        // A discount of 101 is refused.
        QVERIFY(!f.Salveaza(std::nullopt, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("101"), &t).ok);
    }

    // A tier whose maximum is the largest long integer leaves no room for the next one.
    void tierMaximumLeavesRoomForTheNext()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'F')"));
        cBLLDiscounturi d(cBLLDiscounturi::Tip::Familie, QStringLiteral("1"));
        d.Trepte();
        // The next tier would have to start at 2147483647 + 1, which does not fit, so the largest
        // maximum accepted is 2147483646. The error names txtCantMax.
        BllResult r = d.Salveaza(std::nullopt, QStringLiteral("1"), QStringLiteral("2147483647"), QStringLiteral("5"), nullptr);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("Valoarea trebuie sa fie mai mica decat: 2147483647"));
        QCOMPARE(r.field, QStringLiteral("txtCantMax"));
        QVERIFY(!d.Salveaza(std::nullopt, QStringLiteral("1"), QStringLiteral("1e30"), QStringLiteral("5"), nullptr).ok);
        QVERIFY(d.Salveaza(std::nullopt, QStringLiteral("1"), QStringLiteral("2147483646"), QStringLiteral("5"), nullptr).ok);
        // A stored tier at the very top (an older file) refuses the next one instead of wrapping.
        c.execute(QStringLiteral("UPDATE \"Familii Articole - Discounturi\" SET CantMax = 2147483647"));
        d.Trepte();
        r = d.Salveaza(std::nullopt, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("5"), nullptr);
        QVERIFY(!r.ok);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM \"Familii Articole - Discounturi\"")).toInt(), 1);
    }

    void copyFamilyTiersToArticles()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'F'), (2, 'G')"));
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, FAMART) VALUES ('A', 'a', 1), ('B', 'b', 1), ('C', 'c', 2)"));
        c.execute(QStringLiteral("INSERT INTO \"Familii Articole - Discounturi\" (CODFamilie, CantMin, CantMax, Discount)"
                                 " VALUES (1, 1, 10, 5), (1, 11, 20, 7)"));
        c.execute(QStringLiteral("INSERT INTO \"Articole - Discounturi\" (CODArticol, CantMin, CantMax, Discount)"
                                 " VALUES ('A', 1, 99, 1), ('C', 1, 99, 1)"));
        cBLLDiscounturi f(cBLLDiscounturi::Tip::Familie, QStringLiteral("1"));
        f.Trepte();
        // Articles A and B of family 1 each get the family's two tiers, 4 in all, and A's own tier
        // is replaced. C, in family 2, keeps its one tier.
        QVERIFY(f.AplicaFamiliei().ok);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM \"Articole - Discounturi\" WHERE CODArticol IN ('A','B')")), 4);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM \"Articole - Discounturi\" WHERE CODArticol='C'")), 1);

        // A failing insert leaves the articles' old tiers: both steps are one transaction.
        c.execute(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON \"Articole - Discounturi\""
                                 " BEGIN SELECT RAISE(ABORT, 'refuz'); END"));
        // The delete and the inserts share one transaction, so the abort leaves the 4 tiers from
        // the previous copy in place.
        QVERIFY_THROWS_EXCEPTION(TvError, f.AplicaFamiliei());
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM \"Articole - Discounturi\" WHERE CODArticol IN ('A','B')")), 4);
    }

    void treeLeavesOutArticlesWithoutFamily()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'F')"));
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, FAMART) VALUES ('A', 'z', 1), ('B', 'a', NULL), ('C', 'b', 9)"));
        // B has no family and C names family 9, which is not in G_FAMART, so only A is listed.
        Recordset rs = cBLLDiscounturi::ArticoleCuFamilie();
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0).toString(), QStringLiteral("A"));
    }

private:
    // One fixture for the whole class; prepare runs once and each test takes fresh() from it.
    CompanyFixture m_db;
};

QTEST_GUILESS_MAIN(tst_cBLLArticole)
#include "tst_cBLLArticole.moc"
