/*
 * Builds the small widgets that the order and note windows share, and holds helpers that read and
 * move a DbGrid, refill pick lists and parse amounts typed in the user's locale. Each builder
 * gives its widget an object name. The grid helpers find rows by comparing a column's values
 * through the grid's recordset model, and moveQuietly leans on rowOf for that.
 */
#include "OrderControls.h"

#include "DatePicker.h"
#include "DbGrid.h"
#include "Module1Widgets.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "WhereFields.h"
#include "cBoundForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <cmath>

namespace OrderControls {

QLineEdit *lineEdit(QWidget *parent, const QString &name, bool right)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (right)
        e->setAlignment(Qt::AlignRight);
    return e;
}

QComboBox *dataCombo(QWidget *parent, const QString &name, const QString &tag)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    cBoundForm::setTag(c, tag);
    return c;
}

QDateEdit *datePicker(QWidget *parent, const QString &name)
{
    // The picker opens on today's date. The window that owns it overwrites that date when it loads
    // a record.
    auto *d = new DatePicker(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

void addPair(QGridLayout *grid, int row, int col, const QString &label, QWidget *control)
{
    auto *l = new QLabel(label);
    l->setBuddy(control);
    // Each logical column takes two grid columns, the label first and the control after it. For
    // example, col 1 puts the label in grid column 2 and the control in grid column 3.
    grid->addWidget(l, row, col * 2);
    grid->addWidget(control, row, col * 2 + 1);
}

void showColumns(DbGrid *grid, const QList<ListColumn> &columns)
{
    // Every column is hidden first, so the grid shows only the columns in the list. A new column
    // in the recordset therefore stays hidden until it is added to the list.
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i).setVisible(false);
    for (const ListColumn &c : columns) {
        DbGridColumn &col = grid->column(QString::fromLatin1(c.field));
        col.setCaption(QString::fromLatin1(c.caption));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setVisible(true);
    }
}

void captionFilter(WhereFields &fields, const QList<ListColumn> &columns)
{
    for (const ListColumn &c : columns)
        fields.captionIfRaw(QString::fromLatin1(c.field), QString::fromLatin1(c.caption));
}

DbGrid *listGrid(QWidget *parent, const QString &name)
{
    DbGrid *grid = ListGrids::readOnlyGrid(parent, name);
    grid->setGroupingVisible(true);
    return grid;
}

void refillCombo(QComboBox *combo, const QString &sql, const QString &shown, const QString &bound)
{
    // The bound value is read before the items are replaced and written back afterwards. The
    // blocker keeps the combo from emitting its change signals during both steps.
    const Value keep = Module1::comboBoundValue(combo);
    QSignalBlocker block(combo);
    Module1::LoadDataCombo(combo, sql, shown, bound);
    Module1::setComboBoundValue(combo, keep);
}

void refillCombo(QComboBox *combo, const std::function<Recordset()> &rows, const QString &shown, const QString &bound)
{
    const Value keep = Module1::comboBoundValue(combo);
    QSignalBlocker block(combo);
    Module1::LoadDataCombo(combo, rows, shown, bound);
    Module1::setComboBoundValue(combo, keep);
}

bool moveQuietly(DbGrid *grid, const QString &field, const Value &value, bool &quiet)
{
    const int r = rowOf(grid, field, value);
    if (r < 0)
        return false;
    // The rollback sets `quiet` to true only around setRow and restores its earlier value on
    // return. A selection handler that checks the flag ignores this move.
    QScopedValueRollback<bool> still(quiet, true);
    grid->setRow(r);
    return true;
}

QString textOf(const Value &v)
{
    // A Null or empty value gives an empty string instead of its display text.
    return v.isNull() || v.isEmpty() ? QString() : v.toDisplayString();
}

bool isNumberText(const QString &text)
{
    double x = 0;
    return VbMath::parseLocaleNumber(text, &x);
}

void rewriteStandard(QLineEdit *box)
{
    double x = 0;
    if (VbMath::parseLocaleNumber(box->text(), &x))
        box->setText(VbMath::formatStandard(x));
}

void showStandard(QLineEdit *box)
{
    double x = 0;
    if (!VbMath::parseLocaleNumber(box->text(), &x))
        return;
    // An amount whose value in cents is a whole number shows two decimals; any other shows four.
    // For example, 12.5 gives 1250 and shows "12.50", while 1.2345 gives 123.45 and shows four
    // decimals. The 1e-6 tolerance absorbs binary rounding such as 0.1 * 100.
    const bool cents = std::abs(x * 100 - std::round(x * 100)) < 1e-6;
    box->setText(VbMath::formatStandard(x, cents ? 2 : 4));
}

int rowOf(DbGrid *grid, const QString &field, const Value &value)
{
    const int column = grid->column(field).index();
    // This is a linear scan in row order, so the first matching row wins. It uses Value's
    // equality, so the value's type has to match the column's for a hit.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->recordsetModel()->value(r, column) == value)
            return r;
    return -1;
}

Value currentValue(DbGrid *grid, const QString &field)
{
    // A grid with no rows, or one standing before or past its rows, gives Null instead of reading
    // a column.
    if (grid->row() < 0 || grid->row() >= grid->rowCount())
        return Value::null();
    return grid->column(field).value();
}

}
