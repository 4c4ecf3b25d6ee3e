#pragma once

#include "DbGrid.h"
#include "RecordsetModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

// Drives a grid as a user does: clicks its cells and types into them; reads what it shows.
namespace GridDriver {

inline QModelIndex cell(DbGrid *grid, int row, const QString &field)
{
    return grid->view()->model()->index(row, grid->column(field).index());
}

inline void clickCell(DbGrid *grid, int row, int column)
{
    QTableView *v = grid->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, column)).center());
}

inline void clickCell(DbGrid *grid, int row, const QString &field)
{
    clickCell(grid, row, grid->column(field).index());
}

// The editor open in the current cell, or nullptr.
inline QLineEdit *editor(DbGrid *grid)
{
    return qobject_cast<QLineEdit *>(grid->view()->indexWidget(grid->view()->currentIndex()));
}

// Clicks the cell and types: the first key opens its editor, the rest goes into it. Returns the
// editor, or nullptr when the cell would not open one.
inline QLineEdit *typeInCell(DbGrid *grid, int row, const QString &field, const QString &text)
{
    clickCell(grid, row, field);
    QTest::keyClick(grid->view(), text.at(0).toLatin1());
    QLineEdit *e = editor(grid);
    if (e)
        QTest::keyClicks(e, text.mid(1));
    return e;
}

// Opens the cell's editor with F2 and replaces its text. The current cell is not clicked again:
// that would start the grid's delayed edit instead. Returns the editor, or nullptr.
inline QLineEdit *replaceInCell(DbGrid *grid, int row, const QString &field, const QString &text)
{
    if (grid->view()->currentIndex() != cell(grid, row, field))
        clickCell(grid, row, field);
    QTest::keyClick(grid->view(), Qt::Key_F2);
    QLineEdit *e = editor(grid);
    if (e) {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    return e;
}

// The pick list open over the current cell, or nullptr.
inline QComboBox *pickList(DbGrid *grid)
{
    return qobject_cast<QComboBox *>(grid->view()->indexWidget(grid->view()->currentIndex()));
}

// Commits the row the open pick list stands on with the key (Enter, Tab), as a clerk does; Enter
// commits once the list has seen the key.
inline void commitPick(QComboBox *list, Qt::Key key = Qt::Key_Return)
{
    QTest::keyClick(list, key);
    QCoreApplication::processEvents();
}

// Moves the open pick list one row down and commits that row with Enter.
inline void pickNext(QComboBox *list)
{
    QTest::keyClick(list, Qt::Key_Down);
    commitPick(list);
}

// Clicks the cell and types into it: the first key opens its pick list, the rest goes into it.
// Nothing is committed. Returns the list, or nullptr when the cell would not open one.
inline QComboBox *typeInPickCell(DbGrid *grid, int row, const QString &field, const QString &text)
{
    clickCell(grid, row, field);
    QTest::keyClick(grid->view(), text.at(0).toLatin1());
    QComboBox *list = pickList(grid);
    if (list)
        QTest::keyClicks(list, text.mid(1));
    return list;
}

// The column's cells as texts, top to bottom.
inline QStringList columnTexts(DbGrid *grid, const QString &field)
{
    QStringList out;
    const int col = grid->column(field).index();
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->recordsetModel()->value(r, col).toString();
    return out;
}

// The column's cells as the grid shows them (in the column's format), top to bottom.
inline QStringList shownTexts(DbGrid *grid, const QString &field)
{
    QStringList out;
    const DbGridColumn &col = grid->column(field);
    for (int r = 0; r < grid->rowCount(); ++r)
        out << col.format(grid->recordsetModel()->value(r, col.index()));
    return out;
}

// The value the grid holds in the cell.
inline Value cellValue(DbGrid *grid, int row, const QString &field)
{
    return grid->recordsetModel()->value(row, grid->column(field).index());
}

// The first row whose cell in the column holds v, or -1.
inline int rowOf(DbGrid *grid, int column, const Value &v)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->recordsetModel()->value(r, column) == v)
            return r;
    return -1;
}

inline int rowOf(DbGrid *grid, const QString &field, const Value &v)
{
    return rowOf(grid, grid->column(field).index(), v);
}

}
