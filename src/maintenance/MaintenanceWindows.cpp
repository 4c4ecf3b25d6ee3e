#include "MaintenanceWindows.h"

#include "MaintenanceCommands.h"
#include "WindowRegistry.h"
#include "frmExport.h"
#include "frmImport.h"
#include "frmRestaurare.h"

namespace MaintenanceWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmExport"), QStringLiteral("Export"), WindowRegistry::plain<frmExport>());
    r.addWindow(QStringLiteral("frmImport"), QStringLiteral("Import"), WindowRegistry::plain<frmImport>());
    r.addWindow(QStringLiteral("frmRestaurare"), QStringLiteral("Restaurare baza de date ..."), WindowRegistry::plain<frmRestaurare>());
    r.addCommand(QStringLiteral("basUtilities.Compactare"), [](QWidget *) { MaintenanceCommands::Compactare(); });
    r.addCommand(QStringLiteral("basUtilities.Salvare"), [](QWidget *) { MaintenanceCommands::Salvare(); });
    r.addCommand(QStringLiteral("Module1.Denominare"), [](QWidget *) { MaintenanceCommands::Denominare(); });
}

}
