/*
 * Drives the kinds-of-goods window (frmTipMarfa) and the warehouses window (frmMagazii) as a user
 * would, checking prompts captured by a RecordingPresenter against rows in CV_TipMarfa,
 * CV_Comanda_Import, G_MULTIMAGAZIE and G_LDOCUM. Each test gets a fresh database from a fixture
 * prepared once, and cleanup releases m_cn before closing all connections. Kinds are edited in the
 * grid and written when a row is left or the window closes; warehouses are edited through text
 * boxes filled from the chosen row. The last test swaps in its own presenter so the database
 * changes while a confirmation is on screen.
 */
#include "CompanyFixture.h"

#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "frmMagazii.h"
#include "frmTipMarfa.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The kinds-of-goods and warehouses windows, driven as a user would, on a fresh company database.
using namespace GridDriver;

class tst_TipMarfaMagazii : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newKindWrittenWhenItsRowIsLeft();
    void kindUsedByAnOrderIsNotDeleted();
    void warehouseAdd();
    void warehouseChosenRowFillsTheFieldsAndRenames();
    void warehouseDelete();

private:
    // Unlike the countries helper, this one does not check the editor's text.
    void typeInCell(DbGrid *grid, int row, const QString &field, const QString &text);

    CompanyFixture m_fixture;
    Connection m_cn;
};

void tst_TipMarfaMagazii::initTestCase()
{
    m_fixture.prepare();
}

void tst_TipMarfaMagazii::init()
{
    m_cn = m_fixture.fresh();
}

void tst_TipMarfaMagazii::cleanup()
{
    m_cn = Connection();
    Connection::closeAll();
}

void tst_TipMarfaMagazii::typeInCell(DbGrid *grid, int row, const QString &field, const QString &text)
{
    // replaceInCell yields the editor or null; a failure returns from this helper only but still
    // fails the test.
    QVERIFY2(GridDriver::replaceInCell(grid, row, field, text), "the cell did not open its editor");
    QCOMPARE(grid->row(), row);
}

void tst_TipMarfaMagazii::newKindWrittenWhenItsRowIsLeft()
{
    m_cn.execute("INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile')");
    RecordingPresenter presenter;
    frmTipMarfa w;
    QVERIFY(FormDriver::showActive(&w));
    QCOMPARE(w.windowTitle(), QString("Marfuri"));
    auto *grid = w.findChild<DbGrid *>("TDBGrid");
    // One stored kind, so row 1 lies past it and typing there starts a new kind.
    QCOMPARE(grid->rowCount(), 1);
    typeInCell(grid, 1, "Denumire", "Vin d'Italia");
    // Return alone writes nothing; the count is still 1.
    QTest::keyClick(editor(grid), Qt::Key_Return);
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM CV_TipMarfa").toInt(), 1);
    // Leaving the row inserts it, and the new key, 2, shows in the model's first column.
    QTest::keyClick(grid->view(), Qt::Key_Up);
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM CV_TipMarfa").toInt(), 2);
    QCOMPARE(m_cn.scalar("SELECT ID_TipMarfa FROM CV_TipMarfa WHERE Denumire = 'Vin d''Italia'").toInt(), 2);
    QCOMPARE(grid->recordsetModel()->value(1, 0).toInt(), 2);
    // The same name again is accepted; a row still being typed is written when the window closes.
    typeInCell(grid, 2, "Denumire", "Textile");
    FormDriver::clickButton(&w, "cmdEXit");
    QVERIFY(!w.isVisible());
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM CV_TipMarfa WHERE Denumire = 'Textile'").toInt(), 2);
    QCOMPARE(presenter.shown.size(), 0);
}

void tst_TipMarfaMagazii::kindUsedByAnOrderIsNotDeleted()
{
    m_cn.execute("INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile'), ('Piese d''auto'), ('Vinuri')");
    // The order points at kind 2, Piese d'auto.
    m_cn.execute("INSERT INTO CV_Comanda_Import (ID_TipMarfa, DataIntrare, DataValidare) "
                 "VALUES (2, '2024-01-10', '2024-01-10 09:00:00')");
    RecordingPresenter presenter;
    frmTipMarfa w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("TDBGrid");
    clickCell(grid, 1, 1);
    // The current row is bookmarked so Delete acts on it.
    grid->selectBookmark(grid->bookmark());
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    // Deleting a kind used by an order is refused with an exclamation prompt naming it, and all
    // three rows stay.
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(),
             QString("Felul de marfa Piese d'auto este folosit in comenzi de import si nu poate fi sters !"));
    QCOMPARE(presenter.shown.last().buttons, int(vbExclamation));
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM CV_TipMarfa").toInt(), 3);
    // A selection that holds a used kind is refused whole.
    grid->clearSelBookmarks();
    for (int r = 0; r < 3; ++r)
        grid->selectBookmark(grid->recordsetModel()->recordset().bookmarkAt(r));
    // With the used kind among the three selected, deleteSelectedRows returns false and nothing at
    // all is deleted.
    QVERIFY(!grid->deleteSelectedRows());
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM CV_TipMarfa").toInt(), 3);
    // An unused kind goes at once: the window asks no confirmation of its own.
    grid->clearSelBookmarks();
    clickCell(grid, 2, 1);
    grid->selectBookmark(grid->bookmark());
    // The count is kept so the next step can show no prompt is added.
    const qsizetype shown = presenter.shown.size();
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(presenter.shown.size(), shown);
    QCOMPARE(grid->rowCount(), 2);
    // Only Vinuri, the unused kind, is gone.
    QCOMPARE(m_cn.scalar("SELECT group_concat(Denumire, '|') FROM CV_TipMarfa").toString(),
             QString("Textile|Piese d'auto"));
}

void tst_TipMarfaMagazii::warehouseAdd()
{
    RecordingPresenter presenter;
    frmMagazii w;
    QVERIFY(FormDriver::showActive(&w));
    QCOMPARE(w.windowTitle(), QString("Magazii"));
    auto *grid = w.findChild<DbGrid *>("grdDataGrid");
    auto *txt = w.findChild<QLineEdit *>("txtNume");
    // The name box takes 20 characters, and the code box Text1 is hidden.
    QCOMPARE(txt->maxLength(), 20);
    QVERIFY(!w.findChild<QLineEdit *>("Text1")->isVisible());
    // Blanks only count as no name.
    QTest::keyClicks(txt, "  ");
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(presenter.lastPrompt(), QString("Va rugam specificati denumirea magaziei!"));
    QCOMPARE(presenter.shown.last().title, QString("Atentie"));
    QCOMPARE(presenter.shown.last().buttons, int(vbOKOnly));
    txt->clear();
    QTest::keyClicks(txt, "dep'central");
    // The box shows typed letters in upper case.
    QCOMPARE(txt->text(), QString("DEP'CENTRAL"));
    FormDriver::clickButton(&w, "cmdAdauga");
    // The first warehouse gets code 1.
    QCOMPARE(m_cn.scalar("SELECT COD FROM G_MULTIMAGAZIE WHERE DENUMIRE = 'DEP''CENTRAL'").toInt(), 1);
    QCOMPARE(grid->rowCount(), 1);
    // The name stays in the box after the add, so pressing again tries the same name and gets the
    // critical duplicate prompt.
    QCOMPARE(txt->text(), QString("DEP'CENTRAL"));
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.lastPrompt(),
             QString("Magazia cu denumirea DEP'CENTRAL exista deja ! Magazia nu se poate adauga !"));
    QCOMPARE(presenter.shown.last().buttons, int(vbCritical));
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM G_MULTIMAGAZIE").toInt(), 1);
    // The code is the largest plus one, whatever the order of the names.
    m_cn.execute("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (7, 'ZETA')");
    txt->clear();
    QTest::keyClicks(txt, "alfa");
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(m_cn.scalar("SELECT COD FROM G_MULTIMAGAZIE WHERE DENUMIRE = 'ALFA'").toInt(), 8);
    // Three rows, so the grid also shows ZETA, inserted behind the window.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->recordsetModel()->value(0, 1).toString(), QString("ALFA"));
}

void tst_TipMarfaMagazii::warehouseChosenRowFillsTheFieldsAndRenames()
{
    m_cn.execute("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (1, 'CENTRAL'), (2, 'NORD'), (3, 'SUD')");
    RecordingPresenter presenter;
    frmMagazii w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdDataGrid");
    auto *txt = w.findChild<QLineEdit *>("txtNume");
    auto *code = w.findChild<QLineEdit *>("Text1");
    QCOMPARE(grid->column("COD").caption(), QString("Cod"));
    QCOMPARE(grid->column("DENUMIRE").caption(), QString("Denumire"));
    // Choosing row 1 fills the code box with 2 and the name box with NORD.
    clickCell(grid, 1, 1);
    QCOMPARE(code->text(), QString("2"));
    QCOMPARE(txt->text(), QString("NORD"));
    // Renaming to a name that exists is taken; the fields are emptied.
    txt->clear();
    QTest::keyClicks(txt, "sud");
    // Renaming does not check for duplicates: NORD becomes SUD although code 3 is already SUD, and
    // both boxes are emptied.
    FormDriver::clickButton(&w, "cmdSalvare");
    QCOMPARE(m_cn.scalar("SELECT DENUMIRE FROM G_MULTIMAGAZIE WHERE COD = 2").toString(), QString("SUD"));
    QCOMPARE(code->text(), QString());
    QCOMPARE(txt->text(), QString());
    // Salvare without a chosen warehouse does nothing.
    QTest::keyClicks(txt, "VEST");
    // With the code box empty, Salvare writes nothing.
    FormDriver::clickButton(&w, "cmdSalvare");
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM G_MULTIMAGAZIE WHERE DENUMIRE = 'VEST'").toInt(), 0);
    // The first Adaugare after choosing only empties the fields, the second adds.
    clickCell(grid, 0, 1);
    QCOMPARE(code->text(), QString("1"));
    // Adaugare with a chosen row only empties the boxes; nothing is added.
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(code->text(), QString());
    QCOMPARE(txt->text(), QString());
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM G_MULTIMAGAZIE").toInt(), 3);
    QTest::keyClicks(txt, "Vest d'Arad");
    FormDriver::clickButton(&w, "cmdAdauga");
    // The next Adaugare adds in upper case with code 4, one more than the largest code, 3.
    QCOMPARE(m_cn.scalar("SELECT COD FROM G_MULTIMAGAZIE WHERE DENUMIRE = 'VEST D''ARAD'").toInt(), 4);
    QCOMPARE(presenter.shown.size(), 0);
}

void tst_TipMarfaMagazii::warehouseDelete()
{
    m_cn.execute("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (1, 'CENTRAL'), (2, 'MAG''NORD'), (3, 'SUD')");
    // Warehouse 1 has a document line, so it must not be deleted.
    m_cn.execute("INSERT INTO G_LDOCUM (CODMAG, ARTID) VALUES (1, 'A1')");
    RecordingPresenter presenter;
    frmMagazii w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdDataGrid");
    auto *code = w.findChild<QLineEdit *>("Text1");
    // Nothing chosen: nothing asked, nothing deleted.
    FormDriver::clickButton(&w, "cmdSterge");
    QCOMPARE(presenter.shown.size(), 0);
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM G_MULTIMAGAZIE").toInt(), 3);
    // rowOf finds the row by code in column 0, whatever order the grid shows.
    clickCell(grid, rowOf(grid, 0, Value(qint64(1))), 1);
    QCOMPARE(code->text(), QString("1"));
    // A warehouse with documents is refused with an OK-only prompt.
    FormDriver::clickButton(&w, "cmdSterge");
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(), QString("Exista documente pentru aceasta magazie si nu poate fi eliminata !"));
    QCOMPARE(presenter.shown.last().buttons, int(vbOKOnly));
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM G_MULTIMAGAZIE").toInt(), 3);
    clickCell(grid, rowOf(grid, 0, Value(qint64(2))), 1);
    // No keeps the warehouse and its code in the box; Yes deletes it, empties both boxes and
    // leaves two rows.
    presenter.answers = {vbNo, vbYes};
    FormDriver::clickButton(&w, "cmdSterge");
    QCOMPARE(presenter.lastPrompt(), QString("Sunteti sigur ca doriti sa stergeti magazia MAG'NORD ?"));
    QCOMPARE(presenter.shown.last().title, QString("Confirmare stergere"));
    QCOMPARE(presenter.shown.last().buttons, int(vbYesNo | vbQuestion));
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM G_MULTIMAGAZIE").toInt(), 3);
    QCOMPARE(code->text(), QString("2"));
    FormDriver::clickButton(&w, "cmdSterge");
    QCOMPARE(presenter.shown.size(), 3);
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM G_MULTIMAGAZIE WHERE COD = 2").toInt(), 0);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(code->text(), QString());
    QCOMPARE(w.findChild<QLineEdit *>("txtNume")->text(), QString());
    // A document line saved by another workstation while the question was up keeps the warehouse.
    clickCell(grid, rowOf(grid, 0, Value(qint64(3))), 1);
    presenter.answers = {vbYes};
    // Passes each prompt on to the recording presenter, but first inserts a document line for
    // warehouse 3 when the delete confirmation is shown.
    struct Inserter final : MessagePresenter {
        RecordingPresenter *inner;
        Connection cn;
        int present(const MessageRequest &r) override
        {
            if (r.title == QLatin1String("Confirmare stergere"))
                cn.execute("INSERT INTO G_LDOCUM (CODMAG, ARTID) VALUES (3, 'B2')");
            return inner->present(r);
        }
    } inserter;
    inserter.inner = &presenter;
    inserter.cn = m_cn;
    // The wrapper is installed for this one click only; afterwards prompts go straight to the
    // recording presenter.
    Messages::setPresenter(&inserter);
    FormDriver::clickButton(&w, "cmdSterge");
    Messages::setPresenter(&presenter);
    // After the Yes, the window checks for documents again, finds the new line, keeps warehouse 3
    // and shows the refusal.
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM G_MULTIMAGAZIE WHERE COD = 3").toInt(), 1);
    QCOMPARE(presenter.lastPrompt(), QString("Exista documente pentru aceasta magazie si nu poate fi eliminata !"));
}

QTEST_MAIN(tst_TipMarfaMagazii)
#include "tst_TipMarfaMagazii.moc"
