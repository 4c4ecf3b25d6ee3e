/*
 * Shows the countries in a grid and adds or deletes one through the table object m_tabel. After
 * each write, refresh() reads the list again into datPrimaryRS and rebinds the grid, so the grid
 * shows the table as stored even after a refused add or delete. Before a write, a pending grid
 * edit is saved with updateRow, and a grid error that is a refused write reloads the list through
 * the same refresh().
 */
#include "frmTari.h"

#include "Clock.h"
#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "RecordsetModel.h"
#include "ReferenceWindowLayout.h"
#include "TvError.h"
#include "WindowBorder.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmTari::frmTari(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTari"));
    setWindowTitle(QStringLiteral("Tari"));
    WindowBorder::setFixed(this);

    grdTari = new DbGrid(this);
    grdTari->setObjectName(QStringLiteral("grdTari"));

    fraCC = new QGroupBox(QStringLiteral("Tara noua"), this);
    fraCC->setObjectName(QStringLiteral("fraCC"));
    QFont bold = fraCC->font();
    bold.setBold(true);
    fraCC->setFont(bold);
    auto *frameRow = new QHBoxLayout(fraCC);
    auto *label = new QLabel(QStringLiteral("Denumire"), fraCC);
    label->setFont(font());
    txtTitlu = new QLineEdit(fraCC);
    txtTitlu->setObjectName(QStringLiteral("txtTitlu"));
    txtTitlu->setFont(font());
    // The box takes at most 30 characters, so adauga never gets a longer name from it.
    txtTitlu->setMaxLength(30);
    txtTitlu->setToolTip(QStringLiteral("Denumire tara"));
    label->setBuddy(txtTitlu);
    frameRow->addWidget(label);
    frameRow->addWidget(txtTitlu, 1);

    picButtons = ReferenceWindowLayout::strip(this);
    cmdAdauga = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdAdauga"), QStringLiteral("&Adaugare"),
                                              QStyle::SP_FileIcon, QStringLiteral("Creare tara noua"));
    cmdSterge = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdSterge"), QStringLiteral("&Stergere"),
                                              QStyle::SP_TrashIcon, QStringLiteral("Stergere tara selectata"));
    cmdIesire = ReferenceWindowLayout::button(picButtons, QStringLiteral("cmdIesire"), QStringLiteral("&Iesire"),
                                              QStyle::SP_DialogCloseButton, QStringLiteral("Inchidere fereastra"));
    ReferenceWindowLayout::apply(this, grdTari, fraCC, picButtons);

    connect(cmdAdauga, &QPushButton::clicked, this, &frmTari::cmdAdauga_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmTari::cmdSterge_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &frmTari::cmdIesire_Click);

    connect(grdTari, &DbGrid::error, this, [this](DbGridError &error) {
        ListGrids::reloadAfterRefusal(error, this, QString(), [this] {
            // refresh() can throw inside this signal handler; the error is shown here instead of
            // leaving the slot.
            try {
                refresh();
            } catch (const std::exception &e) {
                MsgBox(ErrorReport::shortText(e), vbCritical);
            }
        });
    });

    resize(420, 360);
    // Called last, once the grid exists, so the first read has a grid to bind to.
    Form_Load();
}

frmTari::~frmTari() = default;

void frmTari::Form_Load()
{
    try {
        refresh();
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::shortText(e), vbOKOnly, QStringLiteral(" Form_Load "));
    }
}

void frmTari::refresh()
{
    // The recordset is read fresh and rebound on every call, so the column settings below are
    // applied again each time.
    datPrimaryRS = m_tabel.lista();
    grdTari->setDataSource(datPrimaryRS);
    grdTari->column(QStringLiteral("COD_TARA")).setCaption(QStringLiteral("Cod"));
    // With the code locked, only the name can be changed in place; the DATA column is hidden.
    grdTari->column(QStringLiteral("COD_TARA")).setLocked(true);
    grdTari->column(QStringLiteral("DEN_TARA")).setCaption(QStringLiteral("Denumire"));
    grdTari->column(QStringLiteral("DATA")).setVisible(false);
}

void frmTari::selectCode(const Value &code)
{
    // A linear search; when no row holds the code, the row the reload made current stays current.
    const int col = grdTari->column(QStringLiteral("COD_TARA")).index();
    for (int r = 0; r < grdTari->rowCount(); ++r)
        if (grdTari->recordsetModel()->value(r, col) == code) {
            grdTari->setRow(r);
            return;
        }
}

void frmTari::cmdAdauga_Click()
{
    // Trimmed first, so a name made only of blanks counts as empty.
    const QString name = txtTitlu->text().trimmed();
    if (name.isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rugam introduceti denumirea tara !"), vbOKOnly);
        txtTitlu->setFocus();
        return;
    }
    // A name being changed in the grid is written first: the reload below would lose it.
    if (!datPrimaryRS.isNone() && !grdTari->updateRow())
        return;
    Value code;
    try {
        // The new row is dated today, and code receives the new country's code for selectCode.
        const BllResult r = m_tabel.adauga(name, Clock::today(), &code);
        // The reload comes before the result check, so a refused add still leaves the grid showing
        // the stored table.
        refresh();
        if (!r) {
            MsgBoxEx(r.message, r.style);
            return;
        }
        selectCode(code);
        txtTitlu->clear();
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e), vbCritical, QStringLiteral("Eroare Adaugare"));
        // A second reload after a failure; its own error is dropped, so the first message is the
        // only one shown.
        try {
            refresh();
        } catch (const std::exception &) {
        }
    }
}

void frmTari::cmdSterge_Click()
{
    try {
        // With no list or no current row there is nothing to delete.
        if (datPrimaryRS.isNone() || grdTari->bookmark() < 0)
            return;
        // A pending edit is written first; if that is refused, the deletion stops too.
        if (!grdTari->updateRow())
            return;
        const QString name = grdTari->column(QStringLiteral("DEN_TARA")).value().toDisplayString();
        if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti tara : ") + name + QStringLiteral(" ?"),
                     vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
            != vbYes)
            return;
        // Only the country the list shows: refused when it was renamed or deleted elsewhere.
        const BllResult r = m_tabel.sterge(grdTari->recordset(), grdTari->row());
        // Reloaded whatever the result, so a refused delete still shows the current rows.
        refresh();
        if (!r)
            MsgBoxEx(r.message, r.style);
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e), vbCritical, QStringLiteral("EroareStergere"));
    }
}

void frmTari::cmdIesire_Click()
{
    ReferenceWindowLayout::closeWindow(this);
}
