#pragma once

#include <functional>

#include "ListGrids.h"
#include "Value.h"

#include <QList>
#include <QString>

class DbGrid;
class Recordset;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QWidget;
class WhereFields;

// The controls the order and note windows build alike, and their shared small checks.
namespace OrderControls {

// The bottom bar, its sort buttons and closing are the list windows' own.
using ListGrids::barButton;
using ListGrids::closeWindow;
using ListGrids::hiddenSorter;
using ListGrids::sortBar;
using ListGrids::sortList;

// A column the list shows: its field, caption and number format.
struct ListColumn {
    const char *field;
    const char *caption;
    const char *format;
};
// Hides every column of the grid but these, captioned and formatted.
void showColumns(DbGrid *grid, const QList<ListColumn> &columns);
// The filter's fields still named by their column take the captions the list gives them.
void captionFilter(WhereFields &fields, const QList<ListColumn> &columns);

QLineEdit *lineEdit(QWidget *parent, const QString &name, bool right = false);
// A pick list bound through its tag ("BoundText" for the code behind the shown name).
QComboBox *dataCombo(QWidget *parent, const QString &name, const QString &tag);
// A date picker in the "dd/MM/yyyy" form, on today.
QDateEdit *datePicker(QWidget *parent, const QString &name);
// A label and its control in a two-pairs-a-row grid.
void addPair(QGridLayout *grid, int row, int col, const QString &label, QWidget *control);
// The read-only list grid, whole rows selected, its grouping band shown.
DbGrid *listGrid(QWidget *parent, const QString &name);
// Fills the pick list again from the query, keeping the chosen item, without a change signal.
void refillCombo(QComboBox *combo, const QString &sql, const QString &shown, const QString &bound);
// The same from rows a business object gives.
void refillCombo(QComboBox *combo, const std::function<Recordset()> &rows, const QString &shown, const QString &bound);
// Puts the grid on the row whose column holds the value while `quiet` is set, so the
// selection handler stays still; false when no row has it.
bool moveQuietly(DbGrid *grid, const QString &field, const Value &value, bool &quiet);

QString textOf(const Value &v);
bool isNumberText(const QString &text);
// The number typed in the box shown again in the "Standard" format.
void rewriteStandard(QLineEdit *box);
// A stored amount shown in the box in the "Standard" format; one with more than two decimals keeps
// them, so that saving the box untouched writes the amount back as it was.
void showStandard(QLineEdit *box);
// The first row of the grid whose column holds the value, or -1.
int rowOf(DbGrid *grid, const QString &field, const Value &value);
// The current row's value in the column; Null when the grid stands on no row.
Value currentValue(DbGrid *grid, const QString &field);

}
