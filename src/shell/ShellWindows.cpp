#include "ShellWindows.h"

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

namespace ShellWindows {

void registerAll(WindowRegistry &r)
{
    // Companies, users, parameters and reference tables.
    r.addWindow(QStringLiteral("frmSocietati"), QStringLiteral("Lista Societati"), [] { return new frmSocietati; });
    r.addWindow(QStringLiteral("frmParamSoc"), QStringLiteral("Parametri societate"), [] { return new frmParamSoc; });
    r.addWindow(QStringLiteral("frmUtilizatori"), QStringLiteral("Utilizatori"), [] { return new frmUtilizatori; });
    r.addWindow(QStringLiteral("frmMagazii"), QStringLiteral("Magazii"), [] { return new frmMagazii; });
    r.addWindow(QStringLiteral("frmTipMarfa"), QStringLiteral("Marfuri"), [] { return new frmTipMarfa; });
    r.addWindow(QStringLiteral("frmCoteTVA"), QStringLiteral("Cote TVA"), [] { return new frmCoteTVA; });
    r.addWindow(QStringLiteral("frmValute"), QStringLiteral("Valute"), [] { return new frmValute; });
    r.addWindow(QStringLiteral("frmVama"), QStringLiteral("Vama"), [] { return new frmVama; });
    r.addWindow(QStringLiteral("frmTari"), QStringLiteral("Tari"), [] { return new frmTari; });

    // Partners, articles and tariffs. The partners window has no caption of its own.
    r.addWindow(QStringLiteral("frmTerti"), QString());
    r.addWindow(QStringLiteral("frmFamArticole"), QStringLiteral("Familii Articole"));
    r.addWindow(QStringLiteral("frmArticole"), QStringLiteral("Articole"));
    r.addWindow(QStringLiteral("frmTarife"), QStringLiteral("Tarife"));
    r.addWindow(QStringLiteral("frmArticoleDiscount"), QStringLiteral("Discount pe articol"));

    // Import orders and calculation notes.
    r.addWindow(QStringLiteral("frmComandaImport"), QStringLiteral("Comanda Import"));
    r.addWindow(QStringLiteral("frmNotaCalculatie"), QStringLiteral("Nota de calculatie"));

    // Transfer requests.
    r.addWindow(QStringLiteral("frmCerereTransfer"), QStringLiteral("Cerere de transfer"));
    r.addWindow(QStringLiteral("frmListaCereriTransfer"), QStringLiteral("Lista Cereri de transfer"));
    r.addWindow(QStringLiteral("frmCereriExpirate"), QStringLiteral("Cereri de transfer expirate"));

    // Client invoices.
    r.addWindow(QStringLiteral("frmFacturaImport"), QStringLiteral("Factura Client "));
    r.addWindow(QStringLiteral("frmSearchForFacturi"), QStringLiteral("Cautare Facturi Clienti"));
    r.addWindow(QStringLiteral("frmFacturaFamilii"), QStringLiteral("Factura Familii - Articole"));

    // Reports.
    r.addWindow(QStringLiteral("frmRapcereriTR"), QStringLiteral("Listare Cereri de transfer"));
    r.addWindow(QStringLiteral("frmRapComNelivCl"), QStringLiteral("Listare Comenzi"));
    r.addWindow(QStringLiteral("frmRapStaCl"), QStringLiteral("Statistici Clienti"));
    r.addWindow(QStringLiteral("frmRapVanzari"), QStringLiteral("Vanzari"));

    // Data exchange and maintenance.
    r.addWindow(QStringLiteral("frmExport"), QStringLiteral("Export"));
    r.addWindow(QStringLiteral("frmImport"), QStringLiteral("Import"));
    r.addWindow(QStringLiteral("frmRestaurare"), QStringLiteral("Restaurare baza de date ..."));
    r.addCommand(QStringLiteral("basUtilities.Compactare"));
    r.addCommand(QStringLiteral("basUtilities.Salvare"));
    r.addCommand(QStringLiteral("Module1.Denominare"));
}

const WindowRegistry &program()
{
    static const WindowRegistry registry = [] {
        WindowRegistry r;
        registerAll(r);
        return r;
    }();
    return registry;
}

}
