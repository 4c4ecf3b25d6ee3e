/*
 * Runs the window's action on each activation: an event filter on the window catches reparenting
 * and showing to hook onto its QMdiSubWindow frame's state changes, and a top-level window with no
 * frame acts on its own WindowActivate.
 */
#include "ActivationWatcher.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

ActivationWatcher::ActivationWatcher(QWidget *window, std::function<void()> onActivate)
    : QObject(window), m_window(window), m_onActivate(std::move(onActivate))
{
    window->installEventFilter(this);
}

void ActivationWatcher::attachFrame()
{
    auto *frame = m_window ? qobject_cast<QMdiSubWindow *>(m_window->parentWidget()) : nullptr;
    // Reparenting and showing both call this, so an already-connected frame is skipped and never
    // connected twice.
    if (!frame || frame == m_frame)
        return;
    m_frame = frame;
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // Only the change from inactive to active counts, not every state change.
        if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive) && m_onActivate)
            m_onActivate();
    });
}

bool ActivationWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
            attachFrame();
        // A child window's own activation arrives through its frame.
        else if (event->type() == QEvent::WindowActivate && !m_frame && m_window->isWindow() && m_onActivate)
            m_onActivate();
    }
    return QObject::eventFilter(watched, event);
}
