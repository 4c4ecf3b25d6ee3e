/*
 * Registers the maintenance area with the window registry: export and import get factories,
 * restore is added by caption only, and the three menu commands are added by name.
 */
#include "MaintenanceWindows.h"

#include "WindowRegistry.h"
#include "frmExport.h"
#include "frmImport.h"

namespace MaintenanceWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmExport"), QStringLiteral("Export"), WindowRegistry::plain<frmExport>());
    r.addWindow(QStringLiteral("frmImport"), QStringLiteral("Import"), WindowRegistry::plain<frmImport>());
    r.addWindow(QStringLiteral("frmRestaurare"), QStringLiteral("Restaurare baza de date ..."));
    r.addCommand(QStringLiteral("basUtilities.Compactare"));
    r.addCommand(QStringLiteral("basUtilities.Salvare"));
    r.addCommand(QStringLiteral("Module1.Denominare"));
}

}
