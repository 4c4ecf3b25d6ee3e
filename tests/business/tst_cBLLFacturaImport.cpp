/*
 * Exercises cBLLFacturaImport on the company database: saving and loading the header, lines
 * generated from attached calculation notes, VAT and exchange-rate rounding, posting to KO_LINII,
 * storno, and writes racing another workstation. init gives each test a new connection m_c, the
 * company rows from FacturaFixture::societate and a clock fixed at kNow; cleanup resets the clock
 * and Session. Tests build invoices and notes through FacturaFixture, act through the business
 * object, then read tables back through randuri as '|'-joined rows and check the prompts
 * RecordingPresenter recorded.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "CursValutar.h"
#include "FacturaFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"
#include "cBLLFacturaImport.h"
#include "cBLLNoteContabile.h"

#include <QObject>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The fixed clock: validation stamps and ledger TIMP are expected to equal it, and an invoice
// object cleared by GetFactura takes its date.
const QDateTime kNow(QDate(2026, 3, 12), QTime(9, 15, 0));

// Parses a decimal literal straight to Currency, so expected amounts such as 765000000000000 never
// pass through a double.
Currency money(const char *text)
{
    return Currency::fromString(QString::fromLatin1(text));
}

using Nota = FacturaFixture::Nota;

// The note of the worked example: every fixed line, two articles, an intermediary paying VAT.
Nota exemplu()
{
    Nota n;
    // 100.005 lies on a half ban, so the storage line shows rounding away from zero to 100.01.
    n.depozitare = 100.005;
    n.comision = 1000;
    n.manipulare = 50;
    n.asistenta = 20;
    n.intermediar = Value(100.0);
    n.intermediarCuTVA = true;
    // Two declaration entries whose products 80 × 1 and 12.5 × 3 add up to the 117.5 of the DVI
    // line.
    n.dvi = {{80, 1}, {12.5, 3}};
    n.articole = {{QStringLiteral("A1"), QStringLiteral("Expertiza"), 200}, {QStringLiteral("A2"), QStringLiteral("Fotocopii"), 30}};
    return n;
}

// A line as a row of text, for comparing whole tables at once.
QString rand(const Recordset &rs, int row, const QStringList &columns)
{
    // Nulls print as NULL, booleans as 1 or 0, numbers through Currency::fromDouble (so a stored
    // 19.0 prints as 19) and anything else as its text; cells are joined with '|'.
    QStringList cells;
    for (const QString &c : columns) {
        const Value v = rs.valueAt(row, rs.fieldIndex(c));
        cells << (v.isNull() ? QStringLiteral("NULL") : v.kind() == Value::Kind::Bool ? QString::number(v.toBool() ? 1 : 0) : v.isNumeric() ? Currency::fromDouble(v.toDouble()).toString() : v.toString());
    }
    return cells.join(QLatin1Char('|'));
}

// Runs the query once and renders every record with rand, keeping the query's order.
QStringList randuri(const Connection &c, const QString &sql, const QStringList &columns, const QList<Value> &params = {})
{
    const Recordset rs = c.query(sql, params);
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rand(rs, i, columns);
    return out;
}

}

// Holds the class-wide fixture and the per-test connection; count and sold read through m_c, so
// they see the database of the test under way.
class tst_cBLLFacturaImport : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    // Replaced in init before each test, so no test sees another's rows.
    Connection m_c;

    // Reads the first column of the first row as an int; used for counts and for single integer
    // fields such as CotaTVA or NDI.
    int count(const QString &sql, const QList<Value> &params = {}) const { return m_c.scalar(sql, params).toInt(); }

    // Debits less credits of the whole ledger, to the ten-thousandth.
    Currency sold() const
    {
        // coalesce makes an empty ledger read as 0, so an empty KO_LINII and a balanced one both
        // compare equal to Currency().
        return Currency::fromDouble(m_c.scalar(QStringLiteral("SELECT coalesce(SUM(DEBIT) - SUM(CREDIT), 0) FROM KO_LINII")).toDouble());
    }

    // An invoice with the worked example's note attached.
    void facturaExemplu(cBLLFacturaImport &f, const QString &nr = QStringLiteral("F-1"))
    {
        // FacturaFixture::factura saves a new invoice with the given number; the worked example's
        // note is then built and attached, generating every line.
        QVERIFY(FacturaFixture::factura(f, nr));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, exemplu())));
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        // makeTemplate runs once for the class; every init then calls fresh() on it.
        m_db.makeTemplate();
    }

    void init()
    {
        m_c = m_db.fresh();
        FacturaFixture::societate(m_c);
        // With the clock fixed, DataValidare, TIMP and the default invoice date all compare equal
        // to kNow.
        Clock::setFixed(kNow);
    }

    void cleanup()
    {
        // Clock and Session are shared state, so both are reset after every test.
        Clock::reset();
        Session::reset();
    }

    void tvaLinie_data()
    {
        QTest::addColumn<QString>("valoare");
        QTest::addColumn<int>("cota");
        QTest::addColumn<QString>("tva");
        // Each row gives a line value, a whole VAT percent and the expected VAT in whole bani,
        // halves away from zero: 100.005 × 19 % = 19.00095 gives 19; 10.5 × 5 % = 0.525 gives 0.53
        // and −0.525 gives −0.53; 10.4999 × 5 % = 0.524995 stays 0.52; 117.5 × 19 % = 22.325 gives
        // 22.33; 123456789.1234 × 24 % = 29629629.389616 gives 29629629.39.
        QTest::newRow("19.00095 down") << "100.005" << 19 << "19";
        QTest::newRow("half up") << "10.5" << 5 << "0.53";
        QTest::newRow("negative half away") << "-10.5" << 5 << "-0.53";
        QTest::newRow("just under half") << "10.4999" << 5 << "0.52";
        QTest::newRow("22.325") << "117.5" << 19 << "22.33";
        QTest::newRow("zero rate") << "999.99" << 0 << "0";
        QTest::newRow("large") << "123456789.1234" << 24 << "29629629.39";
    }

    void tvaLinie()
    {
        QFETCH(QString, valoare);
        QFETCH(int, cota);
        QFETCH(QString, tva);
        // TVALinie is static, so the rounding is checked without any invoice.
        QCOMPARE(cBLLFacturaImport::TVALinie(Currency::fromString(valoare), cota), Currency::fromString(tva));
    }

    // An amount beyond the money range is refused with the overflow message and writes nothing:
    // a line's VAT at a high rate, the lines' VAT regenerated from a note, an invoice's total.
    void amountsBeyondTheMoneyRange_data()
    {
        // linie picks how the large line gets there: typed straight into the details table,
        // generated from a note's storage, or two typed lines; scriere picks the write that must
        // overflow, and procedura is the name the error message must carry.
        QTest::addColumn<QString>("linie");
        QTest::addColumn<QString>("scriere");
        QTest::addColumn<QString>("procedura");
        QTest::newRow("typed line at 255 %") << "tastata" << "cota" << "SchimbaCotaTVA";
        QTest::newRow("note's line at 255 %") << "nota" << "cota" << "SchimbaCotaTVA";
        QTest::newRow("total of two lines") << "doua" << "postare" << "AddNoteContabile";
    }

    void amountsBeyondTheMoneyRange()
    {
        QFETCH(QString, linie);
        QFETCH(QString, scriere);
        QFETCH(QString, procedura);
        // 500000000000000 × 255 % = 1275000000000000 throws, while 300000000000000 × 255 % =
        // 765000000000000 is still returned, so the money limit lies between those two results.
        QVERIFY_THROWS_EXCEPTION(TvError, cBLLFacturaImport::TVALinie(money("500000000000000"), 255));
        QCOMPARE(cBLLFacturaImport::TVALinie(money("300000000000000"), 255), money("765000000000000"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-1")));
        // Inserts an editable details line whose unit price, value and total all equal the given
        // amount, with no VAT.
        const auto tastata = [&](double valoare) {
            m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                       "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A1', 'Mare', 1, ?, ?, 0, 1, ?)"),
                        {Value(f.Pk()), Value(valoare), Value(valoare), Value(valoare)});
        };
        if (linie == QLatin1String("nota")) {
            Nota n;
            // 5e14 of storage fits at the invoice's 19 %; only the 255 % tried later overflows.
            n.depozitare = 5e14;
            QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, n)));
        } else {
            tastata(5e14);
            // Each 5e14 line fits alone; the overflow is expected only when AddNoteContabile adds
            // them together.
            if (linie == QLatin1String("doua"))
                tastata(5e14);
        }
        const QString liniiSql = QStringLiteral("SELECT ID_Articol, PretTFT, TVA FROM CV_Factura_Import_Detalii UNION ALL "
                                                "SELECT ID_Articol, PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX");
        // Snapshot of every line's price and VAT from both tables, compared after the failing
        // write to show nothing changed.
        const QStringList linii = randuri(m_c, liniiSql, {"ID_Articol", "PretTFT", "TVA"});
        RecordingPresenter boxes;
        // cota rows try a 255 % rate, postare rows try to post; both calls must return false.
        QVERIFY(!(scriere == QLatin1String("cota") ? f.SchimbaCotaTVA(255) : f.AddNoteContabile()));
        QVERIFY2(boxes.lastPrompt().startsWith(QStringLiteral("Eroare 6 - Numarul este prea mare in procedura ") + procedura), qPrintable(boxes.lastPrompt()));
        QCOMPARE(randuri(m_c, liniiSql, {"ID_Articol", "PretTFT", "TVA"}), linii);
        // The rate stays 19 % in the row and in the object, and no ledger row was written.
        QCOMPARE(count(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import")), 19);
        QCOMPARE(f.CotaTVA(), quint8(19));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
    }

    void recordSavesLoadsAndClears()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-7")));
        // An empty remark is stored as NULL, not as an empty string.
        f.setObservatii(QString());
        // A rate typed with a decimal comma is parsed and stored as 4.5.
        f.setCurs(Value(QStringLiteral("4,5")));   // as typed in the rate box
        QVERIFY(f.Update());
        const Recordset row = m_c.query(QStringLiteral("SELECT * FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {Value(f.Pk())});
        QCOMPARE(row.value(QStringLiteral("Nr")).toString(), QStringLiteral("F-7"));
        QVERIFY(row.value(QStringLiteral("Observatii")).isNull());
        // No currency was set, so ID_Deviza is stored as NULL.
        QVERIFY(row.value(QStringLiteral("ID_Deviza")).isNull());
        QCOMPARE(row.value(QStringLiteral("Curs")).toDouble(), 4.5);
        QCOMPARE(row.value(QStringLiteral("UserName")).toString(), QStringLiteral("ION"));
        // DataValidare is stamped from the fixed clock.
        QCOMPARE(row.value(QStringLiteral("DataValidare")).toDateTime(), kNow);

        cBLLFacturaImport g;
        g.GetFactura(f.Pk());
        QCOMPARE(g.Pk(), f.Pk());
        QCOMPARE(g.Nr(), QStringLiteral("F-7"));
        QCOMPARE(g.Data(), FacturaFixture::kData);
        QCOMPARE(g.CotaTVA(), quint8(19));
        QCOMPARE(g.Curs().toDouble(), 4.5);
        // The key column's name is exposed as the PkName property.
        QCOMPARE(g.property(QStringLiteral("PkName")).toString(), QStringLiteral("ID_FacturaImport"));
        // Loading a key that does not exist clears the object: key 0, an empty loaded row, no
        // rate, the clock's date, and the invoice counts as in lei.
        g.GetFactura(f.Pk() + 100);
        QCOMPARE(g.Pk(), 0);
        QCOMPARE(g.getRecordset().recordCount(), 0);
        QVERIFY(g.Curs().isNull());
        QCOMPARE(g.Data(), kNow.date());
        QVERIFY(g.InLei());

        RecordingPresenter boxes;
        // With no invoice loaded Update returns false without showing a message.
        QVERIFY(!g.Update());   // no invoice: silently
        QVERIFY(boxes.shown.isEmpty());
        // A rate text that is not one number throws instead of being stored.
        QVERIFY_THROWS_EXCEPTION(TvError, g.setCurs(Value(QStringLiteral("4.5.1"))));
    }

    // The worked example: one note with every kind of amount, VAT 19 %.
    void generationWritesEveryLine()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        // Fixed lines in insertion order, each with quantity 1 and equal unit price and value. VAT
        // at 19 %: 100.01 → 19.0019 → 19; 50 → 9.5 (twice); 20 → 3.8; 100 → 19; 117.5 → 22.325 →
        // 22.33; the 1000 of customs payments carries none.
        const QStringList fixe = randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ? ORDER BY rowid"),
                                         {"ID_Articol", "Denumire", "Cant", "PretFT", "PretTFT", "TVA"}, {Value(f.Pk())});
        // Storage of 100.005 bills 100.01: a line's value is whole bani, halves away from zero.
        QCOMPARE(fixe, (QStringList{"1|Depozitare|1|100.01|100.01|19",
                                    "8|Valori platite in vama|1|1000|1000|0",
                                    "2|Comision vamal|1|50|50|9.5",
                                    "3|Manipulare|1|50|50|9.5",
                                    "7|Asistenta|1|20|20|3.8",
                                    "5|Manipulari anterioare|1|100|100|19",
                                    "6|Intocmire DVI|1|117.5|117.5|22.33"}));
        const QStringList articole = randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid"),
                                             {"ID_Articol", "Denumire", "Cant", "PretFT", "PretTFT", "TVA", "Modificabil", "Total"},
                                             {Value(f.Pk())});
        // Note articles are not editable (Modificabil 0), and Total is value plus VAT: 200 + 38 =
        // 238, 30 + 5.7 = 35.7.
        QCOMPARE(articole, (QStringList{"A1|Expertiza|1|200|200|38|0|238", "A2|Fotocopii|1|30|30|5.7|0|35.7"}));
        Currency v, t;
        // Sums over both tables: values 1437.51 of fixed lines + 230 of articles = 1667.51; VAT
        // 83.13 + 43.7 = 126.83.
        QVERIFY(f.GetTotalFactura(v, t));
        QCOMPARE(v, money("1667.51"));
        QCOMPARE(t, money("126.83"));
        // GetDetaliiFIXE adds a Total column; its first row is storage, 100.01 + 19 = 119.01.
        const Recordset fix = f.GetDetaliiFIXE();
        QCOMPARE(fix.valueAt(0, fix.fieldIndex(QStringLiteral("Total"))).toCurrency(), money("119.01"));
    }

    void generationMergesArticlesAndDropsVatOfFreeArticles()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-2")));
        Nota a;
        // Note a has A1 at 100 and the VAT-free B0 at 40; note b has A1 at 50 under the same name
        // and at 7 under another name.
        a.articole = {{"A1", "Expertiza", 100}, {"B0", "Taxa scutita", 40}};
        Nota b;
        b.articole = {{"A1", "Expertiza", 50}, {"A1", "Expertiza marfa", 7}};
        // A typed line of the VAT-free article keeps its place but loses its VAT.
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, PretTFT, "
                                   "TVA, Modificabil, Total) VALUES (?, 'B0', 'Scutit tastat', 2, 5, 10, 1.9, 1, 11.9)"),
                    {Value(f.Pk())});
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, a)));
        const qint32 notaB = FacturaFixture::nota(m_c, b);
        QVERIFY(f.AddNotaCalculatie(notaB));
        const QString sql = QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY Modificabil DESC, Denumire");
        const QStringList cols{"ID_Articol", "Denumire", "PretTFT", "TVA", "Modificabil", "Total"};
        // A1 "Expertiza" from both notes merges into one line of 100 + 50 = 150 with 28.5 of VAT,
        // while A1 under another name stays separate (7, VAT 1.33). B0 carries no VAT: the typed
        // B0 line drops its 1.9 and its total becomes 10.
        QCOMPARE(randuri(m_c, sql, cols, {Value(f.Pk())}),
                 (QStringList{"B0|Scutit tastat|10|0|1|10", "A1|Expertiza|150|28.5|0|178.5", "A1|Expertiza marfa|7|1.33|0|8.33",
                              "B0|Taxa scutita|40|0|0|40"}));
        // A note with nothing to bill adds no line; detaching every note leaves only the typed line.
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, Nota{})));
        // None of the notes attached so far has a fixed amount, the empty one included, so no
        // fixed line exists.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"), {Value(f.Pk())}), 0);
        // Detaching each attached note removes every line it generated; the typed line stays, and
        // no note link is left.
        const Recordset note = f.getNoteCalculatie();
        for (int i = 0; i < note.recordCount(); ++i)
            QVERIFY(f.RemoveNotaCalculatie(note.valueAt(i, 0).toInt()));
        QCOMPARE(randuri(m_c, sql, cols, {Value(f.Pk())}), QStringList{"B0|Scutit tastat|10|0|1|10"});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie")), 0);
    }

    void exportInvoiceCarriesNoVat()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("E-1")));
        // The kind as the window's switch stores it: the lines follow the stored invoice.
        f.setIsImport(false);
        // With the kind stored as export, the rate is set to 0 before the note is attached.
        QVERIFY(f.SchimbaCotaTVA(0));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, exemplu())));
        QCOMPARE(f.CotaTVA(), quint8(0));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii_FIX WHERE TVA <> 0")), 0);
        // No line has VAT, and every article total equals its value.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE TVA <> 0 OR Total <> PretTFT")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 2);
    }

    void currencyOfNotesAgainstTheInvoice()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("V-1")));
        f.setID_Deviza(QStringLiteral("EUR"));
        f.setCurs(Value(4.5));
        QVERIFY(f.Update());
        RecordingPresenter boxes;
        Nota usd;
        usd.deviza = Value(QStringLiteral("USD"));
        usd.depozitare = 10;
        // A USD note on an EUR invoice is refused and not attached.
        QVERIFY(!f.AddNotaCalculatie(FacturaFixture::nota(m_c, usd)));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe nota de calculatie: USD"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie")), 0);

        // A note in euro (any case): flagged amounts at the rate; assistance always.
        Nota eur;
        eur.deviza = Value(QStringLiteral("eur"));
        eur.depozitare = 10;
        eur.hdDepozitare = true;
        eur.manipulare = 7;
        eur.asistenta = 2;
        // Only flagged amounts are in the note's currency, and the currency code is matched
        // regardless of case.
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, eur)));
        // A note in lei, spelled "LEI" and flagged: never multiplied by the euro rate.
        Nota inLei;
        inLei.deviza = Value(QStringLiteral("Lei"));
        inLei.manipulare = 3;
        inLei.hdManipulare = true;
        inLei.asistenta = 1;
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, inLei)));
        QVERIFY(boxes.shown.size() == 1);
        // Per fixed article the two notes add up: storage 10 EUR × 4.5 = 45; handling 7 unflagged
        // plus 3 on the lei note = 10; assistance 2 EUR × 4.5 = 9 plus 1 = 10. The single box
        // shown is the USD refusal.
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii_FIX ORDER BY rowid"), {"ID_Articol", "PretTFT"}),
                 (QStringList{"1|45", "3|10", "7|10"}));
    }

    // A rate is a positive number up to a million lei a unit; a header keeps none (Null, or the
    // 0 of older rows) or a rate, and is refused otherwise with nothing written.
    void ratesOutsideTheirRangeAreRefused_data()
    {
        QTest::addColumn<double>("curs");
        QTest::addColumn<bool>("esteCurs");
        QTest::addColumn<bool>("salvata");
        QTest::newRow("4.5") << 4.5 << true << true;
        QTest::newRow("smallest") << 0.0001 << true << true;
        QTest::newRow("largest") << 1000000.0 << true << true;
        // 0 is what older rows hold for no rate: Update saves it even though esteCurs rejects it.
        QTest::newRow("none, as older rows keep it") << 0.0 << false << true;
        QTest::newRow("negative") << -4.5 << false << false;
        QTest::newRow("below the smallest") << 0.00009 << false << false;
        QTest::newRow("above the largest") << 1000000.01 << false << false;
        QTest::newRow("1e18") << 1e18 << false << false;
        QTest::newRow("1e308") << 1e308 << false << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << false;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << false;
    }
    void ratesOutsideTheirRangeAreRefused()
    {
        QFETCH(double, curs);
        QFETCH(bool, esteCurs);
        QFETCH(bool, salvata);
        // esteCurs and Refuz judge a rate by itself; Refuz returns an empty text exactly when
        // esteCurs is true.
        QCOMPARE(CursValutar::esteCurs(curs), esteCurs);
        QCOMPARE(CursValutar::Refuz(curs).isEmpty(), esteCurs);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("C-1")));
        f.setID_Deviza(QStringLiteral("EUR"));
        f.setCurs(Value(curs));
        RecordingPresenter boxes;
        QCOMPARE(f.Update(), salvata);
        const Value stored = m_c.scalar(QStringLiteral("SELECT Curs FROM CV_Factura_Import"));
        if (salvata) {
            QVERIFY(boxes.shown.isEmpty());
            // An accepted rate is stored exactly as given.
            QCOMPARE(stored.toDouble(), curs);
            return;
        }
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Cursul valutar trebuie sa fie un numar pozitiv, intre 0,0001 si 1.000.000 !"));
        // On refusal neither the rate nor the currency set with it reaches the row.
        QVERIFY(stored.isNull());
        QVERIFY(m_c.scalar(QStringLiteral("SELECT ID_Deviza FROM CV_Factura_Import")).isNull());
        // A new invoice is refused the same way; nothing is inserted.
        cBLLFacturaImport g;
        // g is a new invoice, never loaded, so Add is refused for the same rate and the single
        // existing row stays.
        g.setNr(QStringLiteral("C-2"));
        g.setCurs(Value(curs));
        QVERIFY(!g.Add());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 1);
    }

    // Amounts of a note billed at the invoice's rate are never billed at no rate: the attach is
    // refused naming the currency, nothing attached and no line written.
    void currencyAmountsNeedARate_data()
    {
        QTest::addColumn<QString>("curs");   // none, 0 (older rows), -2 (a rate no longer taken)
        QTest::addColumn<QString>("suma");
        QTest::addColumn<QString>("valuta");
        QTest::newRow("storage flagged") << "none" << "depozitare" << "EUR";
        QTest::newRow("handling flagged, rate 0") << "0" << "manipulare" << "EUR";
        QTest::newRow("commission flagged, rate -2") << "-2" << "comision" << "EUR";
        QTest::newRow("assistance") << "none" << "asistenta" << "EUR";
        QTest::newRow("article flagged") << "none" << "articol" << "EUR";
        QTest::newRow("intermediary in dollars") << "none" << "intermediar" << "USD";
        QTest::newRow("declarations in pounds") << "none" << "dvi" << "GBP";
    }
    void currencyAmountsNeedARate()
    {
        QFETCH(QString, curs);
        QFETCH(QString, suma);
        QFETCH(QString, valuta);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("V-2")));
        f.setID_Deviza(QStringLiteral("EUR"));
        // "none" and "-2" save no rate, "0" saves 0.
        f.setCurs(curs == QLatin1String("0") ? Value(0.0) : Value::null());
        QVERIFY(f.Update());
        if (curs == QLatin1String("-2")) {
            // -2 is written straight into the row, since the object refuses a negative rate, and
            // reloaded so the object holds it.
            m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Curs = -2"));
            f.GetFactura(f.Pk());
        }
        Nota n;
        n.deviza = Value(QStringLiteral("EUR"));
        // Storage, commission and handling are 100 each; only the amount named by suma is flagged
        // as in the note's currency, and the article is flagged only in the "articol" row.
        n.depozitare = n.comision = n.manipulare = 100;
        n.hdDepozitare = suma == QLatin1String("depozitare");
        n.hdComision = suma == QLatin1String("comision");
        n.hdManipulare = suma == QLatin1String("manipulare");
        if (suma == QLatin1String("asistenta"))
            n.asistenta = 20;
        n.articole = {{QStringLiteral("A1"), QStringLiteral("Expertiza"), 30, suma == QLatin1String("articol")}};
        // For the intermediary and declaration rows the note itself has no currency, so the
        // refusal must name those amounts' own currencies, USD and GBP.
        if (suma == QLatin1String("intermediar") || suma == QLatin1String("dvi"))
            n.deviza = Value::null();
        if (suma == QLatin1String("intermediar")) {
            n.intermediar = Value(100.0);
            n.devizaIntermediar = Value(QStringLiteral("USD"));
        }
        if (suma == QLatin1String("dvi"))
            n.dvi = {{12.5, 2}};
        const qint32 nota = FacturaFixture::nota(m_c, n);
        // Every declaration row is set to GBP; only the dvi row has a declaration.
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie_DVI SET ID_Deviza = 'GBP'"));
        RecordingPresenter boxes;
        QVERIFY(!f.AddNotaCalculatie(nota));
        QCOMPARE(boxes.lastPrompt(),
                 QStringLiteral("Lipseste cursul valutar pentru %1: sumele in valuta ale notelor de calculatie nu pot fi facturate").arg(valuta));
        // Nothing is attached and neither line table has a row.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii_FIX")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 0);

        // At a rate the same note is billed.
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Curs = 4.5"));
        // Reloading picks up the rate written directly to the row; the same note then attaches.
        f.GetFactura(f.Pk());
        QVERIFY(f.AddNotaCalculatie(nota));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie")), 1);
    }

    // A note without amounts to convert needs no rate; once one is attached at a rate, the
    // invoice whose rate is then taken away is neither regenerated nor posted.
    void rateTakenAwayStopsRegenerationAndPosting()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("V-3")));
        f.setID_Deviza(QStringLiteral("EUR"));
        QVERIFY(f.Update());
        Nota inLei;
        inLei.deviza = Value(QStringLiteral("EUR"));
        inLei.manipulare = 40;   // not flagged: lei
        RecordingPresenter boxes;
        // The first note has only an unflagged amount, so it attaches while the invoice still has
        // no rate.
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, inLei)));
        Nota eur;
        eur.deviza = Value(QStringLiteral("EUR"));
        eur.depozitare = 10;
        eur.hdDepozitare = true;
        f.setCurs(Value(4.5));
        QVERIFY(f.Update());
        // With 4.5 saved, the flagged 10 EUR of storage attaches as 45.
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, eur)));
        QVERIFY(boxes.shown.isEmpty());
        f.setCurs(Value::null());
        // Update with no rate is accepted here, unlike SalveazaAntet in
        // rateCorrectedRepricesTheLines, so the refusals come from the calls that would regenerate
        // or post.
        QVERIFY(f.Update());
        QVERIFY(!f.SchimbaCotaTVA(5));
        const QString lipsa = QStringLiteral("Lipseste cursul valutar pentru EUR: ");
        QCOMPARE(boxes.lastPrompt(), lipsa + QStringLiteral("sumele in valuta ale notelor de calculatie nu pot fi facturate"));
        // The refused rate change leaves 19 % and the 45 of storage as they were.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import")).toInt(), 19);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT PretTFT FROM CV_Factura_Import_Detalii_FIX WHERE ID_Articol = 1")).toDouble(), 45.0);
        QVERIFY(!f.AddNoteContabile());
        QCOMPARE(boxes.lastPrompt(), lipsa + QStringLiteral("factura nu poate fi validata"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI")), 0);
        // Restoring the rate is enough for the posting to go through.
        f.setCurs(Value(4.5));
        QVERIFY(f.Update());
        QVERIFY(f.AddNoteContabile());
    }

    // Amounts converted at the rate bill whole bani, halves away from zero (45.045 is 45.05 even
    // when the database's product reads 45.044999...), so the client's debit is the sum of the
    // printed lines and every ledger amount in lei stops at the ban.
    void convertedLinesToTheBan()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("V-4")));
        f.setID_Deviza(QStringLiteral("EUR"));
        f.setCurs(Value(4.5));
        QVERIFY(f.Update());
        Nota n;
        n.deviza = Value(QStringLiteral("EUR"));
        n.manipulare = 10.01;
        n.hdManipulare = true;
        n.depozitare = 0.03;
        n.hdDepozitare = true;
        n.asistenta = 2.33;
        n.articole = {{QStringLiteral("A1"), QStringLiteral("Expertiza"), 1.11, true}};
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, n)));
        // At 4.5: storage 0.03 → 0.135 → 0.14 (VAT 0.0266 → 0.03); handling 10.01 → 45.045 → 45.05
        // (VAT 8.5595 → 8.56); assistance 2.33 → 10.485 → 10.49 (VAT 1.9931 → 1.99).
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii_FIX ORDER BY rowid"), {"ID_Articol", "PretTFT", "TVA"}),
                 (QStringList{"1|0.14|0.03", "3|45.05|8.56", "7|10.49|1.99"}));
        // The article's 1.11 EUR → 4.995 → 5, with 0.95 of VAT and a total of 5.95.
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii"), {"PretFT", "PretTFT", "TVA", "Total"}),
                 QStringList{"5|5|0.95|5.95"});
        Currency v, t;
        QVERIFY(f.GetTotalFactura(v, t));
        // Values 60.68 and VAT 11.53 make 72.21, the sum of the printed lines, which the posting
        // must debit unchanged.
        QCOMPARE(v + t, money("72.21"));
        QVERIFY(f.AddNoteContabile());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT DEBIT FROM KO_LINII WHERE NRLINIE = 1")).toCurrency(), money("72.21"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE round(DEBIT, 2) <> DEBIT OR round(CREDIT, 2) <> CREDIT")), 0);
        QCOMPARE(sold(), Currency());
    }

    // The notes' amounts are read as written, those in the currency multiplied by the rate once
    // and rounded once: 164.77 EUR at 4.97654306 is 819.9849999962 lei, billed 819.98 (a double
    // product read to eight decimals first made it 819.99). The assistance keeps the currency mark
    // its tariff gave it: 40 lei stay 40 lei on an EUR note.
    void noteAmountsBilledExactly_data()
    {
        QTest::addColumn<QString>("suma");
        QTest::addColumn<double>("valoare");
        QTest::addColumn<bool>("inValuta");
        QTest::addColumn<QStringList>("linii");   // generated line (fixed article, or "art") | PretTFT
        QTest::newRow("handling in EUR") << "manipulare" << 164.77 << true << QStringList{"3|819.98"};
        QTest::newRow("storage in EUR") << "depozitare" << 164.77 << true << QStringList{"1|819.98"};
        QTest::newRow("article in EUR") << "articol" << 164.77 << true << QStringList{"art|819.98"};
        // Two lines of 82.385 for the same article end as one article line of 819.98; assistance
        // flagged in EUR is 40 × 4.97654306 = 199.0617… → 199.06.
        QTest::newRow("two articles in EUR") << "articole" << 82.385 << true << QStringList{"art|819.98"};
        QTest::newRow("assistance in lei") << "asistenta" << 40.0 << false << QStringList{"7|40"};
        QTest::newRow("assistance in EUR") << "asistenta" << 40.0 << true << QStringList{"7|199.06"};
    }
    void noteAmountsBilledExactly()
    {
        QFETCH(QString, suma);
        QFETCH(double, valoare);
        QFETCH(bool, inValuta);
        QFETCH(QStringList, linii);
        cBLLFacturaImport f;
        // facturaInValuta takes number, import flag and rate: an import invoice in currency at
        // 4.97654306.
        QVERIFY(FacturaFixture::facturaInValuta(f, QStringLiteral("E-1"), true, Value(4.97654306)));
        Nota n;
        n.deviza = Value(QStringLiteral("EUR"));
        if (suma == QLatin1String("manipulare")) {
            n.manipulare = valoare;
            n.hdManipulare = inValuta;
        } else if (suma == QLatin1String("depozitare")) {
            n.depozitare = valoare;
            n.hdDepozitare = inValuta;
        } else if (suma == QLatin1String("asistenta")) {
            n.asistenta = valoare;
            n.hdAsistenta = inValuta;
        } else {
            // Other rows put the amount on article A1; for "articole" the same article is appended
            // a second time.
            n.articole = {{QStringLiteral("A1"), QStringLiteral("Expertiza"), valoare, inValuta}};
            if (suma == QLatin1String("articole"))
                n.articole.append(n.articole.first());
        }
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, n)));
        // Fixed lines print their article id, article lines the literal "art", so one list covers
        // both tables.
        QCOMPARE(randuri(m_c,
                         QStringLiteral("SELECT ID_Articol AS a, PretTFT FROM CV_Factura_Import_Detalii_FIX UNION ALL "
                                        "SELECT 'art', PretTFT FROM CV_Factura_Import_Detalii"),
                         {"a", "PretTFT"}),
                 linii);
    }

    // A line is complete with its price: a unit price, or the value of a line the tariff priced for
    // its quantity (a flat fee has no unit rate) or whose value was typed.
    void linePriceCheckReadsTheRule_data()
    {
        QTest::addColumn<QString>("regula");
        QTest::addColumn<double>("pretFT");
        QTest::addColumn<double>("valoare");
        QTest::addColumn<bool>("completa");
        // TARIF and VALOARE lines are complete with a value and no unit price; LEI and VALUTA
        // lines need the unit price; a TARIF line with neither is incomplete.
        QTest::newRow("flat fee from the tariff") << "TARIF" << 0.0 << 250.0 << true;
        QTest::newRow("value typed") << "VALOARE" << 0.0 << 250.0 << true;
        QTest::newRow("lei price missing") << "LEI" << 0.0 << 250.0 << false;
        QTest::newRow("currency price missing") << "VALUTA" << 0.0 << 0.0 << false;
        QTest::newRow("tariff, nothing priced") << "TARIF" << 0.0 << 0.0 << false;
        QTest::newRow("lei price") << "LEI" << 25.0 << 250.0 << true;
    }
    void linePriceCheckReadsTheRule()
    {
        QFETCH(QString, regula);
        QFETCH(double, pretFT);
        QFETCH(double, valoare);
        QFETCH(bool, completa);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("P-1")));
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, PretTFT, "
                                   "TVA, Modificabil, Total, RegulaPret) VALUES (?, 'A1', 'Expertiza', 1, ?, ?, 0, 1, ?, ?)"),
                    {Value(f.Pk()), Value(pretFT), Value(valoare), Value(valoare), Value(regula)});
        RecordingPresenter boxes;
        Value semn;
        // Valida returns whether every line is complete, and a message is shown exactly when it is
        // not.
        QCOMPARE(f.Valida(semn), completa);
        QCOMPARE(boxes.shown.isEmpty(), completa);
    }

    // A new VAT percent: a line of an article gone from the table keeps the VAT it had, none for
    // an article that carried none, as a corrected rate does.
    void vatRateChangeKeepsTheVatOfAGoneArticle()
    {
        m_c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt, FAMART, CotaTVA) VALUES ('ZV', 'Sters', 1, 19), "
                                   "('ZF', 'Sters scutit', 1, 0)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("T-1")));
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, PretTFT, "
                                   "TVA, Modificabil, Total, RegulaPret) VALUES (?1, 'ZV', 'Cu TVA', 1, 100, 100, 19, 1, 119, 'LEI'), "
                                   "(?1, 'ZF', 'Scutit', 1, 100, 100, 0, 1, 100, 'LEI')"),
                    {Value(f.Pk())});
        // Both articles are removed from G_ARTMAG after their lines exist, so the rate change
        // finds no article row for either.
        m_c.execute(QStringLiteral("DELETE FROM G_ARTMAG WHERE CODART IN ('ZV', 'ZF')"));
        QVERIFY(f.SchimbaCotaTVA(24));
        // At 24 %: ZV's 100 gets 24 and a total of 124; ZF, which carried no VAT, keeps 0 and 100.
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii ORDER BY rowid"), {"ID_Articol", "TVA", "Total"}),
                 (QStringList{"ZV|24|124", "ZF|0|100"}));
    }

    // A tariff saved on the invoice prices its tariff lines again by the new tariff; a price typed
    // in lei stays as typed, and an article the new tariff lacks leaves its line's value standing.
    void newTariffRepricesTheTariffLines()
    {
        m_c.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, Observatii, IsPublic) VALUES (2, 'Tarif nou', 1)"));
        // The expected prices fit the standard price plus Tarif for each unit above CantMax:
        // tariff 1 has A2 at 100 up to 10 units and 2 above, and A1 at 5 a unit; tariff 2 has A2
        // at 200 and 3 above, and no A1.
        m_c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                   "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 100, 0), ('A1', 'Expertiza', 1, 5, 0, 0, 0), "
                                   "('A2', 'Fotocopii', 2, 3, 10, 200, 0)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("T-2")));
        using Regula = cBLLFacturaImport::Regula;
        // Prices a line through PretuiesteLinie against the invoice's header from antetPret, then
        // stores the price, VAT, total and rule code it returns.
        const auto linie = [&](Regula regula, const QString &articol, double cant, double pretFT) {
            cBLLFacturaImport::Linie l;
            l.ID_Articol = Value(articol);
            l.Cant = cant;
            l.PretFT = Currency::fromDouble(pretFT);
            const cBLLFacturaImport::PretLinie p = cBLLFacturaImport::PretuiesteLinie(regula, l, f.antetPret());
            m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                       "PretTFT, TVA, Modificabil, Total, RegulaPret) VALUES (?, ?, 'L', ?, ?, ?, ?, 1, ?, ?)"),
                        {Value(f.Pk()), Value(articol), Value(cant), Value(p.PretFT), Value(p.PretTFT), Value(p.TVA), Value(p.Total),
                         Value(cBLLFacturaImport::codRegula(p.RegulaPret))});
        };
        linie(Regula::Tarif, QStringLiteral("A2"), 12, 0);
        linie(Regula::Lei, QStringLiteral("A2"), 2, 40);
        linie(Regula::Tarif, QStringLiteral("A1"), 3, 0);
        const QString sql = QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii ORDER BY rowid");
        // Before the change: A2 × 12 under tariff 1 is 100 + 2 × (12 − 10) = 104; A2 × 2 typed at
        // 40 lei is 80; A1 × 3 is 5 × 3 = 15.
        QCOMPARE(randuri(m_c, sql, {"PretTFT", "RegulaPret"}), (QStringList{"104|TARIF", "80|LEI", "15|TARIF"}));
        RecordingPresenter boxes;
        QObject form;
        f.setID_Tarif(2);
        // SalveazaAntet takes the form, the VAT percent and a flag; its result converts to bool
        // and carries the message.
        const BllResult r = f.SalveazaAntet(&form, 19, false);
        QVERIFY2(r, qPrintable(r.message));
        // After saving tariff 2: A2 × 12 becomes 200 + 3 × 2 = 206 with 39.14 of VAT; the lei line
        // stays 80 (VAT 15.2); A1, absent from tariff 2, keeps 15 with 2.85 of VAT under VALOARE.
        QCOMPARE(randuri(m_c, sql, {"PretTFT", "TVA", "RegulaPret"}), (QStringList{"206|39.14|TARIF", "80|15.2|LEI", "15|2.85|VALOARE"}));
    }

    // The posting of the worked example, row by row.
    void postingWritesTheNote()
    {
        // Two rows of ledger note 41 already exist, so this posting must take note number 42.
        m_c.execute(QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, DEBIT, CREDIT) VALUES (41, 1, 5, 0), (41, 2, 0, 5)"));
        cBLLFacturaImport f;
        facturaExemplu(f);
        RecordingPresenter boxes;
        QVERIFY(f.AddNoteContabile());
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(f.Validata());
        const QStringList cols{"NDI", "NRLINIE", "JURNAL", "DATAINR", "CONT", "DEBIT", "CREDIT", "DOC", "MARCA", "TERT", "CANTIT", "COD",
                               "CURS", "COTATVA", "DATASCAD", "EXPL", "DocExplicatie", "UTILIZATOR", "CodSucursala", "CodIE"};
        // The client's 4111 debits 1794.34 = 1667.51 + 126.83. Credits: VAT on 4427, the 1000 of
        // customs payments on 462, articles 200 + 30 = 230 on 704, then one revenue account per
        // fixed line, 1794.34 in all. Only the client row carries the client 10 and the number as
        // MARCA; only revenue rows have CANTIT 1.
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM KO_LINII WHERE NDI = 42 ORDER BY NRLINIE"), cols),
                 (QStringList{
                     "42|1|JV|2026-03-10|4111|1794.34|0|F-1|F-1|10|0|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|2|JV|2026-03-10|4427|0|126.83|F-1||NULL|0|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|3|JV|2026-03-10|462|0|1000|F-1||NULL|0|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|4|JV|2026-03-10|704|0|230|F-1||NULL|1|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|5|JV|2026-03-10|7041|0|100.01|F-1||NULL|1|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|6|JV|2026-03-10|7042|0|50|F-1||NULL|1|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|7|JV|2026-03-10|7043|0|50|F-1||NULL|1|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|8|JV|2026-03-10|7045|0|100|F-1||NULL|1|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|9|JV|2026-03-10|7046|0|117.5|F-1||NULL|1|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|",
                     "42|10|JV|2026-03-10|7047|0|20|F-1||NULL|1|LEI|0|19|2026-04-10|Import martie|Import martie|ION|07|"}));
        QCOMPARE(sold(), Currency());
        // CV_Factura_NDI records note 42 against the invoice.
        QCOMPARE(count(QStringLiteral("SELECT NDI FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"), {Value(f.Pk())}), 42);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT TIMP FROM KO_LINII WHERE NDI = 42 AND NRLINIE = 1")).toDateTime(), kNow);
        // A validated invoice leaves the open list, refuses changes and a second posting.
        QCOMPARE(f.getFacturi().recordCount(), 0);
        QVERIFY(!f.Update());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura a fost validata, nu o mai puteti modifica"));
        QVERIFY(!f.AddNoteContabile());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura a fost validata, nu mai puteti valida inca o data"));
        QVERIFY(!f.RemoveNotaCalculatie(1));
        QVERIFY(!f.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura este validata"));
        // Still the 2 earlier rows and the 10 of note 42: none of the refused calls wrote.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 12);
    }

    void postingInForeignCurrency_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<QVariant>("curs");
        QTest::addColumn<QString>("client");   // COD|CURS|DEVDEBIT of the client line
        QTest::addColumn<QString>("venit");    // COD|DEVCREDIT of the revenue line
        QTest::addColumn<double>("articol");   // the article line; 150 more paid at customs
        // 750 + 150 = 900 lei, 900 / 4.5 = 200 EUR owed by the client, while the 704 revenue line
        // holds only the articles, 750 / 4.5 = 166.6667.
        QTest::newRow("export with rate") << false << QVariant(4.5) << "EUR|4.5|200" << "EUR|166.6667" << 750.0;
        // 1000.5 / 4 = 250.125: the client's currency halves to the even digit, revenue unrounded.
        QTest::newRow("export, a half on the client") << false << QVariant(4) << "EUR|4|250.12" << "EUR|212.625" << 850.5;
        // 900.16 / 4.9712 is 181.07499...: to the cent at once, never through 181.0750.
        QTest::newRow("export, a half only at four decimals") << false << QVariant(4.9712) << "EUR|4.9712|181.07" << "EUR|150.9012"
                                                            << 750.16;
        // An import invoice, and an export without a rate, post in lei with rate 0 and no currency
        // amount.
        QTest::newRow("import in currency") << true << QVariant(4.5) << "LEI|0|0" << "LEI|0" << 750.0;
        QTest::newRow("export without rate") << false << QVariant() << "LEI|0|0" << "LEI|0" << 750.0;
    }

    void postingInForeignCurrency()
    {
        QFETCH(bool, import);
        QFETCH(QVariant, curs);
        QFETCH(QString, client);
        QFETCH(QString, venit);
        QFETCH(double, articol);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::facturaInValuta(f, QStringLiteral("X-1"), import, Value::fromVariant(curs)));
        f.setObservatii(QStringLiteral("Transport aerian"));
        QVERIFY(f.Update());
        // 750 of articles and 150 paid at customs: 900 lei, 200 euro at 4.5.
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, PretTFT, "
                                   "TVA, Modificabil, Total) VALUES (?, 'A1', 'Expertiza', 1, ?, ?, 0, 1, ?)"),
                    {Value(f.Pk()), Value(articol), Value(articol), Value(articol)});
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                   "PretTFT, TVA) VALUES (?, 8, 'Vama', 1, 150, 150, 0)"),
                    {Value(f.Pk())});
        QVERIFY(f.AddNoteContabile());
        // NRLINIE 1 is the client line; NRLINIE 3 is expected on the 704 revenue account.
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM KO_LINII WHERE NRLINIE = 1"), {"COD", "CURS", "DEVDEBIT"}), QStringList{client});
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM KO_LINII WHERE NRLINIE = 3"), {"CONT", "COD", "DEVCREDIT"}),
                 QStringList{QStringLiteral("704|") + venit});
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT DocExplicatie FROM KO_LINII WHERE NRLINIE = 2")).toString(),
                 import ? QStringLiteral("Transport aerian") : QStringLiteral("Transport "));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE EXPL <> 'Transport aerian'")), 0);
        QCOMPARE(sold(), Currency());
    }

    // An Export/Transport invoice in EUR at 4,9712: a line typed at 100 EUR and a note's handling
    // of 10 EUR and article of 20 EUR. The rate corrected and saved prices every one of them again
    // in the save; posted, the client owes in euro what the lines are priced at. A rate taken away
    // is refused while the notes hold amounts in euro, and nothing changes.
    void rateCorrectedRepricesTheLines_data()
    {
        QTest::addColumn<QVariant>("curs");
        QTest::addColumn<QString>("refuz");
        QTest::addColumn<QStringList>("linii");   // typed line, then the note's article and handling
        QTest::addColumn<QString>("client");      // CURS|DEBIT|DEVDEBIT of the posted client line
        QTest::addColumn<QStringList>("venit");   // CONT|DEVCREDIT of the revenue lines
        // Corrected to 5: 100 × 5 = 500, 20 × 5 = 100, 10 × 5 = 50; the client owes 650 / 5 = 130
        // EUR, revenue 600 / 5 = 120 on 704 and 50 / 5 = 10 on 7043.
        QTest::newRow("corrected") << QVariant(5.0) << QString() << QStringList{"100|500|500", "0|100|100", "0|50|50"}
                                   << "5|650|130" << QStringList{"704|120", "7043|10"};
        // Unchanged 4.9712: 20 EUR → 99.424 → 99.42 and 10 EUR → 49.712 → 49.71; 646.25 in all,
        // owed as 130 EUR; revenue 596.54 / 4.9712 = 119.9992 and 49.71 / 4.9712 = 9.9996.
        QTest::newRow("unchanged") << QVariant(4.9712) << QString()
                                   << QStringList{"100|497.12|497.12", "0|99.42|99.42", "0|49.71|49.71"} << "4.9712|646.25|130"
                                   << QStringList{"704|119.9992", "7043|9.9996"};
        QTest::newRow("taken away") << QVariant() << "Lipseste cursul valutar pentru EUR: sumele in valuta ale notelor de calculatie nu "
                                                     "pot fi facturate"
                                    << QStringList{"100|497.12|497.12", "0|99.42|99.42", "0|49.71|49.71"} << QString() << QStringList();
    }

    void rateCorrectedRepricesTheLines()
    {
        QFETCH(QVariant, curs);
        QFETCH(QString, refuz);
        QFETCH(QStringList, linii);
        QFETCH(QString, client);
        QFETCH(QStringList, venit);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::facturaInValuta(f, QStringLiteral("X-9"), false, Value(4.9712)));
        // The typed line keeps its 100 EUR in PretValutaFT; the note's lines leave it null, which
        // the query below reads as 0.
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretValutaFT, "
                                   "PretFT, PretTFT, TVA, Modificabil, Total) VALUES (?, 'A1', 'Expertiza', 1, 100, 497.12, 497.12, 0, 1, "
                                   "497.12)"),
                    {Value(f.Pk())});
        Nota n;
        n.deviza = Value(QStringLiteral("EUR"));
        n.manipulare = 10;
        n.hdManipulare = true;
        n.articole = {{QStringLiteral("A2"), QStringLiteral("Fotocopii"), 20, true}};
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, n)));
        // Rows ordered details table first, then fixed, each by rowid: typed line, note's article,
        // then handling.
        const QString liniiSql = QStringLiteral(
            "SELECT * FROM (SELECT 0 AS k, rowid AS r, coalesce(PretValutaFT, 0) AS PretValutaFT, PretFT, PretTFT FROM "
            "CV_Factura_Import_Detalii UNION ALL SELECT 1, rowid, coalesce(PretValutaFT, 0), PretFT, PretTFT FROM "
            "CV_Factura_Import_Detalii_FIX) ORDER BY k, r");
        const QStringList inainte = randuri(m_c, liniiSql, {"PretValutaFT", "PretFT", "PretTFT"});

        RecordingPresenter boxes;
        QObject form;
        f.setCurs(Value::fromVariant(curs));
        // VAT 0 for an export; a refusal comes back in r.message, and bool(r) is false exactly
        // then.
        const BllResult r = f.SalveazaAntet(&form, 0, false);
        QCOMPARE(r.message, refuz);
        QCOMPARE(bool(r), refuz.isEmpty());
        QCOMPARE(randuri(m_c, liniiSql, {"PretValutaFT", "PretFT", "PretTFT"}), linii);
        if (!r) {
            // A refused save leaves every price and the stored 4.9712.
            QCOMPARE(randuri(m_c, liniiSql, {"PretValutaFT", "PretFT", "PretTFT"}), inainte);
            QCOMPARE(m_c.scalar(QStringLiteral("SELECT Curs FROM CV_Factura_Import")).toDouble(), 4.9712);
            return;
        }
        // The totals the window shows are the lines' sums, and the posting takes the same.
        Currency valoare, tva;
        QVERIFY(f.GetTotalFactura(valoare, tva));
        QVERIFY(f.AddNoteContabile());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastPrompt()));
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM KO_LINII WHERE NRLINIE = 1"), {"CURS", "DEBIT", "DEVDEBIT"}),
                 QStringList{client});
        // The client's debit equals the totals GetTotalFactura returns.
        QCOMPARE(Currency::fromDouble(m_c.scalar(QStringLiteral("SELECT DEBIT FROM KO_LINII WHERE NRLINIE = 1")).toDouble()),
                 valoare + tva);
        // Revenue in euro: the articles' and the handling's lei at the one rate.
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM KO_LINII WHERE NRLINIE > 1 ORDER BY NRLINIE"), {"CONT", "DEVCREDIT"}), venit);
        QCOMPARE(sold(), Currency());
    }

    // Each refusal shows its message and writes nothing.
    void postingRefusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank client account") << "client" << "Contul clientilor nu este stabilit";
        // A closed month in KO_INCHIDERI, reloaded into gInchideri, blocks the posting.
        QTest::newRow("closed month") << "inchisa" << "Luna: 3 2026 este inchisa din contabilitate\nNu puteti genera facturi";
        // An empty closing list makes the check itself fail, named by its procedure.
        QTest::newRow("closed months unknown") << "fara-inchideri" << "in procedura EsteInchisa";
        QTest::newRow("outside the period") << "perioada" << "Data factura trebuie sa fie intre: 01/04/2026-31/12/2026";
        // A1 moved to a family that does not exist: its 200 of revenue gets no credit line, so
        // 1794.34 of debit meets 1594.34 of credit.
        QTest::newRow("article without family") << "fara-familie" << "nu este echilibrata (debit 1.794,34, credit 1.594,34)";
        QTest::newRow("family without account") << "fara-cont" << "nu are cont de venit";
        QTest::newRow("no journal") << "fara-jurnal" << "Jurnalul facturilor de client nu este stabilit";
        QTest::newRow("not saved") << "nou" << "Trebuie sa selectati o factura";
    }

    void postingRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        cBLLFacturaImport f;
        facturaExemplu(f);
        // Each setup changes a global or a company table read at posting time; "nou" resets the
        // object so no invoice is selected.
        if (setup == QLatin1String("client"))
            gContClient = QStringLiteral("  ");
        else if (setup == QLatin1String("inchisa")) {
            m_c.execute(QStringLiteral("INSERT INTO KO_INCHIDERI (An, ID_Luna) VALUES (2026, 3)"));
            gInchideri = m_c.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));
        } else if (setup == QLatin1String("fara-inchideri"))
            gInchideri = Recordset();
        else if (setup == QLatin1String("perioada"))
            gDataIC = QDate(2026, 4, 1).startOfDay();
        else if (setup == QLatin1String("fara-familie"))
            m_c.execute(QStringLiteral("UPDATE G_ARTMAG SET FAMART = 99 WHERE CODART = 'A1'"));
        else if (setup == QLatin1String("fara-cont"))
            m_c.execute(QStringLiteral("UPDATE G_FAMART SET CONTVEN = NULL"));
        else if (setup == QLatin1String("fara-jurnal")) {
            m_c.execute(QStringLiteral("UPDATE G_FAMART SET CODJURNAL = NULL"));
            m_c.execute(QStringLiteral("UPDATE KO_PAR SET JURFACCLI = ''"));
        } else if (setup == QLatin1String("nou"))
            f.Reset();
        RecordingPresenter boxes;
        QVERIFY(!f.AddNoteContabile());
        QVERIFY(!boxes.shown.isEmpty());
        // Several boxes may appear, so any of them may carry the expected text.
        QVERIFY2(std::any_of(boxes.shown.cbegin(), boxes.shown.cend(), [&](const MessageRequest &r) { return r.prompt.contains(message); }),
                 qPrintable(boxes.lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI")), 0);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT DataValidare FROM CV_Factura_Import")).toDateTime(), kNow);
    }

    void postingFailureRollsBackWhole()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        // The clock moves a minute on, so a validation stamp written by this posting would no
        // longer equal kNow.
        Clock::setFixed(kNow.addSecs(60));
        RecordingPresenter boxes;
        // The fourth line fails: the three before it, the recorded note and the stamp go too.
        m_c.execute(QStringLiteral("CREATE TRIGGER esec BEFORE INSERT ON KO_LINII WHEN NEW.NRLINIE = 4 BEGIN "
                                   "SELECT RAISE(ABORT, 'disc plin'); END"));
        QVERIFY(!f.AddNoteContabile());
        QVERIFY(boxes.lastPrompt().startsWith(QStringLiteral("Eroare ")));
        // The database error text is shown with the procedure and class it came from.
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("disc plin in procedura AddNoteContabile din Class Module cBLLFacturaImport")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI")), 0);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT DataValidare FROM CV_Factura_Import")).toDateTime(), kNow);
        QVERIFY(!f.Validata());
        m_c.execute(QStringLiteral("DROP TRIGGER esec"));
        QVERIFY(f.AddNoteContabile());
        // The retried posting takes note number 1, so the failed attempt left no number used.
        QCOMPARE(count(QStringLiteral("SELECT min(NDI) FROM KO_LINII")), 1);
    }

    void ledgerRecordNumbersItsLines()
    {
        cBLLNoteContabile nota;
        // An empty currency code reads back as LEI.
        nota.setProperty(QStringLiteral("cod"), Value(QString()));
        QCOMPARE(nota.property(QStringLiteral("cod")).toString(), QStringLiteral("LEI"));
        // Credit set as text keeps its text through property and is parsed to 1234.5 in valori().
        nota.setProperty(QStringLiteral("Credit"), Value(QStringLiteral("1234.5")));
        QCOMPARE(nota.property(QStringLiteral("Credit")).toString(), QStringLiteral("1234.5"));
        QCOMPARE(nota.valori().Credit, 1234.5);
        const Recordset cols = m_c.query(QStringLiteral("SELECT name FROM pragma_table_info('KO_LINII')"));
        // KO_LINII has 32 columns, and the record exposes every one as a property.
        QCOMPARE(cols.recordCount(), 32);
        for (int i = 0; i < cols.recordCount(); ++i)
            QVERIFY2(nota.hasProperty(cols.valueAt(i, 0).toString()), qPrintable(cols.valueAt(i, 0).toString()));

        {
            Transaction t;
            nota.AddNota(t.connection());
            nota.AddNota(t.connection(), true);
            t.commit();
        }
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM KO_LINII ORDER BY NRLINIE"), {"NDI", "NRLINIE", "COD", "CREDIT"}),
                 (QStringList{"1|1|LEI|1234.5", "1|2|LEI|1234.5"}));
        {
            Transaction t;
            nota.AddNota(t.connection());
            // Note 1 is committed, so the next number drawn is 2.
            QCOMPARE(nota.valori().NDI, 2);
        }   // rolled back: the number is drawn again
        Transaction t;
        nota.AddNota(t.connection());
        QCOMPARE(nota.valori().NDI, 2);
        t.rollback();
        QVERIFY_THROWS_EXCEPTION(TvError, nota.AddNota(m_c));   // only inside a transaction
    }

    void storno_data()
    {
        QTest::addColumn<bool>("negru");
        QTest::newRow("sides swapped") << false;
        QTest::newRow("in red") << true;
    }

    void storno()
    {
        QFETCH(bool, negru);
        // gStornareNegru picks the storno style: false swaps debit and credit, true keeps the
        // sides with negative amounts.
        gStornareNegru = negru;
        cBLLFacturaImport f;
        facturaExemplu(f);
        QVERIFY(f.AddNoteContabile());
        RecordingPresenter boxes;
        QVERIFY(f.Stornare());
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(f.Stornata());
        QVERIFY(f.Validata());
        // CV_Factura_Storno links the original to its storno invoice.
        const qint32 stornoKey = m_c.scalar(QStringLiteral("SELECT ID_FacturaStorno FROM CV_Factura_Storno WHERE ID_Factura = ?"),
                                            {Value(f.Pk())}).toInt();
        cBLLFacturaImport s;
        s.GetFactura(stornoKey);
        QVERIFY(s.IsStorno());
        QCOMPARE(s.Nr(), f.Nr());
        QVERIFY(s.Validata());
        // The storno copies the 2 article lines and 7 fixed lines of the worked example.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?"), {Value(stornoKey)}), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"), {Value(stornoKey)}), 7);
        // Each line with the rule that priced it, so the storno reads its lines as the invoice does.
        const QString reguli = QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid");
        QCOMPARE(randuri(m_c, reguli, {"RegulaPret", "ValoareValuta"}, {Value(stornoKey)}),
                 randuri(m_c, reguli, {"RegulaPret", "ValoareValuta"}, {Value(f.Pk())}));
        // No article line in the whole table lacks a pricing rule, the copies included.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE RegulaPret IS NULL")), 0);
        const QStringList cols{"NRLINIE", "CONT", "DEBIT", "CREDIT", "MARCA"};
        // The storno posts as note 2, the original being note 1.
        const QString sql = QStringLiteral("SELECT * FROM KO_LINII WHERE NDI = 2 AND NRLINIE <= 3 ORDER BY NRLINIE");
        if (negru)
            QCOMPARE(randuri(m_c, sql, cols), (QStringList{"1|4111|-1794.34|0|F-1", "2|4427|0|-126.83|", "3|462|0|-1000|"}));
        else
            QCOMPARE(randuri(m_c, sql, cols), (QStringList{"1|4111|0|1794.34|F-1", "2|4427|126.83|0|", "3|462|1000|0|"}));
        // All 10 rows of the original are reversed, and the ledger balances.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE NDI = 2")), 10);
        QCOMPARE(sold(), Currency());
        // The storno's notes stay on the stornoed invoice, which no longer offers them.
        QCOMPARE(f.getNoteCalculatie().recordCount(), 0);

        // Un-posting the storno leaves the original's note; deleting it frees the original.
        QVERIFY(s.DeleteNoteContabile());
        QVERIFY(!s.Validata());
        QVERIFY(f.Validata());
        // Un-posting the storno removes only note 2; the original's 10 rows stay.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE NDI = 1")), 10);
        QVERIFY(s.AddNoteContabile());
        // Deleting the posted storno takes its rows too: only the original's 10 remain, and the
        // original is no longer marked stornoed.
        QVERIFY(s.Delete());
        QVERIFY(!f.Stornata());
        QVERIFY(f.Validata());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 10);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 1);
        // Un-posting the original leaves nothing, and the invoice is open again.
        QVERIFY(f.DeleteNoteContabile());
        QVERIFY(!f.Validata());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        QCOMPARE(f.getFacturi().recordCount(), 1);
    }

    void stornoRefusals()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        RecordingPresenter boxes;
        QVERIFY(!f.Stornare());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura nu este validata, nu poate fi stornata"));
        QVERIFY(f.AddNoteContabile());
        QVERIFY(f.Stornare());
        QVERIFY(!f.Stornare());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura a fost stornata, nu mai poate fi stornata"));
        QVERIFY(!f.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura este validata"));
        cBLLFacturaImport s;
        s.GetFactura(m_c.scalar(QStringLiteral("SELECT max(ID_FacturaImport) FROM CV_Factura_Import")).toInt());
        QVERIFY(!s.Stornare());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura este o factura storno, nu poate fi stornata"));
        // Four boxes: not validated, already stornoed, delete of a validated invoice, storno of a
        // storno; the successful storno showed none.
        QCOMPARE(boxes.shown.size(), 4);

        // A closed month refuses the storno's delete and the un-posting.
        m_c.execute(QStringLiteral("INSERT INTO KO_INCHIDERI (An, ID_Luna) VALUES (2026, 3)"));
        gInchideri = m_c.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));
        QVERIFY(!s.Delete());
        QVERIFY(boxes.lastPrompt().endsWith(QStringLiteral("Nu puteti sterge o factura storno dintr-o perioada inchisa")));
        QVERIFY(!f.DeleteNoteContabile());
        QVERIFY(boxes.lastPrompt().endsWith(QStringLiteral("Nu puteti anula validarea unei facturi dintr-o perioada inchisa")));
        // Both invoices and all 20 ledger rows survive the closed-period refusals.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 20);

        cBLLFacturaImport g;
        facturaExemplu(g, QStringLiteral("F-2"));
        gInchideri = Recordset();
        QVERIFY(!g.Stornare());   // not validated comes first
        m_c.execute(QStringLiteral("DELETE FROM KO_INCHIDERI"));
        gInchideri = m_c.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));
        QVERIFY(g.AddNoteContabile());
        m_c.execute(QStringLiteral("INSERT INTO KO_INCHIDERI (An, ID_Luna) VALUES (2026, 3)"));
        gInchideri = m_c.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));
        // Posted while the month was open, g is refused the storno once the month closes.
        QVERIFY(!g.Stornare());
        QVERIFY(boxes.lastPrompt().endsWith(QStringLiteral("Nu puteti storna o factura dintr-o perioada inchisa")));
        QVERIFY(!g.Stornata());
    }

    void stornoFailingAtItsPostingLeavesNothing()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        QVERIFY(f.AddNoteContabile());
        // The trigger spares note 1, already posted, and fails the storno's note at its fifth
        // line.
        m_c.execute(QStringLiteral("CREATE TRIGGER esec BEFORE INSERT ON KO_LINII WHEN NEW.NDI > 1 AND NEW.NRLINIE = 5 BEGIN "
                                   "SELECT RAISE(ABORT, 'disc plin'); END"));
        RecordingPresenter boxes;
        QVERIFY(!f.Stornare());
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("disc plin")));
        // The storno invoice, its lines, the link and its note record are all gone; only the
        // original and its 10 rows remain.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii_FIX")), 7);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Storno")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 10);
        QVERIFY(!f.Stornata());
        QVERIFY(!f.IsStorno());
        // A refusal inside the storno's posting (no revenue account now) leaves nothing either.
        m_c.execute(QStringLiteral("DROP TRIGGER esec"));
        m_c.execute(QStringLiteral("UPDATE G_FAMART SET CONTVEN = NULL"));
        QVERIFY(!f.Stornare());
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("nu are cont de venit")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Storno")), 0);
    }

    // Rows posted before notes were recorded: the number-and-date rule, less other invoices' notes.
    void olderPostingsByNumberAndDate()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        QVERIFY(f.AddNoteContabile());
        QVERIFY(f.Stornare());
        // Another invoice with the same number and date: the recorded notes are not its own.
        cBLLFacturaImport g;
        facturaExemplu(g);
        QVERIFY(!g.Validata());
        // g has f's number and date; it is not taken as validated, and it posts as note 3 after
        // f's 1 and the storno's 2.
        QVERIFY(g.AddNoteContabile());
        // The first invoice as posted before notes were recorded.
        m_c.execute(QStringLiteral("DELETE FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"), {Value(f.Pk())});
        // With its note record gone, f still counts as validated through rows found by number and
        // date.
        QVERIFY(f.Validata());
        cBLLFacturaImport s;
        s.GetFactura(m_c.scalar(QStringLiteral("SELECT ID_FacturaStorno FROM CV_Factura_Storno")).toInt());
        QVERIFY(s.DeleteNoteContabile());
        QVERIFY(f.Validata());   // the storno's rows were its own; the older rows stay
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE NDI = 1")), 10);
        QVERIFY(s.Delete());
        QVERIFY(f.DeleteNoteContabile());
        // The number-and-date rule would also match g's note 3, but g's recorded note keeps it
        // out, so f's un-posting removed note 1 only.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 10);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE NDI = 3")), 10);
        QVERIFY(g.Validata());
        QVERIFY(!f.Validata());
    }

    // A new invoice made on an object that showed a storno is an ordinary one, posted as such.
    void resetGivesAnOrdinaryInvoice()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        QVERIFY(f.AddNoteContabile());
        QVERIFY(f.Stornare());
        cBLLFacturaImport s;
        s.GetFactura(m_c.scalar(QStringLiteral("SELECT ID_FacturaStorno FROM CV_Factura_Storno")).toInt());
        QVERIFY(s.IsStorno());
        // Reset clears the storno mark along with the rest, so Add stores an ordinary invoice.
        s.Reset();
        QVERIFY(!s.IsStorno());
        s.setNr(QStringLiteral("F-2"));
        s.setData(FacturaFixture::kData);
        s.setDataScadenta(FacturaFixture::kData.addMonths(1));
        s.setID_Client(10);
        s.setCotaTVA(19);
        QVERIFY(s.Add());
        QCOMPARE(count(QStringLiteral("SELECT IsStorno FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {Value(s.Pk())}), 0);
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, PretTFT, "
                                   "TVA, Modificabil, Total) VALUES (?, 'A1', 'Expertiza', 1, 100, 100, 19, 1, 119)"),
                    {Value(s.Pk())});
        QVERIFY(s.AddNoteContabile());
        // The client debits the line's 119 as an ordinary invoice, not as a reversal.
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM KO_LINII WHERE DOC = 'F-2' AND NRLINIE = 1"), {"CONT", "DEBIT", "CREDIT"}),
                 QStringList{"4111|119|0"});
    }

    // While its storno stands the original keeps its ledger rows; an un-posted storno stays a copy
    // of its original: it may only be posted again or deleted.
    void stornoHoldsItsOriginalAndStaysACopy()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        QVERIFY(f.AddNoteContabile());
        QVERIFY(f.Stornare());
        RecordingPresenter boxes;
        // The original cannot be un-posted while its storno exists; both notes, 20 rows, stay.
        QVERIFY(!f.DeleteNoteContabile());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura a fost stornata: stergeti intai factura storno, apoi anulati validarea"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 20);

        cBLLFacturaImport s;
        s.GetFactura(m_c.scalar(QStringLiteral("SELECT ID_FacturaStorno FROM CV_Factura_Storno")).toInt());
        // Un-posted, the storno still refuses every change below.
        QVERIFY(s.DeleteNoteContabile());
        const QString liniiSql = QStringLiteral("SELECT ID_Articol, PretTFT, TVA FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?1 "
                                                "UNION ALL SELECT ID_Articol, PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX "
                                                "WHERE ID_FacturaImport = ?1");
        const QStringList cols{"ID_Articol", "PretTFT", "TVA"};
        const QStringList linii = randuri(m_c, liniiSql, cols, {Value(s.Pk())});
        const QStringList antet = randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
                                          {"Nr", "CotaTVA", "IsImport", "Observatii"}, {Value(s.Pk())});
        // A second note like the worked example, free for the attach attempt.
        const qint32 alta = FacturaFixture::nota(m_c, exemplu());
        const QString copie = QStringLiteral("Factura storno ramane o copie a facturii stornate: nu o puteti modifica, o puteti doar "
                                             "valida sau sterge");
        // Every write that could change the copy; the kind change sets the flag back afterwards so
        // later writes see the stored kind.
        const QList<std::pair<const char *, std::function<bool()>>> scrieri{
            {"attach a note", [&] { return s.AddNotaCalculatie(alta); }},
            {"detach a note", [&] { return s.RemoveNotaCalculatie(alta); }},
            {"VAT change", [&] { return s.SchimbaCotaTVA(5); }},
            {"kind change", [&] { s.setIsImport(false); const bool done = s.SchimbaCotaTVA(0); s.setIsImport(true); return done; }},
            {"TAROM rule", [&] { return s.RegulaTAROM(true); }},
            {"header save", [&] { s.setObservatii(QStringLiteral("Altceva")); return s.Update(); }},
        };
        for (const auto &[ce, scrie] : scrieri) {
            boxes.clear();
            QVERIFY2(!scrie(), ce);
            QCOMPARE(boxes.lastPrompt(), copie);
        }
        QCOMPARE(randuri(m_c, liniiSql, cols, {Value(s.Pk())}), linii);
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
                         {"Nr", "CotaTVA", "IsImport", "Observatii"}, {Value(s.Pk())}),
                 antet);
        // The new note was not attached.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie WHERE ID_NotaCalculatie = ?"), {Value(alta)}), 0);

        // Posting and deleting the storno, then un-posting the original, empties the ledger.
        QVERIFY(s.AddNoteContabile());
        QVERIFY(s.Delete());
        QVERIFY(f.DeleteNoteContabile());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
    }

    // Another workstation un-posts the invoice while this one is about to storno it: the storno
    // meets the un-posting under its write lock and makes nothing.
    void stornoChecksThePostingUnderItsLock()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        QVERIFY(f.AddNoteContabile());
        // The other thread opens its own connection to the same database file.
        const QString path = m_c.path();
        std::atomic<bool> held{false};
        std::unique_ptr<QThread> other(QThread::create([&] {
            {
                const Connection c = Connection::open(path);
                // BEGIN IMMEDIATE takes SQLite's write lock at once; the un-posting is held
                // uncommitted for 800 ms.
                c.execute(QStringLiteral("BEGIN IMMEDIATE"));
                c.execute(QStringLiteral("DELETE FROM KO_LINII"));
                c.execute(QStringLiteral("DELETE FROM CV_Factura_NDI"));
                held = true;
                QThread::msleep(800);
                c.execute(QStringLiteral("COMMIT"));
            }
            Connection::closeAll();
        }));
        other->start();
        // QTRY_VERIFY waits until the other thread holds the lock, so Stornare starts while the
        // un-posting is pending.
        QTRY_VERIFY(held);
        RecordingPresenter boxes;
        QVERIFY(!f.Stornare());
        QVERIFY(other->wait(10000));
        // The not-validated refusal shows Stornare checked the posting only after the other thread
        // committed.
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura nu este validata, nu poate fi stornata"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Storno")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
    }

    // A rate the invoice cannot hold is refused; a header that fails to save takes the new rate
    // and its lines with it.
    void vatRateAndHeaderSavedTogether()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        const QString liniiSql = QStringLiteral("SELECT ID_Articol, TVA FROM CV_Factura_Import_Detalii UNION ALL "
                                                "SELECT ID_Articol, TVA FROM CV_Factura_Import_Detalii_FIX");
        const QStringList linii = randuri(m_c, liniiSql, {"ID_Articol", "TVA"});
        RecordingPresenter boxes;
        // 256, 300 and −1 lie outside 0 to 255, the range of the quint8 rate.
        for (int cota : {256, 300, -1}) {
            QVERIFY(!f.SchimbaCotaTVA(cota));
            QCOMPARE(boxes.lastPrompt(), QStringLiteral("Cota TVA trebuie sa fie un numar intreg intre 0 si 255 !"));
        }
        QObject form;
        f.setObservatii(QStringLiteral("esec"));
        // The trigger fails only the header update carrying 'esec'; the lines' VAT and the 19 %
        // rate unchanged afterwards show the rate and header are written together.
        m_c.execute(QStringLiteral("CREATE TRIGGER esec BEFORE UPDATE OF Observatii ON CV_Factura_Import WHEN NEW.Observatii = 'esec' "
                                   "BEGIN SELECT RAISE(ABORT, 'disc plin'); END"));
        // The failure reaches the caller with the transaction already rolled back.
        QVERIFY_THROWS_EXCEPTION(TvError, f.SalveazaAntet(&form, 5, false));
        QCOMPARE(randuri(m_c, liniiSql, {"ID_Articol", "TVA"}), linii);
        QCOMPARE(count(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import")), 19);
        QCOMPARE(f.CotaTVA(), quint8(19));
        f.setObservatii(QStringLiteral("Reluat"));
        // With a remark the trigger lets through, the same save writes 5 % and reprices A1: 200 ×
        // 5 % = 10.
        QVERIFY(f.SalveazaAntet(&form, 5, false));
        QCOMPARE(count(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import WHERE Observatii = 'Reluat'")), 5);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii WHERE ID_Articol = 'A1'")).toDouble(), 10.0);
    }

    // A header save never puts back what it loaded over another workstation's later save, not even
    // within the same second; a row deleted meanwhile refuses every write and nothing is written.
    void writesOverAnotherWorkstation()
    {
        cBLLFacturaImport a;
        facturaExemplu(a);
        cBLLFacturaImport b;
        b.GetFactura(a.Pk());
        // Both objects load the same row; b then saves first.
        a.GetFactura(a.Pk());
        b.setObservatii(QStringLiteral("Statia B"));
        QVERIFY(b.Update());
        RecordingPresenter boxes;
        const QString schimbata = QStringLiteral("Factura a fost modificata la alta statie de lucru dupa ce ati deschis-o: "
                                                 "redeschideti factura.");
        a.setObservatii(QStringLiteral("Statia A"));
        // a loaded before b's save, so each write of a is refused with the same message, and the
        // row keeps b's remark and 19 %.
        QVERIFY(!a.Update());
        QCOMPARE(boxes.lastPrompt(), schimbata);
        QVERIFY(!a.SchimbaCotaTVA(5));
        QCOMPARE(boxes.lastPrompt(), schimbata);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Observatii FROM CV_Factura_Import")).toString(), QStringLiteral("Statia B"));
        QCOMPARE(count(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import")), 19);
        // Reopened, a's own writes follow one another; b's rate change then refuses b's stale header.
        a.GetFactura(a.Pk());
        // Reloaded, a writes three times in a row without refusing its own earlier writes.
        QVERIFY(a.SchimbaCotaTVA(9));
        QVERIFY(a.Update());
        QVERIFY(a.Update());
        b.setObservatii(QStringLiteral("Statia B din nou"));
        // b loaded before a's changes, so its header save is refused and the rate stays 9.
        QVERIFY(!b.Update());
        QCOMPARE(count(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import")), 9);

        // Deleted at b: every write of a is told so, and writes nothing.
        const qint32 nota = m_c.scalar(QStringLiteral("SELECT ID_NotaCalculatie FROM CV_Factura_Note_Calculatie")).toInt();
        b.GetFactura(a.Pk());
        // b deletes the invoice; the checks below find its lines, notes and links gone.
        QVERIFY(b.Delete());
        const QList<std::pair<const char *, std::function<bool()>>> scrieri{
            {"Update", [&] { return a.Update(); }},
            {"SchimbaCotaTVA", [&] { return a.SchimbaCotaTVA(19); }},
            {"RegulaTAROM", [&] { return a.RegulaTAROM(true); }},
            {"AddNotaCalculatie", [&] { return a.AddNotaCalculatie(nota); }},
            {"RemoveNotaCalculatie", [&] { return a.RemoveNotaCalculatie(nota); }},
            {"AddNoteContabile", [&] { return a.AddNoteContabile(); }},
            {"DeleteNoteContabile", [&] { return a.DeleteNoteContabile(); }},
            {"Delete", [&] { return a.Delete(); }},
        };
        for (const auto &[ce, scrie] : scrieri) {
            boxes.clear();
            QVERIFY2(!scrie(), ce);
            QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura nu mai exista."));
        }
        // Nothing from the refused writes reached any of these tables.
        for (const char *table : {"CV_Factura_Import", "CV_Factura_Import_Detalii", "CV_Factura_Import_Detalii_FIX", "KO_LINII",
                                  "CV_Factura_NDI", "CV_Factura_Note_Calculatie"})
            QVERIFY2(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))) == 0, table);

        // A storno deleted twice.
        cBLLFacturaImport g;
        facturaExemplu(g, QStringLiteral("F-3"));
        QVERIFY(g.AddNoteContabile());
        QVERIFY(g.Stornare());
        cBLLFacturaImport s1, s2;
        s1.GetFactura(m_c.scalar(QStringLiteral("SELECT ID_FacturaStorno FROM CV_Factura_Storno")).toInt());
        // Two objects hold the same storno; the second delete finds it gone, and the original's 10
        // rows stay.
        s2.GetFactura(s1.Pk());
        QVERIFY(s1.Delete());
        boxes.clear();
        QVERIFY(!s2.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura nu mai exista."));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 10);
    }

    void deleteFreesItsNotes()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        cBLLFacturaImport g;
        QVERIFY(FacturaFixture::factura(g, QStringLiteral("F-2")));
        Recordset note = g.getNoteCalculatie();
        QCOMPARE(note.recordCount(), 0);
        note = f.getNoteCalculatie();
        QCOMPARE(note.recordCount(), 1);
        // Inchisa reads DA for a note attached to an invoice and NU once it is free again; DEVIZA
        // reads LEI for the worked example's note.
        QCOMPARE(note.value(QStringLiteral("Inchisa")).toString(), QStringLiteral("DA"));
        QCOMPARE(note.value(QStringLiteral("DEVIZA")).toString(), QStringLiteral("LEI"));
        // The same note cannot go on a second invoice.
        RecordingPresenter boxes;
        QVERIFY(!g.AddNotaCalculatie(note.value(QStringLiteral("ID_NotaCalculatie")).toInt()));
        // Deleting f removes its lines and frees its note, which g's list then offers.
        QVERIFY(f.Delete());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii_FIX")), 0);
        note = g.getNoteCalculatie();
        QCOMPARE(note.recordCount(), 1);
        QCOMPARE(note.value(QStringLiteral("Inchisa")).toString(), QStringLiteral("NU"));
        f.Reset();
        QVERIFY(!f.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Trebuie sa selectati o factura"));
    }

    void vatRateChangeAndLineCheck()
    {
        cBLLFacturaImport f;
        facturaExemplu(f);
        // A typed A2 line with a value of 10.5 but no quantity or unit price.
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, PretTFT, "
                                   "TVA, Modificabil, Total) VALUES (?, 'A2', 'Tastat', 0, 0, 10.5, 0, 1, 10.5)"),
                    {Value(f.Pk())});
        QVERIFY(f.SchimbaCotaTVA(5));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import")).toInt(), 5);
        // At 5 %: 200 → 10, 30 → 1.5, typed 10.5 → 0.525 → 0.53 for a total of 11.03; DVI 117.5 →
        // 5.875 → 5.88.
        QCOMPARE(randuri(m_c, QStringLiteral("SELECT * FROM CV_Factura_Import_Detalii ORDER BY Denumire"), {"Denumire", "TVA", "Total"}),
                 (QStringList{"Expertiza|10|210", "Fotocopii|1.5|31.5", "Tastat|0.53|11.03"}));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii_FIX WHERE ID_Articol = 6")).toCurrency(), money("5.88"));

        // The TAROM rule: the intermediary's line without VAT, then back at 5 %.
        QVERIFY(f.RegulaTAROM(true));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii_FIX WHERE ID_Articol = 5")).toDouble(), 0.0);
        QVERIFY(f.RegulaTAROM(false));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii_FIX WHERE ID_Articol = 5")).toDouble(), 5.0);

        RecordingPresenter boxes;
        Value bookmark;
        // Valida passes back the rowid of the first incomplete line through bookmark.
        QVERIFY(!f.Valida(bookmark));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Trebuiesc completate campurile liniei 1 (Tastat): Cant, Pret Unitar"));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Denumire FROM CV_Factura_Import_Detalii WHERE rowid = ?"), {bookmark}).toString(),
                 QStringLiteral("Tastat"));
    }

    // The line check names the line by its place in the grid and its name, and what is missing
    // by the captions of the grid's columns; the first line missing something is the one named.
    void lineCheckNamesTheLineAndItsColumns_data()
    {
        QTest::addColumn<QString>("linii");   // Denumire;Cant;PretFT per line, lines split by '|'
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<int>("linia");      // the line the bookmark is on, 0: none
        QTest::newRow("price missing on the second line") << "Vamuire;1;10|Fotocopii;2;0"
                                                        << "Trebuiesc completate campurile liniei 2 (Fotocopii): Pret Unitar" << 2;
        QTest::newRow("quantity and price") << "Vamuire;0;0" << "Trebuiesc completate campurile liniei 1 (Vamuire): Cant, Pret Unitar"
                                            << 1;
        // A name of one space counts as missing.
        QTest::newRow("no name") << "Vamuire;1;10| ;1;5" << "Trebuiesc completate campurile liniei 2: Denumire" << 2;
        QTest::newRow("nothing filled") << ";0;0" << "Trebuiesc completate campurile liniei 1: Denumire, Cant, Pret Unitar" << 1;
        // "0,5" is read as 0.5 by the insert below, so every line has a price.
        QTest::newRow("every line filled") << "Vamuire;1;10|Fotocopii;2;0,5" << "" << 0;
    }
    void lineCheckNamesTheLineAndItsColumns()
    {
        QFETCH(QString, linii);
        QFETCH(QString, mesaj);
        QFETCH(int, linia);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-9")));
        for (const QString &l : linii.split(QLatin1Char('|'))) {
            const QStringList c = l.split(QLatin1Char(';'));
            // Lines are inserted in grid order, so rowids rise with the line number.
            m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                       "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A2', ?, ?, ?, 0, 0, 1, 0)"),
                        {Value(f.Pk()), Value(c[0]), Value(c[1].toDouble()), Value(QString(c[2]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble())});
        }
        RecordingPresenter boxes;
        Value bookmark;
        QCOMPARE(f.Valida(bookmark), mesaj.isEmpty());
        QCOMPARE(boxes.lastPrompt(), mesaj);
        // Counting this invoice's rows up to the bookmark gives the 1-based grid line it points
        // at.
        if (linia > 0)
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? AND rowid <= ?"),
                           {Value(f.Pk()), bookmark}),
                     linia);
    }

    // An invoice that bills nothing is not posted: no client line of 0,00, no validation stamp;
    // one fixed line is enough to bill.
    void invoiceWithoutLinesIsNotPosted()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-0")));
        RecordingPresenter boxes;
        // An invoice with no line of either kind is refused before anything is written.
        QVERIFY(!f.AddNoteContabile());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Factura nu are nicio linie: factura nu poate fi validata"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        QVERIFY(!f.Validata());

        cBLLFacturaImport g;
        facturaExemplu(g, QStringLiteral("F-1"));
        // Only the article lines are deleted; the 7 fixed lines remain and are enough to post.
        m_c.execute(QStringLiteral("DELETE FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?"), {Value(g.Pk())});
        g.GetFactura(g.Pk());
        boxes.clear();
        QVERIFY2(g.AddNoteContabile(), qPrintable(boxes.lastPrompt()));
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE DOC = 'F-1'")) > 0);
    }
};

QTEST_GUILESS_MAIN(tst_cBLLFacturaImport)
#include "tst_cBLLFacturaImport.moc"
