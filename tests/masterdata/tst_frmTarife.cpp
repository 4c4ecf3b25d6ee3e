/*
 * Tests the tariff window frmTarife as a standalone widget rather than through a main window. Most
 * tests seed tariffs through cBLLTarif with tariff(), show the window, pick a row of the tariff
 * list with choose(), and then work the header fields, the buttons and the three DbGrids. init
 * sets the session globals for user, currency and item names and fixes the clock at 12.12.2026
 * 10:00, so start dates, print dates and ownership checks are predictable. A RecordingPresenter in
 * each test records every message box: shown.size() counts prompts, and answers or defaultAnswer
 * supply the replies. cleanup resets the clock before closing the connections.
 */
#include "CompanyFixture.h"

#include "Clock.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "MasterdataWindows.h"
#include "Module1Tarife.h"
#include "NullableDateEdit.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "UpdatableRecordset.h"
#include "WindowRegistry.h"
#include "basUtilities.h"
#include "frmLstTarife.h"
#include "frmTarife.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

// The tariff window driven as a user would, on a fresh company database with two articles.
class tst_frmTarife : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_fixture.prepare();
        basUtilities::setProgramFolder(TestSupport::binDir());
    }

    void init()
    {
        Session::reset();
        m_cn = m_fixture.fresh();
        // The current user is "ION", the same name tariff() gives most seeded tariffs, so they
        // open editable.
        gUserName = QStringLiteral("ION");
        gDeviza = QStringLiteral("EUR");
        gDenDepozitare = QStringLiteral("Depozitare");
        gDenManipulare = QStringLiteral("Manipulare");
        gDenComision = QStringLiteral("Comision");
        gDenAsistenta = QStringLiteral("Asistenta");
        // The fixed clock gives the new header its start date and gives the print its date.
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        // Two articles. Each tariff gets one line per article, so a chosen tariff's line grid
        // shows two rows.
        m_cn.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, UM) VALUES ('A1', 'Vamuire', 'POZ'), ('A2', 'Transport', 'KM')"));
    }

    void cleanup()
    {
        Clock::reset();
        m_cn = Connection();
        Connection::closeAll();
    }

    // A new tariff is saved with its seven fixed items and a line per article, and shown.
    void saveNewTariffShowsItsLines()
    {
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        QCOMPARE(grid(w, "grdTarife")->rowCount(), 0);
        QCOMPARE(TestSupport::child<NullableDateEdit>(&w, "bDataInceput")->date(), QDate(2026, 12, 12));
        QTest::keyClicks(TestSupport::child<QLineEdit>(&w, "bObservatii"), QStringLiteral("Aerian d'Or"));
        tick(TestSupport::child<QCheckBox>(&w, "chkPublic"));
        click(w, "cmdSalvare");
        // Saving a header that has text typed into it raises no box.
        QCOMPARE(presenter.shown.size(), 0);

        Recordset rs = m_cn.query(QStringLiteral("SELECT * FROM CV_TARIF"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(QStringLiteral("Observatii")).toString(), QStringLiteral("Aerian d'Or"));
        QCOMPARE(rs.value(QStringLiteral("UserName")).toString(), QStringLiteral("ION"));
        QCOMPARE(rs.value(QStringLiteral("DataInceput")).toDate(), QDate(2026, 12, 12));
        QVERIFY(rs.value(QStringLiteral("IsPublic")).toBool());
        QVERIFY(rs.value(QStringLiteral("ID_Deviza")).isNull());
        const qint32 id = rs.value(QStringLiteral("ID_Tarif")).toInt();

        QCOMPARE(grid(w, "grdTarife")->rowCount(), 1);
        DbGrid *fixed = grid(w, "grdArticoleFixe");
        DbGrid *lines = grid(w, "grdArticole");
        // Seven fixed items and one line for each of the two articles.
        QCOMPARE(fixed->rowCount(), 7);
        QCOMPARE(lines->rowCount(), 2);
        // The fixed item in row 4 is the one named "DVI Primara".
        QCOMPARE(fixed->recordsetModel()->value(4, fixed->column(QStringLiteral("Denumire")).index()).toString(),
                 QStringLiteral("DVI Primara"));
        QCOMPARE(fixed->column(QStringLiteral("CantMax")).caption(), QStringLiteral("Cant Maxima"));
        QCOMPARE(fixed->column(QStringLiteral("PretStandard")).caption(), QStringLiteral("Tarif Minim"));
        QVERIFY(!fixed->column(QStringLiteral("ID_Tarif")).visible());
        QVERIFY(!lines->column(QStringLiteral("ID_Articol")).visible());
        // The shown tariff takes the company currency, stored by the next save.
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "bID_Deviza")->text(), QStringLiteral("EUR"));
        click(w, "cmdSalvare");
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT ID_Deviza FROM CV_TARIF WHERE ID_Tarif=?"), {Value(id)}).toString(),
                 QStringLiteral("EUR"));
        // The second save updated the tariff rather than adding another.
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF")).toInt(), 1);

        // A price typed in the grid is written when the row is left, and prices the line.
        QVERIFY(GridDriver::replaceInCell(lines, 0, QStringLiteral("PretStandard"), QStringLiteral("150,5")));
        QTest::keyClick(GridDriver::editor(lines), Qt::Key_Down);
        QCOMPARE(Module1::GetTarifCantitate(id, QStringLiteral("A1"), 1), Currency::fromString(QStringLiteral("150.5")));
        QCOMPARE(presenter.shown.size(), 0);
    }

    // A save that fails keeps what was typed and stays a new tariff: the next save adds it
    // instead of writing over the tariff shown before.
    void failedAddKeepsNewMode()
    {
        // An existing tariff, so the window has one shown before it enters new mode.
        tariff(QStringLiteral("Vechi"), true, QStringLiteral("ION"));
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        choose(w, 0);
        click(w, "cmdNou");   // saves "Vechi" unchanged, then an empty header
        // The trigger aborts every insert of a fixed item, so adding a tariff fails. The count
        // staying at 1 below shows that no header row is left behind either.
        m_cn.execute(QStringLiteral("CREATE TRIGGER tst_fail BEFORE INSERT ON CV_Tarife_Articole_Fixe"
                                    " BEGIN SELECT RAISE(ABORT, 'refuzat'); END"));
        auto *name = TestSupport::child<QLineEdit>(&w, "bObservatii");
        QTest::keyClicks(name, QStringLiteral("Nou"));
        click(w, "cmdSalvare");
        QCOMPARE(presenter.shown.size(), 1);
        // The error text names the Add procedure of cBLLTarif.
        QVERIFY(presenter.lastPrompt().contains(QStringLiteral(" in procedura Add din Class cBLLTarif")));
        QCOMPARE(name->text(), QStringLiteral("Nou"));
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF")).toInt(), 1);
        click(w, "cmdNou");   // its save fails as well: the typed header stays
        QCOMPARE(presenter.shown.size(), 2);
        QCOMPARE(name->text(), QStringLiteral("Nou"));
        // Once the trigger is gone, the same typed header is added as a second tariff, together
        // with its seven fixed items.
        m_cn.execute(QStringLiteral("DROP TRIGGER tst_fail"));
        click(w, "cmdSalvare");
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT group_concat(Observatii, '|') FROM (SELECT Observatii FROM CV_TARIF ORDER BY ID_Tarif)"))
                     .toString(),
                 QStringLiteral("Vechi|Nou"));
        QCOMPARE(grid(w, "grdArticoleFixe")->rowCount(), 7);
    }

    // An empty header nobody typed into is no new tariff: "Salvare" asks first, "Adaugare" on it
    // again only empties it once more.
    void untouchedNewHeaderAddsNothingUnasked_data()
    {
        // Each row gives the buttons clicked in order, the answer to every box, and the expected
        // numbers of boxes and stored tariffs.
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("tariffs");
        QTest::newRow("Salvare, answered Nu") << QStringList{"cmdSalvare"} << int(vbNo) << 1 << 0;
        QTest::newRow("Salvare, answered Da") << QStringList{"cmdSalvare"} << int(vbYes) << 1 << 1;
        // Adaugare on the empty header a second time only empties it again, with no box and
        // nothing added.
        QTest::newRow("Adaugare twice") << QStringList{"cmdNou", "cmdNou"} << int(vbYes) << 0 << 0;
        QTest::newRow("Adaugare, then Salvare answered Nu") << QStringList{"cmdNou", "cmdSalvare"} << int(vbNo) << 1 << 0;
    }
    void untouchedNewHeaderAddsNothingUnasked()
    {
        QFETCH(QStringList, buttons);
        QFETCH(int, answer);
        QFETCH(int, boxes);
        QFETCH(int, tariffs);
        RecordingPresenter presenter;
        // Every box gets this answer, because no queued answers are set.
        presenter.defaultAnswer = answer;
        frmTarife w;
        show(w);
        for (const QString &b : buttons)
            click(w, qPrintable(b));
        QCOMPARE(presenter.shown.size(), boxes);
        if (boxes > 0)
            QCOMPARE(presenter.lastPrompt(), QStringLiteral("Antetul tarifului nou nu a fost completat. Adaugati totusi un tarif nou?"));
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF")).toInt(), tariffs);
    }

    // The list shows its columns in their order, and every column of the three grids can be read
    // at its opening width: a rate with three decimals, a long caption.
    void columnsInOrderAndReadable()
    {
        // A three-decimal rate and four-digit numbers, so the width check below meets long values.
        const qint32 id = tariff(QStringLiteral("Aerian"), true, QStringLiteral("ION"));
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET Tarif = 15.5, CantMax = 1250 WHERE ID_Tarif = ?"), {Value(id)});
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET Tarif = 0.125, PretStandard = 1234.5 WHERE ID_Tarif = ?"), {Value(id)});
        frmTarife w;
        w.resize(1000, 700);
        show(w);
        choose(w, 0);
        DbGrid *list = grid(w, "grdTarife");
        QStringList shown;
        for (int visual = 0; visual < list->columnCount(); ++visual) {
            // Maps each visual position to its logical column, so the order checked is the order
            // the user sees.
            const int c = list->view()->horizontalHeader()->logicalIndex(visual);
            if (!list->view()->isColumnHidden(c))
                shown << list->column(c).caption();
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("Data"), QStringLiteral("Modificabil"), QStringLiteral("Inchis"),
                                     QStringLiteral("Observatii")}));
        for (const char *name : {"grdTarife", "grdArticoleFixe", "grdArticole"}) {
            DbGrid *g = grid(w, name);
            const QFontMetrics fm(g->view()->font());
            for (int c = 0; c < g->columnCount(); ++c) {
                if (g->view()->isColumnHidden(c))
                    continue;
                // A column needs the width of its caption in the header font or of its widest
                // formatted cell, whichever is larger, plus 4 pixels.
                int needed = QFontMetrics(g->view()->horizontalHeader()->font()).horizontalAdvance(g->column(c).caption());
                for (int r = 0; r < g->rowCount(); ++r)
                    needed = std::max(needed, fm.horizontalAdvance(g->column(c).format(g->recordsetModel()->value(r, c))));
                QVERIFY2(g->view()->columnWidth(c) >= needed + 4,
                         qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(name), g->column(c).caption())));
            }
        }
        // A rate of 15.5 is shown with three decimals and a decimal comma.
        QCOMPARE(grid(w, "grdArticoleFixe")->column(QStringLiteral("Tarif")).text(), QStringLiteral("15,500"));
    }

    // "Adaugare" empties the header and both line grids: a price typed under the new header goes
    // to the new tariff once it is saved, never into the tariff shown before.
    void adaugareShowsNoLinesOfTheTariffBefore()
    {
        const qint32 vechi = tariff(QStringLiteral("Tarif T9"), true, QStringLiteral("ION"));
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        choose(w, 0);
        QCOMPARE(grid(w, "grdArticole")->rowCount(), 2);
        click(w, "cmdNou");
        // Neither line grid keeps rows from the tariff shown before.
        for (const char *name : {"grdArticole", "grdArticoleFixe"})
            QVERIFY2(grid(w, name)->rowCount() == 0, name);
        QTest::keyClicks(TestSupport::child<QLineEdit>(&w, "bObservatii"), QStringLiteral("Tarif T10 nou"));
        click(w, "cmdSalvare");
        const qint32 nou = m_cn.scalar(QStringLiteral("SELECT ID_Tarif FROM CV_TARIF WHERE Observatii = 'Tarif T10 nou'")).toInt();
        QVERIFY(nou != 0);
        DbGrid *lines = grid(w, "grdArticole");
        QCOMPARE(lines->rowCount(), 2);
        QVERIFY(GridDriver::replaceInCell(lines, 0, QStringLiteral("PretStandard"), QStringLiteral("35")));
        QTest::keyClick(GridDriver::editor(lines), Qt::Key_Down);
        const QString pret = QStringLiteral("SELECT PretStandard FROM CV_Tarife_Articole WHERE ID_Tarif = ? AND ID_Articol = 'A1'");
        QCOMPARE(m_cn.scalar(pret, {Value(nou)}).toDouble(), 35.0);
        // The old tariff's line for A1 stays at price 0.
        QCOMPARE(m_cn.scalar(pret, {Value(vechi)}).toDouble(), 0.0);
        QCOMPARE(presenter.shown.size(), 0);
    }

    // Under the empty header of "Adaugare" the list marks no tariff: none is the one shown. A
    // click on the tariff marked before shows it again.
    void adaugareLeavesNoTariffMarked()
    {
        // The second of two, newest first: "Adaugare" saves it first and stands the list on it again.
        tariff(QStringLiteral("Tarif T9"), true, QStringLiteral("ION"));
        // T8 starts on 1 February and T9 on 1 January, so T8 comes first and T9 is row 1.
        tariff(QStringLiteral("Tarif T8"), true, QStringLiteral("ION"), QDate(2026, 2, 1));
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        DbGrid *list = grid(w, "grdTarife");
        choose(w, 1);
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "bObservatii")->text(), QStringLiteral("Tarif T9"));
        QVERIFY(!list->view()->selectionModel()->selectedIndexes().isEmpty());
        click(w, "cmdNou");
        // With nothing selected, no tariff in the list appears to be the one being edited.
        QVERIFY(list->view()->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "bObservatii")->text(), QString());
        choose(w, 1);
        QVERIFY(!list->view()->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "bObservatii")->text(), QStringLiteral("Tarif T9"));
        QCOMPARE(grid(w, "grdArticole")->rowCount(), 2);
        QCOMPARE(presenter.shown.size(), 0);
    }

    // A rate or a price is shown with every decimal it has, the rate with three at least.
    void pricesShownWithTheirDecimals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        // Decimal comma and dot thousands separator. 15.5 as a rate shows as "15,500" and 40 as a
        // price as "40,00", while extra decimals are kept as stored.
        QTest::newRow("rate, four decimals") << "Tarif" << 1.2345 << "1,2345";
        QTest::newRow("rate, one decimal") << "Tarif" << 15.5 << "15,500";
        QTest::newRow("minimum price, four decimals") << "PretStandard" << 1234.5678 << "1.234,5678";
        QTest::newRow("minimum price, whole") << "PretStandard" << 40.0 << "40,00";
    }
    void pricesShownWithTheirDecimals()
    {
        QFETCH(QString, field);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        const qint32 id = tariff(QStringLiteral("T"), true, QStringLiteral("ION"));
        // The same value goes into both the line table and the fixed-item table, and the same
        // column is then read from both grids.
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET %1 = ? WHERE ID_Tarif = ?").arg(field), {Value(stored), Value(id)});
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET %1 = ? WHERE ID_Tarif = ?").arg(field), {Value(stored), Value(id)});
        frmTarife w;
        show(w);
        choose(w, 0);
        for (const char *name : {"grdArticole", "grdArticoleFixe"})
            QCOMPARE(grid(w, name)->column(field).text(), shown);
    }

    // The hidden "Sincronizare" gives the shown tariff the articles it lacks.
    void synchronisationAddsMissingArticles()
    {
        tariff(QStringLiteral("T"), true, QStringLiteral("ION"));
        // A3 is added after the tariff exists, so the tariff lacks a line for it.
        m_cn.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART) VALUES ('A3', 'Asigurare')"));
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        choose(w, 0);
        auto *sync = TestSupport::child<QPushButton>(&w, "cmdSincronizare");
        QVERIFY(!sync->isVisible());
        // click() on a QAbstractButton works on a hidden button, as long as the button is enabled.
        sync->click();
        QCOMPARE(presenter.lastPrompt(), QStringLiteral("Am adaugat 1 articole la tarif"));
        QCOMPARE(grid(w, "grdArticole")->rowCount(), 3);
    }

    void menuOpensTheWindow()
    {
        // Registers the windows into a local registry and builds one, without showing it.
        WindowRegistry r;
        MasterdataWindows::registerWindows(r);
        QVERIFY(!r.isPlaceholder(QStringLiteral("frmTarife")));
        const std::unique_ptr<QWidget> w = r.create(QStringLiteral("frmTarife"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Tarife"));
        QVERIFY(qobject_cast<frmTarife *>(w.get()));
    }

    // A letter in a quantity or price cell is refused and 0 is left in the cell.
    void numericCellCheck()
    {
        const qint32 id = tariff(QStringLiteral("T"), true, QStringLiteral("ION"));
        // Fixed item 3 starts with a non-zero maximum, so the 0 seen later comes from the check.
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET CantMax=3 WHERE ID_Tarif=? AND ID_ArticolFix=3"), {Value(id)});
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        choose(w, 0);
        DbGrid *fixed = grid(w, "grdArticoleFixe");
        QVERIFY(GridDriver::replaceInCell(fixed, 3, QStringLiteral("CantMax"), QStringLiteral("x")));
        // Leaving the cell runs the numeric check on "x".
        QTest::keyClick(GridDriver::editor(fixed), Qt::Key_Down);

        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.lastPrompt(), QStringLiteral("Va rog introduceti o valoare numerica"));
        QCOMPARE(presenter.shown.last().buttons, int(vbInformation));
        // The editor stays on the cell holding "0", and the next Down writes that 0.
        QCOMPARE(GridDriver::editor(fixed)->text(), QStringLiteral("0"));
        QTest::keyClick(GridDriver::editor(fixed), Qt::Key_Down);
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT CantMax FROM CV_Tarife_Articole_Fixe WHERE ID_Tarif=? AND ID_ArticolFix=3"),
                             {Value(id)}).toDouble(), 0.0);
        // The name is not checked.
        QVERIFY(GridDriver::replaceInCell(fixed, 4, QStringLiteral("Denumire"), QStringLiteral("DVI")));
        QTest::keyClick(GridDriver::editor(fixed), Qt::Key_Down);
        QCOMPARE(presenter.shown.size(), 1);
    }

    void rowColours()
    {
        const qint32 id = tariff(QStringLiteral("T"), true, QStringLiteral("ION"));
        // A1 gets rate 0 with maximum 5 and A2 rate 0 with maximum 0, and each row is expected to
        // get its own colour.
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET Tarif=0, CantMax=5 WHERE ID_Articol='A1'"));
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET Tarif=0, CantMax=0 WHERE ID_Articol='A2'"));
        // Fixed item 0 gets a rate with maximum 0 and item 1 gets nulls; both are expected to have
        // no background.
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET Tarif=2, CantMax=0 WHERE ID_ArticolFix=0 AND ID_Tarif=?"), {Value(id)});
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET Tarif=NULL, CantMax=NULL WHERE ID_ArticolFix=1 AND ID_Tarif=?"), {Value(id)});
        frmTarife w;
        show(w);
        choose(w, 0);
        QCOMPARE(rowColour(grid(w, "grdArticole"), 0), QColor(192, 255, 255));
        QCOMPARE(rowColour(grid(w, "grdArticole"), 1), QColor(192, 255, 192));
        QCOMPARE(rowColour(grid(w, "grdArticoleFixe"), 0), QColor());
        QCOMPARE(rowColour(grid(w, "grdArticoleFixe"), 1), QColor());
    }

    // The list hides closed tariffs unless all are asked for; a tariff saved as closed stays shown.
    void listReload()
    {
        // An open tariff from January and a closed one from June. Only the open one is listed
        // until all are asked for.
        tariff(QStringLiteral("Deschis"), true, QStringLiteral("ION"), QDate(2026, 1, 1));
        tariff(QStringLiteral("Inchis"), true, QStringLiteral("ION"), QDate(2026, 6, 1), true);
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        DbGrid *list = grid(w, "grdTarife");
        QCOMPARE(list->rowCount(), 1);
        auto *all = TestSupport::child<QCheckBox>(&w, "chkToate");
        tick(all);
        QCOMPARE(list->rowCount(), 2);
        choose(w, 0);   // newest first: the closed one
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "bObservatii")->text(), QStringLiteral("Inchis"));
        QVERIFY(TestSupport::child<QCheckBox>(&w, "chkInchis")->isChecked());
        // Hiding the closed ones moves to the first tariff and shows it.
        tick(all);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "bObservatii")->text(), QStringLiteral("Deschis"));
        // Closing it and saving keeps it in the list, although all is unchecked.
        tick(TestSupport::child<QCheckBox>(&w, "chkInchis"));
        QVERIFY(TestSupport::child<QCheckBox>(&w, "chkInchis")->isChecked());
        click(w, "cmdSalvare");
        QCOMPARE(list->rowCount(), 2);
        QVERIFY(!all->isChecked());
        QCOMPARE(presenter.shown.size(), 0);
    }

    // Another user's private tariff cannot be changed from the window.
    void lockedForAnotherUser()
    {
        // A private tariff of another user name, which the current user does not match.
        tariff(QStringLiteral("Al Mariei"), false, QStringLiteral("maria"));
        frmTarife w;
        show(w);
        choose(w, 0);
        for (const char *name : {"frmTarifAntet", "grdArticoleFixe", "grdArticole", "cmdSalvare", "cmdSterge"})
            QVERIFY2(!w.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
        for (const char *name : {"cmdNou", "cmdTiparire", "cmdClose"})
            QVERIFY2(w.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
        // Adaugare stays usable: the new header can be edited, but the line grid stays disabled
        // and empty.
        click(w, "cmdNou");
        QVERIFY(TestSupport::child<QGroupBox>(&w, "frmTarifAntet")->isEnabled());
        QVERIFY(TestSupport::child<QPushButton>(&w, "cmdSalvare")->isEnabled());
        QVERIFY(!grid(w, "grdArticole")->isEnabled());
        QCOMPARE(grid(w, "grdArticole")->rowCount(), 0);
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "bObservatii")->text(), QString());

        // Her own tariff for "MARIA" in any letter case.
        gUserName = QStringLiteral("MARIA");
        // A second window under the same name in another letter case can save.
        frmTarife own;
        show(own);
        choose(own, 0);
        QVERIFY(TestSupport::child<QPushButton>(&own, "cmdSalvare")->isEnabled());
    }

    // A line another workstation changed since the window read it is not written over: the grid
    // says so in the tariff's own words, and the line stays as the other workstation left it.
    void staleLineRefusedWithTheTariffsMessage()
    {
        tariff(QStringLiteral("Comun"), true, QStringLiteral("ION"));
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        choose(w, 0);
        DbGrid *linii = grid(w, "grdArticole");
        QCOMPARE(GridDriver::cellValue(linii, 0, QStringLiteral("ID_Articol")).toString(), QStringLiteral("A1"));
        // The other workstation's change to A1's maximum, made after the window read the line.
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET CantMax = 9 WHERE ID_Articol = 'A1'"));
        QVERIFY(GridDriver::replaceInCell(linii, 0, QStringLiteral("Tarif"), QStringLiteral("12")));
        // Tab leaves the cell, and updateRow then tries the write and reports the refusal.
        QTest::keyClick(GridDriver::editor(linii), Qt::Key_Tab);
        QVERIFY(!linii->updateRow());
        QCOMPARE(presenter.lastPrompt(),
                 QStringLiteral("Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; modificarile nu au fost salvate. "
                                "Redeschideti documentul si refaceti modificarile."));
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT Tarif || '/' || CantMax FROM CV_Tarife_Articole WHERE ID_Articol = 'A1'")).toString(),
                 QStringLiteral("0/9.0"));
        // Drops the pending edit, so the grid is not left editing a row.
        linii->cancelRow();
    }

    // After a write refused because the tariff changed at another workstation, the window shows
    // the tariff as stored (header and lines), so a second save is not refused again; a click on
    // the row of the tariff shown reads it again.
    void staleWindowShowsWhatIsStored_data()
    {
        // Four ways the window meets the changed tariff: saving the header, writing a line,
        // deleting, or clicking its row.
        QTest::addColumn<QString>("scriere");
        QTest::newRow("antet") << "antet";
        QTest::newRow("linie") << "linie";
        QTest::newRow("stergere") << "stergere";
        QTest::newRow("clic pe rand") << "clic";
    }
    void staleWindowShowsWhatIsStored()
    {
        QFETCH(QString, scriere);
        const qint32 id = tariff(QStringLiteral("Comun"), true, QStringLiteral("ION"));
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        choose(w, 0);
        auto *observatii = TestSupport::child<QLineEdit>(&w, "bObservatii");
        QCOMPARE(observatii->text(), QStringLiteral("Comun"));
        // Another workstation renames the tariff and prices the first article.
        cBLLTarif b;
        QVERIFY(b.GetTarif(id));
        b.setObservatii(QStringLiteral("Comun B"));
        QVERIFY(b.Update());
        UpdatableRecordset liniiB = b.GetArticole();
        liniiB.setValue(QStringLiteral("CantMax"), Value(9));
        liniiB.update();
        QVERIFY(presenter.shown.isEmpty());

        DbGrid *linii = grid(w, "grdArticole");
        if (scriere == QLatin1String("antet")) {
            FormDriver::retype(observatii, QStringLiteral("Comun A"));
            click(w, "cmdSalvare");
            QCOMPARE(presenter.shown.size(), 1);
        } else if (scriere == QLatin1String("linie")) {
            QVERIFY(GridDriver::replaceInCell(linii, 0, QStringLiteral("Tarif"), QStringLiteral("12")));
            QTest::keyClick(GridDriver::editor(linii), Qt::Key_Tab);
            QVERIFY(!linii->updateRow());
            QCOMPARE(presenter.shown.size(), 1);
            QTRY_COMPARE(GridDriver::cellValue(grid(w, "grdArticole"), 0, QStringLiteral("CantMax")).toDouble(), 9.0);
        } else if (scriere == QLatin1String("stergere")) {
            // The confirmation is answered Yes, which makes two boxes, confirmation and refusal,
            // while the tariff stays stored.
            presenter.answers = {vbYes};
            click(w, "cmdSterge");
            QCOMPARE(presenter.shown.size(), 2);
            QCOMPARE(m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF")).toInt(), 1);
        } else {
            choose(w, 0);
            QVERIFY(presenter.shown.isEmpty());
        }
        // In all four cases the stored values are still the other workstation's.
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT Observatii FROM CV_TARIF")).toString(), QStringLiteral("Comun B"));
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT Tarif FROM CV_Tarife_Articole WHERE ID_Articol = 'A1'")).toInt(), 0);
        // What is stored is shown, and a change made now is saved.
        QTRY_COMPARE(TestSupport::child<QLineEdit>(&w, "bObservatii")->text(), QStringLiteral("Comun B"));
        linii = grid(w, "grdArticole");
        QCOMPARE(GridDriver::cellValue(linii, 0, QStringLiteral("CantMax")).toDouble(), 9.0);
        // Clears the recorded boxes, so the checks below see only boxes from the new saves.
        presenter.clear();
        FormDriver::retype(TestSupport::child<QLineEdit>(&w, "bObservatii"), QStringLiteral("Comun A"));
        click(w, "cmdSalvare");
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        QVERIFY(GridDriver::replaceInCell(linii, 0, QStringLiteral("Tarif"), QStringLiteral("12")));
        QTest::keyClick(GridDriver::editor(linii), Qt::Key_Tab);
        QVERIFY(linii->updateRow());
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT Observatii FROM CV_TARIF")).toString(), QStringLiteral("Comun A"));
        // The new rate 12 is stored beside the other workstation's maximum of 9.
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT Tarif || '/' || CantMax FROM CV_Tarife_Articole WHERE ID_Articol = 'A1'")).toString(),
                 QStringLiteral("12/9.0"));
    }

    void deleteAsksAndClears()
    {
        tariff(QStringLiteral("Sters"), true, QStringLiteral("ION"));
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        // Nothing shown: no question, nothing deleted.
        click(w, "cmdSterge");
        QCOMPARE(presenter.shown.size(), 0);
        choose(w, 0);
        presenter.answers = {vbNo};
        click(w, "cmdSterge");
        QCOMPARE(presenter.lastPrompt(), QStringLiteral("Sigur doriti sa stergeti tariful?"));
        QCOMPARE(presenter.shown.last().buttons, int(vbYesNo));
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF")).toInt(), 1);
        presenter.answers = {vbYes};
        click(w, "cmdSterge");
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_TARIF")).toInt(), 0);
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM CV_Tarife_Articole")).toInt(), 0);
        QCOMPARE(grid(w, "grdTarife")->rowCount(), 0);
        // After the delete, the line grid holds no recordset at all.
        QVERIFY(grid(w, "grdArticole")->recordset().isNone());
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "bObservatii")->text(), QString());
        // New mode again: the next save adds a tariff.
        QTest::keyClicks(TestSupport::child<QLineEdit>(&w, "bObservatii"), QStringLiteral("Nou"));
        click(w, "cmdSalvare");
        QCOMPARE(m_cn.scalar(QStringLiteral("SELECT Observatii FROM CV_TARIF")).toString(), QStringLiteral("Nou"));
    }

    // "Listare" prints the chosen tariff on Tarif.lst with the company's identity and every line.
    void printRendersTheTariff()
    {
        // The check reads the PDF back as text, so it needs pdftotext.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // A known company identity, with the number, block and sector of the address left null or
        // empty for the checks on empty parts.
        m_cn.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE='Vamis Broker SRL', CODFISCAL='RO998877', BANCA='Banca Test',"
                                    " CONTBANCAR='RO49AAAA1B31007593840000', ORAS1='Constanta', STRADA1='Portului', NR1=NULL,"
                                    " BLOC1='', AP1='7', SECTOR1=NULL"));
        const qint32 id = tariff(QStringLiteral("Rutier 2026"), true, QStringLiteral("ION"));
        m_cn.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET PretStandard=100, CantMax=10, Tarif=5 WHERE ID_Articol='A1'"));
        // A last validation date that must not appear as the print date.
        m_cn.execute(QStringLiteral("UPDATE CV_TARIF SET DataValidare='2026-01-05 08:00:00'"));
        RecordingPresenter presenter;
        frmTarife w;
        show(w);
        // With no tariff chosen, printing is refused with an information box.
        click(w, "cmdTiparire");
        QCOMPARE(presenter.lastPrompt(), QStringLiteral("Va rog selectati un tarif!"));
        QCOMPARE(presenter.shown.last().buttons, int(vbInformation));
        choose(w, 0);

        const QString pdf = TestSupport::tempDir() + QStringLiteral("/tarif.pdf");
        QFile::remove(pdf);
        bool seen = false;
        // The zero timer fires once the modal dialog's event loop runs inside the click below.
        // Exporting the PDF closes the dialog, which lets the click return.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<frmLstTarife *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Tarife"));
            dialog->ExportPdf(pdf);   // closes the dialog
        });
        click(w, "cmdTiparire");
        QVERIFY(seen);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        // simplified() collapses the layout's runs of whitespace into single spaces, so the
        // phrases checked match across columns.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        for (const char *s : {"Vamis Broker SRL", "RO998877", "Banca Test", "RO49AAAA1B31007593840000", "Constanta",
                              "Rutier 2026", "Vamuire", "Transport", "Depozitare", "DVI Primara", "DVI Complementara",
                              "NrZileGratuiteMagazinaj", "KG/ZI"})
            QVERIFY2(text.contains(QLatin1String(s)), qPrintable(QLatin1String(s) + QStringLiteral(" not in ") + text));
        // The article lines are printed before the fixed items.
        QVERIFY2(text.indexOf(QLatin1String("Transport")) < text.indexOf(QLatin1String("DVI Primara")), qPrintable(text));
        // An empty part of the address prints neither its label nor its separator.
        QVERIFY2(text.contains(QLatin1String("Str. Portului, ap. 7")), qPrintable(text));
        for (const char *gone : {" nr.", "bl.", "sector"})
            QVERIFY2(!text.contains(QLatin1String(gone)), qPrintable(text));
        // The date of the print, not of the tariff's last save.
        QVERIFY2(text.contains(QLatin1String("Data tiparirii: 12.12.2026")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("05.01.2026")), qPrintable(text));
        Q_UNUSED(id);
    }

private:
    // Adds a tariff through the business object and returns its ID. A failure stops the whole run,
    // since the calling test needs that ID.
    qint32 tariff(const QString &name, bool isPublic, const QString &user, const QDate &start = QDate(2026, 1, 1),
                  bool closed = false)
    {
        cBLLTarif t;
        t.setObservatii(name);
        t.setDataInceput(start);
        t.setIsPublic(isPublic);
        t.setUserName(user);
        t.setInchis(closed);
        if (!t.Add())
            qFatal("Add failed");
        return t.ID();
    }

    void show(QWidget &w)
    {
        QVERIFY(FormDriver::showActive(&w));
    }

    // A click on the box of a check box (its middle may lie beyond the box and its text).
    static void tick(QCheckBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    static DbGrid *grid(QWidget &w, const char *name) { return TestSupport::child<DbGrid>(&w, QLatin1String(name)); }

    static void click(QWidget &w, const char *name)
    {
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, QLatin1String(name)), Qt::LeftButton);
    }

    // A click on a row of the tariff list.
    static void choose(QWidget &w, int row) { GridDriver::clickCell(grid(w, "grdTarife"), row, QStringLiteral("Observatii")); }

    // The background the window gives a row of a line grid.
    static QColor rowColour(DbGrid *grid, int row)
    {
        // Emits the grid's row-style request with a default style for the row's bookmark, and
        // returns the background the window's handler set. An invalid QColor means no background
        // was given.
        DbGridStyle style;
        emit grid->fetchRowStyleRequested(grid->recordsetModel()->recordset().bookmarkAt(row), style);
        return style.backColor;
    }

    // Prepared once in initTestCase; init takes a fresh connection from it for each test.
    CompanyFixture m_fixture;
    Connection m_cn;
};

QTEST_MAIN(tst_frmTarife)
#include "tst_frmTarife.moc"
