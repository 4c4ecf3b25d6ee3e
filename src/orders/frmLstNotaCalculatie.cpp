/*
 * Opens one calculation note as its own window, deleted when closed, and prints it through the
 * NotaCalculatie.lst template. It uses the company variables and a Totaluri text built from the
 * header rs and the lines rs_child.
 */
#include "frmLstNotaCalculatie.h"

#include "MessagePresenter.h"
#include "basUtilities.h"
#include "cBLLNotaCalculatie.h"
#include "clsListLabel.h"

frmLstNotaCalculatie::frmLstNotaCalculatie(QWidget *parent) : frmLstBase(QStringLiteral("Nota de Calculatie"), parent)
{
    setObjectName(QStringLiteral("frmLstNotaCalculatie"));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    // A note whose lines come up empty is reported in the critical message style.
    setEmptyRowsStyle(vbCritical);
}

QString frmLstNotaCalculatie::templatePath() const
{
    return basUtilities::templatePath(QStringLiteral("NotaCalculatie.lst"));
}

bool frmLstNotaCalculatie::addVariables(clsListLabel &ll, bool)
{
    addCompanyVariables(ll);
    // The total per currency: amounts of different currencies are never added together.
    ll.VarsExtra.Add(QStringLiteral("Totaluri"), LL::TypeText,
                     Value(cBLLNotaCalculatie::textTotaluri(cBLLNotaCalculatie::getTotaluriTiparire(rs, rs_child))));
    return true;
}
