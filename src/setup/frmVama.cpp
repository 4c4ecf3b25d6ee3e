/*
 * Runs the customs-office dialog: the grid shows the list that m_tabel gives, with cod_loc locked
 * and den_loc editable in place, and the box below adds a new office. Every new or changed name is
 * first checked through otherWithName against the other offices. The database's unique index
 * catches a name that another workstation wrote between check and write: m_tabel.adauga refuses an
 * addition, and grdVama_Error handles a refused rename. After each add, delete or refusal,
 * refresh() reloads the list and selectCode puts the cursor back on the office concerned.
 */
#include "frmVama.h"

#include "DataError.h"
#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "RecordsetModel.h"
#include "ReferenceWindowLayout.h"
#include "Session.h"
#include "TvError.h"
#include "WindowBorder.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Source name passed to every ErrorReport::report call in this file.
const QString kWhere = QStringLiteral("Form frmVama");

// One message for a taken name, shared by adding, renaming and the unique-index refusal.
QString existsText(const QString &name)
{
    return TabelSetup::refuzVamaExista(name);
}

}

frmVama::frmVama(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVama"));
    setWindowTitle(QStringLiteral("Vama"));
    WindowBorder::setFixed(this, Qt::Dialog);
    setModal(true);

    grdVama = new DbGrid(this);
    grdVama->setObjectName(QStringLiteral("grdVama"));
    // A rename is checked before the grid writes it, and write failures come back through
    // grdVama_Error.
    connect(grdVama, &DbGrid::beforeColUpdate, this, &frmVama::grdVama_BeforeColUpdate);
    connect(grdVama, &DbGrid::error, this, &frmVama::grdVama_Error);

    fraDenumire = new QFrame(this);
    fraDenumire->setObjectName(QStringLiteral("fraDenumire"));
    auto *frameRow = new QHBoxLayout(fraDenumire);
    auto *label = new QLabel(QStringLiteral("Denumire"), fraDenumire);
    txtDenumire = new QLineEdit(fraDenumire);
    txtDenumire->setObjectName(QStringLiteral("txtDenumire"));
    // The buddy lets the label's access letter move the focus into the box.
    label->setBuddy(txtDenumire);
    frameRow->addWidget(label);
    frameRow->addWidget(txtDenumire, 1);

    picButtons = ReferenceWindowLayout::strip(this);
    cmdAdauga = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdAdauga"), QStringLiteral("&Adaugare"),
                                              QStyle::SP_FileIcon);
    cmdSterge = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdSterge"), QStringLiteral("&Stergere"),
                                              QStyle::SP_TrashIcon);
    cmdIesire = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdIesire"), QStringLiteral("&Iesire"),
                                              QStyle::SP_DialogCloseButton, QStringLiteral("Inchidere fereastra"));
    ReferenceWindowLayout::apply(this, grdVama, fraDenumire, picButtons);

    connect(cmdAdauga, &QPushButton::clicked, this, &frmVama::cmdAdauga_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmVama::cmdSterge_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &frmVama::cmdIesire_Click);

    resize(420, 360);
    // Runs last, once the grid it fills exists.
    Form_Load();
}

frmVama::~frmVama()
{
    DbGrid::releaseWindow(this);
}

void frmVama::Form_Load()
{
    // A failed load is reported and the dialog still opens.
    try {
        refresh();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, 0);
    }
}

void frmVama::refresh()
{
    // Each call replaces the recordset, so the captions and the lock are set again on the new
    // columns.
    m_rs = m_tabel.lista();
    grdVama->setDataSource(m_rs);
    grdVama->column(QStringLiteral("cod_loc")).setCaption(QStringLiteral("Cod"));
    // Codes are keys, so only names can be edited in the grid.
    grdVama->column(QStringLiteral("cod_loc")).setLocked(true);
    grdVama->column(QStringLiteral("den_loc")).setCaption(QStringLiteral("Denumire"));
}

void frmVama::selectCode(const Value &code)
{
    // A linear search of the model; when no row holds the code, the current row stays where the
    // reload left it.
    const int col = grdVama->column(QStringLiteral("cod_loc")).index();
    for (int r = 0; r < grdVama->rowCount(); ++r)
        if (grdVama->recordsetModel()->value(r, col) == code) {
            grdVama->setRow(r);
            return;
        }
}

// A Null exceptCode makes "? IS NULL" true, so every office counts; a real code leaves that office
// out of the search.
Value frmVama::otherWithName(const QString &name, const Value &exceptCode) const
{
    // den_loc compares without regard to case, as its unique index does. An emptied name is
    // stored as Null, which "=" never matches: one empty name at most.
    return Connection::openConnectionString(gConnectionString)
        .scalar(QStringLiteral("SELECT cod_loc FROM TM_STATIUNI WHERE (den_loc = ? OR (? = '' AND den_loc IS NULL))"
                               " AND (? IS NULL OR cod_loc <> ?)"),
                {Value(name), Value(name), exceptCode, exceptCode});
}

void frmVama::cmdAdauga_Click()
{
    const QString name = txtDenumire->text();
    // An empty name is refused before the database is touched.
    if (name.isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rog introduceti denumire vama"), vbInformation);
        txtDenumire->setFocus();
        return;
    }
    // A pending grid edit is written first, and if the grid cannot write it the add stops.
    if (!m_rs.isNone() && !grdVama->updateRow())
        return;
    try {
        if (m_rs.isNone())
            refresh();
        // A Null exceptCode means any office counts: typing "Arad" while "ARAD" exists is refused,
        // and the cursor moves to the existing row.
        const Value existing = otherWithName(name, Value::null());
        if (!existing.isNull()) {
            MsgBoxEx(existsText(name), vbExclamation);
            refresh();
            selectCode(existing);
            return;
        }
        Value code;
        // On success adauga stores the new office's code in `code`, which is then selected.
        if (const BllResult r = m_tabel.adauga(name, &code); !r) {
            // Another workstation added the same name since the check.
            MsgBoxEx(r.message, vbExclamation);
            refresh();
            selectCode(otherWithName(name, Value::null()));
            return;
        }
        refresh();
        selectCode(code);
        txtDenumire->clear();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdAdauga_Click"), kWhere, 0);
        // A half-made edit is dropped and the list reloaded, and a second failure is swallowed so
        // only the first is reported.
        m_rs.abandonEdit();
        try {
            refresh();
        } catch (const std::exception &) {
        }
    }
}

void frmVama::cmdSterge_Click()
{
    try {
        // With no list or no rows there is nothing to delete.
        if (m_rs.isNone() || grdVama->rowCount() == 0) {
            MsgBoxEx(QStringLiteral("Nu exista nici o vama"), vbOKOnly);
            return;
        }
        if (MsgBoxEx(QStringLiteral("Sigur doriti sa stergeti vama"), vbYesNo) != vbYes)
            return;
        // With no current record nothing is deleted, even after Yes.
        if (grdVama->bookmark() < 0)
            return;
        // The row goes: a change of it still pending is forgotten, not written. Only the office
        // the list shows goes: refused when it was renamed or deleted elsewhere.
        grdVama->cancelRow();
        const BllResult r = m_tabel.sterge(grdVama->recordset(), grdVama->row());
        // The list is reloaded whether or not the delete was refused, so the grid shows what the
        // table now holds.
        refresh();
        if (!r)
            MsgBoxEx(r.message, r.style);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, 0);
        try {
            refresh();
        } catch (const std::exception &) {
        }
    }
}

void frmVama::cmdIesire_Click()
{
    // reject() goes through done(), which writes any pending edit before closing.
    reject();
}

void frmVama::done(int result)
{
    // A name still being changed is checked and written first. A duplicate has been refused and
    // put back in its cell, so the second commit takes the old name; only a row that the database
    // would not write keeps the window open.
    if (!m_rs.isNone()) {
        if (!grdVama->commitEdit())
            grdVama->commitEdit();
        if (!grdVama->updateRow() && grdVama->rowDirty())
            return;
    }
    QDialog::done(result);
}

void frmVama::grdVama_BeforeColUpdate(int col, const Value &oldValue, int &cancel)
{
    try {
        // The typed value comes from the column and the row's own code is excluded, so renaming
        // "arad" to "Arad" in the same row passes.
        const Value typed = grdVama->column(col).value();
        const QString name = typed.isNull() ? QString() : typed.toString();
        const Value code = grdVama->column(QStringLiteral("cod_loc")).value();
        if (otherWithName(name, code).isNull())
            return;
        MsgBoxEx(existsText(name), vbExclamation);
    } catch (const std::exception &e) {
        // A failed check also refuses the change, because control falls through to the cancel
        // below.
        ErrorReport::report(e, QStringLiteral("grdVama_BeforeColUpdate"), kWhere, 0);
    }
    // Refused: the cell gets its previous value back.
    cancel = 1;
    QTableView *view = grdVama->view();
    // The open editor is reset as well, so the user sees the old name at once.
    if (auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex())))
        editor->setText(oldValue.isNull() ? QString() : oldValue.toString());
}

void frmVama::grdVama_Error(DbGridError &error)
{
    // When ListGrids::reloadAfterRefusal takes the error, it reloads through this lambda and
    // nothing more is done here.
    if (ListGrids::reloadAfterRefusal(error, this, QString(), [this] {
            try {
                refresh();
            } catch (const std::exception &e) {
                ErrorReport::report(e, QStringLiteral("grdVama_Error"), kWhere, 0);
            }
        }))
        return;
    // Only a row write refused for a unique violation is handled here; any other error keeps the
    // grid's own handling.
    if (error.dataError != DbGridError::RowNotWritten || !ErrorReport::isUniqueViolation(error.number, error.description))
        return;
    // The unique index refused a rename that another workstation made meanwhile.
    const Value typed = grdVama->column(QStringLiteral("den_loc")).value();
    MsgBoxEx(existsText(typed.isNull() ? QString() : typed.toString()), vbExclamation);
    // The grid's own response is set to 0, and cancelRow drops the refused name.
    error.response = 0;
    grdVama->cancelRow();
}
