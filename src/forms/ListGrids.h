#pragma once

#include "Value.h"

#include <QList>
#include <QString>

class Connection;
class DbGrid;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class WhereBuilder;
class extTDBGrid;

// What the list windows build alike: read-only grids, the columns they show, the white
// background, the bottom bar's buttons and closing from a button.
namespace ListGrids {

struct Coloana {
    const char *field;
    const char *caption;
    const char *format;
};

// A read-only grid with record selectors.
DbGrid *readOnlyGrid(QWidget *parent, const QString &name);
// Hides every column of the grid but these, captioned and formatted, in this order.
void showColumns(DbGrid *grid, const QList<Coloana> &columns);
// The value in the column of the row the grid stands on; Null when it stands on none.
Value currentValue(DbGrid *grid, const QString &field);
// The same read as a record key: 0 when the grid stands on no row or the key is Null.
qint32 currentKey(DbGrid *grid, const QString &field);
// Widens each shown column to its caption and rows, for captions set after the grid was bound.
void fitColumns(DbGrid *grid);
void whiteBackground(QWidget *window);
// Closes the window, or the main window's child frame that holds it.
void closeWindow(QWidget *window);
// A button named and captioned, with its tooltip, added to the bar's layout.
QPushButton *barButton(QWidget *bar, const QString &name, const QString &caption, const QString &tip);

// The bottom bar's layout, opened by the "SORTARE" label and its up and down buttons.
QHBoxLayout *sortBar(QWidget *bar, QLabel *&label, QPushButton *&up, QPushButton *&down);
// The hidden sorter behind the up and down buttons.
extTDBGrid *hiddenSorter(QWidget *parent);
// Sorts the list up (1) or down (2); a failure is reported as the button's, from `where`.
void sortList(extTDBGrid *sorter, int sortType, const QString &where);
// The column's footer shows the amount, the sum of the column over the list (a print of some rows
// sums those), the column widened when its rows left it too narrow for it.
void setFooter(DbGrid *grid, const QString &field, double value);

// A search window top to bottom: the filter, the list, the selected row's lines and the bottom
// bar opened by the bold "SORTARE" label and the sort buttons; the window adds its own buttons.
struct SearchLayout {
    WhereBuilder *filter = nullptr;
    DbGrid *list = nullptr;
    DbGrid *lines = nullptr;
    extTDBGrid *sorter = nullptr;
    QWidget *bar = nullptr;
    QHBoxLayout *barLayout = nullptr;
    QPushButton *up = nullptr;
    QPushButton *down = nullptr;
};
// Grids named "grdAntete" and "grdDetalii", with footer rows when `footers`.
SearchLayout searchLayout(QWidget *window, bool footers);
// Points the filter at its base query on a connection of its own (kept in `connection`), so that
// its lookups never wait on the window's reads.
void openFilter(WhereBuilder *filter, Connection &connection, const QString &baseSql);

}
