#include "frmMagazii.h"

#include "DbGrid.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "RecordsetModel.h"
#include "ReferenceWindowLayout.h"
#include "Session.h"
#include "Transaction.h"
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
    grdDataGrid->setAllowUpdate(false);
    connect(grdDataGrid, &DbGrid::rowColChange, this, [this](int, int) { grdDataGrid_RowChosen(); });
    connect(grdDataGrid, &DbGrid::selChange, this, &frmMagazii::grdDataGrid_RowChosen);

    fraInput = new QGroupBox(QStringLiteral("Magazie"), this);
    fraInput->setObjectName(QStringLiteral("fraInput"));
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
    datPrimaryRS = Connection::openConnectionString(gConnectionString)
                       .query(QStringLiteral("SELECT COD, DENUMIRE FROM G_MULTIMAGAZIE ORDER BY DENUMIRE"));
    grdDataGrid->setDataSource(datPrimaryRS);
    grdDataGrid->column(QStringLiteral("COD")).setCaption(QStringLiteral("Cod"));
    grdDataGrid->column(QStringLiteral("DENUMIRE")).setCaption(QStringLiteral("Denumire"));
}

void frmMagazii::grdDataGrid_RowChosen()
{
    const int row = grdDataGrid->row();
    if (row < 0 || row >= grdDataGrid->rowCount())
        return;
    const Value code = grdDataGrid->recordsetModel()->value(row, 0);
    const Value name = grdDataGrid->recordsetModel()->value(row, 1);
    Text1->setText(code.isNull() ? QString() : code.toString());
    txtNume->setText(name.toDisplayString());
}

void frmMagazii::txtNume_Edited(const QString &text)
{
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
    const QString name = txtNume->text().trimmed();
    if (name.isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rugam specificati denumirea magaziei!"), vbOKOnly, QStringLiteral("Atentie"));
        return;
    }
    try {
        const Module1::Existence exists = Module1::Exista(name, QStringLiteral("Magazie"));
        if (exists == Module1::Existence::Failed)
            return;
        if (exists == Module1::Existence::Present) {
            MsgBoxEx(QStringLiteral("Magazia cu denumirea ") + name
                         + QStringLiteral(" exista deja ! Magazia nu se poate adauga !"),
                     vbCritical);
            return;
        }
        {
            // The code and the row that takes it commit together, so two workstations adding at
            // once cannot both take the same code.
            Transaction tr;
            const std::optional<qint32> code = Module1::MaximCod(QStringLiteral("G_MULTIMAGAZIE"));
            if (code && Module1::ExecutaSQL(QStringLiteral("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (?, ?)"),
                                            {Value(*code), Value(name)}))
                tr.commit();
        }
        refresh();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdAdauga_Click"), kWhere, 0);
    }
}

void frmMagazii::cmdSalvare_Click()
{
    const QString name = txtNume->text().trimmed();
    if (name.isEmpty() || Text1->text().isEmpty())
        return;
    try {
        Module1::ExecutaSQL(QStringLiteral("UPDATE G_MULTIMAGAZIE SET DENUMIRE = ? WHERE COD = ?"),
                            {Value(name), Value(Text1->text().toLongLong())});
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
        const qint64 code = Text1->text().toLongLong();
        const Module1::Existence used = Module1::Exista(QString::number(code), QStringLiteral("MAG_IN_GLINII"));
        if (used == Module1::Existence::Failed)
            return;
        if (used == Module1::Existence::Present) {
            MsgBoxEx(QStringLiteral("Exista documente pentru aceasta magazie si nu poate fi eliminata !"), vbOKOnly);
            return;
        }
        Recordset chosen = datPrimaryRS.clone();
        if (!chosen.find(Criterion::eq(QStringLiteral("COD"), Value(code))))
            return;
        const QString name = chosen.value(QStringLiteral("DENUMIRE")).toDisplayString();
        if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti magazia ") + name + QStringLiteral(" ?"),
                     vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
            != vbYes)
            return;
        // A document line added meanwhile by another workstation still keeps the warehouse.
        Module1::ExecutaSQL(QStringLiteral("DELETE FROM G_MULTIMAGAZIE WHERE COD = ? "
                                           "AND NOT EXISTS (SELECT 1 FROM G_LDOCUM WHERE CODMAG = ?)"),
                            {Value(code), Value(code)});
        refresh();
        if (Connection::openConnectionString(gConnectionString)
                .scalar(QStringLiteral("SELECT 1 FROM G_MULTIMAGAZIE WHERE COD = ?"), {Value(code)})
                .isNull())
            clearFields();
        else if (!Connection::openConnectionString(gConnectionString)
                      .scalar(QStringLiteral("SELECT 1 FROM G_LDOCUM WHERE CODMAG = ?"), {Value(code)})
                      .isNull())
            MsgBoxEx(QStringLiteral("Exista documente pentru aceasta magazie si nu poate fi eliminata !"), vbOKOnly);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, 0);
    }
}

void frmMagazii::cmdIesire_Click()
{
    ReferenceWindowLayout::closeWindow(this);
}
