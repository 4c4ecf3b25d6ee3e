#include "DatePicker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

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

DatePicker::DatePicker(QWidget *parent) : DatePicker(QDate(2000, 1, 1), parent) {}

DatePicker::DatePicker(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    lineEdit()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    // Queued, so that the text box has placed its caret (or a double click its selection) first.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!lineEdit()->hasSelectedText()) {
                    m_movedOn = false;
                    setSelectedSection(currentSection());
                }
            },
            Qt::QueuedConnection);
    }
    return QDateEdit::eventFilter(watched, event);
}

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
