#include "SetupWindows.h"

#include "WindowRegistry.h"
#include "frmCoteTVA.h"
#include "frmMagazii.h"
#include "frmParamSoc.h"
#include "frmSocietati.h"
#include "frmTari.h"
#include "frmTipMarfa.h"
#include "frmUtilizatori.h"
#include "frmValute.h"
#include "frmVama.h"

namespace SetupWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmSocietati"), QStringLiteral("Lista Societati"), WindowRegistry::plain<frmSocietati>());
    r.addWindow(QStringLiteral("frmParamSoc"), QStringLiteral("Parametri societate"), WindowRegistry::plain<frmParamSoc>());
    r.addWindow(QStringLiteral("frmUtilizatori"), QStringLiteral("Utilizatori"), WindowRegistry::plain<frmUtilizatori>());
    r.addWindow(QStringLiteral("frmMagazii"), QStringLiteral("Magazii"), WindowRegistry::plain<frmMagazii>());
    r.addWindow(QStringLiteral("frmTipMarfa"), QStringLiteral("Marfuri"), WindowRegistry::plain<frmTipMarfa>());
    r.addWindow(QStringLiteral("frmCoteTVA"), QStringLiteral("Cote TVA"), WindowRegistry::plain<frmCoteTVA>());
    r.addWindow(QStringLiteral("frmValute"), QStringLiteral("Valute"), WindowRegistry::plain<frmValute>());
    r.addWindow(QStringLiteral("frmVama"), QStringLiteral("Vama"), WindowRegistry::plain<frmVama>());
    r.addWindow(QStringLiteral("frmTari"), QStringLiteral("Tari"), WindowRegistry::plain<frmTari>());
}

}
