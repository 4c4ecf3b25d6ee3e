/*
 * Drives the print-families window, opened by its registered name, with real clicks, double clicks
 * and typing. It then compares what the window's lists show with CV_Factura_Familii_Articole and
 * its two link tables, ArticoleFIXE and ArticoleNefixe. Items are found by key. In the data used
 * here, a family is "K" plus ID_Familie and a free article is "N" plus CODART. A free fixed
 * article is "K" plus its id, and an item in a family is "K" or "N" plus the ID_Asoc of its link.
 * Each test starts from a fresh database holding articles A1 and B2, and open() destroys any
 * earlier window before opening a new one, so a reopen reads the tables again.
 */
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "InvoicingWindows.h"
#include "ListView.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "WindowCase.h"
#include "WindowRegistry.h"
#include "cBLLFacturaFamilii.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The print families window driven as a clerk does: open, type names, click the buttons and the
// lists, then read the tables.
class tst_frmFacturaFamilii : public QObject, private WindowCase<QWidget> {
    Q_OBJECT

private:
    ListView *list(const char *name) const { return child<ListView>(name); }
    void open()
    {
        // The earlier window is destroyed before the registry builds the new one, so only one is
        // open.
        form.reset();
        openRegistered(InvoicingWindows::registerWindows, "frmFacturaFamilii");
    }
    void names(const QString &cuTva, const QString &faraTva)
    {
        // Fills the name with VAT first, then the name used when the articles carry no VAT.
        type("txtFamilie", cuTva);
        type("txtFamiliaFaraTVA", faraTva);
    }
    // Clicks the item with that key, as the mouse does.
    void clickItem(ListView *l, const QString &key)
    {
        QTreeWidgetItem *item = l->findItem(key);
        QVERIFY2(item, qPrintable(key));
        // Scrolled into view first, so the rect taken below lies inside the viewport and the click
        // lands on the item.
        l->scrollToItem(item);
        const QRect r = l->visualItemRect(item);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    }
    void doubleClickItem(ListView *l, const QString &key)
    {
        // The single click selects the item before the double click, as the mouse does.
        clickItem(l, key);
        const QRect r = l->visualItemRect(l->findItem(key));
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList keys(const char *name) const
    {
        QStringList out;
        ListView *l = list(name);
        // Top-level items in their shown order, each reduced to its key by ListView::keyOf.
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            out << ListView::keyOf(l->topLevelItem(i));
        return out;
    }
    QString families() const
    {
        // Rows ordered by id and joined as storedRows gives them, e.g. "3 Vama B Vama scutita"; a
        // NULL VAT-free name reads "-".
        return storedRows("SELECT ID_Familie, Denumire, ifnull(DenumireFaraTVA,'-') FROM CV_Factura_Familii_Articole ORDER BY ID_Familie");
    }

private slots:
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        Session::reset();
        db = fixture.fresh();
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('A1', 'Ambalaj'), ('B2', 'Banda')");
    }
    void cleanup() { form.reset(); }

    // An empty list of fixed articles is the structure upgrade's to fill: opening writes nothing.
    void openingWritesNothing()
    {
        db.execute("DELETE FROM CV_Factura_Articole_Fixe");
        open();
        // With the fixed table empty, only the two stock articles are listed, and the next check
        // shows that opening added none.
        QCOMPARE(keys("lvwArticole"), QStringList({"NA1", "NB2"}));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CV_Factura_Articole_Fixe").toInt(), 0);
        QCOMPARE(form->windowTitle(), QStringLiteral("Factura Familii - Articole"));
    }

    // Another station renamed the family, or put an item into it, after this window showed it: the
    // rename and the delete are refused, write nothing, and the window shows what is stored.
    void staleWritesAreRefusedAndTheListsShowWhatIsStored()
    {
        RecordingPresenter p;
        db.execute("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES (3, 'Vama', 'Vama scutita')");
        // The fixed link with ID_Asoc 5 appears in the family's list as K5.
        db.execute("INSERT INTO CV_Factura_Familii_ArticoleFIXE (ID_Asoc, ID_Familie, ID_ArticolFix) VALUES (5, 3, 1)");
        open();
        clickItem(list("lvwFamilii"), "K3");
        // Written after the window read family 3, as another workstation would write it.
        db.execute("UPDATE CV_Factura_Familii_Articole SET Denumire = 'Vama B' WHERE ID_Familie = 3");
        names("Vama A", "Vama scutita");
        click("cmdModificare");
        QCOMPARE(p.lastPrompt(), cBLLFacturaFamilii::refuzModificata());
        QCOMPARE(families(), QStringLiteral("3 Vama B Vama scutita"));
        // After the refusal, both the list item and the name box carry the stored name.
        QCOMPARE(list("lvwFamilii")->findItem("K3")->text(0), QStringLiteral("Vama B"));
        QCOMPARE(child<QLineEdit>("txtFamilie")->text(), QStringLiteral("Vama B"));
        // Read again, the same save goes through.
        p.clear();
        names("Vama A", "Vama scutita");
        click("cmdModificare");
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.lastPrompt()));
        QCOMPARE(families(), QStringLiteral("3 Vama A Vama scutita"));

        // An article put into the family elsewhere: the delete takes nothing.
        db.execute("INSERT INTO CV_Factura_Familii_ArticoleNefixe (ID_Asoc, ID_Familie, CODART) VALUES (9, 3, 'B2')");
        // Link 9 was added after the window last read family 3, so the delete is refused. The
        // refusal reloads the family, which is why its list then shows K5 and N9 and B2 leaves the
        // free list.
        click("cmdStergere");
        QCOMPARE(p.lastPrompt(), cBLLFacturaFamilii::refuzModificata());
        QCOMPARE(families(), QStringLiteral("3 Vama A Vama scutita"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleNefixe").toInt(), 1);
        QCOMPARE(keys("lvwArticolADD"), QStringList({"K5", "N9"}));
        QVERIFY(!list("lvwArticole")->findItem("NB2"));
        // Now shown, it goes with the family.
        p.clear();
        click("cmdStergere");
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.lastPrompt()));
        // The three counts are summed, so one check proves that the family and both its links are
        // gone.
        QCOMPARE(db.scalar("SELECT (SELECT COUNT(*) FROM CV_Factura_Familii_Articole)"
                           " + (SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleFIXE)"
                           " + (SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleNefixe)").toInt(), 0);
    }

    void createRenameAndRefusals()
    {
        RecordingPresenter p;
        open();
        names("", "x");
        // The empty family name is checked first and shown with vbInformation.
        click("cmdModificare");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rog introduceti familia!"));
        QCOMPARE(p.shown.last().buttons, int(vbInformation));
        names("Servicii", "");
        // Once there is a name, an empty VAT-free name is refused next.
        click("cmdModificare");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rog numele familiei in cazul in care articolele sunt fara TVA !"));

        names("Servicii", "Servicii scutite");
        // cmdAdd writes a new family, ID 1 in an empty table, then clears the boxes and the list's
        // selection.
        click("cmdAdd");
        QCOMPARE(families(), QStringLiteral("1 Servicii Servicii scutite"));
        QCOMPARE(keys("lvwFamilii"), QStringList({"K1"}));
        QVERIFY(child<QLineEdit>("txtFamilie")->text().isEmpty());
        QVERIFY(list("lvwFamilii")->selectedItems().isEmpty());

        // A second family with a taken name is refused.
        p.clear();
        names("SERVICII", "y");
        // Names are compared without case, so SERVICII matches the stored Servicii.
        click("cmdModificare");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Familia: SERVICII mai exista!"));
        QCOMPARE(families(), QStringLiteral("1 Servicii Servicii scutite"));

        // The selected family: unchanged (case aside) saves nothing and says nothing.
        p.clear();
        // The click loads the stored names into both boxes and the label.
        clickItem(list("lvwFamilii"), "K1");
        QCOMPARE(child<QLineEdit>("txtFamiliaFaraTVA")->text(), QStringLiteral("Servicii scutite"));
        QCOMPARE(child<QLabel>("lblFamilia")->text(), QStringLiteral("Servicii"));
        names("SERVICII", "servicii scutite");
        // Names that differ from the stored ones only in case write nothing and show nothing.
        click("cmdModificare");
        QVERIFY(p.shown.isEmpty());
        QCOMPARE(families(), QStringLiteral("1 Servicii Servicii scutite"));
        names("Servicii", "Servicii fara TVA");
        click("cmdModificare");
        // A real change of the VAT-free name is written and shown in the family's second column.
        QCOMPARE(families(), QStringLiteral("1 Servicii Servicii fara TVA"));
        QCOMPARE(list("lvwFamilii")->findItem("K1")->text(1), QStringLiteral("Servicii fara TVA"));
        QVERIFY(p.shown.isEmpty());

        // cmdAdd clears the boxes even after a refused save.
        names("", "z");
        // Though refused for the empty name, cmdAdd still empties the box and the label.
        click("cmdAdd");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rog introduceti familia!"));
        QVERIFY(child<QLineEdit>("txtFamiliaFaraTVA")->text().isEmpty());
        QVERIFY(child<QLabel>("lblFamilia")->text().isEmpty());
    }

    void assignTakeOutAndDeleteFamily()
    {
        RecordingPresenter p;
        db.execute("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES (7, 'Vama', 'Vama scutita')");
        open();
        ListView *free = list("lvwArticole");
        ListView *added = list("lvwArticolADD");

        clickItem(free, "NA1");
        // An article chosen with no family chosen is refused and writes nothing.
        click("cmdAddArticol");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rog selectati familia de articole"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleNefixe").toInt(), 0);

        clickItem(list("lvwFamilii"), "K7");
        free->clearSelection();
        p.clear();
        // A family chosen with no article is refused with its own message.
        click("cmdAddArticol");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rog selectati un articol!"));
        // A double click on a free article assigns it at once; the fixed article K3 is then
        // assigned through the button.
        doubleClickItem(free, "NA1");
        clickItem(free, "K3");
        click("cmdAddArticol");
        QVERIFY(!free->findItem("NA1") && !free->findItem("K3"));
        // The row after a moved item is not chosen for the next click.
        QVERIFY(free->selectedItems().isEmpty());
        QCOMPARE(added->topLevelItemCount(), 2);
        // One unfixed link is expected, family 7 with A1, so the concatenation reads 7A1.
        QCOMPARE(db.scalar("SELECT ID_Familie || CODART FROM CV_Factura_Familii_ArticoleNefixe").toString(), QStringLiteral("7A1"));
        QCOMPARE(db.scalar("SELECT ID_Familie || '/' || ID_ArticolFix FROM CV_Factura_Familii_ArticoleFIXE").toString(),
                 QStringLiteral("7/3"));

        // Reopened, the family shows its items.
        open();
        free = list("lvwArticole");
        added = list("lvwArticolADD");
        QVERIFY(!free->findItem("NA1"));
        clickItem(list("lvwFamilii"), "K7");
        // The database chooses the link's ID_Asoc, so the key is built from the stored row.
        const QString asocArt = "N" + db.scalar("SELECT ID_Asoc FROM CV_Factura_Familii_ArticoleNefixe").toString();
        QCOMPARE(added->findItem(asocArt)->text(2), QStringLiteral("A1"));
        QCOMPARE(added->findItem(asocArt)->text(1), QStringLiteral("Ambalaj"));

        p.clear();
        // With no assigned item selected, the button only refuses.
        click("cmdDelete");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rog selectati un articol"));
        // A double click on an assigned item takes it out: A1 returns to the free list and its
        // link row is deleted.
        doubleClickItem(added, asocArt);
        QVERIFY(free->findItem("NA1"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleNefixe").toInt(), 0);

        // The delete frees the remaining item and forgets the family.
        click("cmdStergere");
        QVERIFY(free->findItem("K3"));
        QCOMPARE(keys("lvwFamilii"), QStringList());
        QCOMPARE(added->topLevelItemCount(), 0);
        QCOMPARE(db.scalar("SELECT (SELECT COUNT(*) FROM CV_Factura_Familii_Articole)"
                           " + (SELECT COUNT(*) FROM CV_Factura_Familii_ArticoleFIXE)").toInt(), 0);
        // With no family chosen the delete does nothing.
        p.clear();
        click("cmdStergere");
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.lastPrompt()));
    }

    void aFailingWriteIsReportedAndTheListsStay()
    {
        RecordingPresenter p;
        db.execute("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES (1, 'Vama', 'V')");
        db.execute("INSERT INTO CV_Factura_Familii_ArticoleNefixe (ID_Asoc, ID_Familie, CODART) VALUES (4, 1, 'B2')");
        open();
        // Created after the window loaded, the trigger makes every delete on the unfixed links
        // fail with an error.
        db.execute("CREATE TRIGGER nodel BEFORE DELETE ON CV_Factura_Familii_ArticoleNefixe BEGIN SELECT RAISE(ABORT, 'blocat'); END");
        clickItem(list("lvwFamilii"), "K1");
        clickItem(list("lvwArticolADD"), "N4");
        click("cmdDelete");
        // The error is reported with the handler's name and a line. The item stays assigned, and
        // B2 does not come back to the free list.
        QVERIFY(p.lastPrompt().contains(QStringLiteral(" in procedura cmdDelete_Click din Form frmFacturaFamilii Linia: ")));
        QVERIFY(list("lvwArticolADD")->findItem("N4"));
        QVERIFY(!list("lvwArticole")->findItem("NB2"));
        click("cmdStergere");
        // The family delete is also reported from its own handler and leaves the family row in
        // place.
        QVERIFY(p.lastPrompt().contains(QStringLiteral(" in procedura cmdStergere_Click ")));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CV_Factura_Familii_Articole").toInt(), 1);
    }
};

QTEST_MAIN(tst_frmFacturaFamilii)
#include "tst_frmFacturaFamilii.moc"
