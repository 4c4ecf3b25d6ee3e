/*
 * Tests the invoice searches, line details, footer totals and sales list of cBLLFacturaImport.
 * Each test runs on a fresh connection that init seeds through FacturaFixture::societate and
 * direct inserts. The list's per-invoice totals, its grand total out-parameter, the detail rows
 * and getFacturaTotaluri are checked against sums worked out from the seeded lines. Storno
 * invoices must show negated amounts everywhere, and money sums must match printed amounts exactly
 * even where plain doubles would not.
 */
#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "Session.h"
#include "TestSupport.h"
#include "cBLLFacturaImport.h"

#include <QObject>
#include <QtTest>

// The invoice searches and the sales list on a small office: F-1 (client 10, posted) with fixed and
// article lines, some of their amounts Null; F-2 (client 20, storno, no lines, later date); F-3 of
// a client that no longer exists.
class tst_cBLLFacturaCautare : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    // A fresh connection from m_db for each test; m_f1 and m_f2 keep the keys of F-1 and F-2 that
    // init inserts.
    Connection m_c;
    qint32 m_f1 = 0, m_f2 = 0;

    // Inserts an invoice header with a 19 VAT rate and the same issue and due date, and returns
    // its new row id.
    qint32 factura(const QString &nr, const QString &data, int client, bool storno)
    {
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta, ID_Client, CotaTVA, IsStorno, Observatii) "
                                   "VALUES (?, ?, ?, ?, 19, ?, 'obs')"),
                    {Value(nr), Value(data), Value(data), Value(client), Value(storno)});
        return qint32(m_c.lastInsertRowId());
    }

private slots:
    void initTestCase() { m_db.prepare(); }

    void init()
    {
        // A fresh database per test keeps the lines added by stornoNegativ and sumeExacte out of
        // other tests.
        m_c = m_db.fresh();
        FacturaFixture::societate(m_c);
        m_f1 = factura(QStringLiteral("F-1"), QStringLiteral("2026-03-10"), 10, false);
        m_f2 = factura(QStringLiteral("F-2"), QStringLiteral("2026-03-12"), 20, true);
        // Client 999 does not exist, so F-3 must drop out of every list that names the client.
        factura(QStringLiteral("F-3"), QStringLiteral("2026-03-11"), 999, false);
        // Article lines: one total stored, one Null (counts 0 in the list total, its value and VAT still count).
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Cant, PretTFT, TVA, Total) "
                                   "VALUES (?, 'Expertiza', 1, 100, 19, 119), (?, 'Fotocopii', 2, 10, 1.9, NULL)"),
                    {Value(m_f1), Value(m_f1)});
        // Fixed lines: one whole, one without VAT (adds nothing to the list total).
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, PretTFT, TVA) "
                                   "VALUES (?, 2, 'Comision vamal', 1, 100, 19), (?, 1, 'Depozitare', 1, 50, NULL)"),
                    {Value(m_f1), Value(m_f1)});
        // A posting line for F-1 is linked through CV_Factura_NDI. This link is what makes F-1
        // listed as validated, and its debit equals F-1's total of 238.
        m_c.execute(QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, DATAINR, CONT, DEBIT, CREDIT, DOC) "
                                   "VALUES (7, 1, '2026-03-10', '4111', 238, 0, 'F-1')"));
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_NDI (ID_FacturaImport, NDI) VALUES (?, 7)"), {Value(m_f1)});
    }

    void cleanup() { Session::reset(); }

    void listaTotaluriSiOrdine()
    {
        cBLLFacturaImport f;
        // The total out-parameter starts at -1 so the test shows that the call overwrites it.
        double total = -1;
        Recordset rs = f.getFacturiByCriteria(QString(), false, total);
        // F-3 is missing because its client is missing.
        QCOMPARE(rs.recordCount(), 2);   // F-3's client is missing
        QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("Nr"))).toString(), QStringLiteral("F-2"));   // newest first
        // F-2 has no lines, so its total is 0, and it has no posting, so it is not validated.
        QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("Total"))).toDouble(), 0.0);
        QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("Validata"))).toString(), QStringLiteral("NU"));
        QCOMPARE(rs.valueAt(1, rs.fieldIndex(QStringLiteral("Client"))).toString(), QStringLiteral("Client SA"));
        QCOMPARE(rs.valueAt(1, rs.fieldIndex(QStringLiteral("Validata"))).toString(), QStringLiteral("DA"));
        // 238 = 119 stored on the article line + 0 for the Null total + 119 (100 + 19) for the
        // whole fixed line + nothing for the fixed line without VAT.
        QCOMPARE(rs.valueAt(1, rs.fieldIndex(QStringLiteral("Total"))).toDouble(), 238.0);
        QCOMPARE(total, 238.0);

        // With the flag set to true the list keeps one of the two invoices.
        rs = f.getFacturiByCriteria(QString(), true, total);
        QCOMPARE(rs.recordCount(), 1);
    }

    void listaFiltrata_data()
    {
        QTest::addColumn<QString>("conditie");
        QTest::addColumn<QVariant>("valoare");
        QTest::addColumn<QString>("numere");
        QTest::addColumn<double>("total");
        // The condition text follows " WHERE " and its value is bound. Validata and Client compare
        // without case, Total compares numerically, and a quote in a value matches nothing.
        QTest::newRow("validata da, any case") << "Validata = ?" << QVariant(QStringLiteral("da")) << "F-1" << 238.0;
        QTest::newRow("validata nu") << "Validata = ?" << QVariant(QStringLiteral("NU")) << "F-2" << 0.0;
        QTest::newRow("client name") << "Client = ?" << QVariant(QStringLiteral("client sa")) << "F-1" << 238.0;
        QTest::newRow("total") << "Total > ?" << QVariant(100) << "F-1" << 238.0;
        QTest::newRow("quote in the value stays a value") << "Nr = ?" << QVariant(QStringLiteral("x' OR 1=1 --")) << "" << 0.0;
    }

    void listaFiltrata()
    {
        QFETCH(QString, conditie);
        QFETCH(QVariant, valoare);
        QFETCH(QString, numere);
        QFETCH(double, total);
        cBLLFacturaImport f;
        double t = -1;
        // Bound values are passed separately from the condition text, so the quoted case finds no
        // invoice and the total is 0.
        const Recordset rs = f.getFacturiByCriteria(QStringLiteral(" WHERE ") + conditie, false, t, {Value::fromVariant(valoare)});
        QStringList nr;
        for (int i = 0; i < rs.recordCount(); ++i)
            nr << rs.valueAt(i, rs.fieldIndex(QStringLiteral("Nr"))).toString();
        QCOMPARE(nr.join(QLatin1Char(',')), numere);
        QCOMPARE(t, total);
    }

    void detaliiFixeIntaiSiTotaluri()
    {
        cBLLFacturaImport f;
        // Fixed lines come before article lines. A fixed line's Total is PretTFT plus its TVA, so
        // Depozitare with a Null TVA gives 50. Article lines show their stored Total, Null
        // included.
        const Recordset rs = f.getFacturaDetalii(m_f1);
        QStringList rows;
        for (int i = 0; i < rs.recordCount(); ++i)
        {
            const Value total = rs.valueAt(i, rs.fieldIndex(QStringLiteral("Total")));
            rows << rs.valueAt(i, rs.fieldIndex(QStringLiteral("Denumire"))).toString() + QLatin1Char('=')
                        + (total.isNull() ? QStringLiteral("NULL") : QString::number(total.toDouble()));
        }
        QCOMPARE(rows, (QStringList{QStringLiteral("Depozitare=50"), QStringLiteral("Comision vamal=119"),
                                    QStringLiteral("Expertiza=119"), QStringLiteral("Fotocopii=NULL")}));
        double valoare = -1, tva = -1;
        f.getFacturaTotaluri(valoare, tva, m_f1);
        // 260 = 100 + 10 + 100 + 50, the PretTFT of every line. 39.9 = 19 + 1.9 + 19, with the
        // Null VAT adding nothing.
        QCOMPARE(valoare, 260.0);
        QCOMPARE(tva, 39.9);
        // An invoice without lines gives 0 for both footers.
        f.getFacturaTotaluri(valoare, tva, m_f2);
        QCOMPARE(valoare, 0.0);
        QCOMPARE(tva, 0.0);
    }

    // A storno keeps its original's lines: the search counts it negative, row by row, in its lines and
    // their totals, and in the grand total, as the sales list does; an invoice and its storno net to 0.
    void stornoNegativ()
    {
        // Copies all of F-1's lines onto the storno F-2 and moves F-2 to client 10, so the two
        // invoices mirror each other.
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Cant, PretTFT, TVA, Total) "
                                   "SELECT ?, Denumire, Cant, PretTFT, TVA, Total FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?"),
                    {Value(m_f2), Value(m_f1)});
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, PretTFT, TVA) "
                                   "SELECT ?, ID_Articol, Denumire, Cant, PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX "
                                   "WHERE ID_FacturaImport = ?"),
                    {Value(m_f2), Value(m_f1)});
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Client = 10 WHERE ID_FacturaImport = ?"), {Value(m_f2)});
        cBLLFacturaImport f;
        double total = -1;
        Recordset rs = f.getFacturiByCriteria(QString(), false, total);
        QCOMPARE(rs.recordCount(), 2);
        const int nr = rs.fieldIndex(QStringLiteral("Nr")), tot = rs.fieldIndex(QStringLiteral("Total"));
        QCOMPARE(rs.valueAt(0, nr).toString(), QStringLiteral("F-2"));
        // The storno is listed first, as the newer invoice, at -238, and the grand total nets the
        // pair to 0.
        QCOMPARE(rs.valueAt(0, tot).toDouble(), -238.0);
        QCOMPARE(rs.valueAt(1, tot).toDouble(), 238.0);
        QCOMPARE(total, 0.0);

        // Filtered on its total, the storno is found by the amount it shows.
        rs = f.getFacturiByCriteria(QStringLiteral(" WHERE Total < ?"), false, total, {Value(0)});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.valueAt(0, nr).toString(), QStringLiteral("F-2"));
        QCOMPARE(total, -238.0);

        // The grand total is what the sales list gives for the same invoices.
        const Recordset vanzari = f.getFacturiVanzari(QString());
        // Adds TotalFT and TVA over every sales row; the storno's negative amounts cancel F-1's.
        double net = 0;
        for (int i = 0; i < vanzari.recordCount(); ++i)
            net += vanzari.valueAt(i, vanzari.fieldIndex(QStringLiteral("TotalFT"))).toDouble()
                   + vanzari.valueAt(i, vanzari.fieldIndex(QStringLiteral("TVA"))).toDouble();
        QCOMPARE(net, 0.0);

        const Recordset linii = f.getFacturaDetalii(m_f2);
        QStringList rows;
        for (int i = 0; i < linii.recordCount(); ++i) {
            const Value t = linii.valueAt(i, linii.fieldIndex(QStringLiteral("Total")));
            rows << linii.valueAt(i, linii.fieldIndex(QStringLiteral("Denumire"))).toString() + QLatin1Char('=')
                        + linii.valueAt(i, linii.fieldIndex(QStringLiteral("Cant"))).toString() + QLatin1Char('/')
                        + QString::number(linii.valueAt(i, linii.fieldIndex(QStringLiteral("PretTFT"))).toDouble()) + QLatin1Char('/')
                        + (t.isNull() ? QStringLiteral("NULL") : QString::number(t.toDouble()));
        }
        // In the storno's lines the quantity keeps its sign while price and Total are negated; a
        // Null Total stays Null.
        QCOMPARE(rows, (QStringList{QStringLiteral("Depozitare=1/-50/-50"), QStringLiteral("Comision vamal=1/-100/-119"),
                                    QStringLiteral("Expertiza=1/-100/-119"), QStringLiteral("Fotocopii=2/-10/NULL")}));
        double valoare = 0, tva = 0;
        f.getFacturaTotaluri(valoare, tva, m_f2);
        // The storno's footers are the negation of F-1's 260 and 39.9.
        QCOMPARE(valoare, -260.0);
        QCOMPARE(tva, -39.9);
        f.getFacturaTotaluri(valoare, tva, m_f1);   // the original stays positive
        QCOMPARE(valoare, 260.0);
    }

    // An EUR invoice at 4,9755 whose lines add up to 518,95 only as money (436,09 + 82,86 is
    // 518.94999999999993 as a double), with its storno: the list's totals, the filter on them, the
    // grand total, the selected invoice's footers and the sales rows all give the printed amount.
    void sumeExacte_data()
    {
        QTest::addColumn<QString>("conditie");
        QTest::addColumn<double>("valoare");
        QTest::addColumn<QString>("numere");
        QTest::addColumn<double>("total");
        // The sought amount is bound as a double. EUR-1 must equal 518.95 and the storno EUR-2
        // -518.95. The range from 0.3 to 600 catches EUR-1, EUR-3 (0.3) and F-1 (238), and 518.95
        // + 0.3 + 238 = 757.25.
        QTest::newRow("total = 518,95") << "Total = ?" << 518.95 << "EUR-1" << 518.95;
        QTest::newRow("storno = -518,95") << "Total = ?" << -518.95 << "EUR-2" << -518.95;
        QTest::newRow("intre") << "Total BETWEEN ? AND 600" << 0.3 << "EUR-1,EUR-3,F-1" << 757.25;
    }
    void sumeExacte()
    {
        QFETCH(QString, conditie);
        QFETCH(double, valoare);
        QFETCH(QString, numere);
        QFETCH(double, total);
        const auto euro = [&](const QString &nr, bool storno) {
            // The issue day is taken from the last character of the number, so each EUR invoice
            // has its own date.
            const qint32 id = factura(nr, QStringLiteral("2026-03-0%1").arg(nr.right(1)), 10, storno);
            m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = 4.9755 WHERE ID_FacturaImport = ?"),
                        {Value(id)});
            return id;
        };
        const auto comision = [&](qint32 id) {
            m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, PretTFT, TVA) "
                                       "VALUES (?, 2, 'Comision vamal', 1, 436.09, 82.86)"),
                        {Value(id)});
            return id;
        };
        // Both EUR invoices get the same fixed line, 436.09 plus 82.86 VAT.
        const qint32 eur1 = comision(euro(QStringLiteral("EUR-1"), false));
        comision(euro(QStringLiteral("EUR-2"), true));
        // Three article lines of 0,10 lei: 0.30000000000000004 as doubles.
        const qint32 marunte = euro(QStringLiteral("EUR-3"), false);
        for (int i = 0; i < 3; ++i)
            m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Cant, PretTFT, TVA, Total) "
                                       "VALUES (?, 'Fotocopii', 1, 0.1, 0.019, 0.1)"),
                        {Value(marunte)});
        // Compares with == rather than QCOMPARE's fuzzy double compare. On a mismatch it prints
        // both values to 17 significant digits so the stray fraction is visible.
        const auto exact = [](double got, double want) {
            return got == want ? QString() : QStringLiteral("%1 instead of %2").arg(got, 0, 'g', 17).arg(want, 0, 'g', 17);
        };

        cBLLFacturaImport f;
        double t = -1;
        const Recordset rs = f.getFacturiByCriteria(QStringLiteral(" WHERE ") + conditie, false, t, {Value(valoare)});
        QStringList nr;
        for (int i = 0; i < rs.recordCount(); ++i)
            nr << rs.valueAt(i, rs.fieldIndex(QStringLiteral("Nr"))).toString();
        // Sorted, because this test checks which invoices match, not the list's order.
        nr.sort();
        QCOMPARE(nr.join(QLatin1Char(',')), numere);
        QVERIFY2(exact(t, total).isEmpty(), qPrintable(exact(t, total)));

        double v = 0, tva = 0;
        f.getFacturaTotaluri(v, tva, marunte);
        // 0.3 = 3 × 0.1 and 0.057 = 3 × 0.019, which must come out exactly as money sums.
        QVERIFY2(exact(v, 0.3).isEmpty(), qPrintable(exact(v, 0.3)));
        QVERIFY2(exact(tva, 0.057).isEmpty(), qPrintable(exact(tva, 0.057)));
        const Recordset linii = f.getFacturaDetalii(eur1);
        const double rand = linii.valueAt(0, linii.fieldIndex(QStringLiteral("Total"))).toDouble();
        // The fixed line's row total 436.09 + 82.86 must show as 518.95.
        QVERIFY2(exact(rand, 518.95).isEmpty(), qPrintable(exact(rand, 518.95)));

        const Recordset vanzari = f.getFacturiVanzari(QStringLiteral("CV_Factura_Import.ID_Deviza = 'EUR'"));
        QCOMPARE(vanzari.recordCount(), 3);
        for (int i = 0; i < vanzari.recordCount(); ++i) {
            const bool mici = vanzari.valueAt(i, vanzari.fieldIndex(QStringLiteral("Nr"))).toString() == QLatin1String("EUR-3");
            // EUR-2 is the storno, so its sales amounts are expected negated. EUR-3's are the
            // summed small article lines.
            const double semn = vanzari.valueAt(i, vanzari.fieldIndex(QStringLiteral("Nr"))).toString() == QLatin1String("EUR-2") ? -1 : 1;
            const double ft = vanzari.valueAt(i, vanzari.fieldIndex(QStringLiteral("TotalFT"))).toDouble();
            const double tv = vanzari.valueAt(i, vanzari.fieldIndex(QStringLiteral("TVA"))).toDouble();
            QVERIFY2(exact(ft, mici ? 0.3 : semn * 436.09).isEmpty(), qPrintable(exact(ft, mici ? 0.3 : semn * 436.09)));
            QVERIFY2(exact(tv, mici ? 0.057 : semn * 82.86).isEmpty(), qPrintable(exact(tv, mici ? 0.057 : semn * 82.86)));
        }
    }

    void vanzari()
    {
        cBLLFacturaImport f;
        Recordset rs = f.getFacturiVanzari(QString());
        // The sales list keeps the storno F-2 but, like the search, drops F-3 whose client is
        // missing.
        QCOMPARE(rs.recordCount(), 2);   // storno included, missing client left out
        const QStringList cols{QStringLiteral("NUME"), QStringLiteral("ID_Deviza"), QStringLiteral("Data"), QStringLiteral("Nr"),
                               QStringLiteral("CotaTVA"), QStringLiteral("Curs"), QStringLiteral("Observatii"),
                               QStringLiteral("TotalFT"), QStringLiteral("TVA")};
        // Report columns are bound by position, so both the count and each name are checked in
        // order.
        QCOMPARE(rs.fieldCount(), int(cols.size()));
        for (int i = 0; i < cols.size(); ++i)
            QCOMPARE(rs.field(i).name, cols[i]);

        // The date range leaves out F-2. F-1 passes the name bound only because "Client SA"
        // compares at or above "client" without case.
        rs = f.getFacturiVanzari(QStringLiteral("CV_Factura_Import.Data BETWEEN ? AND ? AND ko_ter.NUME >= ?"),
                                 {Value(QDate(2026, 3, 1)), Value(QDate(2026, 3, 10)), Value(QStringLiteral("client"))});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("Nr"))).toString(), QStringLiteral("F-1"));
        // The sales row's TotalFT and TVA equal F-1's footer totals of 260 and 39.9.
        QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("TotalFT"))).toDouble(), 260.0);
        QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("TVA"))).toDouble(), 39.9);
    }
};

QTEST_GUILESS_MAIN(tst_cBLLFacturaCautare)
#include "tst_cBLLFacturaCautare.moc"
