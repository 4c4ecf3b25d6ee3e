/*
 * Lets the kinds of goods be added, changed and deleted directly in a grid bound to m_rs.
 * Form_Load reads the list through m_tabel and rebinds the grid, and a refused grid write calls
 * Form_Load again. Before each deletion, TDBGrid_BeforeDelete checks every chosen row against the
 * import orders and cancels the whole deletion at the first kind in use.
 */
#include "frmTipMarfa.h"

#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "ReferenceWindowLayout.h"
#include "Session.h"
#include "TvError.h"
#include "WindowBorder.h"

#include <QPushButton>

namespace {

// The location text passed with every error report from this window.
const QString kWhere = QStringLiteral("Form frmTipMarfa");

}

frmTipMarfa::frmTipMarfa(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTipMarfa"));
    setWindowTitle(QStringLiteral("Marfuri"));
    WindowBorder::setFixed(this);

    TDBGrid = new DbGrid(this);
    TDBGrid->setObjectName(QStringLiteral("TDBGrid"));
    TDBGrid->setAllowAddNew(true);
    TDBGrid->setAllowUpdate(true);
    TDBGrid->setAllowDelete(true);
    // A deletion asks nothing of its own here.
    TDBGrid->setConfirmDelete(false);
    connect(TDBGrid, &DbGrid::beforeDelete, this, &frmTipMarfa::TDBGrid_BeforeDelete);
    // A row changed or deleted elsewhere, or a kind an order took since: the grid shows the table again.
    connect(TDBGrid, &DbGrid::error, this, [this](DbGridError &error) {
        ListGrids::reloadAfterRefusal(error, this, QString(), [this] { Form_Load(); });
    });

    pctForm = ReferenceWindowLayout::strip(this);
    pctForm->setObjectName(QStringLiteral("pctForm"));
    cmdEXit = ReferenceWindowLayout::button(pctForm, QStringLiteral("cmdEXit"), QStringLiteral("&Iesire"),
                                            QStyle::SP_DialogCloseButton);
    ReferenceWindowLayout::apply(this, TDBGrid, nullptr, pctForm);
    connect(cmdEXit, &QPushButton::clicked, this, &frmTipMarfa::cmdEXit_Click);

    resize(400, 340);
    Form_Load();
}

frmTipMarfa::~frmTipMarfa() = default;

void frmTipMarfa::Form_Load()
{
    try {
        m_rs = m_tabel.lista();
        TDBGrid->setDataSource(m_rs);
        TDBGrid->column(QStringLiteral("ID_TipMarfa")).setCaption(QStringLiteral("Cod"));
        // The code column is locked, so only the other fields change in place.
        TDBGrid->column(QStringLiteral("ID_TipMarfa")).setLocked(true);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, 0);
    }
}

void frmTipMarfa::TDBGrid_BeforeDelete(int &cancel)
{
    // A kind that an import order uses stays: deleting it would hide the order from every list.
    try {
        // The selected rows, or only the current one when none is selected.
        QList<int> marks = TDBGrid->selBookmarks();
        if (marks.isEmpty() && TDBGrid->bookmark() >= 0)
            marks.append(TDBGrid->bookmark());
        const Recordset &rs = TDBGrid->recordset();
        const int idCol = rs.fieldIndex(QStringLiteral("ID_TipMarfa"));
        const int nameCol = rs.fieldIndex(QStringLiteral("Denumire"));
        // One connection serves the checks for all the rows.
        const Connection cn = Connection::openConnectionString(gConnectionString);
        for (int mark : marks) {
            const int row = rs.viewRowOfBookmark(mark);
            if (row < 0)
                continue;
            const Value id = rs.valueAt(row, idCol);
            // A row whose code is null or empty is skipped and cannot block the deletion.
            if (id.isNull() || id.isEmpty())
                continue;
            // A non-null result means at least one import order uses this kind.
            if (cn.scalar(QStringLiteral("SELECT 1 FROM CV_Comanda_Import WHERE ID_TipMarfa = ? LIMIT 1"), {id})
                    .isNull())
                continue;
            const Value name = rs.valueAt(row, nameCol);
            MsgBoxEx(TabelSetup::refuzTipMarfaFolosit(name.toDisplayString()), vbExclamation);
            // One kind in use cancels the deletion of every selected row, not just its own.
            cancel = 1;
            return;
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("TDBGrid_BeforeDelete"), kWhere, 0);
        // A check that throws also cancels, so no row is deleted without being checked.
        cancel = 1;
    }
}

void frmTipMarfa::cmdEXit_Click()
{
    ReferenceWindowLayout::closeWindow(this);
}
