#include "ListGrids.h"

#include "Connection.h"
#include "DbGrid.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "Session.h"
#include "TvError.h"
#include "WhereBuilder.h"
#include "extTDBGrid.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QLayout>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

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
    {
        // Fitted once below, not at every property set.
        const DbGrid::ColumnChanges changes(grid, false);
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
    }
    fitColumns(grid);
}

Value currentValue(DbGrid *grid, const QString &field)
{
    if (grid->row() < 0 || grid->row() >= grid->rowCount())
        return Value::null();
    return grid->recordsetModel()->value(grid->row(), grid->column(field).index());
}

qint32 currentKey(DbGrid *grid, const QString &field)
{
    const Value v = currentValue(grid, field);
    return v.isNull() ? 0 : v.toInt();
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

QHBoxLayout *sortBar(QWidget *bar, QLabel *&label, QPushButton *&up, QPushButton *&down)
{
    auto *layout = new QHBoxLayout(bar);
    label = new QLabel(QStringLiteral("SORTARE"), bar);
    layout->addWidget(label);
    up = barButton(bar, QStringLiteral("cmdUp"), QString(), QStringLiteral("Sortare Crescatoare"));
    up->setIcon(bar->style()->standardIcon(QStyle::SP_ArrowUp));
    down = barButton(bar, QStringLiteral("cmdDown"), QString(), QStringLiteral("Sortare Descrescatoare"));
    down->setIcon(bar->style()->standardIcon(QStyle::SP_ArrowDown));
    layout->addStretch(1);
    return layout;
}

extTDBGrid *hiddenSorter(QWidget *parent)
{
    auto *sorter = new extTDBGrid(parent);
    sorter->setObjectName(QStringLiteral("extTDBGrid"));
    sorter->hide();
    return sorter;
}

void sortList(extTDBGrid *sorter, int sortType, const QString &where)
{
    try {
        sorter->setSortType(sortType);
        sorter->Sort();
    } catch (const std::exception &e) {
        ErrorReport::report(e, sortType == 1 ? QStringLiteral("cmdUp_Click") : QStringLiteral("cmdDown_Click"), where, 10);
    }
}

void setFooter(DbGrid *grid, const QString &field, double value)
{
    DbGridColumn &col = grid->column(field);
    const QString text = VbMath::formatStandard(value);
    col.setFooterSum(text);
    QFont bold = grid->font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(text) + 16;
    if (grid->view()->columnWidth(col.index()) < need)
        grid->view()->setColumnWidth(col.index(), need);
}

void openFilter(WhereBuilder *filter, Connection &connection, const QString &baseSql)
{
    connection = Connection::openConnectionString(gConnectionString);
    filter->setConnection(connection);
    filter->setBaseSql(baseSql);
}

SearchLayout searchLayout(QWidget *window, bool footers)
{
    SearchLayout s;
    auto *layout = new QVBoxLayout(window);
    s.filter = new WhereBuilder(window);
    s.filter->setObjectName(QStringLiteral("wb"));
    layout->addWidget(s.filter);
    s.list = readOnlyGrid(window, QStringLiteral("grdAntete"));
    layout->addWidget(s.list, 3);
    s.lines = readOnlyGrid(window, QStringLiteral("grdDetalii"));
    layout->addWidget(s.lines, 2);
    s.filter->setCaptionGrid(s.list);
    if (footers) {
        s.list->setColumnFooters(true);
        s.lines->setColumnFooters(true);
    }
    s.sorter = hiddenSorter(window);

    s.bar = new QWidget(window);
    s.bar->setObjectName(QStringLiteral("pctBottom"));
    QLabel *label = nullptr;
    s.barLayout = sortBar(s.bar, label, s.up, s.down);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(s.bar);
    return s;
}

}
