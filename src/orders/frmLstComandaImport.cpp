#include "frmLstComandaImport.h"

#include "basUtilities.h"

frmLstComandaImport::frmLstComandaImport(QWidget *parent) : frmLstBase(QStringLiteral("Comanda"), parent)
{
    setObjectName(QStringLiteral("frmLstComandaImport"));
    // A separate window beside its opener, gone once it has done its one command.
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
}

QString frmLstComandaImport::templatePath() const
{
    return basUtilities::templatePath(QStringLiteral("ComandaCV.lbl"));
}

bool frmLstComandaImport::addVariables(clsListLabel &ll, bool)
{
    addCompanyVariables(ll);
    return true;
}
