/*
 * Prints one transfer request with its lines, choosing the template from the request row's IsAer
 * value.
 */
#include "frmLstCerereTransfer.h"

#include "basUtilities.h"

frmLstCerereTransfer::frmLstCerereTransfer(QWidget *parent) : frmLstBase(QStringLiteral("Cerere Transfer"), parent)
{
    setObjectName(QStringLiteral("frmLstCerereTransfer"));
    setWindowFlags(Qt::Window);
    // The dialog frees itself on close, so Afiseaza creates it without keeping a pointer.
    setAttribute(Qt::WA_DeleteOnClose);
}

void frmLstCerereTransfer::Afiseaza(QWidget *owner, const Recordset &request, const Recordset &lines)
{
    auto *dlg = new frmLstCerereTransfer(owner);
    dlg->rs = request;
    dlg->rs_child = lines.clone();
    dlg->show();
}

QString frmLstCerereTransfer::templateFor(const Recordset &request)
{
    bool aer = false;
    if (!request.isNone() && !request.eof()) {
        const int col = request.fieldIndex(QStringLiteral("IsAer"));
        const Value v = col >= 0 ? request.value(col) : Value::null();
        // A missing IsAer column, Null or empty counts as road.
        aer = !(v.isNull() || v.isEmpty()) && v.toBool();
    }
    return aer ? QStringLiteral("CerereTransfer.lst") : QStringLiteral("ListaMarfuri.lst");
}

QString frmLstCerereTransfer::templatePath() const
{
    return basUtilities::templatePath(templateFor(rs));
}
