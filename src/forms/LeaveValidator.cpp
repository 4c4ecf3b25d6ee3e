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
    m_checks.insert(control, std::move(check));
    connect(control, &QObject::destroyed, this, [this, control] { m_checks.remove(control); });
}

QWidget *LeaveValidator::watchedOwner(QWidget *widget) const
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (m_checks.contains(w))
            return w;
        if (w == m_form)
            break;
    }
    return nullptr;
}

void LeaveValidator::focusChanged(QWidget *old, QWidget *now)
{
    if (m_busy || !m_form || !old || !now)
        return;
    if (!m_form->isAncestorOf(now))
        return;
    QWidget *left = watchedOwner(old);
    if (!left) {
        m_refused = false;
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
    const bool ok = m_checks.value(left)();
    m_refused = !ok;
    if (!ok && control)
        control->setFocus(Qt::OtherFocusReason);
}
