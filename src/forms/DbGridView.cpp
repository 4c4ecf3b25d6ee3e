#include "DbGridView.h"

#include "DbGrid.h"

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

bool DbGridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid())
        return false;
    if (indexWidget(index))
        return QTableView::edit(index, trigger, event);
    if (trigger != AllEditTriggers && !(editTriggers() & trigger))
        return QTableView::edit(index, trigger, event);
    QModelIndex target = index;
    if (!m_grid->canEdit(index, int(trigger), &target))
        return false;
    return QTableView::edit(target, trigger, event);
}

QModelIndex DbGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    if (to.isValid() && to != from && !m_grid->canLeave(from, to))
        return currentIndex();
    return to;
}

void DbGridView::commitData(QWidget *editor)
{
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
    const int row = currentIndex().row();
    if (m_grid->m_editor == editor)
        m_grid->m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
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
    m_grid->clearStyleCache();
    QTableView::paintEvent(event);
}
