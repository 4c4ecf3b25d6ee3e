#include "frmFacturaImport.h"

#include "Clock.h"
#include "DateUtil.h"
#include "DbGrid.h"
#include "FacturaImportValori.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1Widgets.h"
#include "cBoundForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>

// The invoice the window shows: one picked in the list, the same read again as stored after a
// write refused because another workstation changed, posted or deleted it, or a new one; and the
// VAT rate shown with it.

using namespace FacturaImportValori;

void frmFacturaImport::cmdFacturaNoua_Click()
{
    int line = 10;
    try {
        if (!rsDetalii.isNone() && !grdDetalii->finishBeforeClose())
            return;
        bFacturaNoua = true;
        oFactura.Reset();
        m_antet = oFactura.getFacturaEmpty();
        cBound->setRecordset(&m_antet);
        line = 20;
        const QDate today = Clock::today();
        cBoundForm::setTag(bData, QStringLiteral("Value;") + DateUtil::toIso(today) + QStringLiteral(";"));
        cBoundForm::setTag(bDataScadenta, QStringLiteral("Value;") + DateUtil::toIso(today.addMonths(1)) + QStringLiteral(";"));
        cBound->Bound(true);
        CheckTAROM->setChecked(true);
        arataCotaFacturii(-1);
        line = 30;
        {
            QScopedValueRollback<bool> quiet(m_quiet, true);
            m_note = Recordset();
            grdNoteCalculatie->setDataSource(Recordset());
        }
        bCurs->setText(QStringLiteral("0"));
        chkDeviza->setChecked(false);
        chkDeviza_Click();
        unbindLinii();
        // The list marks none of its invoices while a new one is typed.
        if (grdAntet->columnCount() > 0)
            grdAntet->clearMark();
    } catch (const std::exception &e) {
        report(e, "cmdFacturaNoua_Click", line);
    }
}

// The invoice of that key in the header and the grids, as when it is picked in the list.
void frmFacturaImport::arataFactura(const Value &id, bool dinNou)
{
    int line = 10;
    try {
        if (!rsDetalii.isNone() && !grdDetalii->commitEdit())
            return;
        if (id.isNull() || (id.toInt() == oFactura.Pk() && !bFacturaNoua && !dinNou))
            return;
        if (!rsDetalii.isNone() && !grdDetalii->finishBeforeClose())
            return;
        line = 20;
        oFactura.GetFactura(id.toInt());
        if (oFactura.Pk() <= 0) {
            // Deleted meanwhile.
            cmdFacturaNoua_Click();
            bindFacturi();
            return;
        }
        m_antet = oFactura.getRecordset();
        cBound->setRecordset(&m_antet);
        cBound->Bound(false);
        CheckTAROM->setChecked(oFactura.IsTAROM());
        arataCotaFacturii(oFactura.IsImport() ? int(oFactura.CotaTVA()) : -1);
        line = 30;
        chkDeviza->setChecked(!isEmpty(Module1::comboBoundValue(bID_Deviza)));
        {
            // The currency box's reset must not touch the lines of the invoice shown before.
            unbindLinii();
            chkDeviza_Click();
        }
        bindNote();
        line = 40;
        bindLinii();
        bFacturaNoua = false;
        // A storno stays a copy of the invoice it reverses: nothing of it is edited here.
        const bool blocata = oFactura.Validata() || oFactura.IsStorno();
        setGridsEnabled(!blocata, !blocata, !blocata);
        line = 50;
        {
            QSignalBlocker a(optImport), b(optExport);
            (oFactura.IsImport() ? optImport : optExport)->setChecked(true);
        }
        if (!oFactura.IsImport())
            Module1::setComboBoundValue(bCotaTVA, Value(0));
        // What the header shows now is the invoice as stored: a click on its list row asks
        // before it throws away what is typed later.
        ListGrids::rememberHeader(this);
    } catch (const std::exception &e) {
        report(e, "grdAntet_SelChange", line);
    }
}

void frmFacturaImport::reincarcaFactura()
{
    try {
        if (!rsDetalii.isNone())
            grdDetalii->cancelRow();
        const Value id(oFactura.Pk());
        arataFactura(id, true);
        bindFacturi();
    } catch (const std::exception &e) {
        report(e, "reincarcaFactura", 10);
    }
}

void frmFacturaImport::refuza(const BllResult &r)
{
    if (!r.message.isEmpty())
        MsgBoxEx(r.message, r.style, r.title);
    // Nothing was written: the invoice is shown as stored, never the refused values as if saved.
    reincarcaFactura();
}

bool frmFacturaImport::cotaAleasa(int &cota)
{
    const BllResult r = cBLLFacturaImport::CotaTVADinText(bCotaTVA->currentText(), cota);
    if (r)
        return true;
    MsgBoxEx(r.message, r.style);
    arataCotaFacturii(bFacturaNoua || oFactura.Pk() <= 0 ? -1 : int(oFactura.IsImport() ? oFactura.CotaTVA() : 0));
    if (bFacturaNoua || oFactura.Pk() <= 0)
        bCotaTVA->setCurrentIndex(-1);
    return false;
}

// An invoice keeps the rate it was billed at after the list of rates changed: the rate is shown as
// an item of this invoice only, so its save is neither refused nor its VAT recomputed.
void frmFacturaImport::arataCotaFacturii(int cota)
{
    constexpr int kAlFacturii = Qt::UserRole + 7;
    QSignalBlocker quiet(bCotaTVA);
    for (int i = bCotaTVA->count() - 1; i >= 0; --i)
        if (bCotaTVA->itemData(i, kAlFacturii).toBool())
            bCotaTVA->removeItem(i);
    if (cota < 0 || Module1::setComboBoundValue(bCotaTVA, Value(cota)))
        return;
    bCotaTVA->addItem(QString::number(cota), QVariant::fromValue(Value(cota)));
    bCotaTVA->setItemData(bCotaTVA->count() - 1, true, kAlFacturii);
    bCotaTVA->setCurrentIndex(bCotaTVA->count() - 1);
}
