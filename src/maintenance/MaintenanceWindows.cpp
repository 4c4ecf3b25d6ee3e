#include "MaintenanceWindows.h"

#include "WindowRegistry.h"

namespace MaintenanceWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmExport"), QStringLiteral("Export"));
    r.addWindow(QStringLiteral("frmImport"), QStringLiteral("Import"));
    r.addWindow(QStringLiteral("frmRestaurare"), QStringLiteral("Restaurare baza de date ..."));
    r.addCommand(QStringLiteral("basUtilities.Compactare"));
    r.addCommand(QStringLiteral("basUtilities.Salvare"));
    r.addCommand(QStringLiteral("Module1.Denominare"));
}

}
