/*
 * Runs each stale-station scenario as one data row of a Qt test: a case seeds rows, lets station A
 * read a list or a stored record, changes, deletes or re-creates the same row through the case's
 * connection as another station would, takes a snapshot of the whole database with markBefore,
 * then has A try its write. The slot checks that a snapshot was taken, that the result is refused
 * with one of the two refusal messages, and that the rows equal the snapshot. stale() fixes the
 * read, change, snapshot, write order for the TabelSetup tables, and a separate slot covers a row
 * the window itself added.
 */
#include "CompanyFixture.h"
#include "CursValutar.h"
#include "MessagePresenter.h"
#include "PasswordHash.h"
#include "TabelSetup.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cBLLFacturaFamilii.h"

#include <QtTest>
#include <functional>

namespace {

// The whole file right before station A's write, taken by the case.
QString gBefore;
// Reads every row through a connection opened from gConnectionString, not the case's Connection
// argument; each case must call it after the other station's change and before A's write, or the
// slot's non-empty check fails.
void markBefore()
{
    gBefore = TestSupport::databaseRows(Connection::openConnectionString(gConnectionString));
}

// The view row of the list whose first column is the key.
int rowOf(const Recordset &list, const Value &key)
{
    // Linear scan comparing as strings without regard to case, so key Value(7) matches a cell "7"
    // and "ion" would also match "ION".
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.valueAt(r, 0).toString().compare(key.toString(), Qt::CaseInsensitive) == 0)
            return r;
    // No row has the key; stale() checks for this before anything is changed.
    return -1;
}

// One stale station: what station A reads, what station B writes on the same file since, and the
// write A then tries.
struct StaleCase {
    // Becomes the data row's tag in the _data slot.
    const char *name;
    // May be nullptr; the slot then runs the case on the fresh database as it is.
    std::function<void(const Connection &)> before;   // rows both stations see
    std::function<BllResult(const Connection &)> run; // A reads, B writes, A writes
};

// A reads the table's list, B (another record on the same file) changes it, A deletes or changes
// the row of the key it listed, through the record of its table.
template <typename Tabel>
BllResult stale(Tabel a, const Value &key, const std::function<void()> &elsewhere,
                const std::function<BllResult(Tabel &, UpdatableRecordset &, int)> &write)
{
    // A's list is read before elsewhere() runs, so it still holds the values from before the other
    // station's change.
    UpdatableRecordset list = a.lista();
    const int row = rowOf(list, key);
    // Returning done() makes the slot fail on r.ok; gBefore also stays empty, so the snapshot
    // check fails first.
    if (row < 0)
        return BllResult::done();   // the case's own mistake: fails below
    elsewhere();
    // The snapshot comes after the other station's change, so the final comparison sees only what
    // A's write did.
    markBefore();
    return write(a, list, row);
}

// Adapts the table's sterge to the write signature, so it can be passed where a std::function is
// expected.
template <typename Tabel>
BllResult deleteRow(Tabel &t, UpdatableRecordset &list, int row)
{
    return t.sterge(list, row);
}

// The delete of a table whose grid deletes its rows itself, through the list the record opened.
template <typename Tabel>
BllResult gridDeletesRow(Tabel &, UpdatableRecordset &list, int row)
{
    // The list's own deleteRow reports a refusal by throwing TvError; the catch turns it into a
    // refused result carrying the error's description, which the slot then matches against the
    // refusal messages.
    try {
        list.deleteRow(row);
    } catch (const TvError &e) {
        return BllResult::refused(e.description(), vbExclamation);
    }
    return BllResult::done();
}

// Puts NUME in column 0, where rowOf looks for the key, for the user cases that build their list
// outside lista().
const QString kUseri = QStringLiteral("SELECT NUME, TIP FROM UTILIZATORI ORDER BY NUME");

const QList<StaleCase> &cases()
{
    // Built on the first call and kept, so the _data slot and every later run index the same list.
    static const QList<StaleCase> all{
        {"VAT rate deleted, its code taken by a new rate",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (4, '4427', 24)")); },
         [](const Connection &c) {
             // The largest code comes back: max + 1.
             return stale<TabelSetup::CoteTVA>({}, Value(4), [&] {
                 c.execute(QStringLiteral("DELETE FROM KO_COTE WHERE COD = 4"));
                 TabelSetup::CoteTVA().adauga(QStringLiteral("4427"), 9, nullptr);
                 // Confirms the new 9 % rate really took code 4, so A's listed row for key 4 now
                 // stands for a different rate.
                 QCOMPARE(c.scalar(QStringLiteral("SELECT PROCENT FROM KO_COTE WHERE COD = 4")).toInt(), 9);
             }, deleteRow<TabelSetup::CoteTVA>);
         }},
        {"VAT rate changed elsewhere", nullptr,
         [](const Connection &c) {
             // Code 2 is not seeded by a before step, so the fresh database must already hold it,
             // or stale() finds no row.
             return stale<TabelSetup::CoteTVA>({}, Value(2), [&] { c.execute(QStringLiteral("UPDATE KO_COTE SET PROCENT = 9 WHERE COD = 2")); },
                                             deleteRow<TabelSetup::CoteTVA>);
         }},
        {"country renamed elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO TM_TARI (COD_TARA, DEN_TARA) VALUES (7, 'AUSTRIA')")); },
         [](const Connection &c) {
             return stale<TabelSetup::Tari>({}, Value(7),
                          [&] { c.execute(QStringLiteral("UPDATE TM_TARI SET DEN_TARA = 'UNGARIA' WHERE COD_TARA = 7")); },
                          deleteRow<TabelSetup::Tari>);
         }},
        {"country deleted elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO TM_TARI (COD_TARA, DEN_TARA) VALUES (7, 'AUSTRIA')")); },
         [](const Connection &c) {
             return stale<TabelSetup::Tari>({}, Value(7), [&] { c.execute(QStringLiteral("DELETE FROM TM_TARI WHERE COD_TARA = 7")); },
                                          deleteRow<TabelSetup::Tari>);
         }},
        {"customs office renamed elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO TM_STATIUNI (cod_loc, den_loc) VALUES (4, 'ARAD')")); },
         [](const Connection &c) {
             return stale<TabelSetup::Vame>({}, Value(4),
                          [&] { c.execute(QStringLiteral("UPDATE TM_STATIUNI SET den_loc = 'ORADEA' WHERE cod_loc = 4")); },
                          deleteRow<TabelSetup::Vame>);
         }},
        {"warehouse renamed elsewhere, renamed again",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (3, 'DEPOZIT A')")); },
         [](const Connection &c) {
             return stale<TabelSetup::Magazii>({}, Value(3),
                          [&] { c.execute(QStringLiteral("UPDATE G_MULTIMAGAZIE SET DENUMIRE = 'DEPOZIT B' WHERE COD = 3")); },
                          [](TabelSetup::Magazii &t, UpdatableRecordset &list, int row) {
                              // A shows DEPOZIT A while the store holds DEPOZIT B; renaming to
                              // DEPOZIT C must be refused rather than overwrite B's name.
                              return t.redenumeste(list, row, QStringLiteral("DEPOZIT C"));
                          });
         }},
        {"warehouse deleted, its code taken by a new one",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (1, 'DEPOZIT A')")); },
         [](const Connection &c) {
             return stale<TabelSetup::Magazii>({}, Value(1), [&] {
                 c.execute(QStringLiteral("DELETE FROM G_MULTIMAGAZIE WHERE COD = 1"));
                 // adauga takes no code; the check confirms the new warehouse got code 1 again, so
                 // A's row key now names another warehouse.
                 TabelSetup::Magazii().adauga(QStringLiteral("DEPOZIT NOU"));
                 QCOMPARE(c.scalar(QStringLiteral("SELECT DENUMIRE FROM G_MULTIMAGAZIE WHERE COD = 1")).toString(),
                             QStringLiteral("DEPOZIT NOU"));
             }, deleteRow<TabelSetup::Magazii>);
         }},
        {"kind of goods renamed elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO CV_TipMarfa (ID_TipMarfa, Denumire) VALUES (6, 'TEXTILE')")); },
         [](const Connection &c) {
             // Goes through gridDeletesRow, so the rename must be caught by the list's own
             // deleteRow.
             return stale<TabelSetup::TipuriMarfa>({}, Value(6),
                          [&] { c.execute(QStringLiteral("UPDATE CV_TipMarfa SET Denumire = 'FIERO' WHERE ID_TipMarfa = 6")); },
                          gridDeletesRow<TabelSetup::TipuriMarfa>);
         }},
        {"currency renamed elsewhere", nullptr,
         [](const Connection &c) {
             // USD is not seeded, so it must already be in the fresh database's KO_VAL.
             return stale<TabelSetup::Valute>({}, Value(QStringLiteral("USD")),
                          [&] { c.execute(QStringLiteral("UPDATE KO_VAL SET TITLU = 'DOLAR' WHERE COD = 'USD'")); },
                          gridDeletesRow<TabelSetup::Valute>);
         }},
        {"user made again elsewhere: password",
         [](const Connection &c) {
             // Stores the hash, which PasswordHash::verify reads back elsewhere in this file.
             c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)"), {Value(PasswordHash::hash(QStringLiteral("a1")))});
         },
         [](const Connection &c) {
             return stale<TabelSetup::Utilizatori>({}, Value(QStringLiteral("ion")), [&] {
                 c.execute(QStringLiteral("DELETE FROM UTILIZATORI WHERE NUME = 'ion'"));
                 // Same name re-created with another password: the key matches A's row, only the
                 // password column differs.
                 c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)"),
                           {Value(PasswordHash::hash(QStringLiteral("b2")))});
             }, [](TabelSetup::Utilizatori &t, UpdatableRecordset &list, int row) {
                 return t.schimbaParola(list, row, QStringLiteral("a3"));
             });
         }},
        {"user made again elsewhere: delete",
         [](const Connection &c) {
             c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)"), {Value(PasswordHash::hash(QStringLiteral("a1")))});
         },
         [](const Connection &c) {
             return stale<TabelSetup::Utilizatori>({}, Value(QStringLiteral("ion")), [&] {
                 c.execute(QStringLiteral("DELETE FROM UTILIZATORI WHERE NUME = 'ion'"));
                 // The name differs from A's only in case, and the type goes from 2 to 1 with a
                 // new password.
                 c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ION', ?, 1)"),
                           {Value(PasswordHash::hash(QStringLiteral("b2")))});
             }, deleteRow<TabelSetup::Utilizatori>);
         }},
        {"user listed after its password was read, password changed elsewhere",
         nullptr,
         [](const Connection &c) {
             // The window's list is read a moment after the columns it hides: a user made between
             // the two reads is shown with no password read beside it.
             TabelSetup::Utilizatori a;
             // Only this read is A's; ion is made after it and the shown list is read later
             // through kUseri, so A shows a row whose password it never read.
             a.lista();
             c.execute(QStringLiteral("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)"),
                       {Value(PasswordHash::hash(QStringLiteral("a1")))});
             const Recordset list = c.query(kUseri);
             // The password changes after the shown list was read; A's change to c3 must still be
             // refused.
             c.execute(QStringLiteral("UPDATE UTILIZATORI SET PAROLA = ? WHERE NUME = 'ion'"), {Value(PasswordHash::hash(QStringLiteral("b2")))});
             markBefore();
             return a.schimbaParola(list, rowOf(list, Value(QStringLiteral("ion"))), QStringLiteral("c3"));
         }},
        {"day's rate written elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2026-03-02', 4.9)")); },
         [](const Connection &c) {
             // A's view of the EUR rates holds only 2026-03-02.
             const Recordset shown = c.query(QStringLiteral("SELECT COD, DATA, CURS FROM KO_VAL2 WHERE COD = 'EUR' ORDER BY DATA DESC"));
             // B writes the rate for 3 March, a day A's view lacks; A saving 4.95 for that day
             // would overwrite it.
             c.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2026-03-03', 5.1)"));
             markBefore();
             return CursValutar::Salveaza(QStringLiteral("EUR"), QDate(2026, 3, 3), 4.95, shown, {});
         }},
        {"day's rate changed elsewhere",
         [](const Connection &c) { c.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2026-03-02', 4.9)")); },
         [](const Connection &c) {
             const Recordset shown = c.query(QStringLiteral("SELECT COD, DATA, CURS FROM KO_VAL2 WHERE COD = 'EUR' ORDER BY DATA DESC"));
             // Changes every EUR row, the one A shows included.
             c.execute(QStringLiteral("UPDATE KO_VAL2 SET CURS = 5.2 WHERE COD = 'EUR'"));
             markBefore();
             return CursValutar::Salveaza(QStringLiteral("EUR"), QDate(2026, 3, 2), 4.95, shown, {});
         }},
        {"print family renamed elsewhere, renamed again",
         [](const Connection &c) {
             c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES (4, 'SERVICII', 'SCUTITE')"));
         },
         [](const Connection &c) {
             // A's copy of family 4 as read now; the rename below makes it stale.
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
             // A second item joins family 4 after A read it, so deleting from A's copy would drop
             // an association A never saw.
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
             // With the family gone, associating item 3 must be refused rather than link it to a
             // missing family.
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
             // Association 8 moves to family 5, so removing it from family 4 by its ID_Asoc must
             // be refused.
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
        // Rows carry only the index; the slot fetches the case from the same static list, since
        // StaleCase holds std::function members.
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }
    void staleWriteIsRefusedAndWritesNothing()
    {
        QFETCH(int, index);
        const StaleCase &k = cases().at(index);
        // Each row starts from a fresh database, so one case's rows never reach another.
        const Connection c = m_db.fresh();
        if (k.before)
            k.before(c);
        // Cleared so that a non-empty gBefore proves this case took its own snapshot.
        gBefore.clear();
        const BllResult r = k.run(c);
        QVERIFY(!gBefore.isEmpty());
        QVERIFY2(!r.ok, "the stale write went through");
        // Accepts either module's refusal; both must contain the two phrases checked next.
        QVERIFY2(r.message == TabelSetup::refuzModificat() || r.message == cBLLFacturaFamilii::refuzModificata(),
                 qPrintable(r.message));
        QVERIFY(r.message.contains(QStringLiteral("a fost modificat")));
        QVERIFY(r.message.contains(QStringLiteral("la alta statie de lucru")));
        // The whole database read through the case's connection must equal the snapshot taken just
        // before A's write.
        QCOMPARE(TestSupport::databaseRows(c), gBefore);
    }

    // A row this window added is one it has read: changed here at once it is written, and its
    // hidden columns changed elsewhere since are caught.
    void rowAddedHereIsCompared()
    {
        const Connection c = m_db.fresh();
        TabelSetup::Utilizatori a;
        a.lista();
        // ion with type 1 is added through this window, so the row counts as one it has read.
        QVERIFY(a.adauga(QStringLiteral("ion"), QStringLiteral("a1"), 1));
        const Recordset list = c.query(kUseri);
        // Nothing changed elsewhere yet, so the password change must go through.
        const BllResult r = a.schimbaParola(list, rowOf(list, Value(QStringLiteral("ion"))), QStringLiteral("a2"));
        QVERIFY2(r.ok, qPrintable(r.message));
        QVERIFY(PasswordHash::verify(QStringLiteral("a2"), c.scalar(QStringLiteral("SELECT PAROLA FROM UTILIZATORI WHERE NUME = 'ion'")).toString()));
        const Recordset again = c.query(kUseri);
        // Only the hidden password changes, through the other connection, while A's list shows the
        // same name and type.
        c.execute(QStringLiteral("UPDATE UTILIZATORI SET PAROLA = ? WHERE NUME = 'ion'"), {Value(PasswordHash::hash(QStringLiteral("b2")))});
        // The delete is refused because the hidden column no longer matches what A read.
        QCOMPARE(a.sterge(again, rowOf(again, Value(QStringLiteral("ion")))).message, TabelSetup::refuzModificat());
        // ion with type 1 is still there, so the refused delete wrote nothing.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM UTILIZATORI WHERE NUME = 'ion' AND TIP = 1")).toInt(), 1);
    }

private:
    // Prepared once in initTestCase; each case takes its own connection from fresh().
    CompanyFixture m_db;
};

// Runs the test with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_SetupStale)
#include "tst_SetupStale.moc"
