#pragma once

#include <QList>
#include <QString>

class DbGrid;
class QWidget;

// What the transfer windows build alike: read-only grids, the columns they show, the white
// background and closing from a button.
namespace TransferGrids {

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

}
