#pragma once

#include "Value.h"

#include <QString>

class DbGrid;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls the order and note windows build alike, and their shared small checks.
namespace OrderControls {

QLineEdit *lineEdit(QWidget *parent, const QString &name, bool right = false);
// A pick list bound through its tag ("BoundText" for the code behind the shown name).
QComboBox *dataCombo(QWidget *parent, const QString &name, const QString &tag);
// A date picker in the "dd/MM/yyyy" form, on today.
QDateEdit *datePicker(QWidget *parent, const QString &name);
// A button of the window's bottom bar.
QPushButton *barButton(QWidget *bar, const QString &name, const QString &caption, const QString &tip);
// A label and its control in a two-pairs-a-row grid.
void addPair(QGridLayout *grid, int row, int col, const QString &label, QWidget *control);

QString textOf(const Value &v);
bool isNumberText(const QString &text);
// The number typed in the box shown again in the "Standard" format.
void rewriteStandard(QLineEdit *box);
// The first row of the grid whose column holds the value, or -1.
int rowOf(DbGrid *grid, const QString &field, const Value &value);
// The current row's value in the column; Null when the grid stands on no row.
Value currentValue(DbGrid *grid, const QString &field);
// Closes the window, or the child window of the main window that holds it.
void closeWindow(QWidget *window);

}
