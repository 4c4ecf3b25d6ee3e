/*
 * Qt Test cases for four Module1 lookups: Exista, which reports whether a value of a named kind is
 * recorded, MaximCod, which gives the next code for a table, GetCurs, which gives an exchange rate
 * for a day, and ValidareValoare, which checks a typed number against bounds. Each test starts
 * from a fresh copy of the prepared fixture database. Data-driven rows run optional setup SQL,
 * call the lookup, and compare both the result and the messages captured by a RecordingPresenter.
 * Failure cases drop tables or views to show how each lookup reports a query it cannot run.
 */
#include "CompanyFixture.h"
#include "Module1Lookups.h"
#include "RecordingPresenter.h"
#include "Transaction.h"

#include <QtTest>
#include <sqlite3.h>

using namespace Module1;

// Registers the Existence enum with Qt's meta-type system so it can be a test-data column and be
// read with QFETCH.
Q_DECLARE_METATYPE(Existence)

class tst_Module1Lookups : public QObject {
    Q_OBJECT

private:
    CompanyFixture fixture;
    Connection db;

private slots:
    void initTestCase() { fixture.prepare(); }
    void init() { db = fixture.fresh(); }
    void cleanup()
    {
        db = Connection();
        Connection::closeAll();
    }

    // An empty message means nothing is shown. Kind names are case-sensitive, so "magazie" is an
    // unknown kind and fails with a critical message, while warehouse names match regardless of
    // case. Typed quotes are compared as plain value text. CODARTICOL needs the exact code, not a
    // prefix. Numeric kinds reject non-numeric text with error 13.
    void exista_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("valoare");
        QTest::addColumn<Existence>("expected");
        QTest::addColumn<QString>("message");

        const QString mag = "INSERT INTO G_MULTIMAGAZIE VALUES (1, 'Depozit central')";
        QTest::newRow("Magazie taken") << mag << "Magazie" << "Depozit central" << Existence::Present << "";
        QTest::newRow("Magazie case-blind") << mag << "Magazie" << "DEPOZIT CENTRAL" << Existence::Present << "";
        QTest::newRow("Magazie free") << mag << "Magazie" << "Depozit nord" << Existence::Absent << "";
        QTest::newRow("kind in lower case is unknown")
            << mag << "magazie" << "Depozit central" << Existence::Failed << " EROARE ! EROARE ! EROARE ! - Exista magazie";
        QTest::newRow("typed quote stays a value")
            << mag << "Magazie" << "x' OR '1'='1" << Existence::Absent << "";
        QTest::newRow("CODARTICOL 12 exact") << "INSERT INTO G_ARTMAG (CODART) VALUES ('12')" << "CODARTICOL" << "12"
                                            << Existence::Present << "";
        QTest::newRow("CODARTICOL 12 is not 120") << "INSERT INTO G_ARTMAG (CODART) VALUES ('120')" << "CODARTICOL"
                                                  << "12" << Existence::Absent << "";
        const QString ldoc = "INSERT INTO G_LDOCUM (CODMAG) VALUES (3)";
        QTest::newRow("MAG_IN_GLINII used") << ldoc << "MAG_IN_GLINII" << "3" << Existence::Present << "";
        QTest::newRow("MAG_IN_GLINII unused") << ldoc << "MAG_IN_GLINII" << "4" << Existence::Absent << "";
        QTest::newRow("MAG_IN_GLINII not a number")
            << ldoc << "MAG_IN_GLINII" << "3 OR 1=1" << Existence::Failed << "13 - Valoare de alt tip decat cel cerut -  Exista";
        const QString linii = "INSERT INTO KO_LINII (NDI, NRLINIE, TERT) VALUES (1, 1, 7)";
        QTest::newRow("TertiLinii used") << linii << "TertiLinii" << "7" << Existence::Present << "";
        QTest::newRow("TertiLinii unused") << linii << "TertiLinii" << "8" << Existence::Absent << "";
        QTest::newRow("TertiLinii not a number")
            << linii << "TertiLinii" << "7') OR ('1'='1" << Existence::Failed << "13 - Valoare de alt tip decat cel cerut -  Exista";
        const QString rate = "INSERT INTO KO_VAL2 VALUES ('EUR', '2007-03-01', 3.4)";
        // The date is typed as day.month.year and still matches the ISO date stored in KO_VAL2.
        QTest::newRow("Data recorded") << rate << "Data" << "01.03.2007" << Existence::Present << "";
        QTest::newRow("Data not recorded") << rate << "Data" << "02.03.2007" << Existence::Absent << "";
        // An empty setup relies on rows already in the fresh database: the EUR currency, journal
        // JV, account 4111 and user ADMIN.
        QTest::newRow("CodValuta taken") << "" << "CodValuta" << "EUR" << Existence::Present << "";
        QTest::newRow("CodValuta free") << "" << "CodValuta" << "GBP" << Existence::Absent << "";
        QTest::newRow("CodJurnal") << "" << "CodJurnal" << "JV" << Existence::Present << "";
        QTest::newRow("Cont") << "" << "Cont" << "4111" << Existence::Present << "";
        // Operation 1 has type F and operation 2 type T; OperTert finds only the F account and
        // OperTVA only the T one.
        const QString oper = "INSERT INTO KO_OPER VALUES (1, 'Plata', 'F', '401'), (2, 'TVA', 'T', '4426')";
        QTest::newRow("OperTert") << oper << "OperTert" << "401" << Existence::Present << "";
        QTest::newRow("OperTert not a VAT one") << oper << "OperTert" << "4426" << Existence::Absent << "";
        QTest::newRow("OperTVA") << oper << "OperTVA" << "4426" << Existence::Present << "";
        QTest::newRow("CodCentruCost") << "INSERT INTO KO_CC VALUES ('C1', 'Centru', 'D')" << "CodCentruCost" << "C1"
                                       << Existence::Present << "";
        // FACIMPORTTR and FACTURAIMPORT read different columns of G_FACIMP: the same row makes T9
        // present for the first and absent for the second.
        QTest::newRow("FACIMPORTTR") << "INSERT INTO G_FACIMP VALUES ('1', 'T9')" << "FACIMPORTTR" << "T9"
                                     << Existence::Present << "";
        QTest::newRow("FACTURAIMPORT") << "INSERT INTO G_FACIMP VALUES ('1', 'T9')" << "FACTURAIMPORT" << "T9"
                                       << Existence::Absent << "";
        QTest::newRow("FACTURAFURNIZOR") << "INSERT INTO G_FACFUR VALUES ('F5')" << "FACTURAFURNIZOR" << "F5"
                                         << Existence::Present << "";
        QTest::newRow("FACTURACLIENT") << "INSERT INTO G_FACCLI VALUES ('C5')" << "FACTURACLIENT" << "C5"
                                       << Existence::Present << "";
        QTest::newRow("NIR") << "INSERT INTO G_NRFURN VALUES ('N1')" << "NIR" << "N1" << Existence::Present << "";
        QTest::newRow("BONINT") << "INSERT INTO G_BONINT VALUES ('B1')" << "BONINT" << "B1" << Existence::Present << "";
        QTest::newRow("PROFORMA") << "INSERT INTO G_PROFOR VALUES ('P1')" << "PROFORMA" << "P1" << Existence::Present << "";
        QTest::newRow("AVIZ") << "INSERT INTO G_AECLI VALUES ('A1')" << "AVIZ" << "A1" << Existence::Present << "";
        QTest::newRow("BONCONS") << "INSERT INTO G_BONCON VALUES ('A1')" << "BONCONS" << "A1" << Existence::Present << "";
        QTest::newRow("COMANDACLIENT") << "INSERT INTO G_COMCLI VALUES ('K1')" << "COMANDACLIENT" << "K1"
                                       << Existence::Present << "";
        QTest::newRow("COMANDAFURNIZOR") << "INSERT INTO G_COMFUR VALUES ('K2')" << "COMANDAFURNIZOR" << "K2"
                                         << Existence::Present << "";
        QTest::newRow("UTILIZATOR taken") << "" << "UTILIZATOR" << "ADMIN" << Existence::Present << "";
        QTest::newRow("UTILIZATOR free") << "" << "UTILIZATOR" << "ION" << Existence::Absent << "";
    }

    void exista()
    {
        QFETCH(QString, setup);
        QFETCH(QString, tip);
        QFETCH(QString, valoare);
        QFETCH(Existence, expected);
        QFETCH(QString, message);
        if (!setup.isEmpty())
            db.execute(setup);
        RecordingPresenter presenter;
        QCOMPARE(Exista(valoare, tip), expected);
        QCOMPARE(presenter.lastPrompt(), message);
        // Only the unknown-kind row checks the message form: a critical button and the extended
        // dialog.
        if (!message.isEmpty() && tip == "magazie") {
            QCOMPARE(presenter.shown.last().buttons, int(vbCritical));
            QVERIFY(presenter.shown.last().extended);
        }
    }

    // A delete guard asks whether a partner is used; when the question cannot be answered the
    // answer must not read as "not used".
    void exista_failingQueryIsRefused()
    {
        db.execute("INSERT INTO KO_LINII (NDI, NRLINIE, TERT) VALUES (1, 1, 7)");
        // Removing the view behind the TertiLinii kind leaves the question unanswerable.
        db.execute("DROP VIEW qryTertiLinii");
        RecordingPresenter presenter;
        const Existence used = Exista("7", "TertiLinii");
        QCOMPARE(used, Existence::Failed);
        QVERIFY(used != Existence::Absent);
        // Two messages appear: first the recordset helper's, then Exista's own error 91 in the
        // short form. The result is Failed, never Absent.
        QCOMPARE(presenter.shown.size(), 2);
        QVERIFY(presenter.shown.at(0).prompt.endsWith(" - Functia GetSetInregistrari Linia: 50"));
        QVERIFY(presenter.shown.at(1).prompt.endsWith(" -  Exista"));
        QVERIFY(presenter.shown.at(1).prompt.startsWith("91 - "));
        QVERIFY(!presenter.shown.at(1).extended);
    }

    // The result is one above the largest code, or 1 for an empty table. Gaps are not filled, and
    // table names are accepted in any case. The fixture's VAT rates make ko_cote give 4, and
    // KO_LINII counts by NDI. In G_FACCLI and G_AECLI only fully numeric codes count, so 5, 12 and
    // 7 give 13, and 99 with A100 gives 100.
    void maximCod_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<int>("expected");

        QTest::newRow("empty families") << "" << "G_FAMART" << 1;
        QTest::newRow("gaps are not reused")
            << "INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'a'), (2, 'b'), (7, 'c')" << "G_FAMART" << 8;
        QTest::newRow("warehouses") << "INSERT INTO G_MULTIMAGAZIE VALUES (4, 'x')" << "G_MULTIMAGAZIE" << 5;
        QTest::newRow("VAT rates, lower case") << "" << "ko_cote" << 4;
        QTest::newRow("partners") << "INSERT INTO KO_TER (COD, NUME, TIP) VALUES (41, 'x', 'C')" << "ko_ter" << 42;
        QTest::newRow("ledger notes") << "INSERT INTO KO_LINII (NDI, NRLINIE) VALUES (41, 1), (9, 2)" << "ko_linii" << 42;
        QTest::newRow("empty ledger") << "" << "ko_linii" << 1;
        QTest::newRow("client invoices skip text")
            << "INSERT INTO G_FACCLI VALUES ('5'), ('abc'), ('12'), ('7'), (NULL)" << "G_FACCLI" << 13;
        QTest::newRow("client invoices none numeric") << "INSERT INTO G_FACCLI VALUES ('x1')" << "G_FACCLI" << 1;
        QTest::newRow("delivery notes") << "INSERT INTO G_AECLI VALUES ('99'), ('A100')" << "g_aecli" << 100;
    }

    void maximCod()
    {
        QFETCH(QString, setup);
        QFETCH(QString, tabela);
        QFETCH(int, expected);
        if (!setup.isEmpty())
            db.execute(setup);
        RecordingPresenter presenter;
        QCOMPARE(MaximCod(tabela), std::optional<qint32>(expected));
        QVERIFY(presenter.shown.isEmpty());
    }

    void maximCod_refusesOtherTables_data()
    {
        QTest::addColumn<QString>("tabela");
        // Each name here is refused with error 3078, including one with a second statement
        // appended and the empty one. The count at the end shows that the appended DROP never ran.
        QTest::newRow("a table without numbered codes") << "KO_VAL";
        QTest::newRow("text after the name") << "KO_TER; DROP TABLE KO_TER";
        QTest::newRow("empty") << "";
    }

    void maximCod_refusesOtherTables()
    {
        QFETCH(QString, tabela);
        RecordingPresenter presenter;
        QCOMPARE(MaximCod(tabela), std::nullopt);
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastPrompt().startsWith("3078 - "));
        QVERIFY(presenter.lastPrompt().endsWith(" -  MaximCod"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'KO_TER'").toInt(), 1);
    }

    void maximCod_failingQuery()
    {
        // A missing table fails differently from a refused name: two messages appear, the last
        // from MaximCod, and the result is nullopt.
        db.execute("DROP TABLE G_FAMART");
        RecordingPresenter presenter;
        QCOMPARE(MaximCod("G_FAMART"), std::nullopt);
        QCOMPARE(presenter.shown.size(), 2);
        QVERIFY(presenter.lastPrompt().endsWith(" -  MaximCod"));
    }

    // Numbering inside the caller's transaction: the code and the insert stand or fall together,
    // and another workstation cannot start writing meanwhile.
    void maximCod_insideTransaction()
    {
        db.execute("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (7, 'c')");
        {
            // MaximCod and the inserts below run inside this transaction until the rollback.
            Transaction tr;
            const std::optional<qint32> code = MaximCod("G_FAMART");
            QCOMPARE(code, std::optional<qint32>(8));
            db.execute("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (?, 'd')", {Value(*code)});
            // The uncommitted code 8 is already seen, so the next call inside the same transaction
            // gives 9.
            QCOMPARE(MaximCod("G_FAMART"), std::optional<qint32>(9));

            sqlite3 *other = nullptr;
            // A second raw SQLite handle on the same file has no busy timeout. BEGIN IMMEDIATE
            // there needs the write lock, and SQLITE_BUSY shows that the open transaction keeps
            // other writers out.
            QCOMPARE(sqlite3_open_v2(db.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
            sqlite3_close(other);
            tr.rollback();
        }
        // After the rollback the inserted row is gone, and the code is 8 again.
        QCOMPARE(MaximCod("G_FAMART"), std::optional<qint32>(8));
    }

    // Only a rate stored for that very day counts, with no fallback to the previous day. A stored
    // 00:00:00 time still matches, and the currency code ignores case. A missing rate, a NULL rate
    // or quoted text gives 0.0.
    void getCurs_data()
    {
        QTest::addColumn<QString>("cod");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<double>("expected");

        QTest::newRow("rate of the day") << "EUR" << QDate(2007, 3, 1) << 3.4;
        QTest::newRow("code case-blind") << "eur" << QDate(2007, 3, 1) << 3.4;
        QTest::newRow("only the previous day has one") << "EUR" << QDate(2007, 3, 2) << 0.0;
        QTest::newRow("other currency that day") << "USD" << QDate(2007, 3, 1) << 2.5;
        QTest::newRow("currency without rates") << "GBP" << QDate(2007, 3, 1) << 0.0;
        QTest::newRow("stored with a time of day") << "EUR" << QDate(2007, 3, 5) << 3.5;
        QTest::newRow("empty rate") << "USD" << QDate(2007, 3, 6) << 0.0;
        QTest::newRow("typed quote") << "EUR' OR '1'='1" << QDate(2007, 3, 1) << 0.0;
    }

    void getCurs()
    {
        QFETCH(QString, cod);
        QFETCH(QDate, data);
        QFETCH(double, expected);
        db.execute("INSERT INTO KO_VAL2 VALUES ('EUR', '2007-03-01', 3.4), ('USD', '2007-03-01', 2.5),"
                   " ('EUR', '2007-03-05 00:00:00', 3.5), ('USD', '2007-03-06', NULL)");
        RecordingPresenter presenter;
        QCOMPARE(GetCurs(cod, data), expected);
        QVERIFY(presenter.shown.isEmpty());
    }

    // A failed query also returns 0.0, the same as a missing rate, so only the single message from
    // GetSetInregistrari tells the two apart.
    void getCurs_failingQuery()
    {
        db.execute("DROP TABLE KO_VAL2");
        RecordingPresenter presenter;
        QCOMPARE(GetCurs("EUR", QDate(2007, 3, 1)), 0.0);
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastPrompt().endsWith(" - Functia GetSetInregistrari Linia: 50"));
    }

    // Empty input passes even with a minimum, but a single blank does not. A comma is the decimal
    // mark, and the value is rounded with halves going to the even integer (0,6 to 1, 1,5 and 2,5
    // to 2, 3,5 to 4) before the bounds are checked. When both bounds fail, the minimum's message
    // comes first, joined by a newline. 5000000000 fails against 100 but passes with no bounds.
    void validareValoare_data()
    {
        QTest::addColumn<QString>("valoare");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("message");

        const QString notNumeric = "Valoarea trebuie sa fie numerica";
        const QString below = "Valoarea trebuie sa fie mai mare decat: ";
        const QString above = "Valoarea maxima acceptata este: ";
        QTest::newRow("empty with Min 1") << "" << "1" << "" << true << "";
        QTest::newRow("no bounds") << "12345" << "" << "" << true << "";
        QTest::newRow("text") << "abc" << "" << "" << false << notNumeric;
        QTest::newRow("blank is not empty") << " " << "" << "" << false << notNumeric;
        QTest::newRow("0,4 below 1") << "0,4" << "1" << "" << false << below + "1";
        QTest::newRow("0,6 rounds to 1") << "0,6" << "1" << "" << true << "";
        QTest::newRow("1,5 rounds to 2") << "1,5" << "2" << "" << true << "";
        QTest::newRow("2,5 rounds to 2") << "2,5" << "" << "2" << true << "";
        QTest::newRow("3,5 rounds to 4") << "3,5" << "" << "3" << false << above + "3";
        QTest::newRow("150 above 100") << "150" << "0" << "100" << false << above + "100";
        QTest::newRow("100 itself") << "100" << "0" << "100" << true << "";
        QTest::newRow("negative below 0") << "-5" << "0" << "100" << false << below + "0";
        QTest::newRow("both bounds broken") << "7" << "10" << "5" << false << below + "10\n" + above + "5";
        QTest::newRow("beyond 32 bits") << "5000000000" << "0" << "100" << false << above + "100";
        QTest::newRow("1,500 is one and a half") << "1,500" << "" << "100" << true << "";
        QTest::newRow("1.2.3 is no number") << "1.2.3" << "" << "100" << false << notNumeric;
        QTest::newRow("point off the grouping") << "2.5" << "" << "100" << false << notNumeric;
        QTest::newRow("beyond 32 bits, no bounds") << "5000000000" << "" << "" << true << "";
    }

    void validareValoare()
    {
        QFETCH(QString, valoare);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(bool, expected);
        QFETCH(QString, message);
        // An empty bound becomes a default Value; the no-bounds rows show that side is then not
        // checked.
        const Value lower = min.isEmpty() ? Value() : Value(min.toInt());
        const Value upper = max.isEmpty() ? Value() : Value(max.toInt());
        RecordingPresenter presenter;
        QCOMPARE(ValidareValoare(valoare, ValidareNumeric, lower, upper), expected);
        QCOMPARE(presenter.lastPrompt(), message);
        // Every failing row shows exactly one message, in the extended form with only an OK
        // button.
        if (!message.isEmpty()) {
            QCOMPARE(presenter.shown.size(), 1);
            QVERIFY(presenter.shown.last().extended);
            QCOMPARE(presenter.shown.last().buttons, int(vbOKOnly));
        }
    }
};

QTEST_GUILESS_MAIN(tst_Module1Lookups)
#include "tst_Module1Lookups.moc"
