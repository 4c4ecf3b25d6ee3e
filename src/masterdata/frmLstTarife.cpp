/*
 * Report window that loads Tarif.lst from the template folder and adds only the company variables,
 * always returning true.
 */
#include "frmLstTarife.h"

#include "basUtilities.h"

frmLstTarife::frmLstTarife(QWidget *parent) : frmLstBase(QStringLiteral("Tarife"), parent)
{
    setObjectName(QStringLiteral("frmLstTarife"));
}

QString frmLstTarife::templatePath() const
{
    return basUtilities::templatePath(QStringLiteral("Tarif.lst"));
}

bool frmLstTarife::addVariables(clsListLabel &ll, bool)
{
    addCompanyVariables(ll);
    return true;
}
