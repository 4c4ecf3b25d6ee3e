#include "TransferWindows.h"

#include "WindowRegistry.h"

namespace TransferWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmCerereTransfer"), QStringLiteral("Cerere de transfer"));
    r.addWindow(QStringLiteral("frmListaCereriTransfer"), QStringLiteral("Lista Cereri de transfer"));
    r.addWindow(QStringLiteral("frmCereriExpirate"), QStringLiteral("Cereri de transfer expirate"));
}

}
