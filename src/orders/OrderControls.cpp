#include "OrderControls.h"

#include "DbGrid.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "cBoundForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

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
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

QPushButton *barButton(QWidget *bar, const QString &name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, bar);
    b->setObjectName(name);
    b->setToolTip(tip);
    bar->layout()->addWidget(b);
    return b;
}

void addPair(QGridLayout *grid, int row, int col, const QString &label, QWidget *control)
{
    auto *l = new QLabel(label);
    l->setBuddy(control);
    grid->addWidget(l, row, col * 2);
    grid->addWidget(control, row, col * 2 + 1);
}

QString textOf(const Value &v)
{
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

int rowOf(DbGrid *grid, const QString &field, const Value &value)
{
    const int column = grid->column(field).index();
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->recordsetModel()->value(r, column) == value)
            return r;
    return -1;
}

Value currentValue(DbGrid *grid, const QString &field)
{
    if (grid->row() < 0 || grid->row() >= grid->rowCount())
        return Value::null();
    return grid->column(field).value();
}

void closeWindow(QWidget *window)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

}
