/*
 * Exercises the grid's footer row, grouping, printing and column sizing against a small Facturi
 * table that init rebuilds before each test and cleanup tears down. Each test opens a DbGrid on an
 * updatable query through openGrid, changes columns or data, then checks footer texts, the order
 * of shown rows, column widths or text read back from printed PDFs. TextRecorder acts as a paint
 * device so the strings the footer paints, with their x positions, can be matched against header
 * sections. Expected amounts use a comma for decimals and dots for thousands, as in 1.244,80.
 */
#include "Connection.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "DbGridFooter.h"
#include "DbGridPrinter.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "TestSupport.h"
#include "extTDBGrid.h"

#include <QFile>
#include <QHelpEvent>
#include <QPaintEngine>
#include <QToolTip>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

namespace {

// A paint device that keeps the texts drawn on it, each with the left end of its line: what a
// widget shows, read as text.
class TextRecorder final : public QPaintDevice {
public:
    // One painted string and the x of its start after the painter's transform, in device pixels.
    struct Drawn {
        QString text;
        qreal x;
    };
    QList<Drawn> drawn;
    // Reported to painters as the device's width and height through metric.
    QSize size{900, 40};

    // Hands out the recorder's own engine; it is mutable because this getter is const.
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    // Answers with fixed values (96 dpi, 32-bit depth, pixel ratio 1) so painting here does not
    // depend on the screen; any other metric gives 0.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size.width();
        case PdmHeight: return size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // Qt expects the ratio multiplied by devicePixelRatioFScale; with a ratio of 1 that is the
        // scale itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        // Declares every feature so the painter has no reason to emulate anything before reaching
        // this engine.
        explicit Engine(TextRecorder *into) : QPaintEngine(AllFeatures), m_into(into) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // Maps the item's position through the painter's transform, so widget offsets applied
            // by render are included and x can be compared with header positions.
            m_into->drawn.append({item.text(), painter()->transform().map(p).x()});
        }
        Type type() const override { return User; }

    private:
        TextRecorder *m_into;
    };
    // Built with this recorder, so every text item lands in its drawn list.
    mutable Engine m_engine{this};
};

}

// What the document windows need of the grid beyond editing: footers with totals on screen and on
// paper, grouping that survives a search, and columns as wide as their contents.
class tst_gridfooters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void footerTotalsFollowEdits();
    void reloadKeepsGroupingAndItsOrder();
    void printedFootersOnEveryPage();
    void printedFootersSumThePrintedRows();
    void columnsFitTheirContents();
    void narrowFooterShowsANumberWholeOrNotAtAll_data();
    void narrowFooterShowsANumberWholeOrNotAtAll();

private:
    // Sizes the grid to 700x300, binds the query and shows it active; a failed QVERIFY returns
    // only from this helper.
    void openGrid(const QString &sql);
    // Fails the test if no editor opened, and checks the grid's current row moved to the typed
    // row.
    void typeInCell(int row, const QString &field, const QString &text);
    // Reads the ID of each displayed row from the model, so the list follows grouping and sort.
    QList<int> shownIds() const;
    // Finds the footer as the grid's child named GridFooter.
    DbGridFooter *footer() const { return TestSupport::child<DbGridFooter>(m_grid.get(), "GridFooter"); }

    QString m_path;
    Connection m_cn;
    // Held by pointer so cleanup can destroy the grid before the connection goes.
    std::unique_ptr<DbGrid> m_grid;
};

void tst_gridfooters::initTestCase()
{
    // Creates an empty file in the isolated directory; init opens it before each test.
    m_path = TestSupport::isolate() + "/footers.mdb";
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void tst_gridfooters::init()
{
    // Five fresh rows per test: Valoare sums to 1244.8 and TVA to 236.52.
    m_cn = Connection::open(m_path);
    m_cn.executeScript(R"(
        DROP TABLE IF EXISTS Facturi;
        CREATE TABLE Facturi (ID INTEGER PRIMARY KEY, Client TEXT(80) COLLATE NOCASE, Valoare CURRENCY, TVA CURRENCY);
        INSERT INTO Facturi VALUES (1, 'Beta', 1000, 190), (2, 'Alfa', 234.5, 44.56), (3, 'Gama', 0.1, 0.02),
                                   (4, 'Alfa', 0.2, 0.04), (5, 'Beta', 10, 1.9);
    )");
}

void tst_gridfooters::cleanup()
{
    // The grid goes first since it holds a recordset of m_cn, then the connection, then every
    // other open one.
    m_grid.reset();
    m_cn = Connection();
    Connection::closeAll();
}

void tst_gridfooters::openGrid(const QString &sql)
{
    m_grid = std::make_unique<DbGrid>();
    m_grid->resize(700, 300);
    m_grid->setDataSource(m_cn.queryUpdatable(sql));
    QVERIFY(FormDriver::showActive(m_grid.get()));
}

void tst_gridfooters::typeInCell(int row, const QString &field, const QString &text)
{
    QVERIFY2(GridDriver::typeInCell(m_grid.get(), row, field, text), "the cell did not open its editor");
    QCOMPARE(m_grid->row(), row);
}

QList<int> tst_gridfooters::shownIds() const
{
    QList<int> ids;
    const int c = m_grid->column("ID").index();
    for (int r = 0; r < m_grid->rowCount(); ++r)
        ids.append(m_grid->recordsetModel()->value(r, c).toInt());
    return ids;
}

void tst_gridfooters::footerTotalsFollowEdits()
{
    openGrid("SELECT * FROM Facturi");
    RecordingPresenter presenter;
    // So that any prompt raised by the edits below gets a yes.
    presenter.defaultAnswer = vbYes;
    m_grid->setAllowAddNew(true);
    m_grid->setAllowDelete(true);
    m_grid->setColumnFooters(true);
    for (const char *field : {"Valoare", "TVA"}) {
        m_grid->column(field).setNumberFormat("Standard");
        m_grid->column(field).setFooterTotal(true);
    }
    m_grid->column("Client").setFooterText("Total");
    const int client = m_grid->column("Client").index();
    const int valoare = m_grid->column("Valoare").index();
    const int tva = m_grid->column("TVA").index();
    QVERIFY(footer()->isVisible());
    QCOMPARE(footer()->text(client), QString("Total"));
    // 1000 + 234.5 + 0.1 + 0.2 + 10 = 1244.8, shown with two decimals.
    QCOMPARE(footer()->text(valoare), QString("1.244,80"));
    QCOMPARE(footer()->text(tva), QString("236,52"));

    // Row 1 is ID 2; 234.5 becomes 1234.5, adding 1000. Leaving the cell with Tab is enough for
    // the footer, before any updateRow.
    typeInCell(1, "Valoare", "1234,5");
    QTest::keyClick(m_grid->view(), Qt::Key_Tab);
    QCOMPARE(footer()->text(valoare), QString("2.244,80"));

    // A row index equal to rowCount is the add-new line; its 5 counts in the footer before
    // updateRow writes it, after which the table's own sum agrees.
    typeInCell(m_grid->rowCount(), "Valoare", "5");   // the new-row line
    QTest::keyClick(m_grid->view(), Qt::Key_Tab);
    QCOMPARE(footer()->text(valoare), QString("2.249,80"));
    QVERIFY(m_grid->updateRow());
    QCOMPARE(m_cn.scalar("SELECT SUM(Valoare) FROM Facturi").toDouble(), 2249.8);

    // Row 0 is ID 1; with no bookmarked rows the delete takes the current row, removing 1000 and
    // 190 from the totals.
    QVERIFY(m_grid->setRow(0));
    m_grid->clearSelBookmarks();
    QVERIFY(m_grid->deleteSelectedRows());
    QCOMPARE(footer()->text(valoare), QString("1.249,80"));
    QCOMPARE(footer()->text(tva), QString("46,52"));

    // An empty result turns numeric totals into zero while the text footer stays.
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT * FROM Facturi WHERE ID > 100"));
    QCOMPARE(footer()->text(valoare), QString("0,00"));
    QCOMPARE(footer()->text(client), QString("Total"));
}

void tst_gridfooters::reloadKeepsGroupingAndItsOrder()
{
    openGrid("SELECT * FROM Facturi");
    extTDBGrid ext;
    ext.setTDBGrid(m_grid.get());
    // Grouping by Client with this setting gives Gama, Beta, Beta, Alfa, Alfa, that is IDs 3, 1,
    // 5, 2, 4.
    ext.setSortType(2);
    m_grid->setGroupingVisible(true);
    m_grid->groupColumn(m_grid->column("Client").index());
    QCOMPARE(shownIds(), (QList<int>{3, 1, 5, 2, 4}));

    // A search reloads the list with the same columns.
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT * FROM Facturi WHERE Valoare < 500"));
    // The grouped column and its descending sort survive the reload; ID 1 is filtered out by
    // Valoare < 500.
    QCOMPARE(m_grid->groupColumns(), QList<int>{m_grid->column("Client").index()});
    QCOMPARE(m_grid->sort(), QString("[Client] DESC"));
    QCOMPARE(shownIds(), (QList<int>{3, 5, 2, 4}));
    m_grid->ungroupColumn(m_grid->column("Client").index());
    // With the group removed the rows read 2, 3, 4, 5.
    QCOMPARE(shownIds(), (QList<int>{2, 3, 4, 5}));

    // Rows without the grouped column drop the grouping.
    m_grid->groupColumn(m_grid->column("Client").index());
    // This query has no Client column, so both the grouping and the sort are cleared.
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT ID, Valoare FROM Facturi"));
    QVERIFY(m_grid->groupColumns().isEmpty());
    QCOMPARE(m_grid->sort(), QString());
}

void tst_gridfooters::printedFootersOnEveryPage()
{
    // Printed pages are read back as text with pdftotext; without it the test skips.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    // 150 more rows of 1 bring the total to 1244.8 + 150 = 1394.8 and are expected to fill at
    // least three pages.
    for (int i = 0; i < 150; ++i)
        m_cn.execute("INSERT INTO Facturi (Client, Valoare, TVA) VALUES (?, 1, 0.19)", {Value(QString("Client%1").arg(i))});
    openGrid("SELECT * FROM Facturi");
    m_grid->column("Valoare").setNumberFormat("Standard");
    m_grid->column("Valoare").setFooterTotal(true);
    m_grid->column("Client").setFooterText("TOTAL FACTURI");
    m_grid->printInfo().repeatColumnFooters = true;
    // The expected text shows \p as the page number and \P as the page count.
    m_grid->printInfo().pageFooter = "\\tPagina \\p din \\P";
    const QString pdf = TestSupport::tempDir() + "/footers.pdf";
    QVERIFY(m_grid->printSelectedRowsToPdf(pdf));
    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    // pdftotext separates pages with form feeds; empty pieces at the end are dropped so the count
    // matches the pages.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QVERIFY(pages.size() >= 3);
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY2(pages[i].contains(QRegularExpression("TOTAL FACTURI +1.394,80")), qPrintable(pages[i]));
        QVERIFY2(pages[i].contains(QString("Pagina %1 din %2").arg(i + 1).arg(pages.size())), qPrintable(pages[i]));
        // The footer stands below the page's last row.
        QVERIFY(pages[i].indexOf("TOTAL FACTURI") > pages[i].lastIndexOf("Client"));
    }
    // The last row inserted must be printed somewhere.
    QVERIFY(pages.join("").contains("Client149"));
}

// Some rows printed: a footer that sums its column sums the rows printed, whether the grid or the
// window computed it; a footer of words stays; every row printed keeps the window's totals.
void tst_gridfooters::printedFootersSumThePrintedRows()
{
    openGrid("SELECT * FROM Facturi ORDER BY ID");
    m_grid->setSelectRows(true);
    m_grid->column("Valoare").setNumberFormat("Standard");
    m_grid->column("Valoare").setFooterTotal(true);
    // A total given by the window as text, as opposed to setFooterTotal where the grid adds the
    // column itself.
    m_grid->column("TVA").setFooterSum("236,52");
    m_grid->column("Client").setFooterText("TOTAL");
    // Removes any earlier PDF so a failed write cannot pass on old text; on failure it returns an
    // empty string and the checks below fail.
    const auto printed = [this](const QList<int> &rows) {
        const QString pdf = TestSupport::tempDir() + "/some.pdf";
        QFile::remove(pdf);
        if (!DbGridPrinter::writePdf(*m_grid, pdf, rows))
            return QString();
        return TestSupport::pdfText(pdf);
    };
    // Rows 1 and 4 are IDs 2 and 5: 234.5 + 10 = 244,50 and 44.56 + 1.9 = 46,46, for both kinds of
    // footer.
    QString text = printed({1, 4});
    QVERIFY2(text.contains(QRegularExpression("TOTAL +244,50 +46,46")), qPrintable(text));
    // An empty list prints every row, so the window's totals are printed as they are.
    text = printed({});
    QVERIFY2(text.contains(QRegularExpression("TOTAL +1.244,80 +236,52")), qPrintable(text));
    // Made a plain text again, a footer prints as it is.
    m_grid->column("TVA").setFooterText("-");
    // Row 0 is ID 1, so 1.000,00, while the TVA footer is now plain text and prints unchanged.
    text = printed({0});
    QVERIFY2(text.contains(QRegularExpression("TOTAL +1.000,00 +-")), qPrintable(text));
}

void tst_gridfooters::columnsFitTheirContents()
{
    const QString longName = "Firma de Transport si Expeditii Internationale Vamale SRL";
    m_cn.execute("UPDATE Facturi SET Client = ? WHERE ID = 2", {Value(longName)});
    openGrid("SELECT * FROM Facturi");
    QTableView *v = m_grid->view();
    const int client = m_grid->column("Client").index();
    // Measured in the view's font; ID holds short numbers and must stay far narrower.
    const int needed = v->fontMetrics().horizontalAdvance(longName);
    QVERIFY2(v->columnWidth(client) >= needed, qPrintable(QString("%1 < %2").arg(v->columnWidth(client)).arg(needed)));
    QVERIFY(v->columnWidth(m_grid->column("ID").index()) < needed / 3);

    // A width the window sets stays; one the user drags stays across a reload.
    m_grid->column("Valoare").setWidth(3000);
    // Sets the section directly, as a drag by the user would.
    v->horizontalHeader()->resizeSection(client, 90);
    m_grid->setDataSource(m_cn.queryUpdatable("SELECT * FROM Facturi"));
    // The 3000 given to the column is expected back as 200 view pixels after the reload.
    QCOMPARE(v->columnWidth(m_grid->column("Valoare").index()), 200);
    QCOMPARE(v->columnWidth(client), 90);

    // A row drawn in a larger font is measured in that font.
    DbGrid styled;
    styled.resize(2000, 400);
    QFont big = styled.font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    styled.setFetchRowStyle(true);
    // The row with bookmark 1 is styled bold and 6 points larger; the Client column must still fit
    // longName measured in that font.
    connect(&styled, &DbGrid::fetchRowStyleRequested, &styled, [&](int bookmark, DbGridStyle &style) {
        if (bookmark == 1)
            style.setFont(big);
    });
    styled.setDataSource(m_cn.queryUpdatable("SELECT * FROM Facturi ORDER BY ID"));
    const int wide = QFontMetrics(big).horizontalAdvance(longName);
    QVERIFY2(styled.view()->columnWidth(client) >= wide, qPrintable(QString("%1 < %2").arg(styled.view()->columnWidth(client)).arg(wide)));
}

// Generates main running each private slot; the definitions below are slots declared above, so
// their place after it does not matter.
QTEST_MAIN(tst_gridfooters)
#include "tst_gridfooters.moc"

// A column narrowed under its total shows the amount whole or only the mark, never its last
// digits; the tooltip then gives it whole. A text footer keeps its start.
void tst_gridfooters::narrowFooterShowsANumberWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("width");
    // Widths from ample down to narrower than a single digit, each as its own data row.
    for (const int width : {200, 120, 100, 90, 80, 70, 60, 50, 40, 30, 20, 12, 6})
        QTest::newRow(qPrintable(QString::number(width))) << width;
}

void tst_gridfooters::narrowFooterShowsANumberWholeOrNotAtAll()
{
    QFETCH(int, width);
    // 15920318.4 plus the other rows' 244.8 gives 15.920.563,20.
    m_cn.execute("UPDATE Facturi SET Valoare = 15920318.4 WHERE ID = 1");
    m_cn.execute("UPDATE Facturi SET Client = 'Total general al clientilor' WHERE ID = 1");
    openGrid("SELECT * FROM Facturi");
    m_grid->setColumnFooters(true);
    m_grid->column("Valoare").setNumberFormat("Standard");
    m_grid->column("Valoare").setFooterTotal(true);
    m_grid->column("Client").setFooterText("Total general");
    const int valoare = m_grid->column("Valoare").index();
    const int client = m_grid->column("Client").index();
    QCOMPARE(footer()->text(valoare), QString("15.920.563,20"));
    QHeaderView *header = m_grid->view()->horizontalHeader();
    // Both columns get the same width; processEvents lets the footer follow the header before it
    // is painted.
    header->resizeSection(valoare, width);
    header->resizeSection(client, width);
    QApplication::processEvents();

    TextRecorder shown;
    footer()->render(&shown);
    // Offset from the footer's left edge to the viewport's, both mapped into the grid, so section
    // positions in the viewport become footer x values.
    const int left = m_grid->view()->viewport()->mapTo(m_grid.get(), QPoint(0, 0)).x() - footer()->mapTo(m_grid.get(), QPoint(0, 0)).x();
    // Joins every text whose start lies within the column's section, allowing one pixel before its
    // left edge.
    const auto under = [&](int column) {
        const int from = left + header->sectionViewportPosition(column);
        QStringList texts;
        for (const TextRecorder::Drawn &d : std::as_const(shown.drawn))
            if (d.x >= from - 1 && d.x < from + header->sectionSize(column))
                texts << d.text;
        return texts.join(QString());
    };
    const QString mark(QChar(0x2026));
    const QString amount = under(valoare);
    // The amount may be whole, the ellipsis alone or nothing, never digits cut off.
    QVERIFY2(amount == QString("15.920.563,20") || amount == mark || amount.isEmpty(), qPrintable(amount));
    const QString name = under(client);
    // The text footer may also show a leading part of itself followed by the ellipsis.
    QVERIFY2(name == QString("Total general") || (name.endsWith(mark) && QString("Total general").startsWith(name.chopped(1)))
                 || name == mark || name.isEmpty(),
             qPrintable(name));
    // At 120 pixels and up the amount must fit whole.
    if (width >= 120)
        QCOMPARE(amount, QString("15.920.563,20"));

    // Whatever is not shown whole is in the tooltip.
    for (const int column : {valoare, client}) {
        const QString full = footer()->text(column);
        // Aims the help event at the middle of the column's section.
        const QPoint at(left + header->sectionViewportPosition(column) + header->sectionSize(column) / 2, footer()->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, footer()->mapToGlobal(at));
        QApplication::sendEvent(footer(), &help);
        // A tooltip is checked only where the painted text differs; QTRY waits because the tip may
        // appear later.
        if (under(column) != full)
            QTRY_COMPARE(QToolTip::text(), full);
        // Hidden so the next column's check starts without a tip showing.
        QToolTip::hideText();
    }
}

