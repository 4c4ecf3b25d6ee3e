/*
 * Drives the articles window through the helpers inherited from WindowCase (form, db, fixture,
 * child, type, click, openRegistered) against a fresh company database. init fills that database
 * with two article families and two tariffs, one open and one closed. Each test seeds G_ARTMAG,
 * opens the registered window and simulates input, then checks the grid codes, the detail boxes
 * txtCamp0 to txtCamp7 and the stored rows. Local RecordingPresenter instances capture the prompts
 * and hand out queued answers in order. cleanup closes the window and the company, so the next
 * init starts again from Session::reset and a fresh database.
 */
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "DbGrid.h"
#include "MasterdataWindows.h"
#include "NomenclatorFixture.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "WindowCase.h"
#include "cBLLArticole.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The articles window: the two presses of "Adaugare" with the tariff lines, the detail reset, the
// save, the delete guard, the search with typed quotes and wildcards, and the grouping sort.
class tst_frmArticole : public QObject, private WindowCase<QWidget> {
    Q_OBJECT

private:
    DbGrid *grid() const { return child<DbGrid>(QStringLiteral("TDBGrid1")); }
    // The assertions below use these boxes as follows: txtCamp0 holds the code, txtCamp2 the name,
    // txtCamp5 the unit and txtCamp7 the VAT rate.
    QLineEdit *box(int i) const { return child<QLineEdit>(QStringLiteral("txtCamp%1").arg(i)); }
    void open() { openRegistered(MasterdataWindows::registerWindows, "frmArticole", {1000, 700}); }
    void pickFamily(const QString &name)
    {
        auto *c = child<QComboBox>(QStringLiteral("DataCombo2"));
        // findText returns -1 for a family the combo does not list, and the QVERIFY turns that
        // into a failure of the calling test.
        c->setCurrentIndex(c->findText(name));
        QVERIFY(c->currentIndex() >= 0);
    }
    void clickRow(int row) { GridDriver::clickCell(grid(), row, 0); }
    // Returns the codes top to bottom as the grid shows them, so order checks follow the grid's
    // current sort.
    QStringList codes() const { return GridDriver::columnTexts(grid(), QStringLiteral("CODART")); }

private slots:
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        Session::reset();
        db = fixture.fresh();
        // Family 1 is Servicii and 2 is Taxe; tariff 1 is open and 2 is closed. The tests refer to
        // them by these codes and names.
        db.execute("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'Servicii'), (2, 'Taxe')");
        db.execute("INSERT INTO CV_TARIF (ID_Tarif, Observatii, Inchis) VALUES (1, 'Deschis', 0), (2, 'Inchis', 1)");
    }
    void cleanup() { closeWindowAndCompany(); }

    void opensWithTheListAndItsHeadings()
    {
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART, FAMART, UM) VALUES ('B', 'Beta', 1, 'KG'), ('A', 'Alfa', 2, 'BUC')");
        open();
        QCOMPARE(form->windowTitle(), QStringLiteral("Articole"));
        // The rows go in as B then A but are listed as A then B, ordered by code.
        QCOMPARE(codes(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QStringList visible;
        for (int c = 0; c < grid()->columnCount(); ++c)
            if (grid()->column(c).visible())
                visible << grid()->column(c).caption();
        QCOMPARE(visible, (QStringList{QStringLiteral("Cod"), QStringLiteral("Denumire 1"), QStringLiteral("UM"),
                                       QStringLiteral("Familie articol")}));
        QCOMPARE(grid()->headLines(), 2);
        QVERIFY(grid()->view()->horizontalHeader()->height() >= 2 * grid()->view()->horizontalHeader()->fontMetrics().lineSpacing());
        // With no row clicked, the detail shows A's unit BUC, and the VAT box shows 19 even though
        // A has no rate stored.
        QCOMPARE(box(5)->text(), QStringLiteral("BUC"));
        QCOMPARE(box(7)->text(), QStringLiteral("19"));

        // Dragging "Familie articol" then "UM" into the grouping area sorts by family, then unit.
        grid()->groupColumn(grid()->column(QStringLiteral("FAMART")).index());
        grid()->groupColumn(grid()->column(QStringLiteral("UM")).index());
        // Each grouped column is added to the sort in drag order; B, in family 1, then comes
        // before A, in family 2.
        QCOMPARE(grid()->sort(), QStringLiteral("[FAMART], [UM]"));
        QCOMPARE(codes(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    }

    void addsInTwoPressesWithTariffLines()
    {
        RecordingPresenter p;
        open();
        // The code box uppercases the text and drops the hyphen, the underscore, the space and the
        // apostrophe, so "a-b_c d'e" becomes ABCDE.
        type(box(0), QStringLiteral("a-b_c d'e"));
        QCOMPARE(box(0)->text(), QStringLiteral("ABCDE"));
        // The name keeps its spaces but loses its apostrophes.
        type(box(2), QStringLiteral("Vamuire 'rapida'"));
        QCOMPARE(box(2)->text(), QStringLiteral("Vamuire rapida"));
        type(box(5), QStringLiteral("kg'x"));
        // The first press, with no family picked, is refused and inserts nothing.
        click("cmdAdauga");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Famile articole trebuie completat pentru a se putea adauga articolul !"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM G_ARTMAG").toInt(), 0);
        pickFamily(QStringLiteral("Servicii"));
        click("cmdAdauga");
        Recordset rs = db.query("SELECT CODART, DENART, FAMART, UM, COTATVA, PROVENIENTA FROM G_ARTMAG");
        QCOMPARE(rs.value(0).toString(), QStringLiteral("ABCDE"));
        QCOMPARE(rs.value(1).toString(), QStringLiteral("Vamuire rapida"));
        QCOMPARE(rs.value(2).toInt(), 1);
        // The unit is stored uppercased without its apostrophe (KGX), VAT 19 is the default, and
        // PROVENIENTA is M although none was typed.
        QCOMPARE(rs.value(3).toString(), QStringLiteral("KGX"));
        QCOMPARE(rs.value(4).toInt(), 19);
        QCOMPARE(rs.value(5).toString(), QStringLiteral("M"));
        // Two tariff lines are written for the new article, matching the two CV_TARIF rows seeded
        // in init.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CV_Tarife_Articole WHERE ID_Articol='ABCDE'").toInt(), 2);
        QCOMPARE(box(0)->text(), QString());   // new-article mode again, unit and VAT kept
        QCOMPARE(box(5)->text(), QStringLiteral("KGX"));
        QCOMPARE(codes(), QStringList{QStringLiteral("ABCDE")});

        // A duplicate code is refused, quoted as typed, and the box emptied.
        type(box(0), QStringLiteral("abcde"));
        type(box(2), QStringLiteral("Alt"));
        pickFamily(QStringLiteral("Taxe"));
        click("cmdAdauga");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Articolul cu codul ABCDE exista deja ! Articolul nu se poate adauga !"));
        QCOMPARE(box(0)->text(), QString());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM G_ARTMAG").toInt(), 1);
    }

    // "Adaugare" empties the detail for a new article: the list then marks none (none is the one
    // typed); a click on the article marked before shows it again.
    void adaugareLeavesNoArticleMarked()
    {
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART, FAMART, UM) VALUES ('B', 'Beta', 1, 'KG'), ('A', 'Alfa', 2, 'BUC')");
        open();
        // Counts selected cells rather than rows, so any marked cell makes the count positive.
        const auto marcate = [this] { return grid()->view()->selectionModel()->selectedIndexes().size(); };
        // Row 1 is B, because the list is ordered A then B.
        clickRow(1);
        QCOMPARE(box(0)->text(), QStringLiteral("B"));
        QVERIFY(marcate() > 0);
        click("cmdAdauga");
        QCOMPARE(box(0)->text(), QString());
        QCOMPARE(marcate(), 0);
        clickRow(1);
        QCOMPARE(box(0)->text(), QStringLiteral("B"));
        QVERIFY(marcate() > 0);
    }

    void showingAnArticleResetsEveryDetailField()
    {
        // A has every optional field set and B has them all null, so showing B right after A
        // reveals any field that A's values left behind.
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART, FAMART, UM, COTATVA, DenAltaLimba, PROVENIENTA, Tarif1)"
                   " VALUES ('A', 'Alfa', 1, 'KG', 9, 'Alpha', 'P', 5), ('B', 'Beta', NULL, 'BUC', NULL, NULL, NULL, NULL)");
        RecordingPresenter p;
        open();
        clickRow(0);
        QCOMPARE(box(0)->text(), QStringLiteral("A"));
        QVERIFY(box(0)->isReadOnly());
        // The rate is shown with two decimals and a comma, so 9 becomes 9,00.
        QCOMPARE(box(7)->text(), QStringLiteral("9,00"));
        QCOMPARE(child<QComboBox>(QStringLiteral("DataCombo2"))->currentText(), QStringLiteral("Servicii"));
        clickRow(1);
        QCOMPARE(box(2)->text(), QStringLiteral("Beta"));
        QCOMPARE(box(7)->text(), QString());   // never the VAT rate of the article shown before
        // B's null family leaves the combo with no selection rather than keeping Servicii.
        QCOMPARE(child<QComboBox>(QStringLiteral("DataCombo2"))->currentIndex(), -1);
        type(box(7), QStringLiteral("5"));
        click("cmdSalvareArticol");
        // Saving B with only the rate typed stores rate 5 and leaves DenAltaLimba, PROVENIENTA and
        // FAMART null.
        Recordset rs = db.query("SELECT DenAltaLimba, PROVENIENTA, Tarif1, COTATVA, FAMART FROM G_ARTMAG WHERE CODART='B'");
        QVERIFY(rs.value(0).isNull());
        QVERIFY(rs.value(1).isNull());
        QCOMPARE(rs.value(2).toDouble(), 0.0);
        QCOMPARE(rs.value(3).toInt(), 5);
        QVERIFY(rs.value(4).isNull());

        // The first press of Adaugare empties the detail; a new article carries nothing of B or A.
        click("cmdAdauga");
        QVERIFY(!box(0)->isReadOnly());
        QCOMPARE(box(2)->text(), QString());
        // The unit box keeps BUC from B, the article shown last.
        QCOMPARE(box(5)->text(), QStringLiteral("BUC"));
        type(box(0), QStringLiteral("C"));
        type(box(2), QStringLiteral("Gama"));
        pickFamily(QStringLiteral("Taxe"));
        click("cmdAdauga");
        // C gets PROVENIENTA M, like the earlier new article, not A's P, and no name in another
        // language.
        rs = db.query("SELECT DenAltaLimba, PROVENIENTA, Tarif1 FROM G_ARTMAG WHERE CODART='C'");
        QVERIFY(rs.value(0).isNull());
        QCOMPARE(rs.value(1).toString(), QStringLiteral("M"));
        QCOMPARE(rs.value(2).toDouble(), 0.0);

        // Salvare in new-article mode writes nothing.
        click("cmdSalvareArticol");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rugam selectati un articol !"));
    }

    void deleteGuardAndConfirmation()
    {
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART, STOC, COTATVA) VALUES ('A', 'Alfa', 3, 19), ('B', 'Beta', 0, 9)");
        // A is used by a calculation note and B is not, so only A's delete is refused.
        db.execute("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol) VALUES (1, 'A')");
        RecordingPresenter p;
        open();
        clickRow(0);
        click("cmdSterge");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Articolul este inregistrat in documente.Operatia nu se poate efectua"));
        QCOMPARE(p.shown.last().title, QStringLiteral("Atentie"));
        QCOMPARE(box(0)->text(), QStringLiteral("A"));   // the detail stays
        clickRow(1);
        // answers is consumed in order: one No for this press, and a Yes queued before the next
        // press.
        p.answers << vbNo;
        click("cmdSterge");
        // The confirmation quotes the name and the stock, 0 for B.
        QCOMPARE(p.lastPrompt(), QStringLiteral("Sunteti sigur ca doriti sa stergeti articolul : Beta si Stoc = 0 ?"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM G_ARTMAG").toInt(), 2);
        p.answers << vbYes;
        click("cmdSterge");
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM G_ARTMAG").toInt(), 1);
        QCOMPARE(codes(), QStringList{QStringLiteral("A")});
        QCOMPARE(box(0)->text(), QString());
        QCOMPARE(box(5)->text(), QString());
        // 9,00 is B's rate, the article just deleted; the code and unit boxes are emptied.
        QCOMPARE(box(7)->text(), QStringLiteral("9,00"));   // the VAT rate stays
    }

    // An article whose family the combo does not list keeps it on save: a family added since the
    // window opened is found by refilling the list, a dangling code is shown and kept as it is.
    // The list is refilled each time the window becomes the active child of the main window.
    void familyTheComboLacksIsKept()
    {
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART, FAMART, UM, COTATVA) VALUES "
                   "('A', 'Alfa', 1, 'BUC', 19), ('N', 'Nou', 1, 'BUC', 19), ('X', 'Orfan', 99, 'BUC', 19)");
        // The window sits in an MDI area beside a second subwindow, so activation can move away
        // and back.
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        WindowRegistry registry;
        MasterdataWindows::registerWindows(registry);
        // release hands ownership to the area, whose subwindow deletes the widget when the area is
        // destroyed at the end of the test.
        QWidget *w = registry.create(QStringLiteral("frmArticole")).release();
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->show();
        QMdiSubWindow *other = area.addSubWindow(new QWidget);
        other->show();
        area.setActiveSubWindow(sub);
        auto *list = TestSupport::child<DbGrid>(w, QStringLiteral("TDBGrid1"));
        auto *combo = TestSupport::child<QComboBox>(w, QStringLiteral("DataCombo2"));
        auto *save = TestSupport::child<QPushButton>(w, QStringLiteral("cmdSalvareArticol"));
        RecordingPresenter p;

        // Family 3 is created after the combo was filled, and N is moved to it, so the combo
        // cannot list family 3 until it is refilled.
        db.execute("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (3, 'Familie noua')");
        db.execute("UPDATE G_ARTMAG SET FAMART = 3 WHERE CODART = 'N'");
        // rowOf finds the row by code, so the click does not depend on row order.
        GridDriver::clickCell(list, GridDriver::rowOf(list, QStringLiteral("CODART"), Value(QStringLiteral("N"))), 0);
        QCOMPARE(combo->currentText(), QStringLiteral("Familie noua"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(db.scalar("SELECT FAMART FROM G_ARTMAG WHERE CODART = 'N'").toInt(), 3);

        GridDriver::clickCell(list, GridDriver::rowOf(list, QStringLiteral("CODART"), Value(QStringLiteral("X"))), 0);
        // Code 99 has no family row: the combo shows no selection and the bare code as its
        // placeholder, and saving writes 99 back rather than null.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->placeholderText(), QStringLiteral("99"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(db.scalar("SELECT FAMART FROM G_ARTMAG WHERE CODART = 'X'").toInt(), 99);

        GridDriver::clickCell(list, GridDriver::rowOf(list, QStringLiteral("CODART"), Value(QStringLiteral("A"))), 0);
        // Family 4 is inserted while the window is inactive; making it active again refills the
        // list, and A's family Servicii stays selected afterwards.
        area.setActiveSubWindow(other);
        db.execute("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (4, 'Alta familie')");
        area.setActiveSubWindow(sub);
        QVERIFY(combo->findText(QStringLiteral("Alta familie")) >= 0);
        QCOMPARE(combo->currentText(), QStringLiteral("Servicii"));
        QVERIFY(p.shown.isEmpty());
    }

    void vatBoxIsLeftOnlyWithANumber()
    {
        open();
        form->activateWindow();
        // The focus checks below depend on the window being active, so the test waits for that
        // before typing.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        type(box(7), QStringLiteral("x"));
        box(2)->setFocus();
        QVERIFY(box(7)->hasFocus());   // letters keep the focus in the box
        type(box(7), QString());
        box(2)->setFocus();
        QVERIFY(box(7)->hasFocus());   // so does an empty box
        type(box(7), QStringLiteral("19"));
        box(2)->setFocus();
        QVERIFY(box(2)->hasFocus());
        // Leaving the box with a number reformats it with two decimals and a comma.
        QCOMPARE(box(7)->text(), QStringLiteral("19,00"));
    }

    void searchTakesQuotesAndWildcardsAsText()
    {
        // X_1 and XA1 differ only at the character an SQL LIKE "_" would match, and O'Brien
        // contains a quote, so both must reach the query as literal text.
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('X_1', 'O''Brien'), ('XA1', 'Obor'), ('B', 'Beta')");
        RecordingPresenter p;
        open();
        type(child<QLineEdit>(QStringLiteral("txtCautare")), QStringLiteral("o'b"));
        click("cmdCauta");
        // The default search column is the name, matched from its start: "o'b" finds O'Brien,
        // whatever the case, but not Obor, because the quote is kept.
        QCOMPARE(codes(), QStringList{QStringLiteral("X_1")});
        QVERIFY(p.shown.isEmpty());
        auto *column = child<QComboBox>(QStringLiteral("cboCautare"));
        column->setCurrentIndex(column->findText(QStringLiteral("COD")));
        type(child<QLineEdit>(QStringLiteral("txtCautare")), QStringLiteral("X_"));
        QTest::keyClick(child<QLineEdit>(QStringLiteral("txtCautare")), Qt::Key_Return);
        // On the COD column, "X_" finds only X_1, so the underscore is literal; pressing Return in
        // the box searches like the button.
        QCOMPARE(codes(), QStringList{QStringLiteral("X_1")});
        type(child<QLineEdit>(QStringLiteral("txtCautare")), QStringLiteral("zz "));
        click("cmdCauta");
        // A search with no match keeps the previous list and quotes the text with its trailing
        // space, which gives two spaces before the "!".
        QCOMPARE(p.lastPrompt(), QStringLiteral("Nu exista inregistrari care sa inceapa cu zz  !"));
        QCOMPARE(codes(), QStringList{QStringLiteral("X_1")});
        type(child<QLineEdit>(QStringLiteral("txtCautare")), QString());
        click("cmdCauta");
        // An empty search lists all three articles again.
        QCOMPARE(codes().size(), 3);
    }

    // An article's VAT rate changed at another workstation since the window showed it: the save is
    // refused and writes nothing, the window shows the article as stored, and saved from there it
    // goes. An article deleted and added again under its code refuses the save and the delete.
    void staleWindowRefusesAndShowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("scriere");
        QTest::addColumn<bool>("codRefolosit");
        // The three cases are: save after the rate changed elsewhere, save after the code was
        // deleted and reused, and delete after the rate changed.
        QTest::newRow("salvare, modificat") << "salvare" << false;
        QTest::newRow("salvare, codul dat altui articol") << "salvare" << true;
        QTest::newRow("stergere, modificat") << "stergere" << false;
    }
    void staleWindowRefusesAndShowsWhatIsStored()
    {
        QFETCH(QString, scriere);
        QFETCH(bool, codRefolosit);
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART, FAMART, UM, COTATVA) VALUES ('A1', 'Descarcare', 1, 'BUC', 19)");
        RecordingPresenter p;
        open();
        clickRow(0);
        QCOMPARE(box(7)->text(), QStringLiteral("19,00"));
        // The window's rate is changed to 9 before the other workstation writes, so a save that
        // was not refused would store 9.
        type(box(7), QStringLiteral("9"));

        // Another workstation, through the article record.
        if (codRefolosit) {
            QVERIFY(NomenclatorFixture::articolStersSiCodulRefolosit(QStringLiteral("A1"), QStringLiteral("Depozitare"),
                                                                     QStringLiteral("2"), QStringLiteral("24")));
        } else {
            // The detail is reloaded and saved through the business layer with rate 24, as another
            // workstation would do it.
            ArticolDetaliu b = cBLLArticole::Detaliu(QStringLiteral("A1"), nullptr);
            b.COTATVA = QStringLiteral("24");
            QVERIFY(cBLLArticole::SalveazaArticol(b).ok);
        }
        // A snapshot of the stored content, which must be unchanged after the refused write.
        const QString inainte = NomenclatorFixture::continut(db);
        if (scriere == QLatin1String("stergere")) {
            p.answers << vbYes;
            click("cmdSterge");
        } else {
            click("cmdSalvareArticol");
        }
        QVERIFY2(p.lastPrompt().contains(QStringLiteral("Articolul cu codul A1 a fost modificat sau sters la alta statie de lucru !")),
                 qPrintable(p.lastPrompt()));
        QCOMPARE(NomenclatorFixture::continut(db), inainte);
        QCOMPARE(box(0)->text(), QStringLiteral("A1"));
        // After the refusal the window shows the stored record: rate 24, and for the reused code
        // the new name Depozitare.
        QCOMPARE(box(7)->text(), QStringLiteral("24,00"));
        QCOMPARE(box(2)->text(), codRefolosit ? QStringLiteral("Depozitare") : QStringLiteral("Descarcare"));
        const int shown = int(p.shown.size());
        type(box(2), QStringLiteral("Descarcare 2"));
        click("cmdSalvareArticol");
        // No new prompt: the save from the reloaded state goes through and stores the new name
        // with the stored rate 24, not the 9 typed earlier.
        QCOMPARE(int(p.shown.size()), shown);
        QCOMPARE(db.scalar("SELECT DENART || '/' || COTATVA FROM G_ARTMAG").toString(), QStringLiteral("Descarcare 2/24"));
    }
};

QTEST_MAIN(tst_frmArticole)
#include "tst_frmArticole.moc"
