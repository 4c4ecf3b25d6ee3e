#include "InvoicingWindows.h"

#include "WindowRegistry.h"
#include "frmFacturaFamilii.h"
#include "frmFacturaImport.h"

namespace InvoicingWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmFacturaImport"), QStringLiteral("Factura Client "), WindowRegistry::plain<frmFacturaImport>());
    r.addWindow(QStringLiteral("frmSearchForFacturi"), QStringLiteral("Cautare Facturi Clienti"));
    r.addWindow(QStringLiteral("frmFacturaFamilii"), QStringLiteral("Factura Familii - Articole"),
                  WindowRegistry::plain<frmFacturaFamilii>());
}

}
