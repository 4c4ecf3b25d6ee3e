#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QWidget;

// Runs a control's check when the focus leaves it for another control of the same window; a
// refused check has shown its message, and the focus goes back to the control. No check runs
// while another one is showing its message or putting the focus back.
class LeaveValidator : public QObject {
    Q_OBJECT
public:
    using Check = std::function<bool()>;
    using Read = std::function<QVariant()>;
    using Propose = std::function<void()>;

    // form: the window whose controls are watched (focus moving out of it runs no check).
    explicit LeaveValidator(QWidget *form);

    // The check of a control; a control made of several widgets (a date box) counts as one.
    void watch(QWidget *control, Check check);
    // What is proposed from a control's value (a due date from the invoice date), run as the focus
    // leaves it, before its check, only when the value read is no longer the one it held when the
    // focus came into it: a visit changes nothing. Coming back from a message box, a popup or
    // another window is no coming in: a value changed before it still counts as changed.
    void proposeOnChange(QWidget *control, Read value, Propose propose);

    // True from a refusal until the focus next leaves a control with every check passed: a
    // button pressed while a value was refused must not act on it.
    bool refused() const { return m_refused; }

private:
    struct Watched {
        Check check;
        Read value;
        Propose propose;
        QVariant entered;           // the value as the focus came in
        bool hasEntered = false;    // false once the focus has left for another control
    };
    void focusChanged(QWidget *old, QWidget *now);
    QWidget *watchedOwner(QWidget *widget) const;
    // The focus came into the control: from another control of the window, or back from outside it.
    void enter(QWidget *control, bool comingBack);

    QPointer<QWidget> m_form;
    QHash<QWidget *, Watched> m_watched;
    bool m_busy = false;
    bool m_refused = false;
};
