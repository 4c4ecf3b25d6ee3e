#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "Module1Tarife.h"
#include "cBLLFacturaImport.h"
#include "cBLLNotaCalculatie.h"

#include <QObject>
#include <QtTest>
#include <type_traits>

// A single-precision quantity does not build where a tariff is read for it or a line holds it.
static_assert(!std::is_convertible_v<float, ExactDecimal>);
static_assert(!std::is_invocable_v<decltype(&Module1::GetTarifCantitate), qint32, QString, float>);
static_assert(!std::is_invocable_v<decltype(&Module1::ValoareLinieTarif), Value, Value, Value, float>);
static_assert(!std::is_assignable_v<decltype(cBLLFacturaImport::Linie::Cant) &, float>);

// Every reading of a tariff for a quantity works on the quantity as the decimal it is stored as:
// the lookup, an invoice line priced by it (as the clerk types or alone), an older line the
// structure upgrade reads back, and a note's weight rates. A single or a double product would
// miss a ban: 519.34 x 2 EUR as a single is 1038.6801, billed 5167.75 at 4.9753 (5167.74 by hand).
class tst_CantitatiExacte : public QObject {
    Q_OBJECT

public:
    enum class Citire { Tarif, LinieFactura, LiniePretuita, LinieVeche, GreutateNota };
    Q_ENUM(Citire)

private:

    CompanyFixture m_db;
    Connection m_c;

    // The article A2 of tariff 1 in EUR with these figures, and a client invoice in EUR at 4.9753.
    void tarifA2(const Value &tarif, const Value &cantMax, const Value &pretStandard)
    {
        m_c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                   "InValuta) VALUES ('A2', 'Fotocopii', 1, ?, ?, ?, 1)"),
                    {tarif, cantMax, pretStandard});
    }

    static cBLLFacturaImport::AntetPret antet()
    {
        cBLLFacturaImport::AntetPret a;
        a.ID_Tarif = 1;
        a.Curs = 4.9753;
        a.Cota = 19;
        a.Deviza = QStringLiteral("EUR");
        return a;
    }

private slots:
    void initTestCase() { m_db.prepare(); }
    void init()
    {
        m_c = m_db.fresh();
        FacturaFixture::societate(m_c);
        gDeviza = QStringLiteral("EUR");
    }
    void cleanup() { Session::reset(); }

    void everyReadingTakesTheStoredDecimals_data()
    {
        QTest::addColumn<Citire>("citire");
        QTest::addColumn<double>("tarif");
        QTest::addColumn<double>("cantMax");
        QTest::addColumn<double>("pretStandard");
        QTest::addColumn<double>("cantitate");
        QTest::addColumn<QString>("stocat");   // an older line's PretValutaFT, PretFT and PretTFT
        QTest::addColumn<QString>("expected");
        // The tariff's value for the quantity, and what the line bills at 4.9753.
        QTest::newRow("lookup") << Citire::Tarif << 2.0 << 0.0 << 0.0 << 519.34 << "" << "1038.68";
        QTest::newRow("lookup, over a covered quantity") << Citire::Tarif << 2.0 << 10.0 << 100.0 << 519.34 << "" << "1118.68";
        QTest::newRow("lookup, an excess of 0.2") << Citire::Tarif << 10000.0 << 0.1 << 0.0 << 0.3 << "" << "2000";
        QTest::newRow("invoice line as typed") << Citire::LinieFactura << 2.0 << 0.0 << 0.0 << 519.34 << "" << "1038.68 5167.74";
        QTest::newRow("invoice line priced alone") << Citire::LiniePretuita << 2.0 << 0.0 << 0.0 << 519.34 << ""
                                                   << "1038.68 5167.74";
        // Lines an older program priced from the tariff at 4.9753, its quantity a single: the
        // upgrade knows them for the tariff's and keeps the tariff's exact value in currency.
        // 4.9765 x 1.5 is 7.46475, a true half (7.4647499999999996 as a double product); 519.34 x 2
        // was 1038.6801 in single precision, billed 5167.75.
        QTest::newRow("older line, a half") << Citire::LinieVeche << 4.9765 << 10.0 << 0.0 << 11.5 << "4.9765 24.7596 37.14"
                                            << "TARIF 7.4648";
        QTest::newRow("older line, a single's quantity") << Citire::LinieVeche << 2.0 << 0.0 << 0.0 << 519.34
                                                         << "2 9.9506 5167.75" << "TARIF 1038.68";
        // Handling 10 a kilo above 3.4 kg for 5.9 kg: the excess 2.5 rounds to 2 (2.5000000000000004
        // as doubles rounds to 3).
        QTest::newRow("note's weight rate") << Citire::GreutateNota << 10.0 << 3.4 << 0.0 << 5.9 << "" << "20";
    }
    void everyReadingTakesTheStoredDecimals()
    {
        QFETCH(Citire, citire);
        QFETCH(double, tarif);
        QFETCH(double, cantMax);
        QFETCH(double, pretStandard);
        QFETCH(double, cantitate);
        QFETCH(QString, stocat);
        QFETCH(QString, expected);
        RecordingPresenter boxes;
        QString got;
        switch (citire) {
        case Citire::Tarif:
            tarifA2(Value(tarif), Value(cantMax), Value(pretStandard));
            got = Module1::GetTarifCantitate(1, QStringLiteral("A2"), cantitate).toString();
            break;
        case Citire::LinieFactura: {
            tarifA2(Value(tarif), Value(cantMax), Value(pretStandard));
            cBLLFacturaImport::Linie l;
            l.ID_Articol = Value(QStringLiteral("A2"));
            l.Cant = cantitate;
            const auto p = cBLLFacturaImport::PretuiesteLinie(cBLLFacturaImport::Regula::Tarif, l, antet());
            QVERIFY(p.Refuz.isEmpty());
            got = p.ValoareValuta.toCurrency().toString() + u' ' + p.PretTFT.toString();
            break;
        }
        case Citire::LiniePretuita: {
            tarifA2(Value(tarif), Value(cantMax), Value(pretStandard));
            const auto p = cBLLFacturaImport::PreteazaLinie(1, QStringLiteral("A2"), cantitate, 4.9753, 19);
            got = p.ValoareValuta.toCurrency().toString() + u' ' + p.PretTFT.toString();
            break;
        }
        case Citire::LinieVeche: {
            // The line as the older program stored it, without the rule a line keeps today.
            tarifA2(Value(tarif), Value(cantMax), Value(pretStandard));
            cBLLFacturaImport f;
            QVERIFY(FacturaFixture::facturaInValuta(f, QStringLiteral("F1"), true, Value(4.9753)));
            const QStringList preturi = stocat.split(u' ');
            m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, "
                                       "PretValutaFT, PretFT, PretTFT, TVA, Modificabil, Total) "
                                       "VALUES (?, 'A2', 'Fotocopii', ?, ?, ?, ?, 0, 1, ?)"),
                        {Value(f.Pk()), Value(cantitate), Value(preturi[0].toDouble()), Value(preturi[1].toDouble()),
                         Value(preturi[2].toDouble()), Value(preturi[2].toDouble())});
            cBLLFacturaImport::ValoriTarifVechi(m_c);
            got = m_c.scalar(QStringLiteral("SELECT RegulaPret || ' ' || ifnull(ValoareValuta, '-') FROM CV_Factura_Import_Detalii"))
                      .toString();
            break;
        }
        case Citire::GreutateNota: {
            const qint32 t = OrderFixture::tarif(m_c, {OrderFixture::Item{}, OrderFixture::Item{tarif, cantMax, pretStandard, false}});
            OrderFixture::Comanda row;
            row.greutate = float(cantitate);   // the order's weight is stored in single precision
            cBLLNotaCalculatie n;
            n.setID_Tarif(t);
            QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, row), QDate(2026, 3, 2)));
            got = n.Manipulare().toString();
            break;
        }
        }
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastPrompt()));
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(tst_CantitatiExacte)

#include "tst_CantitatiExacte.moc"
