/*
 * Registers the three transfer-request windows with the registry, each under its object name and
 * caption, each built by a plain factory of its own class.
 */
#include "TransferWindows.h"

#include "WindowRegistry.h"
#include "frmCerereTransfer.h"
#include "frmCereriExpirate.h"
#include "frmListaCereriTransfer.h"

namespace TransferWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmCerereTransfer"), QStringLiteral("Cerere de transfer"), WindowRegistry::plain<frmCerereTransfer>());
    r.addWindow(QStringLiteral("frmListaCereriTransfer"), QStringLiteral("Lista Cereri de transfer"),
                WindowRegistry::plain<frmListaCereriTransfer>());
    r.addWindow(QStringLiteral("frmCereriExpirate"), QStringLiteral("Cereri de transfer expirate"),
                WindowRegistry::plain<frmCereriExpirate>());
}

}
