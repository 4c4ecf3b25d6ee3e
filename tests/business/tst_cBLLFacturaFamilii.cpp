/*
 * Drives cBLLFacturaFamilii's static calls against the company database and checks both the
 * returned BllResult and the rows left in the CV_Factura_Familii_* tables. Salveaza takes the
 * family as shown (an empty value for a new one), the name with VAT, the name without VAT, an
 * out-pointer for the new key and one for whether anything was written. Asociaza, Scoate and
 * Sterge then work on the keys Salveaza hands back. Each test starts from m_db.fresh(), and the
 * free-article list is read before and after to show that deleting a family puts its items back.
 */
#include "CompanyFixture.h"
#include "TestSupport.h"
#include "cBLLFacturaFamilii.h"

#include <QtTest>

namespace {

// Flattens a recordset into one string per record, cells joined by a single space and a null cell
// written as "-", so whole result sets compare as plain string lists; the recordset is taken by
// value and walked to its end with moveNext.
QStringList rows(Recordset rs)
{
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << (rs.value(i).isNull() ? QStringLiteral("-") : rs.value(i).toString());
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

}

// The print families without a window: the fixed articles, saving with its refusals, assigning
// and the delete that frees a family's items.
class tst_cBLLFacturaFamilii : public QObject {
    Q_OBJECT
private slots:
    // The company database is prepared once for the class; each test then calls m_db.fresh()
    // before writing, and its row counts assume an empty family table at that point, e.g. exactly
    // one row after the single SERVICII save in saveRefusals.
    void initTestCase() { m_db.prepare(); }

    // Each row is one refused save: name with VAT, name without VAT, the expected message and the
    // control the result points at. The blank row shows that a name of spaces counts as no name;
    // the duplicate rows expect an empty field and match names regardless of letter case.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("cuTva");
        QTest::addColumn<QString>("faraTva");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no name") << "" << "X" << "Va rog introduceti familia!" << "txtFamilie";
        QTest::newRow("blank name") << "  " << "X" << "Va rog introduceti familia!" << "txtFamilie";
        QTest::newRow("no name without VAT") << "Y" << "" << "Va rog numele familiei in cazul in care articolele sunt fara TVA !"
                                             << "txtFamiliaFaraTVA";
        QTest::newRow("same name") << "SERVICII" << "Z" << "Familia: SERVICII mai exista!" << "";
        QTest::newRow("same name other case") << "servicii" << "Z" << "Familia: servicii mai exista!" << "";
    }
    void saveRefusals()
    {
        QFETCH(QString, cuTva);
        QFETCH(QString, faraTva);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Connection c = m_db.fresh();
        qint32 id = 0;
        // SERVICII is stored first so the duplicate rows have a name to collide with; id then
        // serves as the out-pointer of the refused call.
        QVERIFY(cBLLFacturaFamilii::Salveaza({}, QStringLiteral("SERVICII"), QStringLiteral("SERVICII SCUTITE"), &id, nullptr).ok);
        // saved starts true, so the check after the call proves Salveaza set it to false on
        // refusal.
        bool saved = true;
        const BllResult r = cBLLFacturaFamilii::Salveaza({}, cuTva, faraTva, &id, &saved);
        QVERIFY(!r.ok);
        QVERIFY(!saved);
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
        // Only the SERVICII row exists, so the refused save inserted nothing.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Familii_Articole")).toInt(), 1);
    }

    void renameWritesOnlyRealChanges()
    {
        Connection c = m_db.fresh();
        qint32 a = 0, b = 0;
        bool saved = false;
        // Two families are created; a and b receive their new keys through the out-pointer, and
        // those keys must be distinct and positive.
        QVERIFY(cBLLFacturaFamilii::Salveaza({}, QStringLiteral("Transport"), QStringLiteral("Transport scutit"), &a, &saved).ok);
        QVERIFY(saved);
        QVERIFY(cBLLFacturaFamilii::Salveaza({}, QStringLiteral("Vama"), QStringLiteral("Vama scutita"), &b, &saved).ok);
        QVERIFY(a != b && a > 0 && b > 0);

        // Only the case changed: nothing written, nothing refused.
        QVERIFY(cBLLFacturaFamilii::Salveaza(cBLLFacturaFamilii::FamilieStocata(a), QStringLiteral("TRANSPORT"), QStringLiteral("transport SCUTIT"), nullptr, &saved).ok);
        // saved stays false: changing only the letter case of both names counts as no change.
        QVERIFY(!saved);
        // The stored name still reads "Transport", so the case-only edit did not rewrite the row
        // in the new case.
        QCOMPARE(c.scalar(QStringLiteral("SELECT Denumire FROM CV_Factura_Familii_Articole WHERE ID_Familie=?"), {Value(a)}).toString(),
                 QStringLiteral("Transport"));
        // Only the name without VAT: saved.
        QVERIFY(cBLLFacturaFamilii::Salveaza(cBLLFacturaFamilii::FamilieStocata(a), QStringLiteral("Transport"), QStringLiteral("Transp. fara TVA"), nullptr, &saved).ok);
        // A change in the name without VAT alone is a real change and is written.
        QVERIFY(saved);
        // Another family's name is refused; an apostrophe is only text.
        QCOMPARE(cBLLFacturaFamilii::Salveaza(cBLLFacturaFamilii::FamilieStocata(a), QStringLiteral("VAMA"), QStringLiteral("x"), nullptr, &saved).message,
                 QStringLiteral("Familia: VAMA mai exista!"));
        // The name carries quote characters that would alter a statement built by pasting text;
        // the save succeeds, and the listing below shows the text stored exactly as typed.
        QVERIFY(cBLLFacturaFamilii::Salveaza(cBLLFacturaFamilii::FamilieStocata(a), QStringLiteral("Transport' OR '1'='1"), QStringLiteral("T"), nullptr, &saved).ok);
        // Familii lists key, name and name without VAT per family; a shows its latest texts and b
        // its untouched ones.
        QCOMPARE(rows(cBLLFacturaFamilii::Familii()),
                 QStringList({QStringLiteral("%1 Transport' OR '1'='1 T").arg(a), QStringLiteral("%1 Vama Vama scutita").arg(b)}));
        // A family deleted elsewhere is not written back.
        const cBLLFacturaFamilii::FamilieAratata shownB = cBLLFacturaFamilii::FamilieStocata(b);
        // shownB was taken before this delete, standing for a form still showing b; saving through
        // it must be refused rather than bring b back.
        c.execute(QStringLiteral("DELETE FROM CV_Factura_Familii_Articole WHERE ID_Familie=?"), {Value(b)});
        QVERIFY(!cBLLFacturaFamilii::Salveaza(shownB, QStringLiteral("Vama2"), QStringLiteral("V"), nullptr, &saved).ok);
        // Only a remains, so the refused save inserted no row.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Familii_Articole")).toInt(), 1);
    }

    void assignTakeOutAndDelete()
    {
        Connection c = m_db.fresh();
        // Two ordinary articles are added to G_ARTMAG so the free list holds them next to the
        // fixed articles.
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('A1', 'Ambalaj'), ('B2', 'Banda')"));
        const int freeAtStart = rows(cBLLFacturaFamilii::ArticoleNeasociate()).size();
        // The count of 10 already includes A1 and B2; every later check of the free list is
        // measured against it.
        QCOMPARE(freeAtStart, 10);
        qint32 fam = 0, asocFix = 0, asocArt = 0;
        QVERIFY(cBLLFacturaFamilii::Salveaza({}, QStringLiteral("Servicii"), QStringLiteral("Servicii scutite"), &fam, nullptr).ok);

        // Asociaza takes the family as shown, true for a fixed article or false for a G_ARTMAG
        // article, the article key as text and an out-pointer for the new association's key; an
        // empty family is refused before the key is looked at.
        QCOMPARE(cBLLFacturaFamilii::Asociaza({}, true, QStringLiteral("2"), &asocFix).message,
                 QStringLiteral("Va rog selectati familia de articole"));
        // With a family but an empty key the refusal asks for an article instead.
        QCOMPARE(cBLLFacturaFamilii::Asociaza(cBLLFacturaFamilii::FamilieStocata(fam), true, QString(), &asocFix).message, QStringLiteral("Va rog selectati un articol!"));
        // Fixed article "2" and article A1 go into the family; asocFix and asocArt receive the
        // keys later read back by ArticoleFamilie and used by Scoate.
        QVERIFY(cBLLFacturaFamilii::Asociaza(cBLLFacturaFamilii::FamilieStocata(fam), true, QStringLiteral("2"), &asocFix).ok);
        QVERIFY(cBLLFacturaFamilii::Asociaza(cBLLFacturaFamilii::FamilieStocata(fam), false, QStringLiteral("A1"), &asocArt).ok);
        // An item already in a family cannot go into it again nor into a second one: the refusal
        // says so in words and writes nothing.
        qint32 alta = 0;
        QVERIFY(cBLLFacturaFamilii::Salveaza({}, QStringLiteral("Altele"), QStringLiteral("Altele scutite"), &alta, nullptr).ok);
        // Four attempts: each item into its own family again and into alta, with A1 typed as "a1",
        // so an article key matches regardless of case. id starting at -1 and staying there shows
        // the out-pointer is untouched on refusal.
        for (const qint32 f : {fam, alta})
            for (const auto &[fix, cheie] : {std::pair{true, QStringLiteral("2")}, std::pair{false, QStringLiteral("a1")}}) {
                qint32 id = -1;
                const BllResult r = cBLLFacturaFamilii::Asociaza(cBLLFacturaFamilii::FamilieStocata(f), fix, cheie, &id);
                QVERIFY(!r.ok);
                QCOMPARE(r.message, QStringLiteral("Articolul este deja intr-o familie"));
                QCOMPARE(id, -1);
            }
        // Exactly the two associations made above exist across both link tables, so none of the
        // refusals wrote.
        QCOMPARE(c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleFIXE)"
                                         " + (SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleNefixe)")).toInt(), 2);
        // alta holds no items, so deleting it frees nothing and the free list below is short by
        // exactly the two assigned items.
        QVERIFY(cBLLFacturaFamilii::Sterge(cBLLFacturaFamilii::FamilieStocata(alta)).ok);

        // Free entries render as fix flag, key and name.
        QStringList free = rows(cBLLFacturaFamilii::ArticoleNeasociate());
        QCOMPARE(free.size(), freeAtStart - 2);
        QVERIFY(!free.contains(QStringLiteral("True 2 COMISION")));
        QVERIFY(!free.contains(QStringLiteral("False A1 Ambalaj")));
        QVERIFY(free.contains(QStringLiteral("False B2 Banda")));
        // Family items render as association key, fix flag, name and article key; the fixed item
        // is expected before A1.
        QCOMPARE(rows(cBLLFacturaFamilii::ArticoleFamilie(fam)),
                 QStringList({QStringLiteral("%1 True COMISION 2").arg(asocFix), QStringLiteral("%1 False Ambalaj A1").arg(asocArt)}));

        // Scoate takes the family key, the fix flag and the association key; the fixed item
        // returns to the free list and one item stays in the family.
        QVERIFY(cBLLFacturaFamilii::Scoate(fam, true, asocFix).ok);
        QVERIFY(rows(cBLLFacturaFamilii::ArticoleNeasociate()).contains(QStringLiteral("True 2 COMISION")));
        QCOMPARE(rows(cBLLFacturaFamilii::ArticoleFamilie(fam)).size(), 1);

        // An empty family is refused with the same message Asociaza gives.
        QCOMPARE(cBLLFacturaFamilii::Sterge({}).message, QStringLiteral("Va rog selectati familia de articole"));
        // Deleting a family that still holds A1 releases it: the free list is back to freeAtStart
        // and all three family tables are empty.
        QVERIFY(cBLLFacturaFamilii::Sterge(cBLLFacturaFamilii::FamilieStocata(fam)).ok);
        QCOMPARE(rows(cBLLFacturaFamilii::ArticoleNeasociate()).size(), freeAtStart);
        QCOMPARE(c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM CV_Factura_Familii_Articole)"
                                         " + (SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleFIXE)"
                                         " + (SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleNefixe)")).toInt(), 0);
    }

private:
    CompanyFixture m_db;
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_cBLLFacturaFamilii)
#include "tst_cBLLFacturaFamilii.moc"
