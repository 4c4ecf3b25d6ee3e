#pragma once

class WindowRegistry;

// The windows and commands that the main window's menus open, declared in one place.
namespace ShellWindows {

// Declares every window with its caption and every command, and gives each window that is built
// its factory (the others stay placeholders).
void registerAll(WindowRegistry &registry);

// The program's registry, filled by registerAll on first use.
const WindowRegistry &program();

}
