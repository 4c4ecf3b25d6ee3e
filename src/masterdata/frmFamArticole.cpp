/*
 * Keeps the article families: a read-only grid of every family and an edit frame below it.
 * Selecting a grid row reads that family from storage through afiseazaFamilia. It fills the name
 * box, the combos and the hidden fields txtCod, txtCont2 and TextCodJurnal. cmdAdauga inserts when
 * txtCod is empty and otherwise updates, passing m_afisata, the row as it was loaded. m_loading is
 * raised during every fill done by code, so the grid and journal handlers ignore the signals it
 * causes.
 */
#include "frmFamArticole.h"

#include "DbGrid.h"
#include "MessagePresenter.h"
#include "Module1Widgets.h"
#include "RecordsetModel.h"
#include "TvError.h"
#include "cBLLFamArticole.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWhere = QStringLiteral("Form frmFamArticole");

}

frmFamArticole::frmFamArticole(QWidget *parent) : MasterdataWindow(parent)
{
    setObjectName(QStringLiteral("frmFamArticole"));
    setWindowTitle(QStringLiteral("Familii Articole"));

    grdDataGrid = new DbGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setAllowUpdate(false);
    grdDataGrid->setSelectRows(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtDenumire = new QLineEdit(Frame1);
    txtDenumire->setObjectName(QStringLiteral("txtDenumire"));
    // The name box accepts at most 35 characters.
    txtDenumire->setMaxLength(35);
    cboCont = new QComboBox(Frame1);
    cboCont->setObjectName(QStringLiteral("cboCont2"));
    cboJurnal = new QComboBox(Frame1);
    cboJurnal->setObjectName(QStringLiteral("cboJurnal"));
    auto *grid = new QGridLayout(Frame1);
    const std::pair<const char *, QWidget *> rows[] = {
        {"Denumire", txtDenumire}, {"Cont ", cboCont}, {"Cod jurnal", cboJurnal}};
    int r = 0;
    for (const auto &[caption, control] : rows) {
        auto *label = new QLabel(QString::fromLatin1(caption), Frame1);
        label->setBuddy(control);
        grid->addWidget(label, r, 0);
        grid->addWidget(control, r++, 1);
    }

    auto *main = new QVBoxLayout(this);
    main->addWidget(grdDataGrid, 1);
    // Integer division gives 6 pixels of spacing.
    main->addSpacing(100 / 15);
    main->addWidget(Frame1);
    QWidget *strip = buttonStrip(main);
    cmdAdauga = button(strip, QStringLiteral("cmdAdauga"), QStringLiteral("&Adaugare"), QStyle::SP_FileIcon);
    cmdSterge = button(strip, QStringLiteral("cmdSterge"), QStringLiteral("&Stergere"), QStyle::SP_TrashIcon);
    cmdIesire = button(strip, QStringLiteral("cmdIesire"), QStringLiteral("&Iesire"), QStyle::SP_DialogCloseButton);

    connect(grdDataGrid, &DbGrid::selChange, this, &frmFamArticole::grdDataGrid_SelChange);
    // A picked entry gives its code; the code saved stays the family's until another is picked.
    connect(cboCont, &QComboBox::activated, this,
            [this] { txtCont2 = Nz(Module1::comboBoundValue(cboCont), Value(QString())).toString(); });
    // currentIndexChanged also fires when code sets the index, so m_loading keeps fills and clears
    // from overwriting the journal code.
    connect(cboJurnal, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            TextCodJurnal = Nz(Module1::comboBoundValue(cboJurnal), Value(QString())).toString();
    });
    connect(cmdAdauga, &QPushButton::clicked, this, &frmFamArticole::cmdAdauga_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmFamArticole::cmdSterge_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &frmFamArticole::closeWindow);

    Form_Load();
}

void frmFamArticole::Form_Load()
{
    try {
        // A failed list read is shown as a critical message, and the combos are still filled.
        reload();
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::descriptionOf(e), vbCritical);
    }
    Module1::LoadDataCombo(cboCont, &cBLLFamArticole::ConturiVenit, QStringLiteral("CONT_TITLU"), QStringLiteral("CONT"));
    Module1::LoadDataCombo(cboJurnal, &cBLLFamArticole::Jurnale, QStringLiteral("JURNAL_TITLU"), QStringLiteral("COD"));
}

void frmFamArticole::reload()
{
    // Setting the data source may move the selection; m_loading keeps grdDataGrid_SelChange from
    // loading a family meanwhile.
    m_loading = true;
    datPrimaryRS = cBLLFamArticole::Lista();
    grdDataGrid->setDataSource(datPrimaryRS);
    // Field name, caption and width of each column, each found by field name; the widths are
    // passed to setWidth unchanged.
    const std::tuple<const char *, const char *, double> columns[] = {
        {"COD", "Cod", 1515}, {"DENUMIRE", "Denumire", 3000}, {"CONTSTOCMARFA", "Cont stoc marfa", 15},
        {"CONTCHELT", "Cont cheltuieli", 15}, {"CONTVEN", "Cont ", 1515}, {"CONTSTOCPROD", "Cont stoc productie", 15},
        {"CODJURNAL", "Cod Jurnal", 1065}};
    for (const auto &[field, caption, width] : columns) {
        DbGridColumn &c = grdDataGrid->column(QString::fromLatin1(field));
        c.setCaption(QString::fromLatin1(caption));
        c.setWidth(width);
    }
    // No row is left selected after a reload; callers clear the edit frame themselves.
    grdDataGrid->clearSelBookmarks();
    m_loading = false;
}

void frmFamArticole::grdDataGrid_SelChange()
{
    // Nothing loads while code is filling, when the grid is empty or when no row is selected.
    if (m_loading || grdDataGrid->rowCount() == 0 || grdDataGrid->selBookmarks().isEmpty())
        return;
    try {
        afiseazaFamilia(grdDataGrid->column(QStringLiteral("COD")).value().toInt());
    } catch (const std::exception &e) {
        // Resets the flag in case afiseazaFamilia threw in the middle of a fill.
        m_loading = false;
        ErrorReport::report(e, QStringLiteral("grdDataGrid_SelChange"), kWhere, 0);
    }
}

void frmFamArticole::afiseazaFamilia(qint32 cod)
{
    Recordset rs = cBLLFamArticole::Familie(cod);
    // The family is gone from storage, so the frame falls back to adding a new one.
    if (rs.eof()) {
        clearEdit();
        return;
    }
    m_loading = true;
    // Kept for Modifica, so an update compares against the family as it was shown.
    m_afisata = rs;
    txtCod = rs.value(QStringLiteral("COD")).toString();
    txtDenumire->setText(Nz(rs.value(QStringLiteral("DENUMIRE")), Value(QString())).toString());
    txtCont2 = Nz(rs.value(QStringLiteral("CONTVEN")), Value(QString())).toString();
    // An account missing from the combo leaves it blank, but txtCont2 keeps the stored code, so
    // saving without picking keeps the family's account.
    if (!Module1::setComboBoundValue(cboCont, Value(txtCont2)))
        cboCont->setCurrentIndex(-1);
    TextCodJurnal = Nz(rs.value(QStringLiteral("CODJURNAL")), Value(QString())).toString();
    if (!Module1::setComboBoundValue(cboJurnal, Value(TextCodJurnal)))
        cboJurnal->setCurrentIndex(-1);
    m_loading = false;
}

void frmFamArticole::reincarca()
{
    reload();
    // With an empty txtCod a new family was being typed, and that input is cleared rather than
    // reloaded.
    if (txtCod.isEmpty())
        clearEdit();
    else
        afiseazaFamilia(txtCod.toInt());
}

void frmFamArticole::cmdAdauga_Click()
{
    try {
        qint32 cod = 0;
        // An empty txtCod adds a new family; otherwise the family shown is updated against
        // m_afisata.
        const BllResult r = txtCod.isEmpty()
            ? cBLLFamArticole::Adauga(txtDenumire->text(), txtCont2, TextCodJurnal, &cod)
            : cBLLFamArticole::Modifica(txtCod.toInt(), txtDenumire->text(), txtCont2, TextCodJurnal, m_afisata);
        if (!r) {
            refuse(r);
            if (schimbatLaAltaStatie(r))
                reincarca();
            // The refusal names the offending control in field; only the name box takes focus
            // back.
            if (r.field == QLatin1String("txtDenumire"))
                txtDenumire->setFocus();
            return;
        }
        // On success the list is read again and the frame returns to adding a new family.
        reload();
        clearEdit();
    } catch (const std::exception &e) {
        // The edit area keeps its values so the user can correct and save again.
        MsgBox(ErrorReport::shortText(e) + QStringLiteral(" -  EroareAdauga"));
    }
}

void frmFamArticole::cmdSterge_Click()
{
    try {
        // The current row must lie inside the grid, or there is no family to delete.
        if (grdDataGrid->rowCount() == 0 || grdDataGrid->row() < 0 || grdDataGrid->row() >= grdDataGrid->rowCount())
            return;
        const Value cod = grdDataGrid->column(QStringLiteral("COD")).value();
        if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti familia de articole cu codul : ")
                         + cod.toDisplayString() + QStringLiteral(" ?"),
                     vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
            != vbYes)
            return;
        // The grid's recordset and row go along with the code to the business layer.
        const BllResult r = cBLLFamArticole::Sterge(cod.toInt(), grdDataGrid->recordset(), grdDataGrid->row());
        if (!r) {
            refuse(r);
            if (schimbatLaAltaStatie(r))
                reincarca();
            return;
        }
        reload();
        clearEdit();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, 0);
    }
}

void frmFamArticole::clearEdit()
{
    // Both combo resets happen under m_loading, so TextCodJurnal stays empty instead of being set
    // from the combo.
    m_loading = true;
    m_afisata = Recordset();
    txtCod.clear();
    txtDenumire->clear();
    txtCont2.clear();
    TextCodJurnal.clear();
    cboCont->setCurrentIndex(-1);
    cboJurnal->setCurrentIndex(-1);
    m_loading = false;
}
