#include "ReportsWindows.h"

#include "WindowRegistry.h"

namespace ReportsWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmRapcereriTR"), QStringLiteral("Listare Cereri de transfer"));
    r.addWindow(QStringLiteral("frmRapComNelivCl"), QStringLiteral("Listare Comenzi"));
    r.addWindow(QStringLiteral("frmRapStaCl"), QStringLiteral("Statistici Clienti"));
    r.addWindow(QStringLiteral("frmRapVanzari"), QStringLiteral("Vanzari"));
}

}
