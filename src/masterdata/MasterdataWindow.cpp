/*
 * Supplies what the master-data windows have in common: a white, maximised page, a strip of
 * right-aligned buttons, read-only list grids with a hidden sorter, print colours, printing of the
 * selected rows, and the showing of business refusals. Subclasses build their widgets through
 * these helpers and pass each refused BllResult to refuse.
 */
#include "MasterdataWindow.h"

#include "OpenMaximized.h"
#include "DbGrid.h"
#include "MessagePresenter.h"
#include "extTDBGrid.h"

#include <QBoxLayout>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

MasterdataWindow::MasterdataWindow(QWidget *parent) : QWidget(parent)
{
    new OpenMaximized(this);
    // Without autofill, the white palette would not be painted behind the child widgets.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void MasterdataWindow::closeWindow()
{
    // Inside an MDI child window the frame is closed, so the whole sub-window goes rather than an
    // empty frame being left behind. Otherwise the widget closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

QWidget *MasterdataWindow::buttonStrip(QBoxLayout *layout)
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("picButtons"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch goes in first, so every button that button() adds later lands to its right and
    // the strip stays right-aligned.
    row->addStretch(1);
    layout->addWidget(strip);
    return strip;
}

QPushButton *MasterdataWindow::button(QWidget *strip, const QString &name, const QString &caption,
                                      QStyle::StandardPixmap picture, const QString &toolTip)
{
    auto *b = new QPushButton(style()->standardIcon(picture), caption, strip);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    strip->layout()->addWidget(b);
    return b;
}

void MasterdataWindow::refuse(const BllResult &result)
{
    if (!result.message.isEmpty())
        MsgBoxEx(result.message, result.style, result.title);
    // The field is an object name that findChild looks up among this window's descendants; a name
    // that matches nothing moves no focus.
    if (result.field.isEmpty())
        return;
    if (auto *w = findChild<QWidget *>(result.field))
        w->setFocus();
}

DbGrid *MasterdataWindow::listGrid(QWidget *parent, const QString &groupByCaption)
{
    auto *grid = new DbGrid(parent);
    grid->setObjectName(QStringLiteral("TDBGrid1"));
    grid->setAllowUpdate(false);
    grid->setAllowDelete(false);
    grid->setSelectRows(true);
    grid->setAlternatingRowColors(true);
    grid->setGroupingVisible(true);
    grid->setGroupByCaption(groupByCaption);
    return grid;
}

extTDBGrid *MasterdataWindow::sorterFor(DbGrid *grid)
{
    auto *sorter = new extTDBGrid(grid->parentWidget());
    sorter->setTDBGrid(grid);
    sorter->hide();
    return sorter;
}

void MasterdataWindow::whiteForPrint(DbGrid *grid)
{
    DbGridStyle heading = grid->headingStyle();
    QFont bold = heading.font;
    bold.setBold(true);
    heading.setFont(bold);
    heading.backColor = Qt::white;
    heading.foreColor = Qt::black;
    grid->setHeadingStyle(heading);
    DbGridStyle white = grid->evenRowStyle();
    white.backColor = Qt::white;
    grid->setEvenRowStyle(white);
}

void MasterdataWindow::printSelectedRows(DbGrid *grid)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog prints nothing.
    if (dialog.exec() == QDialog::Accepted)
        grid->printSelectedRows(&printer);
}

bool MasterdataWindow::schimbatLaAltaStatie(const BllResult &result)
{
    // The match is on the wording of the message, so only a refusal whose text holds this phrase
    // counts; a successful result never does.
    return !result.ok && result.message.contains(QLatin1String(" la alta statie de lucru "));
}
