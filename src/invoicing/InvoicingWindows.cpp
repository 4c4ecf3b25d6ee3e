/*
 * Registers the invoicing windows with the WindowRegistry under their object names and captions.
 * Three windows are built with no arguments through WindowRegistry::plain; the two listing windows
 * are built by their own fromArgs from the arguments given when they are opened.
 */
#include "InvoicingWindows.h"

#include "WindowRegistry.h"
#include "frmFacturaFamilii.h"
#include "frmFacturaImport.h"
#include "frmLstFC.h"
#include "frmLstStorno.h"
#include "frmSearchForFacturi.h"

namespace InvoicingWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmFacturaImport"), QStringLiteral("Factura Client "), WindowRegistry::plain<frmFacturaImport>());
    r.addWindow(QStringLiteral("frmSearchForFacturi"), QStringLiteral("Cautare Facturi Clienti"),
                WindowRegistry::plain<frmSearchForFacturi>());
    // frmFacturaImport opens this window by name, passing the invoice under the argument
    // ID_FacturaImport.
    r.addWindow(QStringLiteral("frmLstFC"), QStringLiteral("Facturi Clienti"),
                [](const QVariantMap &args) -> QWidget * { return frmLstFC::fromArgs(args); });
    r.addWindow(QStringLiteral("frmLstStorno"), QStringLiteral("Factura client stornata"),
                [](const QVariantMap &args) -> QWidget * { return frmLstStorno::fromArgs(args); });
    r.addWindow(QStringLiteral("frmFacturaFamilii"), QStringLiteral("Factura Familii - Articole"),
                WindowRegistry::plain<frmFacturaFamilii>());
}

}
