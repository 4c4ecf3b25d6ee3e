/*
 * Drives the countries window (frmTari) and the customs-offices window (frmVama) through their
 * text boxes, buttons and grid, then checks the prompts a RecordingPresenter captured against the
 * rows left in TM_TARI and TM_STATIUNI. initTestCase prepares the CompanyFixture once, init hands
 * each test a fresh connection and pins Clock, and cleanup undoes both. Several tests change the
 * database behind an open window, with triggers or direct inserts, to act as another workstation.
 * The typeInCell helper opens a cell editor and confirms the row and text before the test presses
 * the key that leaves the cell.
 */
#include "CompanyFixture.h"

#include "Clock.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "frmTari.h"
#include "frmVama.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The countries and customs-offices windows, driven as a user would, on a fresh company database.
using namespace GridDriver;

class tst_TariVama : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void countryNamesAreTrimmedAndDated_data();
    void countryNamesAreTrimmedAndDated();
    void countryAddThatTheDatabaseRefusesLeavesNoRow();
    void countryDeleteAsksAndReloads();
    void countryRenamedInTheGridWhenTheRowIsLeft();
    void customsOfficeAddedOnceWhateverTheCase();
    void customsOfficeRaceIsReportedAsDuplicate();
    void customsOfficeRenameChecksOtherNames();
    void customsOfficeRenameRaceCancelsTheRow();
    void customsOfficeNameEmptiedOnce();
    void closingChecksThePendingRename();
    void customsOfficeDelete();
    void gridTakesTheHeightLeftByFrameAndButtons();

private:
    // Opens the editor of a named column on a given row and types text into it, failing the test
    // if no editor opened, the grid cursor is elsewhere, or the editor holds other text.
    void typeInCell(DbGrid *grid, int row, const QString &field, const QString &text);

    CompanyFixture m_fixture;
    // Replaced in each init and released in cleanup, so no test sees another's rows.
    Connection m_cn;
};

void tst_TariVama::initTestCase()
{
    m_fixture.prepare();
}

void tst_TariVama::init()
{
    // A fresh database per test lets tests count rows from zero and rely on codes numbered 1, 2, 3
    // in insertion order.
    m_cn = m_fixture.fresh();
    // The fixed clock is why the country date is expected to be 2024-03-15.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
}

void tst_TariVama::cleanup()
{
    Clock::reset();
    // m_cn is released before closeAll so this test no longer holds the connection when all are
    // closed.
    m_cn = Connection();
    Connection::closeAll();
}

void tst_TariVama::typeInCell(DbGrid *grid, int row, const QString &field, const QString &text)
{
    // replaceInCell yields the open editor or null; a failed check here returns from the helper
    // only, but QtTest still marks the test failed.
    QLineEdit *e = GridDriver::replaceInCell(grid, row, field, text);
    QVERIFY2(e, "the cell did not open its editor");
    // Both checks make sure the key pressed next leaves the intended row with the intended text.
    QCOMPARE(grid->row(), row);
    QCOMPARE(e->text(), text);
}

void tst_TariVama::countryNamesAreTrimmedAndDated_data()
{
    // An empty stored value marks a row the window must refuse.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Blanks only trim to nothing, so the add is refused.
    QTest::newRow("blanks are refused") << "   " << QString();
    QTest::newRow("blanks around are trimmed") << "  Romania  " << "Romania";
    // The apostrophe checks that the name reaches SQL without breaking the statement.
    QTest::newRow("apostrophe") << "Cote d'Ivoire" << "Cote d'Ivoire";
}

void tst_TariVama::countryNamesAreTrimmedAndDated()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    RecordingPresenter presenter;
    frmTari w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdTari");
    auto *txt = w.findChild<QLineEdit *>("txtTitlu");
    QCOMPARE(w.windowTitle(), QString("Tari"));
    QCOMPARE(txt->maxLength(), 30);
    QTest::keyClicks(txt, typed);
    FormDriver::clickButton(&w, "cmdAdauga");
    // Refusal: one OK-only prompt, focus back in the text box, and no row written.
    if (stored.isEmpty()) {
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.lastPrompt(), QString("Va rugam introduceti denumirea tara !"));
        QCOMPARE(presenter.shown[0].buttons, int(vbOKOnly));
        QVERIFY(txt->hasFocus());
        QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_TARI").toInt(), 0);
        return;
    }
    QCOMPARE(presenter.shown.size(), 0);
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_TARI").toInt(), 1);
    QCOMPARE(m_cn.scalar("SELECT DEN_TARA FROM TM_TARI").toString(), stored);
    QCOMPARE(m_cn.scalar("SELECT DATA FROM TM_TARI").toDate(), QDate(2024, 3, 15));
    // typeof checks SQLite's storage class, so the date must be stored as ISO text, not merely
    // something that converts to the right date.
    QCOMPARE(m_cn.scalar("SELECT typeof(DATA) || ':' || DATA FROM TM_TARI").toString(), QString("text:2024-03-15"));
    // A successful add empties the text box, so the name has to be typed again below.
    QCOMPARE(txt->text(), QString());
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->column("DEN_TARA").value().toString(), stored);
    // The same name again is another country.
    QTest::keyClicks(txt, typed);
    FormDriver::clickButton(&w, "cmdAdauga");
    // Countries have no uniqueness rule, so two rows carry the same name and the cursor lands on
    // the new one, row 1.
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_TARI WHERE DEN_TARA = ?", {Value(stored)}).toInt(), 2);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->row(), 1);
}

void tst_TariVama::countryAddThatTheDatabaseRefusesLeavesNoRow()
{
    // The trigger aborts every insert with the message the prompt is expected to end with.
    m_cn.execute("CREATE TRIGGER refuz BEFORE INSERT ON TM_TARI BEGIN SELECT RAISE(ABORT, 'tara refuzata'); END");
    RecordingPresenter presenter;
    frmTari w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdTari");
    auto *txt = w.findChild<QLineEdit *>("txtTitlu");
    QTest::keyClicks(txt, "Franta");
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].title, QString("Eroare Adaugare"));
    QCOMPARE(presenter.shown[0].buttons, int(vbCritical));
    QVERIFY(!presenter.shown[0].extended);
    QVERIFY2(presenter.lastPrompt().endsWith(" - tara refuzata"), qPrintable(presenter.lastPrompt()));
    // The failed add leaves no row, no dirty buffer, and the typed name in place so the same press
    // can retry.
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(!grid->rowDirty());
    QCOMPARE(txt->text(), QString("Franta"));
    // Once the database takes it, the same press adds it.
    m_cn.execute("DROP TRIGGER refuz");
    // No retyping is needed: the kept text is added on the second press.
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_TARI").toInt(), 1);
    QCOMPARE(grid->rowCount(), 1);
}

void tst_TariVama::countryDeleteAsksAndReloads()
{
    RecordingPresenter presenter;
    {
        // On an empty window the delete button shows no prompt at all, unlike the customs-offices
        // window.
        frmTari empty;
        QVERIFY(FormDriver::showActive(&empty));
        FormDriver::clickButton(&empty, "cmdSterge");
        QCOMPARE(presenter.shown.size(), 0);
    }
    m_cn.execute("INSERT INTO TM_TARI (DEN_TARA, DATA) VALUES ('Austria', '2024-01-01'), ('Tara d''Est', '2024-01-02'), "
                 "('Ungaria', '2024-01-03')");
    frmTari w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdTari");
    QCOMPARE(grid->column("COD_TARA").caption(), QString("Cod"));
    QCOMPARE(grid->column("DEN_TARA").caption(), QString("Denumire"));
    // DATA is loaded into the grid but hidden.
    QVERIFY(!grid->column("DATA").visible());
    // Row 1 is the second insert, whose name holds an apostrophe.
    QVERIFY(grid->setRow(1));
    // The presenter answers the first question No and the second Yes.
    presenter.answers = {vbNo, vbYes};
    FormDriver::clickButton(&w, "cmdSterge");
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(), QString("Sunteti sigur ca doriti sa stergeti tara : Tara d'Est ?"));
    QCOMPARE(presenter.shown[0].title, QString("Confirmare stergere"));
    QCOMPARE(presenter.shown[0].buttons, int(vbYesNo | vbQuestion));
    // The No answer leaves all three rows.
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_TARI").toInt(), 3);
    // Another workstation adds a country meanwhile: the reload after the delete shows it.
    m_cn.execute("INSERT INTO TM_TARI (DEN_TARA, DATA) VALUES ('Polonia', '2024-01-04')");
    FormDriver::clickButton(&w, "cmdSterge");
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_TARI WHERE DEN_TARA = 'Tara d''Est'").toInt(), 0);
    // Three rows: Austria, Ungaria and Polonia. Polonia shows in the model's name column at row 2
    // only because the grid is filled from the table again after the delete.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->recordsetModel()->value(2, 1).toString(), QString("Polonia"));
}

void tst_TariVama::countryRenamedInTheGridWhenTheRowIsLeft()
{
    m_cn.execute("INSERT INTO TM_TARI (DEN_TARA, DATA) VALUES ('Austria', '2024-01-01'), ('Ungaria', '2024-01-03')");
    RecordingPresenter presenter;
    frmTari w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdTari");
    typeInCell(grid, 0, "DEN_TARA", "O'Austria");
    // Return closes the editor but the rename is not written yet; it reaches the table only once
    // the Down key leaves the row.
    QTest::keyClick(editor(grid), Qt::Key_Return);
    QCOMPARE(m_cn.scalar("SELECT DEN_TARA FROM TM_TARI WHERE COD_TARA = 1").toString(), QString("Austria"));
    QTest::keyClick(grid->view(), Qt::Key_Down);
    QCOMPARE(m_cn.scalar("SELECT DEN_TARA FROM TM_TARI WHERE COD_TARA = 1").toString(), QString("O'Austria"));
    // A rename still pending when a country is added is written first, not lost by the reload.
    typeInCell(grid, 1, "DEN_TARA", "Ungaria Mare");
    QTest::keyClicks(w.findChild<QLineEdit *>("txtTitlu"), "Slovacia");
    // The add must write the pending rename on row 1 before reloading, or the reload would drop
    // it.
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(m_cn.scalar("SELECT DEN_TARA FROM TM_TARI WHERE COD_TARA = 2").toString(), QString("Ungaria Mare"));
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_TARI").toInt(), 3);
    QCOMPARE(presenter.shown.size(), 0);
}

void tst_TariVama::customsOfficeAddedOnceWhateverTheCase()
{
    RecordingPresenter presenter;
    frmVama w;
    QVERIFY(FormDriver::showActive(&w));
    // frmVama is shown modal.
    QVERIFY(w.isModal());
    QCOMPARE(w.windowTitle(), QString("Vama"));
    auto *grid = w.findChild<DbGrid *>("grdVama");
    auto *txt = w.findChild<QLineEdit *>("txtDenumire");
    // Adding with an empty box gives an information prompt and puts focus back in the box.
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(presenter.lastPrompt(), QString("Va rog introduceti denumire vama"));
    QCOMPARE(presenter.shown.last().buttons, int(vbInformation));
    QVERIFY(txt->hasFocus());
    // Three adds in a row; each clears the box and none raises a prompt, so the count stays at the
    // one from the empty add.
    for (const char *name : {"Constanta", "Otopeni", "Vama d'Arad"}) {
        QTest::keyClicks(txt, name);
        FormDriver::clickButton(&w, "cmdAdauga");
        QCOMPARE(txt->text(), QString());
    }
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_STATIUNI WHERE den_loc = 'Vama d''Arad'").toInt(), 1);
    // Cursor is moved away first so the duplicate check can be seen moving it back.
    QVERIFY(grid->setRow(2));
    QTest::keyClicks(txt, "OTOPENI");
    // Names are compared without regard to case: OTOPENI matches Otopeni, the prompt repeats the
    // typed text, the cursor jumps to the existing row, the box keeps the text and no row is
    // added.
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.lastPrompt(), QString("Vama OTOPENI mai exista"));
    QCOMPARE(presenter.shown.last().buttons, int(vbExclamation));
    QCOMPARE(grid->column("den_loc").value().toString(), QString("Otopeni"));
    QCOMPARE(txt->text(), QString("OTOPENI"));
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_STATIUNI").toInt(), 3);
    // Added by another workstation after the window opened: found all the same.
    m_cn.execute("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Giurgiu')");
    txt->clear();
    // The check and the grid both see a row inserted after the window opened, and lowercase input
    // still matches it.
    QTest::keyClicks(txt, "giurgiu");
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(presenter.lastPrompt(), QString("Vama giurgiu mai exista"));
    QCOMPARE(grid->column("den_loc").value().toString(), QString("Giurgiu"));
}

void tst_TariVama::customsOfficeRaceIsReportedAsDuplicate()
{
    // Another workstation saves "CLUJ" between the window's check and its insert.
    m_cn.execute("CREATE TRIGGER alta_statie BEFORE INSERT ON TM_STATIUNI WHEN NEW.den_loc = 'Cluj' "
                 "BEGIN INSERT INTO TM_STATIUNI (den_loc) VALUES ('CLUJ'); END");
    RecordingPresenter presenter;
    frmVama w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdVama");
    auto *txt = w.findChild<QLineEdit *>("txtDenumire");
    QTest::keyClicks(txt, "Cluj");
    // The window's insert of Cluj fires the trigger, which writes CLUJ first.
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(), QString("Vama Cluj mai exista"));
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(!grid->rowDirty());
    // Reported as a duplicate, yet the table is empty: neither the trigger's row nor the window's
    // own stays, the grid is clean, and the typed name is kept.
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_STATIUNI").toInt(), 0);
    QCOMPARE(txt->text(), QString("Cluj"));
    txt->clear();
    QTest::keyClicks(txt, "Sibiu");
    // Sibiu does not fire the trigger, so it is added with no new prompt.
    FormDriver::clickButton(&w, "cmdAdauga");
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(grid->rowCount(), 1);
}

void tst_TariVama::customsOfficeRenameChecksOtherNames()
{
    m_cn.execute("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Otopeni'), ('Baneasa'), ('Halmeu')");
    RecordingPresenter presenter;
    frmVama w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdVama");
    QCOMPARE(grid->column("cod_loc").caption(), QString("Cod"));
    QCOMPARE(grid->column("den_loc").caption(), QString("Denumire"));
    // Row 1 is Baneasa; it is renamed to another row's name in lowercase.
    typeInCell(grid, 1, "den_loc", "otopeni");
    // Leaving the row is refused: one exclamation prompt, the cursor stays on row 1, and the
    // editor shows the old name again.
    QTest::keyClick(editor(grid), Qt::Key_Down);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(), QString("Vama otopeni mai exista"));
    QCOMPARE(presenter.shown.last().buttons, int(vbExclamation));
    QCOMPARE(grid->row(), 1);
    QCOMPARE(editor(grid)->text(), QString("Baneasa"));
    // A second Down now leaves the row, and the table still holds Baneasa.
    QTest::keyClick(editor(grid), Qt::Key_Down);
    QCOMPARE(grid->row(), 2);
    QCOMPARE(m_cn.scalar("SELECT den_loc FROM TM_STATIUNI WHERE cod_loc = 2").toString(), QString("Baneasa"));
    // Its own name in another case, and a name with an apostrophe, are taken.
    typeInCell(grid, 0, "den_loc", "OTOPENI");
    QTest::keyClick(editor(grid), Qt::Key_Down);
    typeInCell(grid, 2, "den_loc", "Halmeu d'Sus");
    QTest::keyClick(editor(grid), Qt::Key_Up);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(m_cn.scalar("SELECT den_loc FROM TM_STATIUNI WHERE cod_loc = 1").toString(), QString("OTOPENI"));
    QCOMPARE(m_cn.scalar("SELECT den_loc FROM TM_STATIUNI WHERE cod_loc = 3").toString(), QString("Halmeu d'Sus"));
    // The code is never typed.
    clickCell(grid, 0, "cod_loc");
    QTest::keyClick(grid->view(), Qt::Key_F2);
    QVERIFY(!editor(grid));
}

void tst_TariVama::customsOfficeRenameRaceCancelsTheRow()
{
    m_cn.execute("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Otopeni'), ('Baneasa')");
    RecordingPresenter presenter;
    frmVama w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdVama");
    typeInCell(grid, 1, "den_loc", "Siret");
    // commitEdit moves the text into the row buffer without writing it, leaving the row dirty.
    QVERIFY(grid->commitEdit());
    QVERIFY(grid->rowDirty());
    // SIRET appears in the table while the rename is pending.
    m_cn.execute("INSERT INTO TM_STATIUNI (den_loc) VALUES ('SIRET')");
    // Leaving the row finds the clash, prompts, and cancels the row: the buffer is clean and model
    // and table both still hold Baneasa.
    QTest::keyClick(grid->view(), Qt::Key_Up);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(), QString("Vama Siret mai exista"));
    QVERIFY(!grid->rowDirty());
    QCOMPARE(grid->recordsetModel()->value(1, 1).toString(), QString("Baneasa"));
    QCOMPARE(m_cn.scalar("SELECT den_loc FROM TM_STATIUNI WHERE cod_loc = 2").toString(), QString("Baneasa"));
}

void tst_TariVama::customsOfficeNameEmptiedOnce()
{
    m_cn.execute("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Otopeni'), ('Baneasa')");
    RecordingPresenter presenter;
    frmVama w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdVama");
    // Typing x then Backspace leaves the editor empty; the key given then leaves the row.
    const auto empty = [&](int row, Qt::Key leave) {
        typeInCell(grid, row, "den_loc", "x");
        QTest::keyClick(editor(grid), Qt::Key_Backspace);
        QTest::keyClick(editor(grid), leave);
    };
    // One emptied name is taken; a second one would be the same empty name.
    empty(0, Qt::Key_Down);
    QCOMPARE(presenter.shown.size(), 0);
    // An emptied name is stored as NULL.
    QVERIFY(m_cn.scalar("SELECT den_loc FROM TM_STATIUNI WHERE cod_loc = 1").isNull());
    // The second emptied name counts as a duplicate of the first; the prompt shows it as nothing
    // between two spaces and the editor reverts to Baneasa.
    empty(1, Qt::Key_Up);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(), QString("Vama  mai exista"));
    QCOMPARE(editor(grid)->text(), QString("Baneasa"));
    QTest::keyClick(editor(grid), Qt::Key_Up);
    QCOMPARE(m_cn.scalar("SELECT den_loc FROM TM_STATIUNI WHERE cod_loc = 2").toString(), QString("Baneasa"));
    // Exactly one office ends up without a name.
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_STATIUNI WHERE den_loc IS NULL OR den_loc = ''").toInt(), 1);
}

void tst_TariVama::closingChecksThePendingRename()
{
    m_cn.execute("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Otopeni'), ('Baneasa')");
    RecordingPresenter presenter;
    {
        // The window lives in its own scope so it is gone before the table is checked.
        frmVama w;
        QVERIFY(FormDriver::showActive(&w));
        typeInCell(w.findChild<DbGrid *>("grdVama"), 1, "den_loc", "Nadlac");
        // The exit button writes the pending rename and hides the window with a Rejected result.
        FormDriver::clickButton(&w, "cmdIesire");
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
    QCOMPARE(m_cn.scalar("SELECT den_loc FROM TM_STATIUNI WHERE cod_loc = 2").toString(), QString("Nadlac"));
    QCOMPARE(presenter.shown.size(), 0);
    // A duplicate still in the cell is refused on the way out, and the window goes.
    frmVama w;
    QVERIFY(FormDriver::showActive(&w));
    typeInCell(w.findChild<DbGrid *>("grdVama"), 1, "den_loc", "Otopeni");
    // A duplicate pending on exit gets the usual prompt, is not written, and the window still
    // closes.
    FormDriver::clickButton(&w, "cmdIesire");
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(), QString("Vama Otopeni mai exista"));
    QVERIFY(!w.isVisible());
    QCOMPARE(m_cn.scalar("SELECT den_loc FROM TM_STATIUNI WHERE cod_loc = 2").toString(), QString("Nadlac"));
}

void tst_TariVama::customsOfficeDelete()
{
    RecordingPresenter presenter;
    {
        frmVama empty;
        QVERIFY(FormDriver::showActive(&empty));
        FormDriver::clickButton(&empty, "cmdSterge");
        // With no rows, delete answers with an OK-only prompt instead of a question.
        QCOMPARE(presenter.lastPrompt(), QString("Nu exista nici o vama"));
        QCOMPARE(presenter.shown.last().buttons, int(vbOKOnly));
    }
    m_cn.execute("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Otopeni'), ('Vama d''Arad'), ('Halmeu')");
    // Clearing the recorded prompts makes the counts below start from zero.
    presenter.clear();
    frmVama w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdVama");
    QVERIFY(grid->setRow(1));
    presenter.answers = {vbNo, vbYes};
    FormDriver::clickButton(&w, "cmdSterge");
    QCOMPARE(presenter.lastPrompt(), QString("Sigur doriti sa stergeti vama"));
    // The confirmation uses Yes/No buttons without the question icon the countries window adds.
    QCOMPARE(presenter.shown.last().buttons, int(vbYesNo));
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_STATIUNI").toInt(), 3);
    FormDriver::clickButton(&w, "cmdSterge");
    // Two prompts: the refused question and the accepted one.
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_STATIUNI WHERE den_loc = 'Vama d''Arad'").toInt(), 0);
    QCOMPARE(grid->rowCount(), 2);
    // rowOf returns -1 when no row holds the value.
    QCOMPARE(rowOf(grid, "den_loc", Value("Vama d'Arad")), -1);
    // A deleted name can be added again.
    QTest::keyClicks(w.findChild<QLineEdit *>("txtDenumire"), "Vama d'Arad");
    FormDriver::clickButton(&w, "cmdAdauga");
    // A deleted name no longer counts as taken, so it is added again with no prompt.
    QCOMPARE(m_cn.scalar("SELECT COUNT(*) FROM TM_STATIUNI").toInt(), 3);
    QCOMPARE(presenter.shown.size(), 2);
}

void tst_TariVama::gridTakesTheHeightLeftByFrameAndButtons()
{
    RecordingPresenter presenter;
    frmTari tari;
    frmVama vama;
    // Both windows go through the same layout checks; findChild without a name takes the first
    // grid and text box, and the box's parent is the frame.
    for (QWidget *w : {static_cast<QWidget *>(&tari), static_cast<QWidget *>(&vama)}) {
        QVERIFY(FormDriver::showActive(w));
        auto *grid = w->findChild<DbGrid *>();
        auto *frame = w->findChild<QLineEdit *>()->parentWidget();
        auto *strip = w->findChild<QWidget *>("picButtons");
        // Two sizes show the layout follows a resize, not just the first show.
        for (const QSize size : {QSize(420, 360), QSize(600, 520)}) {
            w->resize(size);
            QTRY_COMPARE(w->size(), size);
            // 100 twips under the grid besides the frame (about 7 pixels), the frame 25 twips under it.
            QVERIFY(qAbs(grid->height() - (w->height() - frame->height() - 100 / 15 - strip->height())) <= 1);
            QVERIFY(qAbs(frame->y() - (grid->height() + 25 / 15)) <= 1);
            QCOMPARE(grid->y(), 0);
            // geometry().bottom() is y plus height minus one, so the strip ends on the last pixel
            // row.
            QCOMPARE(strip->geometry().bottom(), w->height() - 1);
        }
    }
    // Resizing must raise no prompt.
    QCOMPARE(presenter.shown.size(), 0);
}

// The moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_TariVama)
#include "tst_TariVama.moc"
