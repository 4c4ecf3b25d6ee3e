/*
 * Registers the four report windows with the window registry, each under its class name with the
 * caption it is listed by, and each built through WindowRegistry::plain for its own class.
 */
#include "ReportsWindows.h"

#include "WindowRegistry.h"
#include "frmRapComNelivCl.h"
#include "frmRapStaCl.h"
#include "frmRapVanzari.h"
#include "frmRapcereriTR.h"

namespace ReportsWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmRapcereriTR"), QStringLiteral("Listare Cereri de transfer"), WindowRegistry::plain<frmRapcereriTR>());
    r.addWindow(QStringLiteral("frmRapComNelivCl"), QStringLiteral("Listare Comenzi"), WindowRegistry::plain<frmRapComNelivCl>());
    r.addWindow(QStringLiteral("frmRapStaCl"), QStringLiteral("Statistici Clienti"), WindowRegistry::plain<frmRapStaCl>());
    r.addWindow(QStringLiteral("frmRapVanzari"), QStringLiteral("Vanzari"), WindowRegistry::plain<frmRapVanzari>());
}

}
