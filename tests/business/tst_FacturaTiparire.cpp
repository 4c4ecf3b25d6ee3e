#include "CompanyFixture.h"
#include "FacturaTiparireFixture.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

// Each printed line as "Denumire|Explicatie|PretFT|ValoareFT|ValoareTVA|Cant|UM|NrCrt".
QStringList linii(const Recordset &r)
{
    QStringList out;
    for (int i = 0; i < r.recordCount(); ++i) {
        QStringList cells;
        for (const char *f : {"Denumire", "Explicatie", "PretFT", "ValoareFT", "ValoareTVA", "Cant", "UM", "NrCrt"}) {
            const Value v = r.valueAt(i, r.fieldIndex(QLatin1String(f)));
            cells << (v.isNull() ? QStringLiteral("-") : v.isString() ? v.toString() : QString::number(v.toDouble()));
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

}

// The print data of an invoice: its header and its lines summed by print family.
class tst_FacturaTiparire : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    Connection m_c;

private slots:
    void initTestCase() { m_db.prepare(); }
    void init()
    {
        m_c = m_db.fresh();
        FacturaFixture::societate(m_c);
    }
    void cleanup() { Session::reset(); }

    // Fixed lines of one family and explanation are summed; the same family without VAT prints
    // under its other name; an article line without family keeps its text; an unknown article
    // does not print; article lines come first.
    void linesGroupedByFamily()
    {
        const qint32 id = FacturaTiparireFixture::factura(m_c);
        QVERIFY(id);
        cBLLFacturaImport f;
        f.GetFactura(id);
        Recordset antet, detalii;
        f.getPrintInfo(antet, detalii);
        QCOMPARE(linii(detalii), (QStringList{
                                     "Expertize|CT 5|200|200|38|1|BUC|1",
                                     "Fotocopii|-|10|10|1.9|1|BUC|2",
                                     "Servicii vamale|CT 5|150|150|28.5|1|BUC|3",
                                     "Servicii vamale scutite|CT 5|30|30|0|1|BUC|4",
                                     "Manipulare|-|20|20|3.8|1|BUC|5",
                                 }));
        for (int i = 0; i < detalii.recordCount(); ++i)
            QCOMPARE(detalii.valueAt(i, detalii.fieldIndex(QStringLiteral("NumFac"))).toString(), QStringLiteral("F-100"));

        QCOMPARE(antet.recordCount(), 1);
        QCOMPARE(antet.value(QStringLiteral("NumFac")).toString(), QStringLiteral("F-100"));
        QCOMPARE(antet.value(QStringLiteral("CodCli")).toInt(), 10);
        QCOMPARE(antet.value(QStringLiteral("BATVA1")).toInt(), 19);
        QCOMPARE(antet.value(QStringLiteral("DataFac")).toDate(), FacturaFixture::kData);
        QCOMPARE(antet.value(QStringLiteral("Curs")).toDouble(), 4.9765);
        QCOMPARE(antet.value(QStringLiteral("Valuta")).toString(), QStringLiteral("EUR"));
        QVERIFY(!antet.value(QStringLiteral("IsStorno")).toBool());
        QVERIFY(antet.value(QStringLiteral("NrFacturaStornata")).isNull());

        const cBLLFacturaImport::TotaluriTiparire t = cBLLFacturaImport::getTotaluriTiparire(detalii);
        QCOMPARE(t.BazaCuTVA, Currency::fromDouble(380));
        QCOMPARE(t.TVA, Currency::fromDouble(72.2));
        QCOMPARE(t.BazaFaraTVA, Currency::fromDouble(30));
        QVERIFY(t.AreCuTVA && t.AreFaraTVA);
        QCOMPARE(t.TotalFaraTVA, Currency::fromDouble(410));
        QCOMPARE(t.Total, Currency::fromDouble(482.2));
    }

    // Lines of one printed name with and without VAT print as two rows, and the VAT table states
    // each base: intermediaries of which one pays VAT, the same family-less article taxed and
    // exempted, a family's fixed lines under both of its names.
    void linesWithAndWithoutVatNeverShareARow_data()
    {
        QTest::addColumn<bool>("articole");
        QTest::addColumn<int>("articolFix");
        QTest::addColumn<QStringList>("randuri");
        QTest::newRow("intermediaries") << false << 5
                                        << QStringList{"Manipulari anterioare|-|100|100|19|1|BUC|1",
                                                       "Manipulari anterioare|-|50|50|0|1|BUC|2"};
        QTest::newRow("family-less articles") << true << 0
                                              << QStringList{"Manipulari anterioare|-|100|100|19|1|BUC|1",
                                                             "Manipulari anterioare|-|50|50|0|1|BUC|2"};
        QTest::newRow("a family's fixed lines") << false << 1
                                                << QStringList{"Servicii vamale|-|100|100|19|1|BUC|1",
                                                               "Servicii vamale scutite|-|50|50|0|1|BUC|2"};
    }
    void linesWithAndWithoutVatNeverShareARow()
    {
        QFETCH(bool, articole);
        QFETCH(int, articolFix);
        QFETCH(QStringList, randuri);
        FacturaTiparireFixture::familii(m_c);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-7")));
        const QString den = QStringLiteral("Manipulari anterioare");
        for (const auto &[valoare, tva] : {std::pair{100.0, 19.0}, std::pair{50.0, 0.0}}) {
            if (articole)
                FacturaTiparireFixture::articol(m_c, f.Pk(), QStringLiteral("A2"), den, Value::null(), valoare, tva);
            else
                FacturaTiparireFixture::fix(m_c, f.Pk(), articolFix, den, Value::null(), valoare, tva);
        }
        Recordset antet, detalii;
        f.getPrintInfo(antet, detalii);
        QCOMPARE(linii(detalii), randuri);
        const cBLLFacturaImport::TotaluriTiparire t = cBLLFacturaImport::getTotaluriTiparire(detalii);
        QVERIFY(t.AreCuTVA && t.AreFaraTVA);
        QCOMPARE(t.BazaCuTVA, Currency::fromDouble(100));
        QCOMPARE(t.TVA, Currency::fromDouble(19));
        QCOMPARE(t.BazaFaraTVA, Currency::fromDouble(50));
        QCOMPARE(t.Total, Currency::fromDouble(169));
    }

    // A line of several pieces prints as one piece of its whole value: the printed quantity
    // times the printed unit price is the printed value.
    void quantityPrintsAsOneOfTheWholeValue()
    {
        const qint32 id = FacturaTiparireFixture::factura(m_c);
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii SET Cant = 3, PretFT = 10, PretTFT = 30, TVA = 5.7 "
                                   "WHERE ID_FacturaImport = ? AND ID_Articol = 'A2'"),
                    {Value(id)});
        cBLLFacturaImport f;
        f.GetFactura(id);
        Recordset antet, detalii;
        f.getPrintInfo(antet, detalii);
        QCOMPARE(linii(detalii).value(1), QStringLiteral("Fotocopii|-|30|30|5.7|1|BUC|2"));
    }

    // A storno prints its amounts negative and names the invoice it reverses.
    void stornoPrintsNegative()
    {
        const qint32 id = FacturaTiparireFixture::factura(m_c);
        const qint32 s = FacturaTiparireFixture::storno(m_c, id);
        cBLLFacturaImport f;
        f.GetFactura(s);
        Recordset antet, detalii;
        f.getPrintInfo(antet, detalii);
        QVERIFY(antet.value(QStringLiteral("IsStorno")).toBool());
        QCOMPARE(antet.value(QStringLiteral("NrFacturaStornata")).toString(), QStringLiteral("F-100"));
        QCOMPARE(antet.value(QStringLiteral("DataFacturaStornata")).toDate(), FacturaFixture::kData);
        QCOMPARE(linii(detalii).at(2), QStringLiteral("Servicii vamale|CT 5|-150|-150|-28.5|1|BUC|3"));
        const cBLLFacturaImport::TotaluriTiparire t = cBLLFacturaImport::getTotaluriTiparire(detalii);
        QCOMPARE(t.Total, Currency::fromDouble(-482.2));
        QCOMPARE(t.BazaFaraTVA, Currency::fromDouble(-30));

        // The original is untouched by its storno's print.
        f.GetFactura(id);
        f.getPrintInfo(antet, detalii);
        QCOMPARE(cBLLFacturaImport::getTotaluriTiparire(detalii).Total, Currency::fromDouble(482.2));
    }

    // An invoice without lines, or with only unknown articles, has nothing to print; a key that
    // does not exist gives no header row.
    void nothingToPrint()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-0")));
        FacturaTiparireFixture::articol(m_c, f.Pk(), QStringLiteral("ZZ"), QStringLiteral("X"), Value::null(), 5, 1);
        Recordset antet, detalii;
        f.getPrintInfo(antet, detalii);
        QCOMPARE(antet.recordCount(), 1);
        QCOMPARE(detalii.recordCount(), 0);
        const cBLLFacturaImport::TotaluriTiparire t = cBLLFacturaImport::getTotaluriTiparire(detalii);
        QVERIFY(!t.AreCuTVA && !t.AreFaraTVA);
        QCOMPARE(t.Total, Currency());

        cBLLFacturaImport none;
        none.GetFactura(999);
        none.getPrintInfo(antet, detalii);
        QCOMPARE(antet.recordCount(), 0);
        QCOMPARE(detalii.recordCount(), 0);
    }

    // The rate a print shows is the stored one with its decimals, whoever prints; 0 only for none.
    void printedRate_data()
    {
        QTest::addColumn<QVariant>("stocat");
        QTest::addColumn<double>("tiparit");
        QTest::newRow("four decimals") << QVariant(4.9765) << 4.9765;
        QTest::newRow("lei invoice without rate") << QVariant() << 0.0;
        QTest::newRow("stored with eight decimals") << QVariant(4.97654321) << 4.97654321;
    }
    void printedRate()
    {
        QFETCH(QVariant, stocat);
        QFETCH(double, tiparit);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-1")));
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Curs = ? WHERE ID_FacturaImport = ?"),
                    {stocat.isValid() ? Value(stocat.toDouble()) : Value::null(), Value(f.Pk())});
        Recordset antet, detalii;
        f.getPrintInfo(antet, detalii);
        QCOMPARE(cBLLFacturaImport::getCursTiparire(antet), tiparit);
    }

    // The partner a print names, by a 32-bit code.
    void clientByCode()
    {
        m_c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (70000, 'Client Mare', 'C')"));
        QCOMPARE(cBLLFacturaImport::getClientTiparire(70000).value(QStringLiteral("NUME")).toString(), QStringLiteral("Client Mare"));
        QCOMPARE(cBLLFacturaImport::getClientTiparire(70001).recordCount(), 0);
    }
};

QTEST_MAIN(tst_FacturaTiparire)
#include "tst_FacturaTiparire.moc"
