/*
 * Maximizes a window once, on the first Show it receives. Inside an MDI area the subwindow frame
 * is maximized; a top-level window gets the maximized state. Later shows are left as they are.
 */
#include "OpenMaximized.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

// Parented to the window, the filter lives as long as it does.
OpenMaximized::OpenMaximized(QWidget *window) : QObject(window)
{
    window->installEventFilter(this);
}

bool OpenMaximized::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && !m_done) {
        m_done = true;
        auto *window = static_cast<QWidget *>(watched);
        if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            frame->showMaximized();
        else if (window->isWindow())
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
    return QObject::eventFilter(watched, event);
}
