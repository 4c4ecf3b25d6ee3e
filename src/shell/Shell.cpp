#include "Shell.h"

#include "frmMain.h"

namespace Shell {

frmMain *showMainWindow()
{
    auto *window = new frmMain(MainWindowServices::standard());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    return window;
}

}
