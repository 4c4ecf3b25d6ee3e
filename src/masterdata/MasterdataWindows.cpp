/*
 * Registers each master-data window with the window registry by object name and caption. Only
 * frmTarife is also given a constructor, through WindowRegistry::plain; the others pass just a
 * name and a caption.
 */
#include "MasterdataWindows.h"

#include "WindowRegistry.h"
#include "frmTarife.h"

namespace MasterdataWindows {

void registerWindows(WindowRegistry &r)
{
    // The partners window has no caption of its own.
    r.addWindow(QStringLiteral("frmTerti"), QString());
    r.addWindow(QStringLiteral("frmFamArticole"), QStringLiteral("Familii Articole"));
    r.addWindow(QStringLiteral("frmArticole"), QStringLiteral("Articole"));
    r.addWindow(QStringLiteral("frmTarife"), QStringLiteral("Tarife"), WindowRegistry::plain<frmTarife>());
    r.addWindow(QStringLiteral("frmArticoleDiscount"), QStringLiteral("Discount pe articol"));
}

}
