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
        const auto p = cBLLFacturaImport::PreteazaLinie(1, articol, cant, curs, 19);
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

    // A rate corrected and saved prices each typed line again by the rule that priced it as the
    // clerk typed it: a tariff in currency by its value for the quantity, a unit price typed in the
    // currency by that price, a price in lei not at all. An article gone from the table since
    // leaves the line's VAT as it was. Rates: the one the line was typed at, then each one saved.
    void correctedRateKeepsEachLinesRule_data()
    {
        QTest::addColumn<QString>("articol");
        QTest::addColumn<QString>("fel");         // tarif (quantity typed), valuta or lei (unit price typed), valoare
        QTest::addColumn<double>("cant");
        QTest::addColumn<double>("pret");
        QTest::addColumn<QList<double>>("cursuri");
        QTest::addColumn<bool>("sters");          // the article deleted after the line was typed
        QTest::addColumn<QString>("expected");    // PretFT|PretTFT|TVA|Total
        // 50 EUR up to 10 pieces, 2 EUR each above: 12 pieces are 54 EUR.
        QTest::newRow("tariff with a standard price") << "A3" << "tarif" << 12.0 << 0.0 << QList<double>{5, 5.1} << false
                                                      << "10.2|275.4|52.33|327.73";
        // 1.2345 EUR a piece: 1234.5 EUR, at a higher rate a higher line.
        QTest::newRow("tariff, rate raised") << "A4" << "tarif" << 1000.0 << 0.0 << QList<double>{4.9753, 4.9754} << false
                                             << "6.1421|6142.13|1167|7309.13";
        QTest::newRow("tariff, rate put back") << "A4" << "tarif" << 1000.0 << 0.0 << QList<double>{4.9753, 4.9754, 4.9753}
                                               << false << "6.142|6142.01|1166.98|7308.99";
        QTest::newRow("currency price typed") << "A1" << "valuta" << 3.0 << 10.0 << QList<double>{5, 5.1} << false
                                              << "51|153|29.07|182.07";
        QTest::newRow("lei price typed") << "A1" << "lei" << 3.0 << 50.0 << QList<double>{5, 5.1} << false << "50|150|28.5|178.5";
        QTest::newRow("article gone, with VAT") << "ZZ" << "valuta" << 3.0 << 10.0 << QList<double>{5, 5.1} << true
                                                << "51|153|29.07|182.07";
        QTest::newRow("article gone, without VAT") << "Z0" << "valuta" << 3.0 << 10.0 << QList<double>{5, 5.1} << true
                                                   << "51|153|0|153";
        QTest::newRow("tariff line, article gone") << "ZZ" << "tarif" << 12.0 << 0.0 << QList<double>{5, 5.1} << true
                                                   << "10.2|275.4|52.33|327.73";
        // A flat fee of 50 EUR (its unit rate 0) is the tariff's too, its price the fee itself.
        QTest::newRow("flat fee in currency") << "A5" << "tarif" << 1.0 << 0.0 << QList<double>{5, 5.1} << false
                                              << "255|255|48.45|303.45";
        // The rate read with all its decimals, as a typed price and the print read it: 1234.5 EUR at
        // 4.97654321 is 6143.5376 lei, never 6143.49 from a rate cut to 4.9765.
        QTest::newRow("tariff at eight decimals") << "A4" << "tarif" << 1000.0 << 0.0 << QList<double>{4.97654321} << false
                                                  << "6.1435|6143.54|1167.27|7310.81";
        QTest::newRow("tariff, rate corrected to eight decimals") << "A4" << "tarif" << 1000.0 << 0.0
                                                                  << QList<double>{5, 4.97654321} << false
                                                                  << "6.1435|6143.54|1167.27|7310.81";
        QTest::newRow("value typed") << "A3" << "valoare" << 12.0 << 250.0 << QList<double>{5, 5.1} << false << "0|250|47.5|297.5";
    }
    void correctedRateKeepsEachLinesRule()
    {
        QFETCH(QString, articol);
        QFETCH(QString, fel);
        QFETCH(double, cant);
        QFETCH(double, pret);
        QFETCH(QList<double>, cursuri);
        QFETCH(bool, sters);
        QFETCH(QString, expected);
        db.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt, FAMART, CotaTVA) VALUES ('A3', 'Vamuire', 1, 19), "
                                  "('A4', 'Taxe', 1, 19), ('ZZ', 'Sters', 1, 19), ('Z0', 'Sters scutit', 1, 0), ('A5', 'Forfetar', 1, 19)"));
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A3', 'Vamuire', 1, 2, 10, 50, 1), ('ZZ', 'Sters', 1, 2, 10, 50, 1), "
                                  "('A4', 'Taxe', 1, 1.2345, 0, 0, 1), ('A5', 'Forfetar', 1, 0, 1, 50, 1)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F1")));
        f.setID_Deviza(QStringLiteral("EUR"));
        f.setCurs(Value(cursuri.first()));
        QVERIFY(f.Update());
        // The line as the window prices and writes it, with the rule the typing gave it.
        using Regula = cBLLFacturaImport::Regula;
        cBLLFacturaImport::Linie l;
        l.ID_Articol = Value(articol);
        l.Cant = cant;
        const Regula regula = fel == QLatin1String("tarif") ? Regula::Tarif
            : fel == QLatin1String("valuta")                 ? Regula::Valuta
            : fel == QLatin1String("lei")                    ? Regula::Lei
                                                             : Regula::Valoare;
        (regula == Regula::Valuta ? l.PretValutaFT : regula == Regula::Lei ? l.PretFT : l.PretTFT) = Currency::fromDouble(pret);
        cBLLFacturaImport::AntetPret antet;
        antet.ID_Tarif = 1;
        antet.Curs = cursuri.first();
        antet.Cota = 19;
        antet.Deviza = QStringLiteral("EUR");
        const cBLLFacturaImport::PretLinie p = cBLLFacturaImport::PretuiesteLinie(regula, l, antet);
        QVERIFY(p.Found);
        QVERIFY(p.Refuz.isEmpty());
        QCOMPARE(p.RegulaPret, regula);
        db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretValutaFT, "
                                  "PretFT, PretTFT, TVA, Modificabil, Total, ValoareValuta, RegulaPret) "
                                  "VALUES (?, ?, 'Linie', ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                   {Value(f.Pk()), Value(articol), Value(cant), p.InValuta ? Value(p.PretValutaFT) : Value::null(), Value(p.PretFT),
                    Value(p.PretTFT), Value(p.TVA), Value(p.Total), p.ValoareValuta,
                    Value(cBLLFacturaImport::codRegula(p.RegulaPret))});
        if (sters)
            db.execute(QStringLiteral("DELETE FROM G_ARTMAG WHERE CODART = ?"), {Value(articol)});
        QObject form;
        for (qsizetype i = 1; i < cursuri.size(); ++i) {
            f.setCurs(Value(cursuri[i]));
            const BllResult r = f.SalveazaAntet(&form, 19, false);
            QVERIFY2(r, qPrintable(r.message));
        }
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        const Recordset r = db.query(QStringLiteral("SELECT PretFT, PretTFT, TVA, Total FROM CV_Factura_Import_Detalii"));
        QCOMPARE(r.recordCount(), 1);
        QStringList got;
        for (int c = 0; c < 4; ++c)
            got << r.valueAt(0, c).toCurrency().toString();
        QCOMPARE(got.join(QLatin1Char('|')), expected);
        QCOMPARE(db.scalar(QStringLiteral("SELECT RegulaPret FROM CV_Factura_Import_Detalii")).toString(),
                 cBLLFacturaImport::codRegula(regula));
    }

    // No tariff line: the invoice leaves the prices to the clerk; a typed price on a public
    // tariff rounds its value to the ban, halves away from zero; an unknown article is an error.
    void freePricesAndTypedPrice()
    {
        QVERIFY(!cBLLFacturaImport::PreteazaLinie(1, QStringLiteral("B9"), 3, 0.0, 19).Found);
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
