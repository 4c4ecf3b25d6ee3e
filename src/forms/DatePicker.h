#pragma once

#include <QDate>
#include <QDateEdit>

// The date box of every window and grid. A clerk types a whole date, with or without separators
// ("01.12.2026", "1.12.2026", "01122026"), wherever the click landed, or retypes one part after a
// click on it ("05" on the day, "07" on the month, "2031" on the year). Typing after a click on a
// later part changes that part alone while every digit falls within it; the first digit that
// would run past it (or a separator after an unfinished last part) shows a whole date, and all
// that was typed is then read from the first part. While the clerk types, the box shows what was
// typed, each part the typing has left as it will be read. The typing is read when it ends (the
// focus leaves, Enter, Tab, an arrow, a click); a date that cannot be read is refused with a
// message and the box goes back to the date it held before, never to a date nobody typed.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);
    explicit DatePicker(const QDate &date, QWidget *parent = nullptr);

    // What was typed since the box last held a finished date ("" when nothing is pending), and
    // the date it reads as: date() when nothing is pending, invalid when it cannot be read.
    QString pendingText() const { return m_typed; }
    QDate pendingDate() const;
    // Off in a grid cell: the grid reads the pending text itself and refuses it when the focus
    // leaves or Enter is pressed, keeping the cell in edit; a refused typing stays in the box, never
    // replaced by the date it started from.
    void setRefuseOnLeave(bool on) { m_refuseOnLeave = on; }
    // True from a refusal on leaving until the clerk types or clicks in the box again, or leaves
    // it once more: a button pressed as the focus left must not act on the refused date.
    bool refusedLeaving() const { return m_refusedLeaving; }
    // True while the box's own refusal is shown: the focus it takes is no leaving of the box.
    bool refusing() const { return m_refusing; }
    // The grid refused the typing as the cell was left: it stays, selected whole, to be mended.
    void keepRefused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void passKey(QKeyEvent *event);
    void showTyping();
    bool goesPastStart() const;
    // Takes a readable pending date; otherwise puts the date from before the typing back and
    // returns false with the message to show.
    bool finishTyping(QString *refusal);
    bool finishOrRefuse();
    void backToStart();
    void keepTyping();

    bool m_inKey = false;
    QString m_typed;
    QDate m_startDate;
    int m_start = 0;
    bool m_whole = false;
    bool m_refuseOnLeave = true;
    bool m_refusedLeaving = false;
    bool m_refusing = false;
    bool m_kept = false;   // a grid cell's typing refused and kept, shown selected whole
    QString m_refusal;   // shown once the focus has settled outside the box
};
