#pragma once

#include "PlaceholderWindow.h"
#include "ShellWindows.h"
#include "WindowRegistry.h"

#include <QVariantMap>

// The program's windows and commands by name and caption, each window made by a stub: the shell's
// tests keep passing whichever windows the areas have built.
namespace StubWindows {

// The property of a stub window that holds the arguments it was opened with.
inline const char *const kArgs = "stubArgs";

// Every window of the program as a placeholder that keeps its opener's arguments; every command
// without a body.
inline WindowRegistry registry()
{
    WindowRegistry program;
    ShellWindows::registerAll(program);
    WindowRegistry stubs;
    for (const QString &name : program.windowNames()) {
        const QString caption = program.caption(name);
        stubs.addWindow(name, caption, [caption](const QVariantMap &args) {
            auto *window = new PlaceholderWindow(caption);
            window->setProperty(kArgs, args);
            return window;
        });
    }
    for (const QString &name : program.commandNames())
        stubs.addCommand(name);
    return stubs;
}

}
