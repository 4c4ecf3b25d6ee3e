/*
 * Lists the warehouses in a read-only grid and edits them through a name box and four buttons.
 * Choosing a grid row copies its code into the hidden Text1 and its name into txtNume. A non-empty
 * Text1 is what marks a warehouse as chosen, and Adaugare, Salvare and Stergere each branch on it.
 * Every change goes through m_tabel, which receives the listed recordset and the chosen row from
 * randAles. A refusal is shown by refuza, which reloads the list and brings the fields back in
 * line with what is stored.
 */
#include "frmMagazii.h"

#include "DbGrid.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "RecordsetModel.h"
#include "ReferenceWindowLayout.h"
#include "Session.h"
#include "TvError.h"
#include "WindowBorder.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kWhere = QStringLiteral("Form frmMagazii");

}

frmMagazii::frmMagazii(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMagazii"));
    setWindowTitle(QStringLiteral("Magazii"));
    WindowBorder::setFixed(this);

    grdDataGrid = new DbGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    // The grid only chooses a warehouse; its cells cannot be edited, so every change passes
    // through the buttons and m_tabel.
    grdDataGrid->setAllowUpdate(false);
    // Either kind of grid change, a row or column move or a selection change, refills the fields
    // from the current row.
    connect(grdDataGrid, &DbGrid::rowColChange, this, [this](int, int) { grdDataGrid_RowChosen(); });
    connect(grdDataGrid, &DbGrid::selChange, this, &frmMagazii::grdDataGrid_RowChosen);

    fraInput = new QGroupBox(QStringLiteral("Magazie"), this);
    fraInput->setObjectName(QStringLiteral("fraInput"));
    // The bold font applies to the frame title only; the label and the box below are set back to
    // the window's own font.
    QFont bold = fraInput->font();
    bold.setBold(true);
    fraInput->setFont(bold);
    auto *frameRow = new QHBoxLayout(fraInput);
    auto *label = new QLabel(QStringLiteral("Denumire"), fraInput);
    label->setFont(font());
    txtNume = new QLineEdit(fraInput);
    txtNume->setObjectName(QStringLiteral("txtNume"));
    txtNume->setFont(font());
    txtNume->setMaxLength(20);
    label->setBuddy(txtNume);
    // Text1 stays hidden and holds the chosen warehouse's code as text; empty means no warehouse
    // is chosen.
    Text1 = new QLineEdit(fraInput);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVisible(false);
    frameRow->addWidget(label);
    frameRow->addWidget(txtNume, 1);
    frameRow->addWidget(Text1);
    connect(txtNume, &QLineEdit::textEdited, this, &frmMagazii::txtNume_Edited);

    picButtons = ReferenceWindowLayout::strip(this);
    cmdAdauga = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdAdauga"), QStringLiteral("&Adaugare"),
                                              QStyle::SP_CustomBase);
    cmdSalvare = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdSalvare"), QStringLiteral("Sa&lvare"),
                                               QStyle::SP_DialogSaveButton);
    cmdSterge = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdSterge"), QStringLiteral("&Stergere"),
                                              QStyle::SP_TrashIcon);
    cmdIesire = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdIesire"), QStringLiteral("&Iesire"),
                                              QStyle::SP_DialogCloseButton);
    ReferenceWindowLayout::apply(this, grdDataGrid, fraInput, picButtons);

    connect(cmdAdauga, &QPushButton::clicked, this, &frmMagazii::cmdAdauga_Click);
    connect(cmdSalvare, &QPushButton::clicked, this, &frmMagazii::cmdSalvare_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmMagazii::cmdSterge_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &frmMagazii::cmdIesire_Click);

    resize(420, 360);
    Form_Load();
}

frmMagazii::~frmMagazii() = default;

void frmMagazii::Form_Load()
{
    try {
        refresh();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, 0);
    }
}

void frmMagazii::refresh()
{
    // Reloads the whole list from m_tabel; the grid is rebound to the new recordset, so the
    // captions are set again after each reload.
    datPrimaryRS = m_tabel.lista();
    grdDataGrid->setDataSource(datPrimaryRS);
    grdDataGrid->column(QStringLiteral("COD")).setCaption(QStringLiteral("Cod"));
    grdDataGrid->column(QStringLiteral("DENUMIRE")).setCaption(QStringLiteral("Denumire"));
}

void frmMagazii::grdDataGrid_RowChosen()
{
    // A row outside the grid, none current or past the last, leaves the fields as they are.
    const int row = grdDataGrid->row();
    if (row < 0 || row >= grdDataGrid->rowCount())
        return;
    // Reads by position, so the list must keep the code first and the name second; a null code
    // clears Text1, which then counts as nothing chosen.
    const Value code = grdDataGrid->recordsetModel()->value(row, 0);
    const Value name = grdDataGrid->recordsetModel()->value(row, 1);
    Text1->setText(code.isNull() ? QString() : code.toString());
    txtNume->setText(name.toDisplayString());
}

void frmMagazii::txtNume_Edited(const QString &text)
{
    // Forces capitals while keeping the caret: typing "a" after "AB" gives "ABa", rewritten to
    // "ABA" with the caret still at 3. textEdited is not raised by setText, so the rewrite does
    // not re-enter here; text already in capitals returns at once.
    const QString upper = text.toUpper();
    if (upper == text)
        return;
    const int cursor = txtNume->cursorPosition();
    txtNume->setText(upper);
    txtNume->setCursorPosition(cursor);
}

void frmMagazii::clearFields()
{
    Text1->clear();
    txtNume->clear();
}

void frmMagazii::cmdAdauga_Click()
{
    // The first press after choosing a warehouse only prepares the fields for a new one.
    if (!Text1->text().isEmpty()) {
        clearFields();
        return;
    }
    // Trimmed, so a name made only of spaces counts as empty.
    const QString name = txtNume->text().trimmed();
    if (name.isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rugam specificati denumirea magaziei!"), vbOKOnly, QStringLiteral("Atentie"));
        return;
    }
    try {
        // Failed ends the press with no message from this window; Present refuses the name before
        // m_tabel is asked.
        const Module1::Existence exists = Module1::Exista(name, QStringLiteral("Magazie"));
        if (exists == Module1::Existence::Failed)
            return;
        if (exists == Module1::Existence::Present) {
            MsgBoxEx(TabelSetup::refuzMagazieExista(name), vbCritical);
            return;
        }
        if (const BllResult r = m_tabel.adauga(name); !r) {
            refuza(r);
            return;
        }
        // Only the list is reloaded here; the fields are not cleared as they are after Salvare and
        // Stergere.
        refresh();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdAdauga_Click"), kWhere, 0);
    }
}

void frmMagazii::cmdSalvare_Click()
{
    const QString name = txtNume->text().trimmed();
    // Renaming needs both a chosen warehouse and a non-empty name; otherwise the press does
    // nothing and shows no message.
    if (name.isEmpty() || Text1->text().isEmpty())
        return;
    try {
        // Only the warehouse the list shows: refused when it was renamed or deleted elsewhere.
        if (const BllResult r = m_tabel.redenumeste(datPrimaryRS, randAles(), name); !r) {
            refuza(r);
            return;
        }
        refresh();
        clearFields();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSalvare_Click"), kWhere, 0);
    }
}

void frmMagazii::cmdSterge_Click()
{
    // Nothing chosen, nothing to delete.
    if (Text1->text().isEmpty())
        return;
    try {
        // The code is checked against MAG_IN_GLINII first, so a warehouse still in use is refused
        // before any confirmation is asked.
        const qint64 code = Text1->text().toLongLong();
        const Module1::Existence used = Module1::Exista(QString::number(code), QStringLiteral("MAG_IN_GLINII"));
        if (used == Module1::Existence::Failed)
            return;
        if (used == Module1::Existence::Present) {
            MsgBoxEx(TabelSetup::refuzMagazieFolosita(), vbOKOnly);
            return;
        }
        // The name for the question is read from a clone of the list; a code no longer listed ends
        // the press without a message.
        Recordset chosen = datPrimaryRS.clone();
        if (!chosen.find(Criterion::eq(QStringLiteral("COD"), Value(code))))
            return;
        const QString name = chosen.value(QStringLiteral("DENUMIRE")).toDisplayString();
        if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti magazia ") + name + QStringLiteral(" ?"),
                     vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
            != vbYes)
            return;
        // Only the warehouse the list shows, and not while a document line keeps it.
        if (const BllResult r = m_tabel.sterge(datPrimaryRS, randAles()); !r) {
            refuza(r);
            return;
        }
        refresh();
        clearFields();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, 0);
    }
}

int frmMagazii::randAles() const
{
    // A list without a COD column yields -1 at once, since the loop never runs. Codes are compared
    // as text: with Text1 "7" and listed codes 3 and 7, the result is 1.
    const int cod = datPrimaryRS.fieldIndex(QStringLiteral("COD"));
    for (int r = 0; cod >= 0 && r < datPrimaryRS.recordCount(); ++r)
        if (datPrimaryRS.valueAt(r, cod).toString() == Text1->text())
            return r;
    return -1;
}

void frmMagazii::refuza(const BllResult &r)
{
    MsgBoxEx(r.message, r.style);
    // Reloaded before the row is looked up again, so a warehouse renamed elsewhere shows its
    // stored name in place of what was typed.
    refresh();
    // The warehouse chosen, as stored now; none when it is gone.
    const int rand = randAles();
    if (rand < 0)
        clearFields();
    else
        txtNume->setText(datPrimaryRS.valueAt(rand, 1).toDisplayString());
}

void frmMagazii::cmdIesire_Click()
{
    ReferenceWindowLayout::closeWindow(this);
}
