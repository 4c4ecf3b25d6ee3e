#include "OrdersWindows.h"

#include "WindowRegistry.h"
#include "frmComandaImport.h"
#include "frmNotaCalculatie.h"

namespace OrdersWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmComandaImport"), QStringLiteral("Comanda Import"), WindowRegistry::plain<frmComandaImport>());
    // Opened with "NotaID" (the order window, after generating a note) it shows that note.
    r.addWindow(QStringLiteral("frmNotaCalculatie"), QStringLiteral("Nota de calculatie"), [](const QVariantMap &args) {
        auto *w = new frmNotaCalculatie;
        if (args.contains(QStringLiteral("NotaID")))
            w->LoadNotaCalculatie(args.value(QStringLiteral("NotaID")).toInt());
        return w;
    });
}

}
