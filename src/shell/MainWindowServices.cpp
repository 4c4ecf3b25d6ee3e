/*
 * Fills each member of MainWindowServices with the program's real implementation: the request
 * queries from Module1, Qt's tray, desktop, path and process calls, and the shared window
 * registry.
 */
#include "MainWindowServices.h"

#include "Module1Lookups.h"
#include "ShellWindows.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QUrl>

MainWindowServices MainWindowServices::standard()
{
    MainWindowServices s;
    s.cereriExpirate = [] { return Module1::getCereriExpirate(); };
    s.numerotareCereriTransfer = [](qint16 year) { return Module1::NumerotareCereriTransfer(year); };
    s.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    s.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    s.findExecutable = [](const QString &name) { return QStandardPaths::findExecutable(name); };
    s.startDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    s.programFolder = [] { return QCoreApplication::applicationDirPath(); };
    // program() returns a static, so this pointer stays valid as long as the services do.
    s.windows = &ShellWindows::program();
    return s;
}
