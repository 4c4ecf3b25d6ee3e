#pragma once

#include "Recordset.h"

#include <QString>
#include <QStringList>
#include <functional>

class QUrl;
class WindowRegistry;

// What the main window asks of the rest of the program and of the desktop, as replaceable
// members: the program passes standard(), tests change single members.
struct MainWindowServices {
    // The expiring transfer-request lines; none when the query failed (already reported).
    std::function<Recordset()> cereriExpirate;
    // Renumbers the open transfer requests of earlier years into the year; whether it succeeded.
    std::function<bool(qint16 year)> numerotareCereriTransfer;
    // Whether the desktop has a notification area.
    std::function<bool()> trayAvailable;
    // Opens a file with the desktop's handler.
    std::function<bool(const QUrl &url)> openUrl;
    // The full path of a program on the PATH, "" when absent.
    std::function<QString(const QString &name)> findExecutable;
    // Starts a program with an argument list, without waiting for it.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    // The folder of the program, where the help file lies.
    std::function<QString()> programFolder;
    // The windows and commands the menus open; never null.
    const WindowRegistry *windows = nullptr;

    static MainWindowServices standard();
};
