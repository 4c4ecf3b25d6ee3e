/*
 * A table view that hands its editing, cursor moves, mouse presses, key presses and column sizing
 * to the DbGrid that owns it. Moves and clicks onto another cell first ask the grid's canLeave and
 * leave the cursor where it is when refused; edits ask canEdit, which may redirect them to another
 * cell. commitData and closeEditor share m_keepEditor: a commit that keeps the editor makes the
 * following close refocus it instead. The grid's m_editor is cleared whenever this view closes
 * that editor.
 */
#include "DbGridView.h"

#include "DatePicker.h"
#include "DbGrid.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

DbGridView::DbGridView(DbGrid *grid) : QTableView(grid), m_grid(grid)
{
}

void DbGridView::closeEditorNow(QWidget *editor)
{
    if (m_grid->m_editor == editor)
        m_grid->m_editor = nullptr;
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int DbGridView::sizeHintForColumn(int column) const
{
    // Measures only a window of `precision` visual rows from the top visible row, pulled back to
    // stay full near the end: with 50 rows, top row 40 and precision 20, end is 50 and rows 30 to
    // 49 are measured.
    const int precision = horizontalHeader()->resizeContentsPrecision();
    if (!model() || column < 0 || column >= model()->columnCount() || precision <= 0)
        return QTableView::sizeHintForColumn(column);
    ensurePolished();
    const int rows = model()->rowCount();
    const int end = std::min(rows, std::max(0, verticalHeader()->visualIndexAt(0)) + precision);
    // Focus frame margin plus one pixel on each side, and one more for the grid line when it is
    // drawn.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
    qreal widest = 0;
    bool measured = false;
    for (int visual = std::max(0, end - precision); visual < end; ++visual) {
        const int row = verticalHeader()->logicalIndex(visual);
        if (isRowHidden(row))
            continue;
        measured = true;
        const QModelIndex index = model()->index(row, column);
        const DbGridStyle style = m_grid->rowStyle(row);
        const QString text = m_grid->displayText(index);
        // A row with its own font is measured in that font; other rows go through the cached width
        // in the view's font.
        widest = std::max(widest, style.hasFont ? QFontMetricsF(style.font).horizontalAdvance(text) : plainWidth(text));
    }
    // When every row in the window is hidden, only the grid line's width is returned.
    return measured ? int(std::ceil(widest)) + margins : (showGrid() ? 1 : 0);
}

qreal DbGridView::plainWidth(const QString &text) const
{
    // The cache is dropped when the view's font changes or it reaches 20000 texts, so its size
    // stays bounded.
    if (m_widthFont != font() || m_widths.size() >= 20000) {
        m_widths.clear();
        m_widthFont = font();
    }
    const auto known = m_widths.constFind(text);
    if (known != m_widths.constEnd())
        return *known;
    const qreal width = QFontMetricsF(m_widthFont).horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

bool DbGridView::startEdit(const QModelIndex &index)
{
    // Qt's public edit() warns on stderr whenever a cell cannot be edited; a locked cell is no fault.
    return edit(index, AllEditTriggers, nullptr);
}

bool DbGridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid())
        return false;
    if (indexWidget(index))
        return QTableView::edit(index, trigger, event);
    // AllEditTriggers, as startEdit passes it, skips this check; a trigger the view does not allow
    // goes to Qt, which refuses it.
    if (trigger != AllEditTriggers && !(editTriggers() & trigger))
        return QTableView::edit(index, trigger, event);
    QModelIndex target = index;
    // canEdit may refuse the cell or set target to another cell to edit instead.
    if (!m_grid->canEdit(index, int(trigger), &target))
        return false;
    return QTableView::edit(target, trigger, event);
}

QModelIndex DbGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    // Returning the current index keeps the cursor still when the grid refuses to leave the row or
    // cell.
    if (to.isValid() && to != from && !m_grid->canLeave(from, to))
        return currentIndex();
    return to;
}

void DbGridView::commitData(QWidget *editor)
{
    // The message box of a commit under way takes the focus from the editor: that commit, not
    // the focus leaving, decides whether the editor stays.
    if (m_grid->m_committing && editor == m_grid->m_editor) {
        m_keepEditor = true;
        return;
    }
    // Likewise the date box's own refusal of what was typed: one box, not the grid's under it.
    if (auto *picker = qobject_cast<DatePicker *>(editor); picker && picker->refusing()) {
        m_keepEditor = true;
        return;
    }
    // The grid's commit decides whether the next closeEditor keeps the editor open.
    m_keepEditor = m_grid->commitEditor(editor) == DbGrid::Commit::KeepEditing;
}

void DbGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Return commits and closes later, queued by the delegate; the grid may have closed that
    // editor itself meanwhile (a save, a move), and then there is nothing left to close.
    if (editor != m_grid->m_editor) {
        m_keepEditor = false;
        return;
    }
    if (m_keepEditor) {
        m_keepEditor = false;
        editor->setFocus();
        return;
    }
    // Taken before the close, which may move the current cell.
    const int row = currentIndex().row();
    if (m_grid->m_editor == editor)
        m_grid->m_editor = nullptr;
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    if (forward || hint == QAbstractItemDelegate::EditPreviousItem) {
        // Tab goes on to the next cell as Qt does it, but asks that cell for its editor quietly:
        // Qt's own request warns on stderr when the cell takes none (a locked column).
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex to = moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier);
        if (!to.isValid())
            return;
        const QPersistentModelIndex target(to);
        QItemSelectionModel::SelectionFlags select = QItemSelectionModel::NoUpdate;
        if (selectionMode() != NoSelection)
            select = QItemSelectionModel::ClearAndSelect
                | (selectionBehavior() == SelectRows      ? QItemSelectionModel::Rows
                       : selectionBehavior() == SelectColumns ? QItemSelectionModel::Columns
                                                              : QItemSelectionModel::NoUpdate);
        // The selection follows the view's behaviour: whole rows, whole columns or just the
        // current cell.
        selectionModel()->setCurrentIndex(target, select);
        // With CurrentChanged among the triggers, setting the current index already opened the
        // editor, so it is not started twice.
        if (target.isValid() && (target.flags() & Qt::ItemIsEditable) && !(editTriggers() & CurrentChanged))
            startEdit(target);
        return;
    }
    QTableView::closeEditor(editor, hint);
    // Escape on a new row that still holds nothing typed drops that row.
    if (hint == QAbstractItemDelegate::RevertModelCache && m_grid->m_dirtyIsNew && m_grid->m_dirtyRow == row
        && m_grid->rowUntouched(row))
        m_grid->cancelRow();
}

void DbGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    m_grid->currentMoved(current, previous);
}

void DbGridView::mousePressEvent(QMouseEvent *event)
{
    // Sent before the canLeave check, so it is emitted even for a press that is refused.
    emit m_grid->mouseDown(event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
    const QModelIndex to = indexAt(event->position().toPoint());
    const QModelIndex from = currentIndex();
    if (to.isValid() && to != from && !m_grid->canLeave(from, to)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DbGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit m_grid->click();
}

void DbGridView::keyPressEvent(QKeyEvent *event)
{
    // While an editor is open, Delete and Escape go to Qt and the editor instead.
    if (state() != EditingState) {
        if (event->key() == Qt::Key_Delete && m_grid->allowDelete()) {
            m_grid->deleteSelectedRows();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && m_grid->rowDirty()) {
            m_grid->cancelRow();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DbGridView::paintEvent(QPaintEvent *event)
{
    // Row styles are read again on every paint, so a style changed since the last paint shows.
    m_grid->clearStyleCache();
    QTableView::paintEvent(event);
}
