/*
 * Collects every window area's windows and commands into one registry, built on first use and
 * shared after that.
 */
#include "ShellWindows.h"

#include "InvoicingWindows.h"
#include "MaintenanceWindows.h"
#include "MasterdataWindows.h"
#include "OrdersWindows.h"
#include "ReportsWindows.h"
#include "SetupWindows.h"
#include "TransferWindows.h"
#include "WindowRegistry.h"

namespace ShellWindows {

void registerAll(WindowRegistry &r)
{
    SetupWindows::registerWindows(r);
    MasterdataWindows::registerWindows(r);
    OrdersWindows::registerWindows(r);
    TransferWindows::registerWindows(r);
    InvoicingWindows::registerWindows(r);
    ReportsWindows::registerWindows(r);
    MaintenanceWindows::registerWindows(r);
}

const WindowRegistry &program()
{
    // A function-local static is built once, on the first call and thread-safe since C++11; later
    // calls return the same registry.
    static const WindowRegistry registry = [] {
        WindowRegistry r;
        registerAll(r);
        return r;
    }();
    return registry;
}

}
