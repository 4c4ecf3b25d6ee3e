/*
 * Window for the VAT rates: a grid of the rates read through m_tabel, a frame to pick an account
 * and type a percentage, and a strip with Adaugare, Stergere and Iesire. Adaugare checks the
 * percentage and the account, writes through m_tabel.adauga and reloads with the new rate current.
 * Stergere asks for confirmation, has m_tabel.sterge delete the shown row and reloads near the
 * same position. loadRates is where the grid gets its data; the account list is filled once, on
 * load, from the accounts starting with the purchase or the sale VAT account.
 */
#include "frmCoteTVA.h"

#include "CotaTVA.h"
#include "DbGrid.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "Module1Widgets.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "Session.h"
#include "TvError.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kWhere = QStringLiteral("Form frmCoteTVA");
constexpr int kTwipsPerPixel = 15;

}

frmCoteTVA::frmCoteTVA(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCoteTVA"));
    setWindowTitle(QStringLiteral("Cote TVA"));
    buildUi();
    Form_Load();
}

frmCoteTVA::~frmCoteTVA() = default;

QString frmCoteTVA::accountListSql()
{
    // Both placeholders are LIKE patterns with backslash as the escape; CONT_TITLU is the account,
    // a dash and its title, empty when the title is null.
    return QStringLiteral("SELECT CONT, CONT || '-' || ifnull(TITLU, '') AS CONT_TITLU FROM KO_PC"
                          " WHERE CONT LIKE ? ESCAPE '\\' OR CONT LIKE ? ESCAPE '\\' ORDER BY CONT");
}

QList<Value> frmCoteTVA::accountListParams(const QString &tvaCumparare, const QString &tvaVanzare)
{
    // The order follows the two placeholders: the purchase account first, the sale account second.
    return {Module1::LikeBeginsWith(tvaCumparare), Module1::LikeBeginsWith(tvaVanzare)};
}

void frmCoteTVA::buildUi()
{
    grdDataGrid = new DbGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    // Rates change only through Adaugare and Stergere, which check what they write.
    grdDataGrid->setAllowUpdate(false);
    grdDataGrid->setSelectRows(true);

    fraInput = new QGroupBox(QStringLiteral("Cota TVA"), this);
    fraInput->setObjectName(QStringLiteral("fraInput"));
    QFont bold = fraInput->font();
    bold.setBold(true);
    fraInput->setFont(bold);
    // The frame is painted white like the rest of the window.
    fraInput->setAutoFillBackground(true);
    QPalette white = fraInput->palette();
    white.setColor(QPalette::Window, Qt::white);
    fraInput->setPalette(white);
    auto *lblCont = new QLabel(QStringLiteral("Denumire"), fraInput);
    cboCont = new QComboBox(fraInput);
    cboCont->setObjectName(QStringLiteral("cboCont"));
    cboCont->setEditable(true);
    cboCont->setInsertPolicy(QComboBox::NoInsert);
    lblCont->setBuddy(cboCont);
    auto *lblProcent = new QLabel(QStringLiteral("Procent"), fraInput);
    txtProcent = new QLineEdit(fraInput);
    txtProcent->setObjectName(QStringLiteral("txtProcent"));
    txtProcent->setAlignment(Qt::AlignRight);
    txtProcent->setToolTip(QStringLiteral("Cota TVA"));
    lblProcent->setBuddy(txtProcent);
    auto *input = new QHBoxLayout(fraInput);
    input->addWidget(lblCont);
    // The account combo takes three parts of the extra width for each part the percentage gets.
    input->addWidget(cboCont, 3);
    input->addSpacing(12);
    input->addWidget(lblProcent);
    input->addWidget(txtProcent, 1);
    input->addWidget(new QLabel(QStringLiteral("%"), fraInput));

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    cmdAdauga = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("&Adaugare"),
                                picButtons);
    cmdAdauga->setObjectName(QStringLiteral("cmdAdauga"));
    cmdSterge = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("&Stergere"), picButtons);
    cmdSterge->setObjectName(QStringLiteral("cmdSterge"));
    cmdIesire = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Iesire"),
                                picButtons);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    auto *buttons = new QHBoxLayout(picButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(cmdAdauga);
    buttons->addWidget(cmdSterge);
    buttons->addWidget(cmdIesire);

    // The grid takes what the frame, the strip and 100 twips leave; the frame sits 25 twips under it.
    auto *main = new QVBoxLayout(this);
    main->setSpacing(0);
    main->addWidget(grdDataGrid, 1);
    // 25 / 15 + 1 = 2 pixels above the frame and 75 / 15 = 5 below it, 7 pixels in all.
    main->addSpacing(25 / kTwipsPerPixel + 1);
    main->addWidget(fraInput);
    main->addSpacing((100 - 25) / kTwipsPerPixel);
    main->addWidget(picButtons);

    connect(cmdAdauga, &QPushButton::clicked, this, [this]() { cmdAdauga_Click(); });
    connect(cmdSterge, &QPushButton::clicked, this, [this]() { cmdSterge_Click(); });
    connect(cmdIesire, &QPushButton::clicked, this, [this]() { closeWindow(); });
}

void frmCoteTVA::Form_Load()
{
    // -1 looks for no rate, so the grid stays on its first row.
    loadRates(-1);
    // LoadDataCombo shows its own "LoadDataCombo" message when the list cannot be read.
    Module1::LoadDataCombo(cboCont, accountListSql(), QStringLiteral("CONT_TITLU"), QStringLiteral("CONT"),
                           accountListParams(gTVACumparare, gTVAVanzare));
    // No account is preselected, so Adaugare refuses until an account from the list is chosen.
    cboCont->setCurrentIndex(-1);
    cboCont->setEditText(QString());
}

// Reads the rates again and makes the row of that code current (the first when absent).
void frmCoteTVA::loadRates(qint64 currentCod)
{
    try {
        datPrimaryRS = m_tabel.lista();
        grdDataGrid->setDataSource(datPrimaryRS);
        grdDataGrid->column(QStringLiteral("COD")).setCaption(QStringLiteral("Cod"));
        grdDataGrid->column(QStringLiteral("COD")).setLocked(true);
        grdDataGrid->column(QStringLiteral("CONT")).setCaption(QStringLiteral("Cont"));
        grdDataGrid->column(QStringLiteral("PROCENT")).setCaption(QStringLiteral("Procent"));
        if (currentCod < 0)
            return;
        RecordsetModel *model = grdDataGrid->recordsetModel();
        for (int row = 0; row < grdDataGrid->rowCount(); ++row)
            if (model->value(row, 0).toLongLong() == currentCod) {
                grdDataGrid->setRow(row);
                break;
            }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("loadRates"), kWhere, 10);
    }
}

void frmCoteTVA::cmdAdauga_Click()
{
    double procent = 0;
    // The text must pass both checks; parseLocaleNumber reads it trimmed into procent.
    if (!VbMath::isNumericText(txtProcent->text())
        || !VbMath::parseLocaleNumber(txtProcent->text().trimmed(), &procent)) {
        MsgBoxEx(QStringLiteral("Va rugam introduceti o valoare numerica pentru cota TVA !"), vbCritical);
        txtProcent->setFocus();
        return;
    }
    // Refuz returns an empty string for a percentage it accepts and the message to show otherwise.
    if (const QString refuz = CotaTVA::Refuz(procent); !refuz.isEmpty()) {
        MsgBoxEx(refuz, vbCritical);
        txtProcent->setFocus();
        return;
    }
    const QString text = cboCont->currentText();
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // The account is the text before the first dash: "4426-TVA deductibila" gives "4426", and text
    // without a dash gives an empty account, which is refused.
    const QString cont = dash < 0 ? QString() : text.left(dash).trimmed();
    if (cont.size() < 3) {
        MsgBoxEx(QStringLiteral("Va rugam selectati un cont corespunzator (minim 3 caractere) !"), vbCritical);
        return;
    }

    Value cod;
    try {
        // On success cod holds the code of the new rate.
        const BllResult r = m_tabel.adauga(cont, procent, &cod);
        if (!r) {
            MsgBoxEx(r.message, r.style);
            // After a refusal the list is read again with no rate made current.
            loadRates(-1);
            return;
        }
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e));
        // After an exception the list is read again, looking for the value in the first column of
        // the current row, or for none when the grid is empty.
        loadRates(grdDataGrid->rowCount() > 0 ? grdDataGrid->column(0).value().toLongLong() : -1);
        return;
    }
    loadRates(cod.toLongLong());
}

void frmCoteTVA::cmdSterge_Click()
{
    // Nothing to delete: no rows, the new-row line, or no current record.
    if (grdDataGrid->recordset().isNone() || grdDataGrid->isNewRowLine() || grdDataGrid->bookmark() < 0)
        return;
    const QString cod = grdDataGrid->column(QStringLiteral("COD")).text();
    const QString procent = grdDataGrid->column(QStringLiteral("PROCENT")).text();
    if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti cota TVA : ") + cod + QStringLiteral(" - ") + procent
                     + QStringLiteral("% ?"),
                 vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
        != vbYes)
        return;
    // The position is kept so that, after the reload, the selection lands near the deleted row.
    const int row = grdDataGrid->row();
    try {
        // Only the rate the list shows: refused when it was changed, deleted or its code taken again.
        if (const BllResult r = m_tabel.sterge(grdDataGrid->recordset(), row); !r)
            MsgBoxEx(r.message, r.style);
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e));
        // After an exception the list is not read again.
        return;
    }
    loadRates(-1);
    // For example, deleting row 4 of 5 leaves 4 rows, and qMin(4, 3) makes the new last row
    // current.
    if (grdDataGrid->rowCount() > 0)
        grdDataGrid->setRow(qMin(row, grdDataGrid->rowCount() - 1));
}

void frmCoteTVA::closeWindow()
{
    // Inside a QMdiSubWindow the child window itself is closed, so its frame goes with the form.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}
