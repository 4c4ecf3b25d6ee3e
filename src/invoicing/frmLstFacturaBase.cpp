/*
 * Holds what both client-invoice print dialogs share. IncarcaFactura remembers the invoice key and
 * fills the header (rs) and printed lines (rs_child) from the stored invoice. prepareData repeats
 * that read before each command, looks up the client from the header's CodCli, and moves the
 * recordsets to their first row. addClientVariables and addTotalVariables turn the client row and
 * the totals computed from the lines into report variables. showEvent centres the dialog in its
 * MDI area, once.
 */
#include "frmLstFacturaBase.h"

#include "MessagePresenter.h"
#include "cBLLFacturaImport.h"
#include "clsListLabel.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

frmLstFacturaBase::frmLstFacturaBase(const QString &caption, QWidget *parent) : frmLstBase(caption, parent)
{
    // Each dialog is a top-level window that deletes itself when closed, so it lives for one use.
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setEmptyRowsStyle(vbOKOnly);
}

void frmLstFacturaBase::IncarcaFactura(qint32 ID_FacturaImport)
{
    m_idFactura = ID_FacturaImport;
    cBLLFacturaImport factura;
    factura.GetFactura(ID_FacturaImport);
    factura.getPrintInfo(rs, rs_child);
}

qint32 frmLstFacturaBase::codClient() const
{
    // Returns 0 when there is no header, no row or no CodCli column, and also when the code is
    // null. Only the first row is read.
    if (rs.isNone() || rs.recordCount() == 0 || rs.fieldIndex(QStringLiteral("CodCli")) < 0)
        return 0;
    const Value cod = rs.valueAt(0, rs.fieldIndex(QStringLiteral("CodCli")));
    return cod.isNull() ? 0 : cod.toInt();
}

bool frmLstFacturaBase::prepareData(bool design)
{
    // The dialog may have stood open while the invoice was saved elsewhere: it prints what is
    // stored now, header and lines alike.
    if (m_idFactura > 0)
        IncarcaFactura(m_idFactura);
    m_client = cBLLFacturaImport::getClientTiparire(codClient());
    // A recordset that is none stops the command here without any message from this method.
    if (m_client.isNone())
        return false;
    if (m_client.recordCount() == 0) {
        MsgBox(QStringLiteral("Client inexistent in baza de date"));
        MsgBox(QStringLiteral("Trebuie introdus in baza de date"));
        // The empty client set is dropped so no row is kept for later. In design mode stayOpen
        // keeps the dialog open after the refused command.
        m_client = Recordset();
        if (design)
            stayOpen();
        return false;
    }
    // The client row is known to exist. The header and lines are moved to their first row only
    // when they have rows, so the report starts from the first of each.
    m_client.moveFirst();
    if (!rs.isNone() && rs.recordCount() > 0)
        rs.moveFirst();
    if (!rs_child.isNone() && rs_child.recordCount() > 0)
        rs_child.moveFirst();
    return true;
}

void frmLstFacturaBase::addClientVariables(clsListLabel &ll) const
{
    static const QStringList columns{QStringLiteral("NUME"),        QStringLiteral("CODFISCAL"), QStringLiteral("AD"),
                                     QStringLiteral("CONTBANCAR"),  QStringLiteral("BANCA"),     QStringLiteral("NUMEDELEGAT"),
                                     QStringLiteral("ACTIDENT"),    QStringLiteral("ORAS"),      QStringLiteral("JUDET"),
                                     QStringLiteral("REGCOM"),      QStringLiteral("CT")};
    ll.AddVarsFromRecordset(m_client, columns);
}

void frmLstFacturaBase::addTotalVariables(clsListLabel &ll) const
{
    const cBLLFacturaImport::TotaluriTiparire t = cBLLFacturaImport::getTotaluriTiparire(rs_child);
    // Each Currency amount reaches the report as a numeric double.
    const auto suma = [&ll](const char *name, Currency c) {
        ll.VarsExtra.Add(QLatin1String(name), LL::TypeNumeric, Value(c.toDouble()));
    };
    suma("BazaCuTVA", t.BazaCuTVA);
    suma("TVA", t.TVA);
    suma("BazaFaraTVA", t.BazaFaraTVA);
    ll.VarsExtra.Add(QStringLiteral("AreCuTVA"), LL::TypeBoolean, Value(t.AreCuTVA));
    ll.VarsExtra.Add(QStringLiteral("AreFaraTVA"), LL::TypeBoolean, Value(t.AreFaraTVA));
    suma("TotalFaraTVA", t.TotalFaraTVA);
    suma("TotalFactura", t.Total);
}

void frmLstFacturaBase::showEvent(QShowEvent *event)
{
    frmLstBase::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    // Opened as a child of the main window, the small dialog goes to the middle of the work
    // area, over its opener, once its frame has its final size.
    QMetaObject::invokeMethod(this, [self = QPointer<frmLstFacturaBase>(this)] {
        if (!self)
            return;
        auto *frame = qobject_cast<QMdiSubWindow *>(self->parentWidget());
        QMdiArea *area = frame ? frame->mdiArea() : nullptr;
        // Example: a 1000 by 600 viewport and a 400 by 300 frame put the frame's top-left corner
        // at (300,150).
        if (area)
            frame->move(area->viewport()->rect().center() - frame->rect().center());
    }, Qt::QueuedConnection);
}
