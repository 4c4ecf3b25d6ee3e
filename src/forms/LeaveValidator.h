#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Runs a control's check when the focus leaves it for another control of the same window; a
// refused check has shown its message, and the focus goes back to the control. No check runs
// while another one is showing its message or putting the focus back.
class LeaveValidator : public QObject {
    Q_OBJECT
public:
    using Check = std::function<bool()>;

    // form: the window whose controls are watched (focus moving out of it runs no check).
    explicit LeaveValidator(QWidget *form);

    // The check of a control; a control made of several widgets (a date box) counts as one.
    void watch(QWidget *control, Check check);

    // True from a refusal until the focus next leaves a control with every check passed: a
    // button pressed while a value was refused must not act on it.
    bool refused() const { return m_refused; }

private:
    void focusChanged(QWidget *old, QWidget *now);
    QWidget *watchedOwner(QWidget *widget) const;

    QPointer<QWidget> m_form;
    QHash<QWidget *, Check> m_checks;
    bool m_busy = false;
    bool m_refused = false;
};
