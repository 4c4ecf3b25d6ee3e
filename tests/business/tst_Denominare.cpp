/*
 * Tests Module1::ConversieLeiNoi. The conversion divides old-lei amounts by 10000 in orders,
 * import invoices, calculation notes and tariffs. It then records that it ran by adding a KO_VAL
 * row with COD 'ROL', which Module1::ROL() reads. Each test starts from m_company.fresh().
 * documents() seeds one row per case and deletes the mark, so ROL() is false until the conversion
 * runs. The data-driven test checks one query per case after a single run. The other tests check
 * that a second run changes nothing, that a failure writing the mark rolls back every amount, that
 * the mark cannot be deleted, and how an unreadable mark is reported.
 */
#include "CompanyFixture.h"
#include "Connection.h"
#include "Module1.h"
#include "Module1Denominare.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "UpdatableRecordset.h"

#include <QtTest>

// The conversion of old lei into new lei: which rows and columns change, by how much, and that it
// happens once, whole.
class tst_Denominare : public QObject {
    Q_OBJECT

    CompanyFixture m_company;
    // unreadableMarkIsNoAnswer reads its prompts from this presenter, and init clears it before
    // every test so lastPrompt belongs to the running test only.
    RecordingPresenter m_presenter;

    // One of each case, keyed by a name in a column the conversion never touches.
    static void documents(const Connection &c)
    {
        // A company that kept its books before the redenomination: not converted yet.
        c.execute(QStringLiteral("DELETE FROM KO_VAL WHERE COD = 'ROL'"));
        // Every order gets the same DataValidare. So the split between the converted 'ultima' and
        // the unconverted 'prima' can only come from DataIntrare.
        const QString order = QStringLiteral("INSERT INTO CV_Comanda_Import (Nr, DataIntrare, DataValidare, ID_Deviza, Valoare, "
                                             "ValoareIntermediar, ID_DevizaIntermediar) VALUES (?, ?, '2005-01-01', ?, ?, ?, ?)");
        const Value null = Value::null();
        // The lambda's arguments follow the placeholders in order: Nr, DataIntrare, ID_Deviza,
        // Valoare, ValoareIntermediar, ID_DevizaIntermediar.
        const auto o = [&](const char *nr, const char *data, const Value &deviza, double valoare, const Value &intermediar,
                           const Value &devizaIntermediar) {
            c.execute(order, {Value(QString::fromLatin1(nr)), Value(QString::fromLatin1(data)), deviza, Value(valoare), intermediar,
                              devizaIntermediar});
        };
        // These two orders straddle the cut-off. The 30 June order becomes 987 / 10000 = 0.0987
        // and 20000 / 10000 = 2, while the 1 July order keeps 987 and 20000.
        o("ultima", "2005-06-30", null, 987, Value(20000), null);
        o("prima", "2005-07-01", null, 987, Value(20000), null);
        // The codes 'lei' and 'LEI' differ only in case, and both are treated as lei. 15000.5 /
        // 10000 = 1.50005 and 15001.5 / 10000 = 1.50015. Rounded to four decimals with halves to
        // even, they are expected as 1.5 and 1.5002.
        o("par", "2005-01-10", Value(QStringLiteral("lei")), 15000.5, Value(15001.5), Value(QStringLiteral("LEI")));
        // A foreign main currency with a foreign intermediary: neither amount changes.
        o("valuta", "2005-01-10", Value(QStringLiteral("EUR")), 5000, Value(30000), Value(QStringLiteral("USD")));
        // A time late on 30 June still counts as before the cut-off, so 50000 becomes 5. The null
        // intermediary stays null.
        o("ora", "2005-06-30 23:59:00", null, 50000, null, null);
        // An empty ID_Deviza and a one-space intermediary code must both be read as lei, so this
        // order converts like 'ultima'.
        const Value blank(QStringLiteral(" "));
        o("gol", "2005-01-10", Value(QString()), 987, Value(20000), blank);

        // The rate of lei invoice 1 goes from 1 to 0.0001 and EUR invoice 2 goes from 36000 to
        // 3.6. Invoice 3 is dated after the cut-off and keeps 3.6.
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (ID_FacturaImport, Nr, Data, DataScadenta, ID_Deviza, Curs) VALUES "
                                 "(1, 'lei', '2005-03-01', '2005-04-01', NULL, 1), "
                                 "(2, 'eur', '2005-03-01', '2005-04-01', 'EUR', 36000), "
                                 "(3, 'nou', '2005-07-01', '2005-08-01', 'EUR', 3.6)"));
        // Each invoice gets identical detail and FIX lines, so the expected values show that lines
        // follow their invoice. Invoice 2's 360000/720000/136800/856800 become 36/72/13.68/85.68
        // while invoice 3's stay. PretValutaFT stays 10 in both.
        for (int f = 1; f <= 3; ++f) {
            c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, PretValutaFT, PretFT, PretTFT, TVA, Total) "
                                     "VALUES (?, 10, 360000, 720000, 136800, 856800)"),
                      {Value(f)});
            c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, PretValutaFT, PretFT, "
                                     "PretTFT, TVA) VALUES (?, 1, 10, 360000, 720000, 136800)"),
                      {Value(f)});
        }

        // Note 1: in EUR, before the cut-off; note 2: in lei, before; note 3: in lei, after.
        c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie (ID_NotaCalculatie, Nr, Data, ID_Deviza, Depozitare, HDDepozitare, "
                                 "Comision, HDComision, ValoriPlatite, HDValoriPlatite, Manipulare, HDManipulare, Asistenta) VALUES "
                                 "(1, 'eur', '2005-05-05', 'EUR', 10000, 0, 50, 1, 30000, 0, 70, 1, 40000), "
                                 "(2, 'lei', '2005-05-05', NULL, 10000, 0, 20000, 0, 30000, 0, 40000, 0, 40000), "
                                 "(3, 'dupa', '2005-07-02', NULL, 10000, 0, 20000, 0, 30000, 0, 40000, 0, 40000), "
                                 "(4, 'gol', '2005-05-05', '', 10000, 0, 20000, 0, 30000, 0, 40000, 0, 40000)"));
        // The article flag HDDeviza counts only in a note kept in a currency; in a lei or
        // blank-coded note both articles are divided. Declarations follow their own ID_Deviza:
        // NULL, 'LEI' and '' are lei, 'EUR' is kept.
        for (int n = 1; n <= 4; ++n) {
            c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol, Pret, PretTotal, HDDeviza) "
                                     "VALUES (?, 'LEI', 25000, 50000, 0), (?, 'VAL', 25, 50, 1)"),
                      {Value(n), Value(n)});
            c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_DVI (ID_NotaCalculatie, TipDVI, ID_Deviza, Valoare, NrArticole, Total) "
                                     "VALUES (?, 'lei', NULL, 300000, 2, 600000), (?, 'leiText', 'LEI', 300000, 2, 600000), "
                                     "(?, 'eur', 'EUR', 30, 2, 60), (?, 'leiGol', '', 300000, 2, 600000)"),
                      {Value(n), Value(n), Value(n), Value(n)});
        }

        // Tariff 2 starts after the cut-off, yet its lei line is expected at 0.5/15 like tariff
        // 1's, so the tariff's date does not decide the conversion.
        c.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, Observatii, DataInceput) VALUES (1, 'Vechi', '2004-01-01'), "
                                 "(2, 'Nou', '2006-01-01')"));
        // The InValuta line keeps 5/15. The line with ID_Tarif 99 has no CV_TARIF row and keeps
        // 5000.
        c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Tarif, ID_Articol, Tarif, CantMax, PretStandard, InValuta) VALUES "
                                 "(1, 'LEI', 5000, 10, 150000, 0), (1, 'VAL', 5, 10, 15, 1), (2, 'LEI', 5000, 10, 150000, 0), "
                                 "(99, 'ORFAN', 5000, 10, 150000, 0)"));
        // Fixed items follow the same rule, and CantMax is a quantity that stays 3.
        c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole_Fixe (ID_ArticolFix, ID_Tarif, Tarif, CantMax, PretStandard, InValuta) "
                                 "VALUES (0, 1, 5000, 3, 150000, 0), (1, 1, 5, 3, 15, 1), (0, 2, 5000, 3, 150000, 0)"));
    }

    // Formats the query's row as space-separated fields, with null as "Null" and numbers in 'g'
    // form to 12 significant digits. So 0.0987 prints as "0.0987" and 360000 as "360000", with no
    // trailing zeros.
    static QString row(const Connection &c, const QString &sql)
    {
        const Recordset rs = c.query(sql);
        QStringList values;
        for (int i = 0; i < rs.fieldCount(); ++i)
            values << (rs.value(i).isNull() ? QStringLiteral("Null") : QString::number(rs.value(i).toDouble(), 'g', 12));
        return values.join(QLatin1Char(' '));
    }

    // Every amount the conversion may touch, in one text.
    static QString everything(const Connection &c)
    {
        QStringList all;
        // Each query folds one table's amounts into a text with SQLite's group_concat. The last
        // query counts mark rows, so comparing two results covers every amount and the mark
        // together.
        for (const char *sql : {"SELECT group_concat(Valoare || '/' || IFNULL(ValoareIntermediar, 'N'), ' ') FROM CV_Comanda_Import",
                                "SELECT group_concat(Curs, ' ') FROM CV_Factura_Import",
                                "SELECT group_concat(PretFT || '/' || PretTFT || '/' || TVA || '/' || Total, ' ') FROM CV_Factura_Import_Detalii",
                                "SELECT group_concat(PretFT || '/' || PretTFT || '/' || TVA, ' ') FROM CV_Factura_Import_Detalii_FIX",
                                "SELECT group_concat(Depozitare || '/' || Comision || '/' || ValoriPlatite || '/' || Manipulare, ' ') FROM CV_Nota_Calculatie",
                                "SELECT group_concat(Pret || '/' || PretTotal, ' ') FROM CV_Nota_Calculatie_Articole",
                                "SELECT group_concat(Valoare || '/' || Total, ' ') FROM CV_Nota_Calculatie_DVI",
                                "SELECT group_concat(Tarif || '/' || PretStandard, ' ') FROM CV_Tarife_Articole",
                                "SELECT group_concat(Tarif || '/' || PretStandard, ' ') FROM CV_Tarife_Articole_Fixe",
                                "SELECT count(*) FROM KO_VAL WHERE COD = 'ROL'"})
            all << c.scalar(QString::fromLatin1(sql)).toString();
        return all.join(QLatin1Char('\n'));
    }

private slots:
    // The company is prepared once for all tests; each test then takes m_company.fresh().
    void initTestCase() { m_company.prepare(); }

    void init()
    {
        Session::reset();
        m_presenter.clear();
    }

    void convertsTheLeiOfOldDocuments_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Builds the query that reads one order's two amounts by its Nr.
        const auto order = [](const char *nr) {
            return QStringLiteral("SELECT Valoare, ValoareIntermediar FROM CV_Comanda_Import WHERE Nr = '%1'").arg(QLatin1String(nr));
        };
        QTest::newRow("order of 30 June") << order("ultima") << "0.0987 2";
        QTest::newRow("order of 1 July") << order("prima") << "987 20000";
        QTest::newRow("halves to even") << order("par") << "1.5 1.5002";
        QTest::newRow("order in a foreign currency") << order("valuta") << "5000 30000";
        QTest::newRow("date with a time") << order("ora") << "5 Null";
        QTest::newRow("blank currency codes are lei") << order("gol") << "0.0987 2";
        QTest::newRow("invoice rate in lei") << "SELECT Curs FROM CV_Factura_Import WHERE ID_FacturaImport = 1" << "0.0001";
        QTest::newRow("invoice rate in EUR") << "SELECT Curs FROM CV_Factura_Import WHERE ID_FacturaImport = 2" << "3.6";
        QTest::newRow("new invoice rate") << "SELECT Curs FROM CV_Factura_Import WHERE ID_FacturaImport = 3" << "3.6";
        QTest::newRow("old invoice lines")
            << "SELECT PretValutaFT, PretFT, PretTFT, TVA, Total FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = 2"
            << "10 36 72 13.68 85.68";
        QTest::newRow("new invoice lines")
            << "SELECT PretFT, PretTFT, TVA, Total FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = 3" << "360000 720000 136800 856800";
        QTest::newRow("old fixed lines")
            << "SELECT PretValutaFT, PretFT, PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = 1" << "10 36 72 13.68";
        QTest::newRow("new fixed lines")
            << "SELECT PretFT FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = 3" << "360000";
        QTest::newRow("EUR note: amounts by their flags")
            << "SELECT Depozitare, Comision, ValoriPlatite, Manipulare, Asistenta FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = 1"
            << "1 50 3 70 40000";
        QTest::newRow("lei note") << "SELECT Depozitare, Comision, ValoriPlatite, Manipulare FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = 2"
                                  << "1 2 3 4";
        QTest::newRow("note after the cut-off")
            << "SELECT Depozitare, Manipulare FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = 3" << "10000 40000";
        QTest::newRow("EUR note's articles")
            << "SELECT group_concat(printf('%g/%g', Pret, PretTotal), ' ') FROM (SELECT * FROM CV_Nota_Calculatie_Articole "
               "WHERE ID_NotaCalculatie = 1 ORDER BY ID_Articol)"
            << "2.5/5 25/50";
        QTest::newRow("lei note's articles, whatever their flag")
            << "SELECT group_concat(printf('%g/%g', Pret, PretTotal), ' ') FROM (SELECT * FROM CV_Nota_Calculatie_Articole "
               "WHERE ID_NotaCalculatie = 2 ORDER BY ID_Articol)"
            << "2.5/5 0.0025/0.005";
        QTest::newRow("blank-coded note's articles, whatever their flag")
            << "SELECT group_concat(printf('%g/%g', Pret, PretTotal), ' ') FROM (SELECT * FROM CV_Nota_Calculatie_Articole "
               "WHERE ID_NotaCalculatie = 4 ORDER BY ID_Articol)"
            << "2.5/5 0.0025/0.005";
        QTest::newRow("EUR note's declarations, each by its own currency")
            << "SELECT group_concat(printf('%g/%g', Valoare, Total), ' ') FROM (SELECT * FROM CV_Nota_Calculatie_DVI "
               "WHERE ID_NotaCalculatie = 1 ORDER BY TipDVI)"
            << "30/60 30/60 30/60 30/60";
        QTest::newRow("declarations after the cut-off")
            << "SELECT group_concat(printf('%g', Valoare), ' ') FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = 3" << "300000 300000 30 300000";
        QTest::newRow("tariff prices in lei, old and new tariff")
            << "SELECT group_concat(printf('%g/%g', Tarif, PretStandard), ' ') FROM (SELECT * FROM CV_Tarife_Articole "
               "WHERE ID_Articol = 'LEI' AND ID_Tarif IN (1, 2) ORDER BY ID_Tarif)"
            << "0.5/15 0.5/15";
        QTest::newRow("tariff prices in a currency") << "SELECT Tarif, PretStandard FROM CV_Tarife_Articole WHERE ID_Articol = 'VAL'" << "5 15";
        QTest::newRow("line of no tariff") << "SELECT Tarif FROM CV_Tarife_Articole WHERE ID_Tarif = 99" << "5000";
        QTest::newRow("fixed items") << "SELECT group_concat(printf('%g/%g/%g', Tarif, PretStandard, CantMax), ' ') FROM "
                                        "(SELECT * FROM CV_Tarife_Articole_Fixe ORDER BY ID_Tarif, ID_ArticolFix)"
                                     << "0.5/15/3 5/15/3 0.5/15/3";
        // The mark must carry TITLU 'LEI VECHI', and exactly one such row must exist.
        QTest::newRow("the mark") << "SELECT count(*) FROM KO_VAL WHERE COD = 'ROL' AND TITLU = 'LEI VECHI'" << "1";
    }

    void convertsTheLeiOfOldDocuments()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const Connection c = m_company.fresh();
        documents(c);
        // ConversieLeiNoi returns true when it converted, and ROL() turns true only after that.
        QVERIFY(!Module1::ROL());
        QVERIFY(Module1::ConversieLeiNoi());
        QVERIFY(Module1::ROL());
        // group_concat queries already yield one text, so they are read as a scalar; every other
        // query goes through row()'s number formatting.
        const QString got = sql.startsWith(QLatin1String("SELECT group_concat")) ? c.scalar(sql).toString() : row(c, sql);
        QCOMPARE(got, expected);
    }

    void secondRunChangesNothing()
    {
        const Connection c = m_company.fresh();
        documents(c);
        QVERIFY(Module1::ConversieLeiNoi());
        const QString once = everything(c);
        // Once the mark exists, the conversion answers false and must leave every amount as the
        // first run left it.
        QVERIFY(!Module1::ConversieLeiNoi());
        QCOMPARE(everything(c), once);
    }

    // A failure at the last step leaves every amount as it was, and no mark.
    void failureRollsEverythingBack()
    {
        const Connection c = m_company.fresh();
        documents(c);
        const QString before = everything(c);
        // RAISE(ABORT) makes the insert of the mark fail with the trigger's text, which must reach
        // the TvError description.
        c.execute(QStringLiteral("CREATE TRIGGER esec BEFORE INSERT ON KO_VAL WHEN NEW.COD = 'ROL' BEGIN SELECT RAISE(ABORT, 'disc plin'); END"));
        try {
            Module1::ConversieLeiNoi();
            QFAIL("no error");
        } catch (const TvError &e) {
            QVERIFY(e.description().contains(QLatin1String("disc plin")));
        }
        QCOMPARE(everything(c), before);
        // The rollback must also leave no transaction open on the connection.
        QVERIFY(!c.inTransaction());
    }

    // Whatever deletes through the currencies' rows, the mark stays: the refusal comes from inside
    // the delete's transaction, which is left with nothing written; any other currency goes.
    void theMarkIsNeverDeleted()
    {
        const Connection c = m_company.fresh();
        // The fresh company holds EUR, ROL and USD, as the final listing shows.
        UpdatableRecordset valute = Module1::getUpdatableRecordset(QStringLiteral("SELECT COD, TITLU FROM KO_VAL ORDER BY COD"));
        // PastreazaMarca attaches the mark's protection to this recordset's deletes.
        Module1::PastreazaMarca(valute);
        const auto deleteCode = [&](const char *cod) {
            // Rewinding first lets find search every row wherever the cursor was left.
            valute.moveFirst();
            QVERIFY(valute.find([cod](const RowView &r) { return r.value(QStringLiteral("COD")).toString() == QLatin1String(cod); }));
            valute.deleteCurrent();
        };
        try {
            deleteCode("ROL");
            QFAIL("the mark was deleted");
        } catch (const TvError &e) {
            QCOMPARE(e.description(), QStringLiteral("Valuta ROL nu poate fi stearsa: ea marcheaza denominarea efectuata !"));
        }
        // The refused delete leaves no open transaction and the mark still reads as present.
        QVERIFY(!c.inTransaction());
        QVERIFY(Module1::ROL());
        deleteCode("USD");
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(COD, ' ') FROM (SELECT COD FROM KO_VAL ORDER BY COD)")).toString(),
                 QStringLiteral("EUR ROL"));
        // The refusal is looked up by a trimmed, case-insensitive code; any other code, such as
        // RON, gets an empty message, which means the delete may go on.
        QCOMPARE(Module1::RefuzStergereValuta(QStringLiteral(" rol ")), Module1::RefuzStergereValuta(QStringLiteral("ROL")));
        QVERIFY(Module1::RefuzStergereValuta(QStringLiteral("RON")).isEmpty());
    }

    void unreadableMarkIsNoAnswer()
    {
        const Connection c = m_company.fresh();
        // With both tables gone the mark cannot be read. StareROL must return no value rather than
        // false, report the error through the presenter, and leave ROL() answering false.
        c.execute(QStringLiteral("DROP TABLE KO_VAL2"));
        c.execute(QStringLiteral("DROP TABLE KO_VAL"));
        QVERIFY(!Module1::StareROL().has_value());
        QVERIFY(m_presenter.lastPrompt().startsWith(QLatin1String("Eroare 1 - ")));
        QVERIFY(m_presenter.lastPrompt().endsWith(QLatin1String(" in procedura ROL din Module Module1 Linia: 10")));
        QVERIFY(!Module1::ROL());
    }
};

QTEST_GUILESS_MAIN(tst_Denominare)
#include "tst_Denominare.moc"
