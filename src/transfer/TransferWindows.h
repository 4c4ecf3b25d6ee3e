#pragma once

class WindowRegistry;

// Transfer requests: the windows this area gives the menus and the other windows.
namespace TransferWindows {

// Declares each window with its caption; a window that is built gets its factory, the others
// stay placeholders.
void registerWindows(WindowRegistry &registry);

}
