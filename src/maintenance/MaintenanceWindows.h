#pragma once

class WindowRegistry;

// Data exchange and maintenance: the windows and commands this area gives the menus and the other windows.
namespace MaintenanceWindows {

// Declares each window with its caption; a window that is built gets its factory, the others
// stay placeholders.
void registerWindows(WindowRegistry &registry);

}
