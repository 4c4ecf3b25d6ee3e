#pragma once

#include <QApplication>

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
