/*
 * Keeps a grid's sort order in step with its grouping area. Each group-column move on the attached
 * grid runs Sort, which builds a bracketed sort text from the grouped columns and hands it to the
 * grid. The control itself shows only a boxed label of fixed size.
 */
#include "extTDBGrid.h"

#include "DbGrid.h"
#include "TvError.h"

#include <QLabel>

namespace {
constexpr int kWidthTwips = 615;
constexpr int kHeightTwips = 435;
}

extTDBGrid::extTDBGrid(QWidget *parent) : QWidget(parent)
{
    m_label = new QLabel(QStringLiteral("Ext TDB G"), this);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    m_label->setFont(f);
    m_label->setFrameShape(QFrame::Box);
    m_label->setAutoFillBackground(true);
    m_label->setBackgroundRole(QPalette::Window);
    m_label->setForegroundRole(QPalette::WindowText);
    // At 15 twips per pixel the label is 41 by 29 pixels.
    m_label->setGeometry(0, 0, kWidthTwips / 15, kHeightTwips / 15);
    setFixedSize(m_label->size());
}

void extTDBGrid::setTDBGrid(DbGrid *grid)
{
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    m_grid = grid;
    if (grid)
        connect(grid, &DbGrid::groupColMove, this, &extTDBGrid::DataGrid_GroupColMove);
}

void extTDBGrid::Sort()
{
    if (!m_grid || !m_grid->groupingVisible() || m_sortType == 0)
        return;
    QString text;
    for (int c : m_grid->groupColumns()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QLatin1Char('[') + m_grid->column(c).dataField() + QLatin1Char(']');
        if (m_sortType == 2)
            text += QStringLiteral(" DESC");
    }
    // A refused sort leaves sortText at the previous text.
    if (!m_grid->setSort(text))
        return;
    m_sortText = text;
}

void extTDBGrid::DataGrid_GroupColMove()
{
    try {
        Sort();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("DataGrid_GroupColMove"), QStringLiteral("UserControl extTDBGrid"), 40);
    }
}

void extTDBGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The control goes back to the label's size whatever size a layout asks for.
    if (size() != m_label->size())
        resize(m_label->size());
}
