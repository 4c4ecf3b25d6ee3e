#pragma once

#include "OpenMode.h"

#include <QString>
#include <QVariantMap>

class QWidget;

// What a window calls to open another window by name, with arguments, without knowing the area
// that holds it; the main window implements it and installs itself while it stands.
class WindowHost {
public:
    virtual ~WindowHost();

    // Opens the named window made from the arguments the given way. Returns the window, or
    // nullptr for a modal window (closed again by the time this returns). Throws when the window
    // cannot be built.
    virtual QWidget *openWindow(const QString &name, const QVariantMap &args, OpenMode mode) = 0;
    // Opens the program's help at a topic (0: its contents); nothing without a help command.
    virtual void openHelp(int context);

    // The installed host, or nullptr.
    static WindowHost *current();
    // Installs a host; nullptr removes it. uninstall removes the host only while it is installed,
    // so an older one leaving does not unhook a newer one.
    static void install(WindowHost *host);
    static void uninstall(WindowHost *host);

    // Opens through the installed host; throws TvError when no host is installed.
    static QWidget *open(const QString &name, const QVariantMap &args = {}, OpenMode mode = OpenMode::NewChild);
    // Opens the help through the installed host; nothing when none is installed.
    static void help(int context = 0);
};
