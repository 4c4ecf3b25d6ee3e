#pragma once

#include <QApplication>
#include <QCursor>
#include <QList>

// The busy cursor for the length of a long operation, restored on every path, errors included.
class BusyCursor {
public:
    BusyCursor()
    {
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// The ordinary cursor while a message is up in the middle of a busy operation: every override
// cursor is taken off, and put back as it was when the guard ends.
class CursorForMessage {
public:
    CursorForMessage()
    {
        if (!qApp)
            return;
        while (const QCursor *c = QApplication::overrideCursor()) {
            m_saved.prepend(*c);
            QApplication::restoreOverrideCursor();
        }
    }
    ~CursorForMessage()
    {
        for (const QCursor &c : std::as_const(m_saved))
            QApplication::setOverrideCursor(c);
    }
    CursorForMessage(const CursorForMessage &) = delete;
    CursorForMessage &operator=(const CursorForMessage &) = delete;

private:
    QList<QCursor> m_saved;
};
