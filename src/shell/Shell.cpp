/*
 * Builds the program's main window and registers that builder with the start-up hooks.
 */
#include "Shell.h"

#include "StartupHooks.h"
#include "frmMain.h"

namespace Shell {

QWidget *newMainWindow()
{
    auto *window = new frmMain(MainWindowServices::standard());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowState(Qt::WindowMaximized);
    return window;
}

void install()
{
    StartupHooks::setMainWindowFactory(&newMainWindow);
}

}
