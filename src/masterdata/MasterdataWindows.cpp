#include "MasterdataWindows.h"

#include "WindowRegistry.h"
#include "frmArticole.h"
#include "frmArticoleDiscount.h"
#include "frmFamArticole.h"
#include "frmTarife.h"
#include "frmTerti.h"

namespace MasterdataWindows {

void registerWindows(WindowRegistry &r)
{
    // The partners window has no caption of its own.
    r.addWindow(QStringLiteral("frmTerti"), QString(), WindowRegistry::plain<frmTerti>());
    r.addWindow(QStringLiteral("frmFamArticole"), QStringLiteral("Familii Articole"), WindowRegistry::plain<frmFamArticole>());
    r.addWindow(QStringLiteral("frmArticole"), QStringLiteral("Articole"), WindowRegistry::plain<frmArticole>());
    r.addWindow(QStringLiteral("frmTarife"), QStringLiteral("Tarife"), WindowRegistry::plain<frmTarife>());
    r.addWindow(QStringLiteral("frmArticoleDiscount"), QStringLiteral("Discount pe articol"),
                WindowRegistry::plain<frmArticoleDiscount>());
}

}
