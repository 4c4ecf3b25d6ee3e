#include "OrdersWindows.h"

#include "WindowRegistry.h"
#include "frmComandaImport.h"

namespace OrdersWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmComandaImport"), QStringLiteral("Comanda Import"), WindowRegistry::plain<frmComandaImport>());
    r.addWindow(QStringLiteral("frmNotaCalculatie"), QStringLiteral("Nota de calculatie"));
}

}
