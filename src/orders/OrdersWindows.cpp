#include "OrdersWindows.h"

#include "WindowRegistry.h"

namespace OrdersWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmComandaImport"), QStringLiteral("Comanda Import"));
    r.addWindow(QStringLiteral("frmNotaCalculatie"), QStringLiteral("Nota de calculatie"));
}

}
