#pragma once

class WindowRegistry;

// The windows and commands that the main window's menus open: each window area's own.
namespace ShellWindows {

// Asks every window area to declare its windows and commands.
void registerAll(WindowRegistry &registry);

// The program's registry, filled by registerAll on first use.
const WindowRegistry &program();

}
