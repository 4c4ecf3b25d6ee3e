/*
 * Paints a strip of column footers under a DbGrid's QTableView, with one header-styled section per
 * visible column at the same place and width as that column's heading. It repaints when headings
 * are resized, moved or re-laid-out, or when the view scrolls sideways, since each paint reads
 * positions straight from the horizontal header. Texts come from each column's footerText. shown
 * decides what of a text fits a section, and both the painting and the tooltip use that rule. The
 * tooltip therefore appears where the painted footer differs from the full one.
 */
#include "DbGridFooter.h"

#include "DbGrid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

DbGridFooter::DbGridFooter(DbGrid *grid, QTableView *view) : QWidget(grid), m_grid(grid), m_view(view)
{
    setObjectName(QStringLiteral("GridFooter"));
    QHeaderView *header = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

// A column out of range, such as -1 from logicalIndexAt past the last section, gives an empty
// text.
QString DbGridFooter::text(int column) const
{
    return column >= 0 && column < m_grid->columnCount() ? m_grid->column(column).footerText() : QString();
}

QSize DbGridFooter::sizeHint() const
{
    // One line of text plus 8 pixels of room; the width is only a hint.
    return QSize(100, fontMetrics().height() + 8);
}

void DbGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QHeaderView *header = m_view->horizontalHeader();
    // Columns start where the view's cells start: after its frame and row headings.
    const int left = m_view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    // Clipping to the cells' area keeps sections scrolled off to the left from painting over the
    // row headings' place.
    painter.setClipRect(QRect(left, 0, m_view->viewport()->width(), height()));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // Walking in visual order paints moved columns where they now stand; hidden sections are
    // skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        // sectionViewportPosition is already negative for a column scrolled partly off the left,
        // so adding left lines the section up with its cells.
        const QRect cell(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = cell;
        style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
        // The alignment is taken from the first row's cell. An empty model leaves the footer
        // aligned left, and only the horizontal part is kept, so the text is always centred
        // vertically.
        const QVariant align = m_view->model() && m_view->model()->rowCount() > 0
            ? m_view->model()->index(0, column).data(Qt::TextAlignmentRole) : QVariant();
        const Qt::Alignment horizontal = align.isValid() ? (align.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask)
                                                         : Qt::AlignLeft;
        // Four pixels of padding on each side, which matches the 8 taken off in shownText.
        const QRect room = cell.adjusted(4, 0, -4, 0);
        painter.drawText(room, int(horizontal | Qt::AlignVCenter), shown(text(column), painter.fontMetrics(), room.width()));
    }
}

// A number is never cut: too wide for its column it gives way to the mark alone, and the whole of
// it is in the tooltip; a text loses its end behind the mark.
QString DbGridFooter::shown(const QString &text, const QFontMetrics &metrics, int width)
{
    // A text that fits is returned whole.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString mark(QChar(0x2026));
    // Any digit counts as a number, so a text such as "Total 12" is also never cut. When even the
    // mark does not fit, nothing is shown.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return metrics.horizontalAdvance(mark) <= width ? mark : QString();
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QString DbGridFooter::shownText(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return QString();
    QFont bold = font();
    bold.setBold(true);
    return shown(text(column), QFontMetrics(bold), header->sectionSize(column) - 8);
}

bool DbGridFooter::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QHeaderView *header = m_view->horizontalHeader();
    const int left = m_view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    // The hovered x is moved into the header's viewport coordinates before the column is found;
    // past the last section it gives -1.
    const int column = header->logicalIndexAt(help->pos().x() - left);
    const QString full = text(column);
    // The full footer where the column shows it cut or not at all.
    if (column >= 0 && !full.isEmpty() && shownText(column) != full)
        QToolTip::showText(help->globalPos(), full, this);
    else
        QToolTip::hideText();
    // The event is taken in every case; hideText closes a tooltip left over from another column.
    return true;
}
