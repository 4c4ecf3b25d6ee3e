#include "frmLstNotaCalculatie.h"

#include "MessagePresenter.h"
#include "basUtilities.h"

frmLstNotaCalculatie::frmLstNotaCalculatie(QWidget *parent) : frmLstBase(QStringLiteral("Nota de Calculatie"), parent)
{
    setObjectName(QStringLiteral("frmLstNotaCalculatie"));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setEmptyRowsStyle(vbCritical);
}

QString frmLstNotaCalculatie::templatePath() const
{
    return basUtilities::templatePath(QStringLiteral("NotaCalculatie.lst"));
}

bool frmLstNotaCalculatie::addVariables(clsListLabel &ll, bool)
{
    addCompanyVariables(ll);
    return true;
}
