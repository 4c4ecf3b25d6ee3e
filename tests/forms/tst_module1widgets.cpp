/*
 * Checks three Module1 helpers against a real SQLite file and real widgets: LoadDataCombo filling
 * a combo from a parameterised query and keeping each row's bound value, its error report when the
 * display column is missing, and ScaleGrid stretching a table's columns to fill its viewport.
 * initTestCase builds the database and sets gConnectionString to it, so it must run first, and
 * RecordingPresenter catches any message a helper shows.
 */
#include "Connection.h"
#include "Module1Widgets.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <sqlite3.h>

class tst_Module1Widgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("Zelmar01.mdb"));
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // The third row's code and name hold quotes, a semicolon and comment marks, and the combo
        // test expects them back character for character.
        sqlite3_exec(db, "CREATE TABLE KO_VAL (COD TEXT(3), DEN TEXT(30));"
                         "INSERT INTO KO_VAL VALUES ('EUR','Euro'), ('RON','Leu'), ('X''Y','O''Brien; -- x');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        gConnectionString = Connection::makeConnectionString(path);
    }

    void loadDataComboKeepsBoundValue()
    {
        RecordingPresenter presenter;
        QComboBox combo;
        // The ? takes RON, so two rows remain, EUR before X'Y by code; the bound column is named
        // cod while the query returns COD, and the test expects it found anyway.
        Module1::LoadDataCombo(&combo, QStringLiteral("SELECT COD, DEN FROM KO_VAL WHERE COD <> ? ORDER BY COD"), QStringLiteral("DEN"),
                               QStringLiteral("cod"), {Value("RON")});
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(0), QStringLiteral("Euro"));
        QVERIFY(Module1::comboBoundValue(&combo).isNull());
        QVERIFY(Module1::setComboBoundValue(&combo, Value("X'Y")));
        QCOMPARE(combo.currentText(), QStringLiteral("O'Brien; -- x"));
        QCOMPARE(Module1::comboBoundValue(&combo), Value("X'Y"));
        // USD is in no row, so the call fails and the selection is cleared rather than left on
        // O'Brien.
        QVERIFY(!Module1::setComboBoundValue(&combo, Value("USD")));
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(presenter.shown.isEmpty());
    }

    void loadDataComboReportsFailure()
    {
        RecordingPresenter presenter;
        QComboBox combo;
        // The query has no DEN column, so loading must fail with exactly one critical message
        // titled after the helper.
        Module1::LoadDataCombo(&combo, QStringLiteral("SELECT COD FROM KO_VAL"), QStringLiteral("DEN"), QStringLiteral("COD"));
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].title, QStringLiteral("LoadDataCombo"));
        QCOMPARE(presenter.shown[0].buttons, int(vbCritical));
        QVERIFY(presenter.lastPrompt().startsWith(QStringLiteral("3265 - ")));
    }

    void scaleGridFillsTheView()
    {
        QStandardItemModel model(1, 4);
        QTableView grid;
        grid.setModel(&model);
        grid.horizontalHeader()->setMinimumSectionSize(1);
        grid.resize(620, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Dividing by 15 gives sections of 66, 53, 133 and 200 pixels; the 53-pixel column is
        // hidden before scaling.
        const int widths[] = {1000, 800, 2000, 3000};
        for (int c = 0; c < 4; ++c)
            grid.horizontalHeader()->resizeSection(c, widths[c] / 15);
        grid.setColumnHidden(1, true);
        Module1::ScaleGrid(&grid);
        // The visible columns fill the viewport, beside the row headings and any scroll bar.
        const int viewport = grid.viewport()->width();
        QVERIFY(viewport < 620);
        const int total = grid.columnWidth(0) + grid.columnWidth(2) + grid.columnWidth(3);
        QVERIFY2(qAbs(total - viewport) <= 1, qPrintable(QString::number(total)));
        QVERIFY(grid.columnWidth(3) > grid.columnWidth(2));
        // The hidden column is scaled by the same factor and shows at that width.
        const double factor = ((viewport + 22) * 15 - 300) / double((66 + 133 + 200) * 15);
        grid.setColumnHidden(1, false);
        QVERIFY2(qAbs(grid.columnWidth(1) - 53 * factor) <= 1, qPrintable(QString::number(grid.columnWidth(1))));
    }
};

QTEST_MAIN(tst_Module1Widgets)
#include "tst_module1widgets.moc"
