/*
 * Shows the columns a DbGrid is grouped by as a row of boxed labels in a frame above the grid. A
 * disabled caption shows only while no column is grouped. refresh rebuilds the labels from the
 * grid's groupColumns, and each label carries its column in its "gridColumn" property and is
 * watched by this area's event filter. A drop of column drag data, from a heading or from a label,
 * calls groupColumn with the place among the labels. A label dragged out to where nothing takes it
 * calls ungroupColumn. The area keeps no grouping of its own.
 */
#include "DbGridGroupArea.h"

#include "DbGrid.h"
#include "DbGridHeader.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

DbGridGroupArea::DbGridGroupArea(DbGrid *grid) : QFrame(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GroupArea"));
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(28);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_caption = new QLabel(this);
    m_caption->setEnabled(false);
    m_layout->addWidget(m_caption);
    m_layout->addStretch(1);
}

void DbGridGroupArea::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    refresh();
}

QString DbGridGroupArea::caption() const
{
    return m_caption->text();
}

void DbGridGroupArea::refresh()
{
    // Old labels are hidden and leave the layout at once but are deleted later, so a label whose
    // event is still being handled stays valid until control returns to the event loop.
    for (QLabel *chip : std::as_const(m_chips)) {
        chip->hide();
        m_layout->removeWidget(chip);
        chip->deleteLater();
    }
    m_chips.clear();
    const QList<int> cols = m_grid->groupColumns();
    int pos = 0;
    for (int c : cols) {
        auto *chip = new QLabel(m_grid->column(c).caption(), this);
        chip->setFrameShape(QFrame::Box);
        chip->setMargin(2);
        chip->setProperty("gridColumn", c);
        chip->installEventFilter(this);
        // Each label goes in ahead of the caption and the stretch, in the grid's group order.
        m_layout->insertWidget(pos++, chip);
        m_chips.append(chip);
    }
    m_caption->setVisible(cols.isEmpty());
}

int DbGridGroupArea::positionAt(int x) const
{
    // For labels centred at x=30 and x=90, a drop at 10 gives 0, at 50 gives 1 and at 120 gives 2,
    // after the last label.
    for (int i = 0; i < m_chips.size(); ++i)
        if (x < m_chips[i]->geometry().center().x())
            return i;
    return int(m_chips.size());
}

void DbGridGroupArea::dragEnterEvent(QDragEnterEvent *event)
{
    int column = -1;
    bool fromArea = false;
    // Only drags that carry grid-column data are taken; where they came from does not matter here.
    if (DbGridHeader::readColumnMimeData(event->mimeData(), &column, &fromArea))
        event->acceptProposedAction();
}

void DbGridGroupArea::dragMoveEvent(QDragMoveEvent *event)
{
    // Once a drag has been accepted on entering, every position inside the area takes it.
    event->acceptProposedAction();
}

void DbGridGroupArea::dropEvent(QDropEvent *event)
{
    int column = -1;
    bool fromArea = false;
    if (!DbGridHeader::readColumnMimeData(event->mimeData(), &column, &fromArea))
        return;
    int position = positionAt(int(event->position().x()));
    const int old = m_grid->groupColumns().indexOf(column);
    // position counts the dragged column's own label. When that label stands before the drop
    // place, the place is one less: with 3, 5, 7 grouped and 3 dropped past the label of 7,
    // position goes from 3 to 2.
    if (old >= 0 && old < position)
        --position;
    event->acceptProposedAction();
    m_grid->groupColumn(column, position);
}

bool DbGridGroupArea::eventFilter(QObject *watched, QEvent *event)
{
    auto *chip = qobject_cast<QLabel *>(watched);
    if (!chip || !m_chips.contains(chip))
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // The press is consumed so that the label does nothing else with it; its position is where
        // a drag is measured from.
        m_pressPos = static_cast<QMouseEvent *>(event)->position().toPoint();
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto *me = static_cast<QMouseEvent *>(event);
        if ((me->buttons() & Qt::LeftButton)
            && (me->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            const int column = chip->property("gridColumn").toInt();
            auto *drag = new QDrag(this);
            drag->setMimeData(DbGridHeader::columnMimeData(column, true));
            // Dropped anywhere but the area: the column leaves it.
            if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction)
                m_grid->ungroupColumn(column);
            // After exec returns, the drag is over either way, and the move is consumed.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
