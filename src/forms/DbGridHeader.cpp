/*
 * Column headings that can be dragged as grid-column drag data, row-number headings that measure
 * their width only when needed, and the encoding of that drag data, which the grouping area
 * shares. The data is one MIME entry: the column number, then ":g" when the drag started in the
 * grouping area or ":h" when it started at a heading.
 */
#include "DbGridHeader.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

namespace {
const QString kMime = QStringLiteral("application/x-tolvanix-grid-column");
}

DbGridHeader::DbGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

QMimeData *DbGridHeader::columnMimeData(int column, bool fromGroupArea)
{
    auto *data = new QMimeData;
    // Column 4 dragged from a heading becomes "4:h".
    data->setData(kMime, QByteArray::number(column) + (fromGroupArea ? ":g" : ":h"));
    return data;
}

bool DbGridHeader::readColumnMimeData(const QMimeData *data, int *column, bool *fromGroupArea)
{
    if (!data || !data->hasFormat(kMime))
        return false;
    // ok stays false when the part before the colon is not a number. A missing second part counts
    // as coming from a heading.
    const QList<QByteArray> parts = data->data(kMime).split(':');
    bool ok = false;
    *column = parts.value(0).toInt(&ok);
    *fromGroupArea = parts.value(1) == "g";
    return ok;
}

void DbGridHeader::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    const int section = logicalIndexAt(m_pressPos);
    // A press on the edge of a heading resizes it; only a press inside one may drag it.
    const int pos = sectionViewportPosition(section);
    // A press within 4 pixels of either side of a heading counts as its edge. A press outside
    // every heading gives section -1, and no drag follows.
    const bool onEdge = section >= 0
        && (m_pressPos.x() - pos < 4 || pos + sectionSize(section) - m_pressPos.x() < 4);
    m_pressSection = (event->button() == Qt::LeftButton && !onEdge) ? section : -1;
    QHeaderView::mousePressEvent(event);
}

void DbGridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressSection >= 0 && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The press section is cleared before exec, so the rest of this press cannot start a
        // second drag. Returning skips QHeaderView's own handling of the move.
        const int section = m_pressSection;
        m_pressSection = -1;
        auto *drag = new QDrag(this);
        drag->setMimeData(columnMimeData(section, false));
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

DbGridRowHeader::DbGridRowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize DbGridRowHeader::sizeHint() const
{
    const int sections = count();
    const int digits = int(QString::number(sections).size());
    // The hint is kept until the row count gains or loses a digit: going from 99 to 100 rows
    // measures again, 100 to 999 does not.
    if (m_hint.isValid() && digits == m_digits)
        return m_hint;
    m_digits = digits;
    QSize hint(0, 0);
    // Only the first row and the last two are measured. For 1000 rows these are rows 0, 998 and
    // 999, so the "*" of a new-row line and the widest number are both covered. With fewer than
    // two rows, the negative indexes are skipped.
    for (int i : {0, sections - 2, sections - 1})
        if (i >= 0 && !isSectionHidden(i))
            hint = hint.expandedTo(sectionSizeFromContents(i));
    m_hint = hint;
    return m_hint;
}

bool DbGridRowHeader::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hint = QSize();
    return QHeaderView::event(event);
}
