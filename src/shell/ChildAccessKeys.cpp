/*
 * Gives the active MDI child's access letters priority over the main window's. An application-wide
 * event filter catches each shortcut event bound for a widget of the main window and looks in the
 * active child for visible, enabled buttons or buddy labels with the same key. One match is
 * pressed; several share the key in turn, each press moving the focus on; none lets the event
 * through to the menu.
 */
#include "ChildAccessKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcutEvent>

namespace {

bool reachable(const QWidget *w)
{
    // A hidden or disabled control is skipped, so a letter used only on a hidden page falls back
    // to the menu.
    return w->isVisible() && w->isEnabled();
}

// The controls of the child that answer this letter: buttons, and labels that lead to a control.
QList<QWidget *> controlsOf(QWidget *child, const QKeySequence &key)
{
    QList<QWidget *> found;
    for (QAbstractButton *b : child->findChildren<QAbstractButton *>())
        if (reachable(b) && b->shortcut() == key)
            found << b;
    for (QLabel *l : child->findChildren<QLabel *>())
        if (l->buddy() && reachable(l) && reachable(l->buddy()) && QKeySequence::mnemonic(l->text()) == key)
            found << l;
    return found;
}

void press(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control)) {
        label->buddy()->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    auto *button = static_cast<QAbstractButton *>(control);
    // A button that takes no focus is clicked at once.
    if (button->focusPolicy() != Qt::NoFocus) {
        button->setFocus(Qt::ShortcutFocusReason);
        if (QApplication::focusWidget() != button)
            return;
    }
    // animateClick shows the press and emits clicked after a short delay.
    button->animateClick();
}

}

ChildAccessKeys::ChildAccessKeys(QWidget *mainWindow, QMdiArea *area) : QObject(mainWindow), m_main(mainWindow), m_area(area)
{
    // Filtering on qApp lets the filter see shortcut events before their receivers handle them.
    qApp->installEventFilter(this);
}

bool ChildAccessKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Shortcut || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    // Only shortcuts of widgets in the main window itself are taken; other top-level windows keep
    // theirs.
    if (receiver->window() != m_main)
        return false;
    QMdiSubWindow *sub = m_area->activeSubWindow();
    // With no active, filled, unminimised child, the key goes on to the main window as usual.
    if (!sub || !sub->widget() || sub->isMinimized())
        return false;
    const QKeySequence key = static_cast<QShortcutEvent *>(event)->key();
    const QList<QWidget *> controls = controlsOf(sub->widget(), key);
    if (controls.isEmpty())
        return false;
    if (controls.size() == 1) {
        press(controls.first());
        return true;
    }
    // One letter on several controls of the child: each press moves the focus to the next.
    const int at = int(controls.indexOf(QApplication::focusWidget()));
    QWidget *next = controls.at((at + 1) % controls.size());
    if (auto *label = qobject_cast<QLabel *>(next))
        next = label->buddy();
    next->setFocus(Qt::ShortcutFocusReason);
    return true;
}
