#include "ListGrids.h"

#include "DbGrid.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QLayout>
#include <QTableView>

namespace ListGrids {

DbGrid *readOnlyGrid(QWidget *parent, const QString &name)
{
    auto *grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setAllowUpdate(false);
    grid->setSelectRows(true);
    return grid;
}

void showColumns(DbGrid *grid, const QList<Coloana> &columns)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i).setVisible(false);
    QTableView *view = grid->view();
    int place = 0;
    for (const Coloana &c : columns) {
        DbGridColumn &col = grid->column(QString::fromLatin1(c.field));
        col.setCaption(QString::fromLatin1(c.caption));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setVisible(true);
        const int visual = view->horizontalHeader()->visualIndex(col.index());
        view->horizontalHeader()->moveSection(visual, place++);
    }
    fitColumns(grid);
}

void fitColumns(DbGrid *grid)
{
    QTableView *view = grid->view();
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).visible())
            view->resizeColumnToContents(i);
}

void whiteBackground(QWidget *window)
{
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, Qt::white);
    window->setPalette(p);
}

void closeWindow(QWidget *window)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

QPushButton *barButton(QWidget *bar, const QString &name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, bar);
    b->setObjectName(name);
    b->setToolTip(tip);
    bar->layout()->addWidget(b);
    return b;
}

}
