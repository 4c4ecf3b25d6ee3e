#include "LeaveValidator.h"

#include "DatePicker.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QWidget>

LeaveValidator::LeaveValidator(QWidget *form) : QObject(form), m_form(form)
{
    connect(qApp, &QApplication::focusChanged, this, &LeaveValidator::focusChanged);
}

void LeaveValidator::watch(QWidget *control, Check check)
{
    const bool known = m_watched.contains(control);
    m_watched[control].check = std::move(check);
    if (!known)
        connect(control, &QObject::destroyed, this, [this, control] { m_watched.remove(control); });
}

void LeaveValidator::proposeOnChange(QWidget *control, Read value, Propose propose)
{
    const bool known = m_watched.contains(control);
    Watched &w = m_watched[control];
    w.value = std::move(value);
    w.propose = std::move(propose);
    if (!known)
        connect(control, &QObject::destroyed, this, [this, control] { m_watched.remove(control); });
}

QWidget *LeaveValidator::watchedOwner(QWidget *widget) const
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (m_watched.contains(w))
            return w;
        if (w == m_form)
            break;
    }
    return nullptr;
}

void LeaveValidator::enter(QWidget *control, bool comingBack)
{
    auto it = m_watched.find(control);
    if (it == m_watched.end() || !it->value)
        return;
    // Back from a message box or another window, the value it came in with still stands.
    if (comingBack && it->hasEntered)
        return;
    it->entered = it->value();
    it->hasEntered = true;
}

void LeaveValidator::focusChanged(QWidget *old, QWidget *now)
{
    if (m_busy || !m_form || !now)
        return;
    if (!m_form->isAncestorOf(now))
        return;
    const bool fromInside = old && m_form->isAncestorOf(old);
    QWidget *left = fromInside ? watchedOwner(old) : nullptr;
    QWidget *coming = watchedOwner(now);
    if (!left) {
        if (old)
            m_refused = false;
        if (coming)
            enter(coming, !fromInside);
        return;
    }
    if (left == now || left->isAncestorOf(now))
        return;
    // A date box that could not read what was typed refuses by itself, with its own message.
    if (auto *picker = qobject_cast<DatePicker *>(old); picker && picker->refusedLeaving()) {
        m_refused = true;
        return;
    }
    const QScopedValueRollback guard(m_busy, true);
    const QPointer<QWidget> control(left);
    const QPointer<QWidget> next(coming);
    // Copies: a check may close the window, and the control's entry with it.
    const Watched w = m_watched.value(left);
    m_watched[left].hasEntered = false;
    if (w.propose && w.hasEntered && w.value() != w.entered)
        w.propose();
    const bool ok = !w.check || w.check();
    m_refused = !ok;
    if (!control)
        return;
    if (!ok) {
        // The focus stays: what it holds now is what a later change is measured from, its
        // proposal made.
        control->setFocus(Qt::OtherFocusReason);
        enter(control, false);
        return;
    }
    if (next)
        enter(next, false);
}
