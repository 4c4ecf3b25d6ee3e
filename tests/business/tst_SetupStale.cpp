#include "CompanyFixture.h"
#include "CursValutar.h"
#include "PasswordHash.h"
#include "TabelSetup.h"
#include "TestSupport.h"
#include "cBLLFacturaFamilii.h"

#include <QtTest>
#include <functional>

namespace {

// The whole file right before station A's write, taken by the case.
QString gBefore;
void markBefore()
{
    gBefore = TestSupport::databaseRows(Connection::openConnectionString(gConnectionString));
}

// The view row of the list whose first column is the key.
int rowOf(const Recordset &list, const Value &key)
{
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.valueAt(r, 0).toString().compare(key.toString(), Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// One stale station: what station A reads, what station B writes on the same file since, and the
// write A then tries.
struct StaleCase {
    const char *name;
    std::function<void(const Connection &)> before;   // rows both stations see
    std::function<BllResult(const Connection &)> run; // A reads, B writes, A writes
};

using Valori = TabelSetup::Valori;

// A reads the table's list, B (another record on the same file) changes it, A deletes or changes
// the row of the key it listed.
BllResult stale(TabelSetup a, const QString &sql, const Value &key, const std::function<void()> &elsewhere,
                const std::function<BllResult(TabelSetup &, const Recordset &, int)> &write)
{
    const Recordset list = a.lista(sql);
    const int row = rowOf(list, key);
    if (row < 0)
        return BllResult::done();   // the case's own mistake: fails below
    elsewhere();
    markBefore();
    return write(a, list, row);
}

BllResult deleteRow(TabelSetup &t, const Recordset &list, int row)
{
    return t.sterge(list, row);
}

std::function<BllResult(TabelSetup &, const Recordset &, int)> rename(const QString &column, const QString &value)
{
    return [column, value](TabelSetup &t, const Recordset &list, int row) { return t.modifica(list, row, {{column, Value(value)}}); };
}

const QString kCote = QStringLiteral("SELECT COD, CONT, PROCENT FROM KO_COTE ORDER BY COD");
const QString kTari = QStringLiteral("SELECT COD_TARA, DEN_TARA, DATA FROM TM_TARI ORDER BY COD_TARA");
const QString kVame = QStringLiteral("SELECT cod_loc, den_loc FROM TM_STATIUNI");
const QString kMagazii = QStringLiteral("SELECT COD, DENUMIRE FROM G_MULTIMAGAZIE ORDER BY DENUMIRE");
const QString kTipuri = QStringLiteral("SELECT ID_TipMarfa, Denumire FROM CV_TipMarfa");
const QString kValute = QStringLiteral("SELECT COD, TITLU FROM KO_VAL ORDER BY COD");
const QString kUseri = QStringLiteral("SELECT NUME, TIP FROM UTILIZATORI ORDER BY NUME");

const QList<StaleCase> &cases()
{
    static const QList<StaleCase> all{
        {"VAT rate deleted, its code taken by a new rate",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (4, '4427', 24)")); },
         [](const Connection &c) {
             // The largest code comes back: max + 1.
             return stale(TabelSetup::coteTVA(), kCote, Value(4), [&] {
                 c.execute(QStringLiteral("DELETE FROM KO_COTE WHERE COD = 4"));
                 TabelSetup::coteTVA().adauga({{QStringLiteral("CONT"), Value(QStringLiteral("4427"))}, {QStringLiteral("PROCENT"), Value(9)}});
                 QCOMPARE(c.scalar(QStringLiteral("SELECT PROCENT FROM KO_COTE WHERE COD = 4")).toInt(), 9);
             }, deleteRow);
         }},
        {"VAT rate changed elsewhere", nullptr,
         [](const Connection &c) {
             return stale(TabelSetup::coteTVA(), kCote, Value(2), [&] { c.execute(QStringLiteral("UPDATE KO_COTE SET PROCENT = 9 WHERE COD = 2")); },
                          deleteRow);
         }},
        {"country renamed elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO TM_TARI (COD_TARA, DEN_TARA) VALUES (7, 'AUSTRIA')")); },
         [](const Connection &c) {
             return stale(TabelSetup::tari(), kTari, Value(7),
                          [&] { c.execute(QStringLiteral("UPDATE TM_TARI SET DEN_TARA = 'UNGARIA' WHERE COD_TARA = 7")); }, deleteRow);
         }},
        {"country deleted elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO TM_TARI (COD_TARA, DEN_TARA) VALUES (7, 'AUSTRIA')")); },
         [](const Connection &c) {
             return stale(TabelSetup::tari(), kTari, Value(7), [&] { c.execute(QStringLiteral("DELETE FROM TM_TARI WHERE COD_TARA = 7")); },
                          deleteRow);
         }},
        {"customs office renamed elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO TM_STATIUNI (cod_loc, den_loc) VALUES (4, 'ARAD')")); },
         [](const Connection &c) {
             return stale(TabelSetup::vame(), kVame, Value(4),
                          [&] { c.execute(QStringLiteral("UPDATE TM_STATIUNI SET den_loc = 'ORADEA' WHERE cod_loc = 4")); }, deleteRow);
         }},
        {"warehouse renamed elsewhere, renamed again",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (3, 'DEPOZIT A')")); },
         [](const Connection &c) {
             return stale(TabelSetup::magazii(), kMagazii, Value(3),
                          [&] { c.execute(QStringLiteral("UPDATE G_MULTIMAGAZIE SET DENUMIRE = 'DEPOZIT B' WHERE COD = 3")); },
                          rename(QStringLiteral("DENUMIRE"), QStringLiteral("DEPOZIT C")));
         }},
        {"warehouse deleted, its code taken by a new one",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (1, 'DEPOZIT A')")); },
         [](const Connection &c) {
             return stale(TabelSetup::magazii(), kMagazii, Value(1), [&] {
                 c.execute(QStringLiteral("DELETE FROM G_MULTIMAGAZIE WHERE COD = 1"));
                 TabelSetup::magazii().adauga({{QStringLiteral("DENUMIRE"), Value(QStringLiteral("DEPOZIT NOU"))}});
                 QCOMPARE(c.scalar(QStringLiteral("SELECT DENUMIRE FROM G_MULTIMAGAZIE WHERE COD = 1")).toString(),
                             QStringLiteral("DEPOZIT NOU"));
             }, deleteRow);
         }},
        {"kind of goods renamed elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO CV_TipMarfa (ID_TipMarfa, Denumire) VALUES (6, 'TEXTILE')")); },
         [](const Connection &c) {
             return stale(TabelSetup::tipuriMarfa(), kTipuri, Value(6),
                          [&] { c.execute(QStringLiteral("UPDATE CV_TipMarfa SET Denumire = 'FIERO' WHERE ID_TipMarfa = 6")); }, deleteRow);
         }},
        {"currency renamed elsewhere", nullptr,
         [](const Connection &c) {
             return stale(TabelSetup::valute(), kValute, Value(QStringLiteral("USD")),
                          [&] { c.execute(QStringLiteral("UPDATE KO_VAL SET TITLU = 'DOLAR' WHERE COD = 'USD'")); }, deleteRow);
         }},
        {"user made again elsewhere: password",
         [](const Connection &c) {
             c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)"), {Value(PasswordHash::hash(QStringLiteral("a1")))});
         },
         [](const Connection &c) {
             return stale(TabelSetup::utilizatori(), kUseri, Value(QStringLiteral("ion")), [&] {
                 c.execute(QStringLiteral("DELETE FROM UTILIZATORI WHERE NUME = 'ion'"));
                 c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)"),
                           {Value(PasswordHash::hash(QStringLiteral("b2")))});
             }, rename(QStringLiteral("PAROLA"), PasswordHash::hash(QStringLiteral("a3"))));
         }},
        {"user made again elsewhere: delete",
         [](const Connection &c) {
             c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)"), {Value(PasswordHash::hash(QStringLiteral("a1")))});
         },
         [](const Connection &c) {
             return stale(TabelSetup::utilizatori(), kUseri, Value(QStringLiteral("ion")), [&] {
                 c.execute(QStringLiteral("DELETE FROM UTILIZATORI WHERE NUME = 'ion'"));
                 c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ION', ?, 1)"),
                           {Value(PasswordHash::hash(QStringLiteral("b2")))});
             }, deleteRow);
         }},
        {"user listed after its password was read, password changed elsewhere",
         nullptr,
         [](const Connection &c) {
             // The window's list is read a moment after the columns it hides: a user made between
             // the two reads is shown with no password read beside it.
             TabelSetup a = TabelSetup::utilizatori();
             a.lista(kUseri);
             c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)"),
                       {Value(PasswordHash::hash(QStringLiteral("a1")))});
             const Recordset list = c.query(kUseri);
             c.execute(QStringLiteral("UPDATE UTILIZATORI SET PAROLA = ? WHERE NUME = 'ion'"), {Value(PasswordHash::hash(QStringLiteral("b2")))});
             markBefore();
             return a.modifica(list, rowOf(list, Value(QStringLiteral("ion"))), {{QStringLiteral("TIP"), Value(1)}});
         }},
        {"day's rate written elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2026-03-02', 4.9)")); },
         [](const Connection &c) {
             const Recordset shown = c.query(QStringLiteral("SELECT COD, DATA, CURS FROM KO_VAL2 WHERE COD = 'EUR' ORDER BY DATA DESC"));
             c.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2026-03-03', 5.1)"));
             markBefore();
             return CursValutar::Salveaza(QStringLiteral("EUR"), QDate(2026, 3, 3), 4.95, shown, {});
         }},
        {"day's rate changed elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2026-03-02', 4.9)")); },
         [](const Connection &c) {
             const Recordset shown = c.query(QStringLiteral("SELECT COD, DATA, CURS FROM KO_VAL2 WHERE COD = 'EUR' ORDER BY DATA DESC"));
             c.execute(QStringLiteral("UPDATE KO_VAL2 SET CURS = 5.2 WHERE COD = 'EUR'"));
             markBefore();
             return CursValutar::Salveaza(QStringLiteral("EUR"), QDate(2026, 3, 2), 4.95, shown, {});
         }},
        {"print family renamed elsewhere, renamed again",
         [](const Connection &c) {
             c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES (4, 'SERVICII', 'SCUTITE')"));
         },
         [](const Connection &c) {
             const auto shown = cBLLFacturaFamilii::FamilieStocata(4);
             c.execute(QStringLiteral("UPDATE CV_Factura_Familii_Articole SET Denumire = 'SERVICII B' WHERE ID_Familie = 4"));
             markBefore();
             return cBLLFacturaFamilii::Salveaza(shown, QStringLiteral("SERVICII A"), QStringLiteral("SCUTITE"), nullptr, nullptr);
         }},
        {"print family deleted with an item associated elsewhere",
         [](const Connection &c) {
             c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES (4, 'SERVICII', 'SCUTITE')"));
             c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleFIXE (ID_Familie, ID_ArticolFix) VALUES (4, 1)"));
         },
         [](const Connection &c) {
             const auto shown = cBLLFacturaFamilii::FamilieStocata(4);
             c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleFIXE (ID_Familie, ID_ArticolFix) VALUES (4, 2)"));
             markBefore();
             return cBLLFacturaFamilii::Sterge(shown);
         }},
        {"item put into a family renamed elsewhere",
         [](const Connection &c) {
             c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES (4, 'SERVICII', 'SCUTITE')"));
         },
         [](const Connection &c) {
             const auto shown = cBLLFacturaFamilii::FamilieStocata(4);
             c.execute(QStringLiteral("DELETE FROM CV_Factura_Familii_Articole WHERE ID_Familie = 4"));
             markBefore();
             return cBLLFacturaFamilii::Asociaza(shown, true, QStringLiteral("3"), nullptr);
         }},
        {"item taken out elsewhere",
         [](const Connection &c) {
             c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES (4, 'SERVICII', 'SCUTITE')"));
             c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleFIXE (ID_Asoc, ID_Familie, ID_ArticolFix) VALUES (8, 4, 1)"));
         },
         [](const Connection &c) {
             c.execute(QStringLiteral("UPDATE CV_Factura_Familii_ArticoleFIXE SET ID_Familie = 5 WHERE ID_Asoc = 8"));
             markBefore();
             return cBLLFacturaFamilii::Scoate(4, true, 8);
         }},
    };
    return all;
}

}

// Every write of the setup tables and the print families from a station that no longer shows what
// is stored (changed elsewhere, deleted and its code taken again, renamed elsewhere) is refused in
// the program's words and writes nothing.
class tst_SetupStale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_db.prepare(); }

    void staleWriteIsRefusedAndWritesNothing_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }
    void staleWriteIsRefusedAndWritesNothing()
    {
        QFETCH(int, index);
        const StaleCase &k = cases().at(index);
        const Connection c = m_db.fresh();
        if (k.before)
            k.before(c);
        gBefore.clear();
        const BllResult r = k.run(c);
        QVERIFY(!gBefore.isEmpty());
        QVERIFY2(!r.ok, "the stale write went through");
        QVERIFY2(r.message == TabelSetup::refuzModificat() || r.message == cBLLFacturaFamilii::refuzModificata(),
                 qPrintable(r.message));
        QVERIFY(r.message.contains(QStringLiteral("a fost modificat")));
        QVERIFY(r.message.contains(QStringLiteral("la alta statie de lucru")));
        QCOMPARE(TestSupport::databaseRows(c), gBefore);
    }

    // A row this window added is one it has read: changed here at once it is written, and its
    // hidden columns changed elsewhere since are caught.
    void rowAddedHereIsCompared()
    {
        const Connection c = m_db.fresh();
        TabelSetup a = TabelSetup::utilizatori();
        a.lista(kUseri);
        QVERIFY(a.adauga({{QStringLiteral("NUME"), Value(QStringLiteral("ion"))},
                          {QStringLiteral("PAROLA"), Value(PasswordHash::hash(QStringLiteral("a1")))},
                          {QStringLiteral("TIP"), Value(2)}}));
        const Recordset list = c.query(kUseri);
        const BllResult r = a.modifica(list, rowOf(list, Value(QStringLiteral("ion"))), {{QStringLiteral("TIP"), Value(1)}});
        QVERIFY2(r.ok, qPrintable(r.message));
        const Recordset again = c.query(kUseri);
        c.execute(QStringLiteral("UPDATE UTILIZATORI SET PAROLA = ? WHERE NUME = 'ion'"), {Value(PasswordHash::hash(QStringLiteral("b2")))});
        QCOMPARE(a.sterge(again, rowOf(again, Value(QStringLiteral("ion")))).message, TabelSetup::refuzModificat());
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM UTILIZATORI WHERE NUME = 'ion' AND TIP = 1")).toInt(), 1);
    }

private:
    CompanyFixture m_db;
};

QTEST_GUILESS_MAIN(tst_SetupStale)
#include "tst_SetupStale.moc"
