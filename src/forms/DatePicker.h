#pragma once

#include <QDateEdit>

// The date box of every window and grid: a clerk types a whole date, separators included
// ("01.03.2026"). A section filled by its digits hands the typing on to the next one by itself;
// the separator typed right after it then only confirms that step instead of skipping the next
// section as well. A click in the box selects the section clicked, so that the digits typed
// replace it instead of being refused beside a full one.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);
    explicit DatePicker(const QDate &date, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_movedOn = false;
};
