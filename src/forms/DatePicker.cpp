#include "DatePicker.h"

#include <QKeyEvent>

namespace {

bool isSeparator(const QKeyEvent *event)
{
    const QString text = event->text();
    return text.size() == 1 && !text.at(0).isLetterOrNumber() && !text.at(0).isSpace() && text.at(0).isPrint();
}

bool isDigit(const QKeyEvent *event)
{
    const QString text = event->text();
    return text.size() == 1 && text.at(0).isDigit();
}

}

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent) {}

DatePicker::DatePicker(const QDate &date, QWidget *parent) : QDateEdit(date, parent) {}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    if (m_movedOn && isSeparator(event)) {
        m_movedOn = false;
        event->accept();
        return;
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_movedOn = isDigit(event) && currentSectionIndex() != before;
}

void DatePicker::focusInEvent(QFocusEvent *event)
{
    m_movedOn = false;
    QDateEdit::focusInEvent(event);
}
