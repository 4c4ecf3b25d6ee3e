#pragma once

class WindowRegistry;

// Companies, users, parameters and reference tables: the windows this area gives the menus and the other windows.
namespace SetupWindows {

// Declares each window with its caption; a window that is built gets its factory, the others
// stay placeholders.
void registerWindows(WindowRegistry &registry);

}
