#pragma once

#include <QList>
#include <QString>

class DbGrid;
class QPushButton;
class QWidget;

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
// Widens each shown column to its caption and rows, for captions set after the grid was bound.
void fitColumns(DbGrid *grid);
void whiteBackground(QWidget *window);
// Closes the window, or the main window's child frame that holds it.
void closeWindow(QWidget *window);
// A button named and captioned, with its tooltip, added to the bar's layout.
QPushButton *barButton(QWidget *bar, const QString &name, const QString &caption, const QString &tip);

}
