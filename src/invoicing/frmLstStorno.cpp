/*
 * The storno invoice's print dialog. It loads the stored invoice and checks the client as the
 * client-invoice dialog does, but it always uses the full storno layout and passes only the
 * company, client and totals variables, with no delegate data and no rate.
 */
#include "frmLstStorno.h"

#include "basUtilities.h"
#include "clsListLabel.h"

#include <memory>

frmLstStorno::frmLstStorno(QWidget *parent) : frmLstFacturaBase(QStringLiteral("Factura client stornata"), parent)
{
    setObjectName(QStringLiteral("frmLstStorno"));
}

frmLstStorno *frmLstStorno::fromArgs(const QVariantMap &args)
{
    auto dialog = std::make_unique<frmLstStorno>();
    const qint32 id = args.value(QStringLiteral("ID_FacturaImport")).toInt();
    if (id > 0)
        dialog->IncarcaFactura(id);
    return dialog.release();
}

QString frmLstStorno::templatePath() const
{
    return basUtilities::templatePath(QStringLiteral("FacturiCLIFull_STORNO.lst"));
}

bool frmLstStorno::addVariables(clsListLabel &ll, bool)
{
    addCompanyVariables(ll);
    addClientVariables(ll);
    addTotalVariables(ll);
    return true;
}
