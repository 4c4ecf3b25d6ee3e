/*
 * Tests the data grid DbGrid over a SQLite file. init recreates Comenzi, Jurnal and Clienti and
 * binds a new grid to an updatable recordset of Comenzi. A trigger adds one Jurnal row for each
 * updated Comenzi row, so Jurnal's count shows how many row writes reached the file. Tests drive
 * the grid with the GridDriver and FormDriver helpers and with key and mouse events, hook its
 * signals to cancel or count steps, and check both the grid's model and scalar queries.
 * RecordingPresenter records message boxes and gives scripted answers; the print tests read their
 * PDFs back with pdftotext.
 */
#include "Connection.h"
#include "Currency.h"
#include "DataError.h"
#include "DbDropDown.h"
#include "DatePicker.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "DbGridGroupArea.h"
#include "DbGridHeader.h"
#include "RecordingPresenter.h"
#include "ReportBuilder.h"
#include "ReportDocument.h"
#include "RecordsetModel.h"
#include "TestSupport.h"
#include "TvError.h"
#include "WidgetReportUi.h"
#include "extTDBGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

class tst_grid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cancelInBeforeColUpdateKeepsTheEdit();
    void cancelInBeforeUpdateWritesNothing();
    void lockedColumnRefusesTypingButTakesCodeValues();
    void ruledCellsFollowTheRowsRuleAlone();
    void rowMadeReadyIsLeftForItsRecord();
    void listMarksNoRowUntilClicked();
    void cellWithoutEditorOpensNoneQuietly_data();
    void cellWithoutEditorOpensNoneQuietly();
    void leavingAnEditedRowWritesItOnce();
    void newRowLineInsertsWithTheNextKey();
    void deleteAsksAndNoKeepsTheRow();
    void refusedWriteRaisesErrorAndKeepsTheRow();
    void valueBeyondItsColumnIsReportedAndKeepsTheEditor_data();
    void valueBeyondItsColumnIsReportedAndKeepsTheEditor();
    void dropDownPickWritesTheNameAndGivesTheCode();
    void numberFormatsFollowTheLocale();
    void columnsFitCaptionAndContent_data();
    void columnsFitCaptionAndContent();
    void columnChangesApplyWhenTheOutermostEnds();
    void refitMeasuresInTheFontOfTheMoment();
    void groupingSortsByTheStrip_data();
    void groupingSortsByTheStrip();
    void droppedHeadingsSortAndLastOneOutRestoresOrder();
    void printSelectedRowsWithHeaderAndFooterOnEveryPage();
    void longPrintRepeatsHeadingsAndNumbersPages_data();
    void longPrintRepeatsHeadingsAndNumbersPages();
    void returnThenSaveClosesTheEditorOnce();
    void rowNumbersStayWholeAsRowsArrive();
    void theLastRowIsReachedBeyondOneBatch_data();
    void theLastRowIsReachedBeyondOneBatch();
    void printAndSelectAllTakeEveryRow_data();
    void printAndSelectAllTakeEveryRow();
    void longPrintHoldsNoRowsAndEqualsTheFullLayout_data();
    void longPrintHoldsNoRowsAndEqualsTheFullLayout();
    void anularePrintsAndWritesNothing_data();
    void anularePrintsAndWritesNothing();
    void sortWaitsForARefusedRow_data();
    void sortWaitsForARefusedRow();
    void closingTheWindowFinishesOrAsks();
    void dialogEndedByAButtonWritesThePendingEdit();
    void dateCellTakesAWholeTypedDate();
    void dateCellReadsAWholeDateFromAnyPart();
    void dateCellKeepsATypingItRefuses_data();
    void dateCellKeepsATypingItRefuses();
    void refusedDateCellIsMended_data();
    void refusedDateCellIsMended();

private:
    // Replaces m_grid with a new grid bound to all of Comenzi, sized before it is shown. If the
    // grid cannot be shown active, the QVERIFY fails the calling test.
    void openGrid();
    QModelIndex cell(int row, const QString &field) const;
    void clickCell(int row, const QString &field);
    QLineEdit *editor() const;
    void typeInCell(int row, const QString &field, const QString &text);
    Value db(const QString &sql) const;
    QList<int> shownIds() const;
    QStringList pdfPages(const QString &pdf) const;
    // With the default of 2500, the list holds 2500 rows.
    int openLongList(int last = 2500);

    QString m_path;
    // Shared by the grid's recordsets and the test's own scalar queries.
    Connection m_cn;
    // Owned here so cleanup and openGrid can destroy a grid before its connection goes.
    std::unique_ptr<DbGrid> m_grid;
};

void tst_grid::initTestCase()
{
    // Creates the empty database file once; init opens it again for every test.
    m_path = TestSupport::isolate() + "/grid.mdb";
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
}

void tst_grid::init()
{
    m_cn = Connection::open(m_path);
    // Recreated for every test. The Client names differ in case so a case-blind order shows: Alfa
    // (2), alfa2 (5), beta (1), Delta (4), gamma (3). Nr repeats (1, 2, 1, 3, 2), so a sort by Nr
    // leaves ties. The CHECK refuses a negative Cant, and ID 1's Valoare of 1234.5 is the value
    // the number formats are checked on.
    m_cn.executeScript(R"(
        DROP TABLE IF EXISTS Comenzi; DROP TABLE IF EXISTS Jurnal; DROP TABLE IF EXISTS Clienti;
        CREATE TABLE Comenzi (ID INTEGER PRIMARY KEY, Nr INTEGER, Data DATETIME, Client TEXT(50) COLLATE NOCASE,
                              CodClient TEXT(10), Valoare CURRENCY, Cant DOUBLE CHECK (Cant >= 0));
        CREATE TABLE Jurnal (ID INTEGER);
        CREATE TRIGGER trgComenzi AFTER UPDATE ON Comenzi BEGIN INSERT INTO Jurnal VALUES (new.ID); END;
        CREATE TABLE Clienti (Cod TEXT(10) PRIMARY KEY, Nume TEXT(50));
        INSERT INTO Clienti VALUES ('C1', 'Alfa SRL'), ('C2', 'Beta SA'), ('C3', 'Gama SRL');
        INSERT INTO Comenzi (ID, Nr, Data, Client, Valoare, Cant) VALUES
            (1, 1, '2024-01-05', 'beta', 1234.5, 1), (2, 2, '2024-01-03', 'Alfa', 20, 2),
            (3, 1, '2024-01-07', 'gamma', 30, 3), (4, 3, '2024-01-01', 'Delta', 40, 4),
            (5, 2, '2024-01-09', 'alfa2', 50, 5);
    )");
    openGrid();
}

void tst_grid::cleanup()
{
    // The grid goes first, then the connection is dropped and all connections closed.
    m_grid.reset();
    m_cn = Connection();
    Connection::closeAll();
}

void tst_grid::openGrid()
{
    m_grid = std::make_unique<DbGrid>();
    m_grid->resize(700, 400);
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT * FROM Comenzi"));
    QVERIFY(FormDriver::showActive(m_grid.get()));
}

QModelIndex tst_grid::cell(int row, const QString &field) const
{
    return GridDriver::cell(m_grid.get(), row, field);
}

void tst_grid::clickCell(int row, const QString &field)
{
    GridDriver::clickCell(m_grid.get(), row, field);
}

QLineEdit *tst_grid::editor() const
{
    return GridDriver::editor(m_grid.get());
}

void tst_grid::typeInCell(int row, const QString &field, const QString &text)
{
    // Types into a cell through GridDriver and checks that the editor opened, that the grid stands
    // on that row and that the editor holds exactly the text. A failed check returns only from
    // this helper: QtTest still marks the test failed, but the caller keeps running.
    QLineEdit *e = GridDriver::typeInCell(m_grid.get(), row, field, text);
    QVERIFY2(e, "the cell did not open its editor");
    QCOMPARE(m_grid->row(), row);
    QCOMPARE(e->text(), text);
}

Value tst_grid::db(const QString &sql) const
{
    return m_cn.scalar(sql);
}

QList<int> tst_grid::shownIds() const
{
    // IDs in the order the grid shows its rows, read from the model at the ID column's index.
    QList<int> ids;
    RecordsetModel *m = m_grid->recordsetModel();
    const int c = m_grid->column("ID").index();
    for (int r = 0; r < m_grid->rowCount(); ++r)
        ids.append(m->value(r, c).toInt());
    return ids;
}

void tst_grid::cancelInBeforeColUpdateKeepsTheEdit()
{
    Value seenNew, seenOld;
    // The handler sees the new value through the column and the old one as an argument, and
    // setting cancel refuses the column's update. Down then neither moves nor closes the editor,
    // and the model, the dirty flag and the file all keep "beta".
    connect(m_grid.get(), &DbGrid::beforeColUpdate, this, [&](int col, const Value &old, int &cancel) {
        seenNew = m_grid->column(col).value();
        seenOld = old;
        cancel = 1;
    });
    typeInCell(0, "Client", "Zeta");
    QTest::keyClick(editor(), Qt::Key_Down);
    QCOMPARE(m_grid->row(), 0);
    QVERIFY(editor());
    QCOMPARE(editor()->text(), QString("Zeta"));
    QCOMPARE(seenNew.toString(), QString("Zeta"));
    QCOMPARE(seenOld.toString(), QString("beta"));
    QCOMPARE(m_grid->recordsetModel()->value(0, m_grid->column("Client").index()).toString(), QString("beta"));
    QVERIFY(!m_grid->rowDirty());
    QCOMPARE(db("SELECT Client FROM Comenzi WHERE ID = 1").toString(), QString("beta"));
}

void tst_grid::cancelInBeforeUpdateWritesNothing()
{
    int before = 0;
    // Cancelling beforeUpdate refuses only the row write. The column keeps "Omega" and the row
    // stays dirty on row 0, while neither the file nor Jurnal shows a write. Escape on the view
    // then drops the change.
    connect(m_grid.get(), &DbGrid::beforeUpdate, this, [&](int &cancel) { ++before; cancel = 1; });
    typeInCell(0, "Client", "Omega");
    QTest::keyClick(editor(), Qt::Key_Down);
    QCOMPARE(before, 1);
    QCOMPARE(m_grid->row(), 0);
    QVERIFY(m_grid->rowDirty());
    QCOMPARE(m_grid->column("Client").value().toString(), QString("Omega"));
    QCOMPARE(db("SELECT Client FROM Comenzi WHERE ID = 1").toString(), QString("beta"));
    QCOMPARE(db("SELECT COUNT(*) FROM Jurnal").toInt(), 0);
    QTest::keyClick(m_grid->view(), Qt::Key_Escape);
    QVERIFY(!m_grid->rowDirty());
    QCOMPARE(m_grid->column("Client").value().toString(), QString("beta"));
}

void tst_grid::lockedColumnRefusesTypingButTakesCodeValues()
{
    // A locked column opens no editor when typed into. A value set by code still marks the row
    // dirty, and updateRow writes it: 20 is ID 2's stored Valoare, 12.5 the value written.
    m_grid->column("Valoare").setLocked(true);
    clickCell(1, "Valoare");
    QTest::keyClicks(m_grid->view(), "99");
    QVERIFY(!editor());
    QVERIFY(!m_grid->rowDirty());
    QCOMPARE(m_grid->column("Valoare").value().toDouble(), 20.0);
    m_grid->column("Valoare").setValue(Value(12.5));
    QVERIFY(m_grid->rowDirty());
    QVERIFY(m_grid->updateRow());
    QCOMPARE(db("SELECT Valoare FROM Comenzi WHERE ID = 2").toDouble(), 12.5);
}

// A column its recordset's rule sets takes its value from the rule alone: a window's code that
// sets it is refused; the clerk's typing, there or in another column, goes to the rule, whose
// refusal keeps the editor with the row as it was; a handler failing after a typed value puts the
// whole row back, the cells the rule moved included.
void tst_grid::ruledCellsFollowTheRowsRuleAlone()
{
    RecordingPresenter msgs;
    UpdatableRecordset rs = m_cn.queryUpdatable("SELECT * FROM Comenzi");
    // The rule is registered for Valoare and acts only on a change to Cant. It sets Valoare to ten
    // times Cant as Currency and throws for a Cant above 100. Traced: Cant 4 gives Valoare 40,
    // shown in the column's format.
    rs.setRowRule({QStringLiteral("Valoare")}, [](RowChange &r) {
        if (r.field() != QLatin1String("Cant"))
            return;
        const double cant = r.value(QStringLiteral("Cant")).toDouble();
        if (cant > 100)
            throw TvError(DataError::WriteRefused, QStringLiteral("Prea mult"));
        r.set(QStringLiteral("Valoare"), Value(Currency::fromDouble(cant * 10)));
    });
    m_grid->setDataSource(rs);
    // Reads row 1 (ID 2) from the model as a number: the stored value, not the shown text.
    const auto cellOf = [&](const char *field) { return m_grid->recordsetModel()->value(1, m_grid->column(field).index()).toDouble(); };
    typeInCell(1, "Cant", "4");
    QVERIFY(m_grid->commitEdit());
    QCOMPARE(cellOf("Valoare"), 40.0);
    QCOMPARE(cell(1, "Valoare").data().toString(), m_grid->column("Valoare").format(Value(40)));

    // Code may not set the ruled column: setValue throws and the value stays 40.
    QVERIFY_THROWS_EXCEPTION(TvError, m_grid->column("Valoare").setValue(Value(0)));
    QCOMPARE(cellOf("Valoare"), 40.0);

    // Cleared so that the next lastPrompt is the rule's own "Prea mult".
    msgs.clear();
    typeInCell(1, "Cant", "200");
    // The rule refuses 200, so commitEdit fails and the editor stays; Escape then gives back 4 and
    // 40.
    QVERIFY(!m_grid->commitEdit());
    QCOMPARE(msgs.lastPrompt(), QStringLiteral("Prea mult"));
    QVERIFY(editor());
    QTest::keyClick(editor(), Qt::Key_Escape);
    QCOMPARE(cellOf("Cant"), 4.0);
    QCOMPARE(cellOf("Valoare"), 40.0);

    // The clerk may type the ruled column itself; the rule keeps it.
    typeInCell(1, "Valoare", "33");
    QVERIFY(m_grid->commitEdit());
    QCOMPARE(cellOf("Valoare"), 33.0);

    // A failing afterColUpdate handler after Cant 6, which the rule would turn into Valoare 60.
    // Escape still puts both cells back to 4 and 33.
    const auto fails = connect(m_grid.get(), &DbGrid::afterColUpdate, this, [](int) { throw TvError(5, QStringLiteral("ocupat")); });
    typeInCell(1, "Cant", "6");
    QVERIFY(!m_grid->commitEdit());
    disconnect(fails);
    QTest::keyClick(editor(), Qt::Key_Escape);
    QCOMPARE(cellOf("Cant"), 4.0);
    QCOMPARE(cellOf("Valoare"), 33.0);
    QVERIFY(m_grid->updateRow());
    // SQLite writes the DOUBLE Cant 4 as "4.0" in the concatenation.
    QCOMPARE(db("SELECT Cant || '/' || Valoare FROM Comenzi WHERE ID = 2").toString(), QStringLiteral("4.0/33"));
}

// A row made ready for its record is finished and asked about as when it is left, and not
// written; a new row nothing was typed into is given up.
void tst_grid::rowMadeReadyIsLeftForItsRecord()
{
    // Counts the beforeUpdate calls and refuses the write while refuse is true.
    int asked = 0;
    bool refuse = true;
    connect(m_grid.get(), &DbGrid::beforeUpdate, this, [&](int &cancel) {
        ++asked;
        cancel = refuse;
    });
    // With nothing changed, prepareRowWrite succeeds without asking.
    QVERIFY(m_grid->prepareRowWrite());
    QCOMPARE(asked, 0);
    typeInCell(0, "Client", "Zeta");
    // After a typed change it asks once; refused, it returns false with the editor closed.
    QVERIFY(!m_grid->prepareRowWrite());
    QCOMPARE(asked, 1);
    QVERIFY(!editor());
    refuse = false;
    // Accepted, it succeeds, but the row stays dirty and the file keeps "beta": nothing is
    // written.
    QVERIFY(m_grid->prepareRowWrite());
    QCOMPARE(asked, 2);
    QVERIFY(m_grid->rowDirty());
    QCOMPARE(db("SELECT Client FROM Comenzi WHERE ID = 1").toString(), QStringLiteral("beta"));
    m_grid->cancelRow();
    // Row index rowCount is the line after the last record. F2 opens its editor, and with nothing
    // typed prepareRowWrite succeeds, leaves no dirty row and adds no record, so the count stays
    // 5.
    clickCell(m_grid->rowCount(), "Client");
    QTest::keyClick(m_grid->view(), Qt::Key_F2);
    QVERIFY(m_grid->prepareRowWrite());
    QVERIFY(!m_grid->rowDirty());
    QCOMPARE(db("SELECT count(*) FROM Comenzi").toInt(), 5);
}

// A list beside a new record marks none of its rows and says nothing of it; a click on the row
// it stood on marks it again and is told.
void tst_grid::listMarksNoRowUntilClicked()
{
    // With whole-row selection, a click marks row 2. clearMark takes the mark away without a
    // selChange, and clicking the same row again both marks it and emits selChange.
    m_grid->setSelectRows(true);
    clickCell(2, "Client");
    QVERIFY(!m_grid->selBookmarks().isEmpty());
    QSignalSpy sel(m_grid.get(), &DbGrid::selChange);
    m_grid->clearMark();
    QCOMPARE(sel.count(), 0);
    QVERIFY(m_grid->view()->selectionModel()->selectedIndexes().isEmpty());
    clickCell(2, "Client");
    QVERIFY(sel.count() > 0);
    QVERIFY(!m_grid->view()->selectionModel()->selectedIndexes().isEmpty());
}

// A cell that takes no editor opens none, and nothing is printed (no warning on the clerk's
// console), whether a window asks for its editor (as the invoice does on a click in a line's
// name) or Tab reaches it from the cell before.
void tst_grid::cellWithoutEditorOpensNoneQuietly_data()
{
    // Each reason is run both ways, except the read-only grid, which is run only through the
    // window's request.
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("byTab");
    for (bool byTab : {false, true}) {
        const char *how = byTab ? "reached by Tab" : "asked by the window";
        QTest::addRow("locked column, %s", how) << "locked" << byTab;
        QTest::addRow("refused by the window, %s", how) << "refused" << byTab;
        QTest::addRow("editable, %s", how) << "" << byTab;
    }
    QTest::newRow("grid read-only, asked by the window") << "readonly" << false;
}

void tst_grid::cellWithoutEditorOpensNoneQuietly()
{
    QFETCH(QString, why);
    QFETCH(bool, byTab);
    // CodClient follows Client in SELECT *, so Tab from Client lands on it. Only the "refused"
    // case hooks beforeColEdit, cancelling for CodClient alone, so typing in Client still opens an
    // editor.
    const int target = m_grid->column("CodClient").index();
    if (why == QLatin1String("locked"))
        m_grid->column("CodClient").setLocked(true);
    else if (why == QLatin1String("readonly"))
        m_grid->setAllowUpdate(false);
    else if (why == QLatin1String("refused"))
        connect(m_grid.get(), &DbGrid::beforeColEdit, this, [target](int col, int &cancel) { cancel = col == target; });
    // From here on, any warning whose text matches "edit" fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("edit")));
    if (byTab) {
        typeInCell(1, "Client", "Zeta");
        QTest::keyClick(editor(), Qt::Key_Tab);
        QCOMPARE(m_grid->col(), target);
    } else {
        clickCell(1, "CodClient");
        // editCurrentCell returns true only in the editable case, where why is empty.
        QCOMPARE(m_grid->editCurrentCell(), why.isEmpty());
    }
    QCOMPARE(m_grid->row(), 1);
    QCOMPARE(editor() != nullptr, why.isEmpty());
}

void tst_grid::leavingAnEditedRowWritesItOnce()
{
    // Tab moves within row 2 and commits only the cell, so Jurnal stays empty. Down off the row
    // then writes it once with both cells: two afterColUpdate calls, one afterUpdate, one Jurnal
    // row, and "7,5" read with a decimal comma as 7.5. Moving up and back down without a change
    // writes nothing more.
    int after = 0, colUpdates = 0;
    connect(m_grid.get(), &DbGrid::afterUpdate, this, [&]() { ++after; });
    connect(m_grid.get(), &DbGrid::afterColUpdate, this, [&](int) { ++colUpdates; });
    typeInCell(2, "Client", "Epsilon");
    QTest::keyClick(editor(), Qt::Key_Tab);
    QCOMPARE(m_grid->row(), 2);
    QCOMPARE(db("SELECT COUNT(*) FROM Jurnal").toInt(), 0);
    typeInCell(2, "Cant", "7,5");
    QTest::keyClick(editor(), Qt::Key_Down);
    QCOMPARE(m_grid->row(), 3);
    QCOMPARE(colUpdates, 2);
    QCOMPARE(after, 1);
    QCOMPARE(db("SELECT COUNT(*) FROM Jurnal").toInt(), 1);
    QCOMPARE(db("SELECT Client FROM Comenzi WHERE ID = 3").toString(), QString("Epsilon"));
    QCOMPARE(db("SELECT Cant FROM Comenzi WHERE ID = 3").toDouble(), 7.5);
    QTest::keyClick(m_grid->view(), Qt::Key_Up);
    QTest::keyClick(m_grid->view(), Qt::Key_Down);
    QCOMPARE(db("SELECT COUNT(*) FROM Jurnal").toInt(), 1);
}

void tst_grid::newRowLineInsertsWithTheNextKey()
{
    // With adding allowed, the model shows a sixth line headed "*". Typing into it raises
    // beforeInsert once and makes it the sixth record. Down inserts it and afterInsert follows; ID
    // 6, the next INTEGER PRIMARY KEY after 5, is read back into the model, and the grid stands on
    // a new empty line.
    m_grid->setAllowAddNew(true);
    int beforeInsert = 0, afterInsert = 0;
    connect(m_grid.get(), &DbGrid::beforeInsert, this, [&](int &) { ++beforeInsert; });
    connect(m_grid.get(), &DbGrid::afterInsert, this, [&]() { ++afterInsert; });
    QCOMPARE(m_grid->view()->model()->rowCount(), 6);
    QCOMPARE(m_grid->view()->model()->headerData(5, Qt::Vertical).toString(), QString("*"));
    typeInCell(5, "Client", "Nou");
    QCOMPARE(beforeInsert, 1);
    QCOMPARE(m_grid->rowCount(), 6);
    QTest::keyClick(editor(), Qt::Key_Down);
    QCOMPARE(afterInsert, 1);
    QCOMPARE(db("SELECT COUNT(*) FROM Comenzi").toInt(), 6);
    QCOMPARE(db("SELECT ID FROM Comenzi WHERE Client = 'Nou'").toInt(), 6);
    QCOMPARE(m_grid->recordsetModel()->value(5, m_grid->column("ID").index()).toInt(), 6);
    QVERIFY(m_grid->isNewRowLine());
    // Leaving a new line that got no value adds nothing.
    clickCell(6, "Client");
    // The key opens the new line's editor, Escape drops the typing and Up leaves the line, so no
    // record is added.
    QTest::keyClick(m_grid->view(), 'x');
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTest::keyClick(m_grid->view(), Qt::Key_Up);
    QCOMPARE(db("SELECT COUNT(*) FROM Comenzi").toInt(), 6);
    QCOMPARE(m_grid->rowCount(), 6);
}

void tst_grid::deleteAsksAndNoKeepsTheRow()
{
    RecordingPresenter presenter;
    m_grid->setAllowDelete(true);
    // The answers are used in order: No at the first Delete keeps ID 2, Yes at the second deletes
    // it.
    presenter.answers = {vbNo, vbYes};
    clickCell(1, "Client");
    // The current row's bookmark is selected so that Delete acts on it.
    m_grid->selectBookmark(m_grid->bookmark());
    QTest::keyClick(m_grid->view(), Qt::Key_Delete);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown[0].extended);
    QCOMPARE(m_grid->rowCount(), 5);
    QCOMPARE(db("SELECT COUNT(*) FROM Comenzi WHERE ID = 2").toInt(), 1);
    QTest::keyClick(m_grid->view(), Qt::Key_Delete);
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(m_grid->rowCount(), 4);
    QCOMPARE(db("SELECT COUNT(*) FROM Comenzi WHERE ID = 2").toInt(), 0);
    QCOMPARE(shownIds(), QList<int>({1, 3, 4, 5}));
}

void tst_grid::refusedWriteRaisesErrorAndKeepsTheRow()
{
    RecordingPresenter presenter;
    QList<int> codes;
    // Setting response to 0 keeps the grid from showing its own message, as the empty presenter
    // shows. The code recorded is RowNotWritten, because the CHECK on Cant refuses -1.
    connect(m_grid.get(), &DbGrid::error, this, [&](DbGridError &e) { codes.append(e.dataError); e.response = 0; });
    typeInCell(0, "Cant", "-1");
    QTest::keyClick(editor(), Qt::Key_Down);
    QCOMPARE(codes, QList<int>({DbGridError::RowNotWritten}));
    QCOMPARE(presenter.shown.size(), 0);
    QCOMPARE(m_grid->row(), 0);
    // The refused row stays current and dirty, and the file keeps Cant 1.
    QVERIFY(m_grid->rowDirty());
    QCOMPARE(db("SELECT Cant FROM Comenzi WHERE ID = 1").toDouble(), 1.0);
    // A value that is not a number never reaches the row; the grid's own message is shown.
    disconnect(m_grid.get(), &DbGrid::error, this, nullptr);
    // Escape drops the refused change before the next typing.
    QTest::keyClick(m_grid->view(), Qt::Key_Escape);
    typeInCell(0, "Cant", "abc");
    QTest::keyClick(editor(), Qt::Key_Down);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(editor());
    QCOMPARE(m_grid->row(), 0);
}

// An amount beyond the money range, a whole number beyond its column, or a handler that fails on
// the value: the commit reports it as every grid error, keeps the editor and the stored row, and
// Down and closing the window both survive it.
void tst_grid::valueBeyondItsColumnIsReportedAndKeepsTheEditor_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("throwingHandler");
    // Rows: an amount beyond the Currency range, the same written with an exponent, a 20-digit
    // whole number beyond the 64-bit range, and a valid Cant whose afterColUpdate handler throws.
    QTest::newRow("money beyond range") << "Valoare" << "1000000000000000" << false;
    QTest::newRow("money exponent") << "Valoare" << "1e300" << false;
    QTest::newRow("whole number beyond 64 bits") << "Nr" << "99999999999999999999" << false;
    QTest::newRow("handler fails") << "Cant" << "7" << true;
}

void tst_grid::valueBeyondItsColumnIsReportedAndKeepsTheEditor()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, throwingHandler);
    RecordingPresenter presenter;
    if (throwingHandler)
        connect(m_grid.get(), &DbGrid::afterColUpdate, this, [](int) { throw TvError(6, QStringLiteral("Overflow")); });
    // The stored value is read first so the file can be shown unchanged after the refusal.
    const Value before = db(QStringLiteral("SELECT %1 FROM Comenzi WHERE ID = 1").arg(field));
    typeInCell(0, field, typed);
    QTest::keyClick(editor(), Qt::Key_Down);
    // Exactly one message is shown; the editor keeps the typed text and the grid stays on row 0.
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(editor());
    QCOMPARE(editor()->text(), typed);
    QCOMPARE(m_grid->row(), 0);
    QCOMPARE(db(QStringLiteral("SELECT %1 FROM Comenzi WHERE ID = 1").arg(field)), before);
    // Closing asks about the pending edit; No keeps the window with the editor.
    presenter.answers = {vbNo};
    // finishBeforeClose raises the message count from one to three, the last being the question;
    // No makes it return false and keeps the window.
    QVERIFY(!m_grid->finishBeforeClose());
    QCOMPARE(presenter.shown.size(), 3);
    QCOMPARE(presenter.shown.last().prompt,
             QStringLiteral("Modificarile randului curent nu au fost salvate. Inchideti fereastra fara ele?"));
    if (throwingHandler)
        disconnect(m_grid.get(), &DbGrid::afterColUpdate, this, nullptr);
}

void tst_grid::dropDownPickWritesTheNameAndGivesTheCode()
{
    DbDropDown dd;
    // The drop-down shows Nume and gives back Cod, ordered by name: Alfa SRL, Beta SA, Gama SRL.
    dd.setRecordset(m_cn.query("SELECT Cod, Nume FROM Clienti ORDER BY Nume"), "Nume", "Cod");
    m_grid->column("Client").setDropDown(&dd);
    Value code, name;
    // rowPicked passes the code and the name; the handler copies the code into CodClient, so both
    // columns change together.
    connect(&dd, &DbDropDown::rowPicked, this, [&](const Value &c, const Value &n) {
        code = c;
        name = n;
        m_grid->column("CodClient").setValue(c);
    });
    clickCell(3, "Client");
    QTest::keyClick(m_grid->view(), Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(m_grid->view()->indexWidget(m_grid->view()->currentIndex()));
    QVERIFY(combo);
    QCOMPARE(combo->model()->columnCount(), 2);
    // Its headings are words, not the query's column names.
    QCOMPARE(combo->model()->headerData(0, Qt::Horizontal).toString(), QString("Denumire"));
    QCOMPARE(combo->model()->headerData(1, Qt::Horizontal).toString(), QString("Cod"));
    // From index 0, pickNext selects Beta SA, code C2, and the Client column takes the name.
    combo->setCurrentIndex(0);
    GridDriver::pickNext(combo);
    QCOMPARE(code.toString(), QString("C2"));
    QCOMPARE(name.toString(), QString("Beta SA"));
    QCOMPARE(m_grid->column("Client").value().toString(), QString("Beta SA"));
    // Down writes row 3, which is ID 4, with both values.
    QTest::keyClick(m_grid->view(), Qt::Key_Down);
    QCOMPARE(db("SELECT Client || '/' || CodClient FROM Comenzi WHERE ID = 4").toString(), QString("Beta SA/C2"));
}

void tst_grid::numberFormatsFollowTheLocale()
{
    // ID 1's 1234.5 in each format, with "." between thousands and "," before decimals. "Standard"
    // groups with two decimals, "Fixed" gives two decimals without grouping, and "#,###0.000"
    // groups with three decimals.
    DbGridColumn &c = m_grid->column("Valoare");
    c.setNumberFormat("Standard");
    QCOMPARE(c.text(), QString("1.234,50"));
    c.setNumberFormat("Fixed");
    QCOMPARE(c.text(), QString("1234,50"));
    c.setNumberFormat("#,###0.000");
    QCOMPARE(c.text(), QString("1.234,500"));
    QCOMPARE(m_grid->view()->model()->index(0, c.index()).isValid(), true);
    // A width of 1500 comes out as a 100-pixel column.
    c.setWidth(1500);
    QCOMPARE(m_grid->view()->columnWidth(c.index()), 100);
    c.setVisible(false);
    QVERIFY(m_grid->view()->isColumnHidden(c.index()));
    c.setCaption("Suma");
    QCOMPARE(m_grid->view()->model()->headerData(c.index(), Qt::Horizontal).toString(), QString("Suma"));
    // Settings stay with the field when the grid is bound again.
    m_grid->setDataSource(m_cn.query("SELECT ID, Valoare FROM Comenzi"));
    QCOMPARE(m_grid->column("Valoare").caption(), QString("Suma"));
    QCOMPARE(m_grid->column("valoare").numberFormat(), QString("#,###0.000"));
}

// Every column can be read: at least as wide as its caption and its texts as they are shown (a
// format set after the data counts), a wider width the window set is kept, and so is a width the
// user dragged.
void tst_grid::columnsFitCaptionAndContent_data()
{
    // A twips of -1 sets no width. "fit" expects room for the caption and the widest value plus 4
    // pixels, "set" the 400 pixels that 6000 gives, and "dragged" the 30 pixels the header section
    // was resized to. A set width of 300, 20 pixels, is too narrow and gets widened.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("twips");
    QTest::addColumn<bool>("dragged");
    QTest::addColumn<QString>("expectWidth");   // "fit", "set" or "dragged"
    QTest::newRow("long caption") << "Valoare totala a comenzii" << "" << -1.0 << false << "fit";
    QTest::newRow("format after data") << "Valoare" << "#,###0.000" << -1.0 << false << "fit";
    QTest::newRow("narrow set width") << "Valoare totala" << "Standard" << 300.0 << false << "fit";
    QTest::newRow("wide set width") << "V" << "" << 6000.0 << false << "set";
    QTest::newRow("dragged by the user") << "Valoare totala a comenzii" << "" << -1.0 << true << "dragged";
}

void tst_grid::columnsFitCaptionAndContent()
{
    QFETCH(QString, caption);
    QFETCH(QString, format);
    QFETCH(double, twips);
    QFETCH(bool, dragged);
    QFETCH(QString, expectWidth);
    // ID 3's 98765432.125 becomes the widest value, the one the width is checked against.
    m_cn.execute("UPDATE Comenzi SET Valoare = 98765432.125 WHERE ID = 3");
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT * FROM Comenzi"));
    DbGridColumn &c = m_grid->column("Valoare");
    QHeaderView *header = m_grid->view()->horizontalHeader();
    // The drag comes before the width, caption and format are set, and must survive all three.
    if (dragged)
        header->resizeSection(c.index(), 30);
    if (twips >= 0)
        c.setWidth(twips);
    c.setCaption(caption);
    c.setNumberFormat(format);
    const int width = m_grid->view()->columnWidth(c.index());
    if (expectWidth == "dragged") {
        QCOMPARE(width, 30);
        return;
    }
    if (expectWidth == "set") {
        QCOMPARE(width, 400);
        return;
    }
    const QFontMetrics fm(m_grid->view()->font());
    // A margin of 4 pixels is required beside the value measured in the view's font and beside the
    // caption measured in the header's.
    QVERIFY2(width >= fm.horizontalAdvance(c.format(Value(98765432.125))) + 4, qPrintable(QString::number(width)));
    QVERIFY2(width >= QFontMetrics(header->font()).horizontalAdvance(caption) + 4, qPrintable(QString::number(width)));
    // A wider value written later widens the column; a narrower one leaves it.
    c.setValue(Value(123456789012.5));
    QVERIFY(m_grid->view()->columnWidth(c.index()) >= fm.horizontalAdvance(c.format(Value(123456789012.5))) + 4);
    const int widened = m_grid->view()->columnWidth(c.index());
    // 1 is narrower than what the column already holds, so the width stays as widened.
    c.setValue(Value(1));
    QCOMPARE(m_grid->view()->columnWidth(c.index()), widened);
}

void tst_grid::columnChangesApplyWhenTheOutermostEnds()
{
    m_cn.execute("UPDATE Comenzi SET Valoare = 98765432.125 WHERE ID = 3");
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT * FROM Comenzi"));
    DbGridColumn &valoare = m_grid->column("Valoare");
    DbGridColumn &client = m_grid->column("Client");
    QTableView *view = m_grid->view();
    const auto caption = [&](const DbGridColumn &c) {
        return view->model()->headerData(c.index(), Qt::Horizontal).toString();
    };
    {
        // ColumnChanges nest: changes made under the inner one wait until the outer one ends. Then
        // the column is hidden, the caption and format apply, and the width is fitted to the new
        // caption and to 98765432.125 with three decimals.
        const DbGrid::ColumnChanges outer(m_grid.get());
        {
            const DbGrid::ColumnChanges inner(m_grid.get());
            client.setVisible(false);
            valoare.setCaption("Valoare totala a comenzii in lei");
            valoare.setNumberFormat("#,##0.000");
        }
        // Still shown, at its width, until the outermost ends.
        QVERIFY(!view->isColumnHidden(client.index()));
    }
    QVERIFY(view->isColumnHidden(client.index()));
    QCOMPARE(caption(valoare), QString("Valoare totala a comenzii in lei"));
    const QFontMetrics fm(view->font());
    QVERIFY(view->columnWidth(valoare.index()) >= fm.horizontalAdvance(valoare.format(Value(98765432.125))) + 4);
    QVERIFY(view->columnWidth(valoare.index())
            >= QFontMetrics(view->horizontalHeader()->font()).horizontalAdvance(caption(valoare)) + 4);

    // Without fitting, the columns are shown and retitled but keep their widths.
    const int before = view->columnWidth(valoare.index());
    {
        // The false argument turns fitting off, so the column is shown again and takes nine
        // decimals but keeps its width.
        const DbGrid::ColumnChanges changes(m_grid.get(), false);
        client.setVisible(true);
        valoare.setNumberFormat("#,##0.000000000");
    }
    QVERIFY(!view->isColumnHidden(client.index()));
    QCOMPARE(view->columnWidth(valoare.index()), before);
}

// The widths of texts are kept between fits: a bigger font measures them anew.
void tst_grid::refitMeasuresInTheFontOfTheMoment()
{
    m_cn.execute("UPDATE Comenzi SET Valoare = 98765432.125 WHERE ID = 3");
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT * FROM Comenzi"));
    DbGridColumn &c = m_grid->column("Valoare");
    m_grid->resize(1600, 400);   // room for the wider column
    c.setCaption("V");
    QTableView *view = m_grid->view();
    // small is only quoted in the failure message.
    const int small = view->columnWidth(c.index());
    QFont big = view->font();
    // Two and a half times the point size. Setting the same caption again makes the grid fit anew,
    // and the width must hold the value measured in the bigger font.
    big.setPointSizeF(big.pointSizeF() * 2.5);
    view->setFont(big);
    c.setCaption("V");
    QVERIFY2(view->columnWidth(c.index()) >= QFontMetrics(big).horizontalAdvance(c.format(Value(98765432.125))) + 4,
             qPrintable(QString("%1 after %2").arg(view->columnWidth(c.index())).arg(small)));
}

void tst_grid::groupingSortsByTheStrip_data()
{
    // Rows: the grouped fields, SortType, the sort text and the ID order that follows. SortType 2
    // adds DESC to each field, 1 sorts ascending, and 0 leaves no sort and the original order.
    // Traced for Nr, Data descending: Nr 3 is ID 4; Nr 2 gives ID 5 (9 January) before ID 2; Nr 1
    // gives ID 3 (7 January) before ID 1. Ascending by Nr, the ties keep ID order: 1, 3, 2, 5, 4.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("sortType");
    QTest::addColumn<QString>("sortText");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("Nr, Data descending") << QStringList{"Nr", "Data"} << 2 << "[Nr] DESC, [Data] DESC"
                                         << QList<int>{4, 5, 2, 3, 1};
    QTest::newRow("Nr ascending") << QStringList{"Nr"} << 1 << "[Nr]" << QList<int>{1, 3, 2, 5, 4};
    QTest::newRow("text ignores case") << QStringList{"Client"} << 1 << "[Client]" << QList<int>{2, 5, 1, 4, 3};
    QTest::newRow("no sorting") << QStringList{"Nr"} << 0 << "" << QList<int>{1, 2, 3, 4, 5};
}

void tst_grid::groupingSortsByTheStrip()
{
    QFETCH(QStringList, fields);
    QFETCH(int, sortType);
    QFETCH(QString, sortText);
    QFETCH(QList<int>, ids);
    extTDBGrid ext;
    // The extTDBGrid on the stack is attached to the grid; its sort text and the grid's sort must
    // agree.
    ext.setTDBGrid(m_grid.get());
    ext.setSortType(sortType);
    m_grid->setGroupingVisible(true);
    // Columns are grouped in the order listed, which becomes the order of the sort.
    for (const QString &f : fields)
        m_grid->groupColumn(m_grid->column(f).index());
    QCOMPARE(ext.sortText(), sortText);
    QCOMPARE(m_grid->sort(), sortText);
    QCOMPARE(shownIds(), ids);
}

void tst_grid::droppedHeadingsSortAndLastOneOutRestoresOrder()
{
    RecordingPresenter presenter;
    extTDBGrid ext;
    // A new extTDBGrid starts at SortType 1, and a resize to 200 by 200 leaves it 41 by 29.
    QCOMPARE(ext.SortType(), 1);
    ext.resize(200, 200);
    QCOMPARE(ext.size(), QSize(41, 29));
    ext.setTDBGrid(m_grid.get());
    m_grid->setGroupingVisible(true);
    auto *area = m_grid->findChild<DbGridGroupArea *>();
    QVERIFY(area);
    // Imitates a header dragged onto the group area: a drag-enter near its right edge, which must
    // be accepted, then a drop at the same point. The events do not own the mime data, so it is
    // deleted here after both.
    auto drop = [&](int column, bool fromArea) {
        QMimeData *md = DbGridHeader::columnMimeData(column, fromArea);
        QDragEnterEvent enter(QPoint(area->width() - 4, 4), Qt::MoveAction, md, Qt::LeftButton, {});
        QCoreApplication::sendEvent(area, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropEvent(QPointF(area->width() - 4, 4), Qt::MoveAction, md, Qt::LeftButton, {});
        QCoreApplication::sendEvent(area, &dropEvent);
        delete md;
    };
    // Sorted by Client with case ignored, the order is Alfa, alfa2, beta, Delta, gamma.
    drop(m_grid->column("Client").index(), false);
    QCOMPARE(ext.sortText(), QString("[Client]"));
    QCOMPARE(shownIds(), QList<int>({2, 5, 1, 4, 3}));
    // A changed row is written before the order changes.
    typeInCell(0, "Cant", "9");
    // Row 0 is now ID 2, so its Cant of 9 must be in the file once the second drop has changed the
    // order.
    drop(m_grid->column("Nr").index(), false);
    QCOMPARE(db("SELECT Cant FROM Comenzi WHERE ID = 2").toDouble(), 9.0);
    QCOMPARE(ext.sortText(), QString("[Client], [Nr]"));
    // Ungrouping takes a field out of the sort text. With the last one out there is no sort and
    // the rows return to ID order, with no message at any step.
    m_grid->ungroupColumn(m_grid->column("Client").index());
    QCOMPARE(ext.sortText(), QString("[Nr]"));
    m_grid->ungroupColumn(m_grid->column("Nr").index());
    QCOMPARE(ext.sortText(), QString());
    QCOMPARE(m_grid->sort(), QString());
    QCOMPARE(shownIds(), QList<int>({1, 2, 3, 4, 5}));
    QCOMPARE(presenter.shown.size(), 0);
}

void tst_grid::printSelectedRowsWithHeaderAndFooterOnEveryPage()
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    // 150 added rows, Client100 to Client249, make the list run over more than one page.
    for (int i = 0; i < 150; ++i)
        m_cn.execute("INSERT INTO Comenzi (Nr, Data, Client, Valoare, Cant) VALUES (?, '2024-02-01', ?, 1, 1)",
                     {Value(100 + i), Value(QString("Client%1").arg(100 + i))});
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT ID, Nr, Client FROM Comenzi"));
    // Fetches every row so each has a bookmark to select. Every row but row 7 is selected, and row
    // 7's client name is kept to check that it is not printed.
    m_grid->recordsetModel()->ensureFetched(m_grid->rowCount() - 1);
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (r != 7)
            m_grid->selectBookmark(m_grid->recordsetModel()->recordset().bookmarkAt(r));
    const QString skipped = m_grid->recordsetModel()->value(7, 2).toString();
    DbGridPrintInfo &pi = m_grid->printInfo();
    // The header's letters are spaced, so each page is checked with the spaces removed. The \p in
    // the footer becomes the page number, checked on each page as "Pagina: n".
    pi.pageHeader = "R A P O R T";
    pi.pageHeaderFont.setBold(true);
    pi.pageFooter = "Editat de Vendral       \\tPagina: \\p";
    const QString pdf = TestSupport::tempDir() + "/rows.pdf";
    QVERIFY(m_grid->printSelectedRowsToPdf(pdf));
    QProcess p;
    // With -layout, pdftotext keeps columns apart and writes a form feed between pages; empty
    // pages at the end are dropped before counting.
    p.start(pdftotext, {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QStringList pages = text.split(QChar('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QVERIFY2(pages.size() >= 2, qPrintable(text.left(500)));
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY2(QString(pages[i]).remove(' ').contains("RAPORT"), qPrintable(pages[i]));
        QVERIFY2(pages[i].contains(QString("Pagina: %1").arg(i + 1)), qPrintable(pages[i]));
        QVERIFY2(pages[i].contains("Editat de Vendral"), qPrintable(pages[i]));
        QVERIFY2(pages[i].contains("Client"), qPrintable(pages[i]));
    }
    QVERIFY(text.contains("Client249"));
    // The name must end at a space or a line end, so a longer name that begins with it does not
    // count as a match.
    QVERIFY(!text.contains(skipped + " ") && !text.contains(skipped + "\n"));
}

// Runs pdftotext on the file and returns the text of each page, empty trailing pages dropped. If
// the process does not finish within 30 seconds, or cannot start, the list is empty; callers skip
// first when pdftotext is missing.
QStringList tst_grid::pdfPages(const QString &pdf) const
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    if (!p.waitForFinished(30000))
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

void tst_grid::longPrintRepeatsHeadingsAndNumbersPages_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("headings on every page") << true << false;
    QTest::newRow("headings on every landscape page") << true << true;
    QTest::newRow("headings once") << false << false;
}

// A long selection: the column headings lead every page (or only the first), the header numbers
// the pages out of their count, and typed markup and placeholders in it print as text.
void tst_grid::longPrintRepeatsHeadingsAndNumbersPages()
{
    QFETCH(bool, repeat);
    QFETCH(bool, landscape);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    // 300 rows, Firma1000 to Firma1299. Selecting from row 5 on takes only these, as the absence
    // of Delta and alfa2 at the end confirms.
    for (int i = 0; i < 300; ++i)
        m_cn.execute("INSERT INTO Comenzi (Nr, Data, Client, Valoare, Cant) VALUES (?, '2024-02-01', ?, 1, 1)",
                     {Value(1000 + i), Value(QString("Firma%1").arg(1000 + i))});
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT ID, Nr, Client, Valoare, Cant FROM Comenzi"));
    m_grid->column("Client").setCaption("DenumireClient");
    m_grid->column("Nr").setCaption("NrComanda");
    m_grid->column("ID").setVisible(false);
    // A narrow column whose caption is one word: the caption widens it rather than break inside
    // the word, as a caption of several words breaks only between them.
    m_grid->column("Cant").setCaption("InLei");
    // 150 is a 10-pixel column at the ratio the width tests show, narrower than "InLei".
    m_grid->column("Cant").setWidth(150);
    m_grid->column("Valoare").setCaption("Valoare totala");
    m_grid->column("Valoare").setWidth(300);
    m_grid->recordsetModel()->ensureFetched(m_grid->rowCount() - 1);
    for (int r = 5; r < m_grid->rowCount(); ++r)
        m_grid->selectBookmark(m_grid->recordsetModel()->recordset().bookmarkAt(r));
    DbGridPrintInfo &pi = m_grid->printInfo();
    pi.repeatColumnHeaders = repeat;
    pi.landscape = landscape;
    // "<b>" and "{{Pagina}}" must print as typed, while \p and \P give the page number and the
    // page count, checked as "Pagina i din n".
    pi.pageHeader = "<b>Lista</b> {{Pagina}}\\tComenzi\\tPagina \\p din \\P";
    const QString pdf = TestSupport::tempDir() + "/long.pdf";
    QVERIFY(m_grid->printSelectedRowsToPdf(pdf));
    const QStringList pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(pages.join('|').left(500)));
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages[i];
        QVERIFY2(page.contains(QString("Pagina %1 din %2").arg(i + 1).arg(pages.size())), qPrintable(page));
        QVERIFY2(page.contains("<b>Lista</b> {{Pagina}}"), qPrintable(page));
        // A page has the heading when both captions are on it. Each heading word appears once, and
        // "Valoare" and "totala" are counted as whole words because that caption may break between
        // them.
        const bool heading = page.contains("DenumireClient") && page.contains("NrComanda");
        QCOMPARE(heading, repeat || i == 0);
        QCOMPARE(page.count("DenumireClient"), heading ? 1 : 0);
        QCOMPARE(page.count("InLei"), heading ? 1 : 0);
        QCOMPARE(page.count(QRegularExpression("\\bValoare\\b")), heading ? 1 : 0);
        QCOMPARE(page.count(QRegularExpression("\\btotala\\b")), heading ? 1 : 0);
    }
    // The heading leads the page: no row is printed above it.
    if (repeat)
        for (const QString &page : pages)
            QVERIFY2(!page.left(page.indexOf("DenumireClient")).contains("Firma"), qPrintable(page));
    const QString all = pages.join('\n');
    QVERIFY(all.contains("Firma1000") && all.contains("Firma1299"));
    QVERIFY(!all.contains("Delta") && !all.contains("alfa2"));
}

// The row-number column is measured only when the count of digits changes; it still fits the
// last number when the list grows long, and the numbers still take clicks.
void tst_grid::rowNumbersStayWholeAsRowsArrive()
{
    QHeaderView *rows = m_grid->view()->verticalHeader();
    // Both the header's width and its size hint must hold the number's text in the header's font.
    const auto fits = [&](int number) {
        const int text = rows->fontMetrics().horizontalAdvance(QString::number(number));
        return rows->width() >= text && rows->sizeHint().width() >= text;
    };
    QCOMPARE(m_grid->rowCount(), 5);
    QVERIFY(fits(5));
    const int narrow = rows->width();
    // Inserts IDs 6 to 12000 with a recursive CTE, so the last row number has five digits where it
    // had one.
    m_cn.executeScript("WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 12000)"
                       " INSERT INTO Comenzi (ID, Nr, Client, Valoare, Cant) SELECT i, i, 'C' || i, i, 1 FROM n;");
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT * FROM Comenzi"));
    // Scrolling to the bottom, with events processed, brings the view to the last row before the
    // header is measured.
    m_grid->view()->scrollToBottom();
    QCoreApplication::processEvents();
    QCOMPARE(m_grid->rowCount(), 12000);
    QVERIFY(fits(12000));
    QVERIFY(rows->width() > narrow);

    // The row header must still take clicks and highlight its sections.
    QVERIFY(rows->sectionsClickable());
    QVERIFY(rows->highlightSections());
}

// A read-only list of 2,500 rows, more than the model announces in one batch, shown with whole-row
// selection as the list windows show theirs; returns the SQL count of its rows.
int tst_grid::openLongList(int last)
{
    // Adds IDs 6 to last, so with init's five rows the count equals last, 2500 by default. Nr is
    // (i * 37) % 1000, and Client is "R" followed by five zero-padded digits, which the print
    // tests' line pattern matches.
    m_cn.execute("WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                 " INSERT INTO Comenzi (ID, Nr, Client, Valoare, Cant)"
                 " SELECT i, (i * 37) % 1000, printf('R%05d', i), i * 1.25, 1 FROM n;", {Value(last)});
    m_grid->setSelectRows(true);
    // A read-only recordset (query, not queryUpdatable) ordered by ID, shown with whole-row
    // selection.
    m_grid->setDataSource(m_cn.query("SELECT ID, Client, Nr FROM Comenzi ORDER BY ID"));
    return db("SELECT COUNT(*) FROM Comenzi").toInt();
}

void tst_grid::theLastRowIsReachedBeyondOneBatch_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+End") << "ctrl-end";
    QTest::newRow("the scroll bar's end") << "scroll-bar";
    QTest::newRow("the last row by number") << "set-row";
}

// However the user goes to the end of a long list, it is the list's last row, not the last of
// the rows the view had been told of so far.
void tst_grid::theLastRowIsReachedBeyondOneBatch()
{
    QFETCH(QString, how);
    const int count = openLongList();
    const int lastId = db("SELECT MAX(ID) FROM Comenzi").toInt();
    QTableView *view = m_grid->view();
    // The grid counts every row, even if the view has been told of only one batch.
    QCOMPARE(m_grid->rowCount(), count);
    const int idCol = m_grid->column("ID").index();
    if (how == "ctrl-end") {
        view->setFocus();
        // Ctrl+End must land on the last row, whose ID is MAX(ID).
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(m_grid->row(), count - 1);
        QCOMPARE(m_grid->recordsetModel()->value(m_grid->row(), idCol).toInt(), lastId);
    } else if (how == "scroll-bar") {
        // Setting the scroll bar to its maximum must bring the last model row into the viewport.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QModelIndex last = view->model()->index(count - 1, idCol);
        QVERIFY(last.isValid());
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(last)));
        QCOMPARE(view->model()->data(last).toInt(), lastId);
    } else {
        // setRow succeeds on the last row and stands on MAX(ID).
        QVERIFY(m_grid->setRow(m_grid->rowCount() - 1));
        QCOMPARE(m_grid->recordsetModel()->value(m_grid->row(), idCol).toInt(), lastId);
    }
}

void tst_grid::printAndSelectAllTakeEveryRow_data()
{
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("nothing selected") << false;
    QTest::newRow("Ctrl+A") << true;
}

// A print of a long list with nothing selected, and one of the whole list selected with Ctrl+A,
// hold every row of it: as many as SQL counts, their numbers adding up to SQL's sum.
void tst_grid::printAndSelectAllTakeEveryRow()
{
    QFETCH(bool, selectAll);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    const int count = openLongList();
    if (selectAll) {
        m_grid->view()->setFocus();
        QTest::keyClick(m_grid->view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_grid->selBookmarks().size(), count);
    }
    const QString pdf = TestSupport::tempDir() + "/lista.pdf";
    QVERIFY(m_grid->printSelectedRowsToPdf(pdf));
    const QStringList pages = pdfPages(pdf);
    QVERIFY(pages.size() > 1);
    // Matches a printed line of ID, Client and Nr. The name part takes both the R-numbered rows
    // and init's five one-word clients. The distinct IDs show that no row is printed twice, and
    // the Nr values must add up to SQL's sum.
    static const QRegularExpression row(R"(^\s*(\d+)\s+(R\d{5}|[A-Za-z]\w*)\s+(\d+)\s*$)");
    int printed = 0;
    qint64 sum = 0;
    QSet<int> ids;
    for (const QString &page : pages)
        for (const QString &line : page.split('\n'))
            if (const auto m = row.match(line); m.hasMatch()) {
                ++printed;
                ids.insert(m.captured(1).toInt());
                sum += m.captured(3).toLongLong();
            }
    QCOMPARE(printed, count);
    QCOMPARE(ids.size(), count);
    QCOMPARE(sum, db("SELECT SUM(Nr) FROM Comenzi").toLongLong());
}

void tst_grid::longPrintHoldsNoRowsAndEqualsTheFullLayout_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("repeatFooters");
    QTest::newRow("nothing selected, footer on every page") << "none" << true;
    QTest::newRow("Ctrl+A, footer under the list") << "all" << false;
    QTest::newRow("every other row, footer on every page") << "every other" << true;
}

// A print of a few thousand rows holds none of them as records while it is built, and comes out
// page for page as the report laid out whole, with every page found by laying it out, gives it.
void tst_grid::longPrintHoldsNoRowsAndEqualsTheFullLayout()
{
    QFETCH(QString, rows);
    QFETCH(bool, repeatFooters);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    // 3500 rows. The Client footer shows "TOTAL" and the Nr footer a sum.
    const int count = openLongList(3500);
    m_grid->column("Client").setFooterText("TOTAL");
    m_grid->column("Nr").setFooterTotal(true);
    DbGridPrintInfo &pi = m_grid->printInfo();
    pi.repeatColumnFooters = repeatFooters;
    pi.pageHeader = "Comenzi\\t\\tPagina \\p din \\P";
    pi.pageFooter = "Editat de Vendral";
    qint64 sum = db("SELECT SUM(Nr) FROM Comenzi").toLongLong();
    int printed = count;
    // "none" prints every row. "every other" selects rows 0, 2, 4 and so on, 1750 of 3500, adding
    // up their Nr as it goes.
    if (rows == "all") {
        m_grid->view()->setFocus();
        QTest::keyClick(m_grid->view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_grid->selBookmarks().size(), count);
    } else if (rows == "every other") {
        m_grid->recordsetModel()->ensureFetched(count - 1);
        sum = 0;
        printed = 0;
        for (int r = 0; r < count; r += 2, ++printed) {
            m_grid->selectBookmark(m_grid->recordsetModel()->recordset().bookmarkAt(r));
            sum += m_grid->recordsetModel()->value(r, m_grid->column("Nr").index()).toLongLong();
        }
    }

    // Resets the peak of rows held and takes the current count; after printing, the peak must not
    // have risen above it.
    ReportBuilder::resetRowsPeak();
    const qint64 held = ReportBuilder::rowsHeld();
    const QString pdf = TestSupport::tempDir() + "/randuri.pdf";
    QVERIFY(m_grid->printSelectedRowsToPdf(pdf));
    QCOMPARE(ReportBuilder::rowsPeak(), held);
    const QStringList pages = pdfPages(pdf);

    // With estimates off, the report is laid out whole; the scope guard turns them back on even if
    // a check returns early. The two PDFs must match page for page.
    ReportDocument::setEstimates(false);
    const auto estimates = qScopeGuard([] { ReportDocument::setEstimates(true); });
    const QString whole = TestSupport::tempDir() + "/intreg.pdf";
    QVERIFY(m_grid->printSelectedRowsToPdf(whole));
    const QStringList reference = pdfPages(whole);
    QVERIFY2(reference.size() > 20, qPrintable(QString::number(reference.size())));
    QCOMPARE(pages.size(), reference.size());
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY2(pages[p] == reference[p], qPrintable(QString("page %1:\n%2\n----\n%3").arg(p + 1).arg(pages[p], reference[p])));

    // Every row printed once, under the sum of the rows printed.
    static const QRegularExpression row(R"(^\s*(\d+)\s+(R\d{5}|[A-Za-z]\w*)\s+(\d+)\s*$)");
    int lines = 0;
    qint64 added = 0;
    for (const QString &page : pages)
        for (const QString &line : page.split('\n'))
            if (const auto m = row.match(line); m.hasMatch()) {
                ++lines;
                added += m.captured(3).toLongLong();
            }
    QCOMPARE(lines, printed);
    QCOMPARE(added, sum);
    // The footer line: TOTAL, then the sum with "." between thousands and an optional decimal
    // part. The dots are removed before the number is compared with the sum.
    const auto footer = QRegularExpression(R"(TOTAL\s+([\d.]+)(,\d+)?\s*$)", QRegularExpression::MultilineOption)
                            .match(pages.last());
    QVERIFY2(footer.hasMatch(), qPrintable(pages.last().right(400)));
    QCOMPARE(QString(footer.captured(1)).remove('.').toLongLong(), sum);
    // The first page's header gives the count of all pages.
    QCOMPARE(pages.first().contains("Pagina 1 din " + QString::number(pages.size())), true);
}

void tst_grid::anularePrintsAndWritesNothing_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("stage");
    // Each stage is the start of a progress text at which Anulare is pressed: reading rows,
    // preparing pages, writing pages. The last row presses nothing.
    QTest::newRow("PDF, reading the rows") << true << "In Progres";
    QTest::newRow("PDF, preparing the pages") << true << "Pregatire pagina";
    QTest::newRow("PDF, writing the pages") << true << "Pagina";
    QTest::newRow("printer, reading the rows") << false << "In Progres";
    QTest::newRow("printer, preparing the pages") << false << "Pregatire pagina";
    QTest::newRow("PDF, not stopped") << true << "";
}

// A long list printed shows the reports' progress box from its first row read to its last page
// written; "Anulare" at any stage prints nothing and leaves a PDF already there as it was.
void tst_grid::anularePrintsAndWritesNothing()
{
    QFETCH(bool, pdf);
    QFETCH(QString, stage);
    RecordingPresenter presenter;
    openLongList(8000);
    const QString path = TestSupport::tempDir() + "/anulare.pdf";
    QFile::remove(path);
    // For PDF output, a file holding "vechi" is put in place first; a cancelled print must leave
    // it as it was.
    if (pdf) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("vechi");
    }
    // Every text the box is given is told here, so a stage that passes between two redraws of
    // the box is seen and stopped all the same.
    QStringList seen;
    // Records each new text the progress box is given, and presses Anulare the first time a text
    // starts with the stage. startsWith is case-sensitive, so "Pregatire pagina" texts never count
    // as the "Pagina" stage.
    WidgetReportUi::setProgressObserver([&](const QString &text, QProgressDialog &box) {
        if (seen.isEmpty() || seen.last() != text)
            seen << text;
        if (!stage.isEmpty() && text.startsWith(stage) && !box.wasCanceled())
            FormDriver::pressAnulare(box);
    });
    // Clears the observer if a check returns early. It is also cleared right after printing, since
    // it holds seen and stage by reference.
    const auto restore = qScopeGuard([] { WidgetReportUi::setProgressObserver({}); });
    bool done = false;
    if (pdf) {
        done = m_grid->printSelectedRowsToPdf(path);
    } else {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        done = m_grid->printSelectedRows(&printer);
    }
    WidgetReportUi::setProgressObserver({});

    // The chosen stage must have been reached, or for the run that is not stopped a "Pagina n din"
    // text.
    QVERIFY2(!seen.filter(QRegularExpression("^" + (stage.isEmpty() ? QString("Pagina \\d+ din") : stage))).isEmpty(),
             qPrintable(seen.join('|')));
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
    // No message is shown and no progress dialog is left visible.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<QProgressDialog *>(w) && w->isVisible()));
    QFile file(path);
    if (stage.isEmpty()) {
        QVERIFY(done);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        // The rows are read, the pages prepared and written, in that order.
        const auto first = [&](const QString &text) {
            return seen.indexOf(QRegularExpression("^" + text));
        };
        // The first appearances must come in order: rows read, pages prepared, pages written.
        QVERIFY2(first("In Progres!") >= 0 && first("In Progres!") < first("Pregatire pagina \\d+")
                     && first("Pregatire pagina \\d+") < first("Pagina \\d+ din \\d+"),
                 qPrintable(seen.join('|')));
        return;
    }
    // A cancelled print returns false. The PDF keeps "vechi", and the printer's file is missing or
    // empty.
    QVERIFY(!done);
    if (pdf) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("vechi"));
    } else {
        QVERIFY(!file.exists() || file.size() == 0);
    }
}

void tst_grid::sortWaitsForARefusedRow_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("first row") << 0;
    QTest::newRow("another row") << 2;
}

// A row whose change was refused is neither written nor lost by a new order: the order waits.
void tst_grid::sortWaitsForARefusedRow()
{
    QFETCH(int, row);
    RecordingPresenter presenter;
    bool refuse = true;
    // The row write is refused while refuse is true.
    connect(m_grid.get(), &DbGrid::beforeUpdate, this, [&](int &cancel) { cancel = refuse ? 1 : 0; });
    extTDBGrid ext;
    ext.setTDBGrid(m_grid.get());
    m_grid->setGroupingVisible(true);
    const int id = m_grid->recordsetModel()->value(row, m_grid->column("ID").index()).toInt();
    typeInCell(row, "Client", "Omega");
    QTest::keyClick(editor(), Qt::Key_Down);
    QVERIFY(m_grid->rowDirty());
    // The grouping waits: no group is made and no sort set, and the order stays. The grid stays on
    // the dirty row with "Omega" unwritten, and setSort also returns false.
    m_grid->groupColumn(m_grid->column("Client").index());
    QVERIFY(m_grid->groupColumns().isEmpty());
    QCOMPARE(m_grid->sort(), QString());
    QCOMPARE(shownIds(), QList<int>({1, 2, 3, 4, 5}));
    QCOMPARE(m_grid->row(), row);
    QVERIFY(m_grid->rowDirty());
    QCOMPARE(m_grid->column("Client").value().toString(), QString("Omega"));
    QCOMPARE(db("SELECT COUNT(*) FROM Comenzi WHERE Client = 'Omega'").toInt(), 0);
    QVERIFY(!m_grid->setSort("[Nr]"));
    QCOMPARE(db("SELECT COUNT(*) FROM Comenzi WHERE Client = 'Omega'").toInt(), 0);
    // Once the row is accepted the order follows, with the change written.
    refuse = false;
    // Once the write is accepted, grouping writes the row and then sorts. Case-blind, "Omega"
    // comes after "gamma", so the changed row is last.
    m_grid->groupColumn(m_grid->column("Client").index());
    QCOMPARE(m_grid->sort(), QString("[Client]"));
    QVERIFY(!m_grid->rowDirty());
    QCOMPARE(db(QStringLiteral("SELECT Client FROM Comenzi WHERE ID = %1").arg(id)).toString(), QString("Omega"));
    QCOMPARE(shownIds().last(), id);
    QCOMPARE(presenter.shown.size(), 0);
}

// Whichever frame closes the window, a grid edit still open is written first; one that cannot
// be written is kept, window and all, unless the user drops it.
void tst_grid::closingTheWindowFinishesOrAsks()
{
    RecordingPresenter presenter;
    QMdiArea area;
    area.resize(900, 600);
    // The grid is moved into a form inside an MDI subwindow. With WA_DeleteOnClose off, a close
    // leaves the frame to be shown again.
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(m_grid.get());
    QMdiSubWindow *frame = area.addSubWindow(form);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(800, 500);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // Takes the grid out of the form before the area is destroyed, so the area does not delete a
    // grid m_grid still owns.
    const auto giveBack = qScopeGuard([&] { m_grid->setParent(nullptr); });

    typeInCell(1, "Client", "Zeta");
    // Closing the frame with a pending edit writes it, with no message.
    QVERIFY(frame->close());
    QCOMPARE(db("SELECT Client FROM Comenzi WHERE ID = 2").toString(), QString("Zeta"));
    QCOMPARE(presenter.shown.size(), 0);

    form->show();
    frame->show();
    bool refuse = true;
    connect(m_grid.get(), &DbGrid::beforeUpdate, this, [&](int &cancel) { cancel = refuse ? 1 : 0; });
    // With the write refused, the form refuses to close. One question is asked, with Yes and No
    // and No the default, and the row stays dirty with "Eta".
    typeInCell(2, "Client", "Eta");
    QVERIFY(!form->close());
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(),
             QString("Modificarile randului curent nu au fost salvate. Inchideti fereastra fara ele?"));
    QCOMPARE(presenter.shown.last().buttons, vbYesNo | vbQuestion | vbDefaultButton2);
    QVERIFY(form->isVisible());
    QVERIFY(m_grid->rowDirty());
    QCOMPARE(m_grid->column("Client").value().toString(), QString("Eta"));
    // Yes drops the change and lets the frame close; ID 3 keeps "gamma".
    presenter.answers = {vbYes};
    QVERIFY(frame->close());
    QVERIFY(!m_grid->rowDirty());
    QCOMPARE(db("SELECT Client FROM Comenzi WHERE ID = 3").toString(), QString("gamma"));
}

// A dialog ended by a button has no close to refuse: the edit still open is written all the same.
void tst_grid::dialogEndedByAButtonWritesThePendingEdit()
{
    RecordingPresenter presenter;
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(m_grid.get());
    // As above, the grid leaves the dialog before the stack dialog destroys its children.
    const auto giveBack = qScopeGuard([&] { m_grid->setParent(nullptr); });
    dialog.resize(800, 500);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    typeInCell(3, "Client", "Theta");
    // reject hides the dialog, and the pending "Theta" is written to ID 4 with no question asked.
    dialog.reject();
    QVERIFY(!dialog.isVisible());
    QVERIFY(!m_grid->rowDirty());
    QCOMPARE(db("SELECT Client FROM Comenzi WHERE ID = 4").toString(), QString("Theta"));
    QCOMPARE(presenter.shown.size(), 0);
}

// A date typed whole into a date cell, separators and all, is the date written.
void tst_grid::dateCellTakesAWholeTypedDate()
{
    clickCell(1, "Data");
    QVERIFY(m_grid->editCurrentCell());
    // The date editor is found by the object name "dtDataInt". Typing starts at the day section,
    // one character at a time, with events processed between them.
    auto *picker = m_grid->findChild<QDateEdit *>(QStringLiteral("dtDataInt"));
    QVERIFY(picker);
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    for (const QChar c : QStringLiteral("15/02/2024")) {
        QTest::keyClick(picker, c.toLatin1());
        QApplication::processEvents();
    }
    QCOMPARE(picker->date(), QDate(2024, 2, 15));
    // updateRow writes the date; date() drops any time part before the comparison.
    QVERIFY(m_grid->updateRow());
    QCOMPARE(db("SELECT date(Data) FROM Comenzi WHERE ID = 2").toString(), QString("2024-02-15"));
}

// The date cell is the same box: a whole date typed after a click on its month or its year is
// the date written; one that cannot be read is refused by the grid and the cell stays in edit
// with what was typed.
void tst_grid::dateCellReadsAWholeDateFromAnyPart()
{
    RecordingPresenter presenter;
    // Opens the editor on row 1's Data and returns the picker at the current index, or null when
    // editing is refused.
    const auto openPicker = [this]() -> DatePicker * {
        clickCell(1, "Data");
        if (!m_grid->editCurrentCell())
            return nullptr;
        return qobject_cast<DatePicker *>(m_grid->view()->indexWidget(m_grid->view()->currentIndex()));
    };
    // Each case gives a click position as a fraction of the box's width, the typed text and the
    // date it must give; the dots and a one-digit day are read too.
    const QList<std::tuple<double, QString, QDate>> cases{{0.4, "01.12.2026", QDate(2026, 12, 1)},
                                                          {0.85, "2.11.2027", QDate(2027, 11, 2)}};
    for (const auto &[where, typed, date] : cases) {
        DatePicker *picker = openPicker();
        QVERIFY(picker);
        FormDriver::clickAndType(picker, where, typed);
        QTest::keyClick(picker, Qt::Key_Tab);
        QCOMPARE(GridDriver::cellValue(m_grid.get(), 1, "Data").toDate(), date);
        QVERIFY(m_grid->updateRow());
        QCOMPARE(db("SELECT date(Data) FROM Comenzi WHERE ID = 2").toString(), date.toString(Qt::ISODate));
    }
    QVERIFY(presenter.shown.isEmpty());

    // QPointer reads null if the picker is destroyed, so the visibility check never touches a
    // deleted widget.
    QPointer<DatePicker> picker = openPicker();
    QVERIFY(picker);
    // A "0" typed in the year is refused with a message quoting it. The editor stays with the
    // typing, commitEdit fails, and the cell keeps 2027-11-02.
    FormDriver::clickAndType(picker, 0.85, QStringLiteral("0"));
    QTest::keyClick(picker, Qt::Key_Tab);
    QApplication::processEvents();
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY2(presenter.lastPrompt().contains(QStringLiteral("\"0\"")), qPrintable(presenter.lastPrompt()));
    QVERIFY(picker && picker->isVisible());
    QCOMPARE(picker->pendingText(), QStringLiteral("0"));
    QVERIFY(!m_grid->commitEdit());
    QCOMPARE(GridDriver::cellValue(m_grid.get(), 1, "Data").toDate(), QDate(2027, 11, 2));
    // Corrected, the typing is taken.
    QTest::keyClick(picker, Qt::Key_Backspace);
    for (const QChar c : QStringLiteral("2030"))
        QTest::keyClick(picker, c.toLatin1());
    QVERIFY(m_grid->commitEdit());
    QCOMPARE(GridDriver::cellValue(m_grid.get(), 1, "Data").toDate(), QDate(2030, 11, 2));
}

// A date typed into a cell that cannot be read is refused with a message, however the typing
// ends; the cell stays in edit with the focus and the typing as it was, its value untouched. An
// empty cell never takes the date its picker started from (today). Escape gives the typing up.
void tst_grid::dateCellKeepsATypingItRefuses_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("end");
    for (const bool empty : {true, false})
        for (const char *end : {"Tab", "Enter", "another cell", "click in the box", "Escape"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(empty ? "empty" : "dated", end))) << empty << QString(end);
}

void tst_grid::dateCellKeepsATypingItRefuses()
{
    QFETCH(bool, empty);
    QFETCH(QString, end);
    // For the "empty" rows, ID 2's Data is set to NULL and the grid is rebuilt so it shows the
    // empty cell.
    if (empty) {
        m_cn.execute("UPDATE Comenzi SET Data = NULL WHERE ID = 2");
        openGrid();
    }
    const Value before = GridDriver::cellValue(m_grid.get(), 1, "Data");
    RecordingPresenter presenter;
    clickCell(1, "Data");
    QVERIFY(m_grid->editCurrentCell());
    QPointer<DatePicker> picker = qobject_cast<DatePicker *>(m_grid->view()->indexWidget(m_grid->view()->currentIndex()));
    QVERIFY(picker);
    // "3113" typed from the day section reads as day 31 of month 13, which no date has.
    FormDriver::clickAndType(picker, 0.1, QStringLiteral("3113"));
    if (end == QLatin1String("Tab"))
        QTest::keyClick(picker, Qt::Key_Tab);
    else if (end == QLatin1String("Enter") || end == QLatin1String("Escape"))
        QTest::keyClick(picker, end == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
    else if (end == QLatin1String("another cell"))
        clickCell(3, "Client");
    else
        QTest::mouseClick(picker->findChild<QLineEdit *>(), Qt::LeftButton);
    QApplication::processEvents();
    // Escape brings no message and closes the editor, leaving the value and the dirty flag as they
    // were.
    if (end == QLatin1String("Escape")) {
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        QTRY_VERIFY(!picker || !picker->isVisible());
        QCOMPARE(GridDriver::cellValue(m_grid.get(), 1, "Data"), before);
        QVERIFY(!m_grid->rowDirty());
        return;
    }
    // Every other ending shows at least one message, each quoting "3113", and the picker stays
    // visible and focused with the typing.
    QVERIFY(!presenter.shown.isEmpty());
    for (const MessageRequest &m : presenter.shown)
        QVERIFY2(m.prompt.contains(QStringLiteral("\"3113\"")), qPrintable(m.prompt));
    QVERIFY(picker && picker->isVisible());
    QCOMPARE(picker->pendingText(), QStringLiteral("3113"));
    QVERIFY(picker->hasFocus());
    // The box shows what was typed: the day, and the month it cannot be.
    QVERIFY2(picker->findChild<QLineEdit *>()->text().startsWith(QStringLiteral("31/13/")),
             qPrintable(picker->findChild<QLineEdit *>()->text()));
    QCOMPARE(GridDriver::cellValue(m_grid.get(), 1, "Data"), before);
    // commitEdit fails too, and the cell keeps its value; for an empty cell that means no date,
    // not the date the picker started from.
    QVERIFY(!m_grid->commitEdit());
    QCOMPARE(GridDriver::cellValue(m_grid.get(), 1, "Data"), before);
    QVERIFY(!m_grid->rowDirty());
}

// A date the cell refused on leaving stays to be mended as a clerk would: selected whole, a new
// typing replaces it, BackSpace edits it, Escape gives the cell back as it was; a key or click in
// the box raises no second box, and the message boxes take the focus as real ones do.
void tst_grid::refusedDateCellIsMended_data()
{
    QTest::addColumn<QString>("mend");
    QTest::addColumn<QDate>("stored");   // invalid: the cell as before
    for (const char *mend : {"typed over", "Ctrl+A", "Home", "End", "click in the box", "calendar button"})
        QTest::newRow(mend) << QString(mend) << QDate(2026, 12, 10);
    QTest::newRow("BackSpace") << QStringLiteral("BackSpace") << QDate(2026, 1, 31);
    QTest::newRow("Escape") << QStringLiteral("Escape") << QDate();
}

void tst_grid::refusedDateCellIsMended()
{
    QFETCH(QString, mend);
    QFETCH(QDate, stored);
    const Value before = GridDriver::cellValue(m_grid.get(), 1, "Data");
    RecordingPresenter presenter;
    // Each box takes the focus while it is up, and gives it back to the window when closed.
    presenter.onShow = [this](const MessageRequest &) {
        QWidget box;
        box.resize(200, 80);
        box.setFocusPolicy(Qt::StrongFocus);
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        QApplication::processEvents();
        box.hide();
        QApplication::setActiveWindow(m_grid.get());
        QApplication::processEvents();
    };
    clickCell(1, "Data");
    QVERIFY(m_grid->editCurrentCell());
    QPointer<DatePicker> picker = qobject_cast<DatePicker *>(m_grid->view()->indexWidget(m_grid->view()->currentIndex()));
    QVERIFY(picker);
    // 31 February is no date, so Tab is refused with one message. The picker then has the focus
    // with its whole text selected.
    FormDriver::clickAndType(picker, 0.1, QStringLiteral("31.02.2026"));
    QTest::keyClick(picker, Qt::Key_Tab);
    QApplication::processEvents();
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(picker && picker->isVisible());
    QTRY_VERIFY(picker->hasFocus());
    auto *line = picker->findChild<QLineEdit *>();
    QCOMPARE(picker->pendingText(), QStringLiteral("31.02.2026"));
    QCOMPARE(line->selectedText(), line->text());

    // Each mend acts on the refused text, and none of them may raise a second message.
    if (mend == QLatin1String("Ctrl+A")) {
        QTest::keyClick(picker, Qt::Key_End);
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    } else if (mend == QLatin1String("Home") || mend == QLatin1String("End")) {
        QTest::keyClick(picker, mend == QLatin1String("Home") ? Qt::Key_Home : Qt::Key_End);
    } else if (mend == QLatin1String("click in the box")) {
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
    } else if (mend == QLatin1String("calendar button")) {
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 4, picker->height() / 2));
    }
    QApplication::processEvents();
    QVERIFY2(presenter.shown.size() == 1, qPrintable(presenter.lastPrompt()));
    if (mend == QLatin1String("Escape")) {
        QTest::keyClick(picker, Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY2(presenter.shown.size() == 1, qPrintable(presenter.lastPrompt()));
        QTRY_VERIFY(!picker || !picker->isVisible());
        QCOMPARE(GridDriver::cellValue(m_grid.get(), 1, "Data"), before);
        QVERIFY(!m_grid->rowDirty());
        return;
    }
    QVERIFY(picker && picker->isVisible());
    // Six BackSpaces take "31.02.2026" back to "31.0", so the selection does not make the first
    // one clear the text. Typing "1.2026" then gives 31 January 2026.
    if (mend == QLatin1String("BackSpace")) {
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(picker, Qt::Key_Backspace);
        QCOMPARE(picker->pendingText(), QStringLiteral("31.0"));
        QTest::keyClicks(picker, QStringLiteral("1.2026"));
    } else {
        // For the other mends the new typing ends as 2026-12-10 in the cell, as the data rows
        // expect.
        QTest::keyClicks(picker, QStringLiteral("10.12.2026"));
    }
    QTest::keyClick(picker, Qt::Key_Tab);
    QApplication::processEvents();
    QVERIFY2(presenter.shown.size() == 1, qPrintable(presenter.lastPrompt()));
    QCOMPARE(GridDriver::cellValue(m_grid.get(), 1, "Data").toDate(), stored);
}

QTEST_MAIN(tst_grid)
#include "tst_grid.moc"

// Return commits the cell later (after the editor's own key handling); when the grid is saved
// before that (a save run by the same key), the late commit and close find nothing left to do.
void tst_grid::returnThenSaveClosesTheEditorOnce()
{
    // Any warning that an index does not belong to this view fails the test.
    QTest::failOnWarning(QRegularExpression("does not belong to this view"));
    int afterUpdate = 0, colUpdates = 0;
    connect(m_grid.get(), &DbGrid::afterUpdate, this, [&]() { ++afterUpdate; });
    connect(m_grid.get(), &DbGrid::afterColUpdate, this, [&](int) { ++colUpdates; });
    typeInCell(2, "Client", "Epsilon");
    QTest::keyClick(editor(), Qt::Key_Return);
    // commitEdit and updateRow run before the commit Return started. After qWait(20) lets that one
    // run, each count is still one, Jurnal has one row and no editor is left.
    QVERIFY(m_grid->commitEdit());
    QVERIFY(m_grid->updateRow());
    QTest::qWait(20);
    QCOMPARE(colUpdates, 1);
    QCOMPARE(afterUpdate, 1);
    QCOMPARE(db("SELECT Client FROM Comenzi WHERE ID = 3").toString(), QString("Epsilon"));
    QCOMPARE(db("SELECT COUNT(*) FROM Jurnal").toInt(), 1);
    QVERIFY(!editor());
}
