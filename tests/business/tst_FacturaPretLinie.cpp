#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "cBLLFacturaImport.h"

#include <QObject>
#include <QtTest>

// Pricing a typed invoice line from the tariff, and the reads the invoice window leans on.
class tst_FacturaPretLinie : public QObject {
    Q_OBJECT

private:
    CompanyFixture fixture;
    Connection db;
    std::unique_ptr<RecordingPresenter> msgs;

private slots:
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        db = fixture.fresh();
        FacturaFixture::societate(db);
        // Standard price 100 covers 10 pieces, 2 a piece above; A1 in lei, B0 (no VAT) too,
        // A2 in currency.
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A1', 'Expertiza', 1, 2, 10, 100, 0), ('B0', 'Taxa', 1, 2, 10, 100, 0), "
                                  "('A2', 'Fotocopii', 1, 3, 0, 0, 1)"));
        msgs = std::make_unique<RecordingPresenter>();
    }
    void cleanup() { msgs.reset(); }

    void pricing_data()
    {
        QTest::addColumn<QString>("articol");
        QTest::addColumn<double>("cant");
        QTest::addColumn<double>("curs");
        QTest::addColumn<QString>("expected");   // PretValutaFT|PretFT|PretTFT|TVA|Total
        QTest::newRow("within the standard") << "A1" << 4.0 << 0.0 << "0|2|100|19|119";
        QTest::newRow("above the standard") << "A1" << 15.0 << 0.0 << "0|2|110|20.9|130.9";
        QTest::newRow("article without VAT") << "B0" << 15.0 << 0.0 << "0|2|110|0|110";
        QTest::newRow("currency, no rate") << "A2" << 5.0 << 0.0 << "3|0|0|0|0";
        QTest::newRow("currency at 4.9") << "A2" << 5.0 << 4.9 << "3|14.7|73.5|13.97|87.47";
        // 15 euro at 4.9751 are 74.6265 lei: the value is billed to the ban.
        QTest::newRow("currency, value to the ban") << "A2" << 5.0 << 4.9751 << "3|14.9253|74.63|14.18|88.81";
    }
    void pricing()
    {
        QFETCH(QString, articol);
        QFETCH(double, cant);
        QFETCH(double, curs);
        QFETCH(QString, expected);
        const auto p = cBLLFacturaImport::PreteazaLinie(1, articol, cant, Currency::fromDouble(curs), 19);
        QVERIFY(p.Found);
        const QStringList got{p.PretValutaFT.toString(), p.PretFT.toString(), p.PretTFT.toString(), p.TVA.toString(),
                              p.Total.toString()};
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    // A unit price typed in the invoice's currency: lei price at the rate (two decimals, halves
    // away from zero), value price x quantity, VAT at the rate unless the article carries none.
    void priceTypedInCurrency_data()
    {
        QTest::addColumn<QString>("articol");
        QTest::addColumn<double>("cant");
        QTest::addColumn<double>("curs");
        QTest::addColumn<double>("pretValuta");
        QTest::addColumn<int>("cota");
        QTest::addColumn<QString>("expected");   // PretFT|PretTFT|TVA|Total
        QTest::newRow("4.9 x 10, 3 pieces") << "A1" << 3.0 << 4.9 << 10.0 << 19 << "49|147|27.93|174.93";
        QTest::newRow("lei price half away") << "A1" << 1.0 << 4.5 << 0.11 << 19 << "0.5|0.5|0.1|0.6";
        QTest::newRow("value keeps its cents") << "A1" << 2.5 << 4.1234 << 1.0 << 19 << "4.12|10.3|1.96|12.26";
        QTest::newRow("value to the ban, half away") << "A1" << 2.5 << 4.13 << 1.0 << 19 << "4.13|10.33|1.96|12.29";
        QTest::newRow("article without VAT") << "B0" << 2.0 << 5.0 << 10.0 << 19 << "50|100|0|100";
        QTest::newRow("no line article yet") << "" << 1.0 << 5.0 << 10.0 << 19 << "50|50|9.5|59.5";
        QTest::newRow("no rate") << "A1" << 3.0 << 0.0 << 10.0 << 19 << "0|0|0|0";
        QTest::newRow("export, rate 0") << "A1" << 1.0 << 5.0 << 10.0 << 0 << "50|50|0|50";
        // True halves of the ban that the double product holds below the half (9.044999999999998).
        QTest::newRow("4.5 x 2.01 is 9.045") << "A1" << 100.0 << 4.5 << 2.01 << 19 << "9.05|905|171.95|1076.95";
        QTest::newRow("4.5 x 3.01 is 13.545") << "B0" << 1.0 << 4.5 << 3.01 << 19 << "13.55|13.55|0|13.55";
        QTest::newRow("a rate of eight decimals") << "A1" << 3.0 << 4.97654321 << 100.0 << 19 << "497.65|1492.95|283.66|1776.61";
    }
    void priceTypedInCurrency()
    {
        QFETCH(QString, articol);
        QFETCH(double, cant);
        QFETCH(double, curs);
        QFETCH(double, pretValuta);
        QFETCH(int, cota);
        QFETCH(QString, expected);
        const auto p = cBLLFacturaImport::PretDinValuta(articol.isEmpty() ? Value::null() : Value(articol), cant, curs, pretValuta, cota);
        QCOMPARE(p.PretValutaFT.toDouble(), pretValuta);
        const QStringList got{p.PretFT.toString(), p.PretTFT.toString(), p.TVA.toString(), p.Total.toString()};
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    // No tariff line: the invoice leaves the prices to the clerk; a typed price on a public
    // tariff rounds its value to the ban, halves away from zero; an unknown article is an error.
    void freePricesAndTypedPrice()
    {
        QVERIFY(!cBLLFacturaImport::PreteazaLinie(1, QStringLiteral("B9"), 3, Currency(), 19).Found);
        const auto p = cBLLFacturaImport::PretManual(Value(QStringLiteral("A1")), 1, Currency::fromString(QStringLiteral("0.125")), 19);
        QCOMPARE(p.PretTFT.toString(), QStringLiteral("0.13"));
        QVERIFY_THROWS_EXCEPTION(std::exception, cBLLFacturaImport::ArticolAreTVA(Value(QStringLiteral("ZZ"))));
        QVERIFY(cBLLFacturaImport::ArticolAreTVA(Value::null()));
        QCOMPARE(cBLLFacturaImport::TarifClient(10).isNull(), db.scalar(QStringLiteral("SELECT ID_TARIF FROM KO_TER WHERE COD = 10")).isNull());
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F1")));
        QVERIFY(f.EsteTarifPublic());
        db.execute(QStringLiteral("UPDATE CV_TARIF SET IsPublic = 0"));
        QVERIFY(!f.EsteTarifPublic());
        QCOMPARE(f.getNrDVI(), QString());
    }
};

QTEST_MAIN(tst_FacturaPretLinie)
#include "tst_FacturaPretLinie.moc"
