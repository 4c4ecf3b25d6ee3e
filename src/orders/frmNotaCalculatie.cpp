/*
 * Maintains calculation notes across three tabs: a filtered list, an editor for one note with its
 * service lines and DVI lines, and a read-only view of the note's import order. Picking a list row
 * loads the note through m_nota into m_noteRow, which a fresh cBoundForm binds to the form's
 * controls; the order's fields come from a separate cBLLComandaImport read. Saving copies the
 * controls into m_nota and writes the header with the pending grid rows in one Update. A refused
 * write shows the note again as stored. m_loadingRow keeps list refills and programmatic moves
 * from loading a note.
 */
#include "cBLLTarif.h"
#include "frmNotaCalculatie.h"

#include "ActivationWatcher.h"
#include "DataError.h"
#include "DateUtil.h"
#include "DbDropDown.h"
#include "DbGrid.h"
#include "LeaveValidator.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Denominare.h"
#include "Module1Widgets.h"
#include "Rounding.h"
#include "NullableDateEdit.h"
#include "OpenMaximized.h"
#include "OrderControls.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "TvError.h"
#include "WhereBuilder.h"
#include "cBLLComandaImport.h"
#include "cBoundForm.h"
#include "extTDBGrid.h"
#include "frmLstNotaCalculatie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace OrderControls;

namespace {

// Location label passed to every error report and to the sort helpers.
const QString kWhere = QStringLiteral("Form frmNotaCalculatie");
// Message id a click on the services grid posts to itself; grdArticole_PostEvent picks it up to
// warn when no note is loaded.
constexpr int kClickMsg = 1;
// Shared by the save path and by the services grid's row check, so both refuse a line without a
// service with the same text.
const QString kCompletatiArticolul = QStringLiteral("Va rog completati articolul in lista de articole");
const QColor kWhite(0xFF, 0xFF, 0xFF);
// Background for the informational amount boxes and for fields that applyPriceLock locks.
const QColor kInfoBackground(0xFF, 0xFF, 0xE1);

// A document number as stored; a plain whole number as a number, so that it sorts as one.
QString numarCaStocat(const QString &col)
{
    // Casts to INTEGER only text of 1 to 18 characters that contains no non-digit and is not a 0
    // followed by more characters. For example, "42" becomes 42 and sorts before "100", while
    // "007", "12A" and the empty string stay text. With at most 18 digits, a cast value stays
    // within a 64-bit integer.
    return QStringLiteral("CASE WHEN length(%1) BETWEEN 1 AND 18 AND %1 NOT GLOB '*[^0-9]*' AND %1 NOT GLOB '0?*' "
                          "THEN CAST(%1 AS INTEGER) ELSE %1 END")
        .arg(col);
}

// Every note whose client and order exist, with the numbers as stored, the client's name, the
// order's DVI and the invoiced mark; the listed columns first, in the list's order. The filter's
// condition applies to the outer selection, where every name is the list's own.
const QString kList = QStringLiteral(
    "SELECT n.ID_NotaCalculatie, n.ID_Beneficiar, n.ID_Comanda, "
    "CASE WHEN EXISTS (SELECT 1 FROM CV_Factura_Note_Calculatie f WHERE f.ID_NotaCalculatie = n.ID_NotaCalculatie) "
    "THEN 'DA' ELSE 'NU' END COLLATE NOCASE AS Inchisa, "
    "n.Data, %1 AS NrNota, t.NUME AS Beneficiar, o.NrDVI AS NrDVI, n.Depozitare, n.Comision, "
    "n.ValoriPlatite, n.NrArticoleDVI, %2 AS NrComanda, n.UserName, n.DataValidare, "
    "n.Nr, n.ID_Tarif, n.ID_Deviza, n.HDDepozitare, n.Manipulare, n.HDManipulare, n.HDComision, n.HDValoriPlatite, "
    "n.Asistenta "
    "FROM CV_Nota_Calculatie n "
    "INNER JOIN KO_TER t ON n.ID_Beneficiar = t.COD "
    "INNER JOIN CV_Comanda_Import o ON n.ID_Comanda = o.ID_Comanda")
    .arg(numarCaStocat(QStringLiteral("n.Nr")), numarCaStocat(QStringLiteral("o.Nr")));

// Each entry is a field, its caption and its display format. The same list drives the columns
// shown in InitGrid and the captions of the filter fields in Form_Load.
const ListColumn kColumns[] = {
    {"ID_NotaCalculatie", "Cod Nota", ""}, {"ID_Beneficiar", "Cod Client", ""}, {"ID_Comanda", "Cod Comanda", ""},
    {"Inchisa", "Inchisa", ""}, {"Data", "Data Nota", ""}, {"NrNota", "Nr. Nota ", ""}, {"Beneficiar", "Client", ""},
    {"NrDVI", "Nr DVI", ""}, {"Depozitare", "Depozitare", "Standard"}, {"Comision", "Comision", "Standard"},
    {"ValoriPlatite", "Valori Platite", "Standard"}, {"NrArticoleDVI", "Nr.art.", ""}, {"NrComanda", "Nr. Comanda", ""},
    {"UserName", "Utilizator", ""}, {"DataValidare", "Data Validare", ""}};

// Null, an empty Value and an empty string all count as empty; a string holding only spaces does
// not.
bool isEmptyValue(const Value &v)
{
    return v.isNull() || v.isEmpty() || (v.kind() == Value::Kind::String && v.toString().isEmpty());
}

// A hidden box that carries a field through the binding without showing it. The HD boxes hold
// "True" or "False" as written by their checkboxes, and bID_Comanda holds the note's order id.
QLineEdit *flagBox(QWidget *parent, const QString &name)
{
    QLineEdit *e = lineEdit(parent, name);
    e->hide();
    return e;
}


}

// Builds the three tabs and the toolbar, wires the buttons, installs the numeric checks, then runs
// Form_Load, which needs the widgets and connections to exist already.
frmNotaCalculatie::frmNotaCalculatie(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmNotaCalculatie"));
    setWindowTitle(QStringLiteral("Nota de calculatie"));
    auto *layout = new QVBoxLayout(this);
    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    SSTab->addTab(buildListTab(), QStringLiteral("Lista Note Calculatie"));
    SSTab->addTab(buildNoteTab(), QStringLiteral("Nota de calculatie"));
    SSTab->addTab(buildOrderTab(), QStringLiteral("Comanda"));
    layout->addWidget(SSTab, 1);

    auto *pctToolBar = new QWidget(this);
    pctToolBar->setObjectName(QStringLiteral("pctToolBar"));
    sortBar(pctToolBar, lblSortare, cmdUp, cmdDown)->setContentsMargins(0, 0, 0, 0);
    cmdPrint = barButton(pctToolBar, QStringLiteral("cmdPrint"), QStringLiteral("Listare"), QStringLiteral("Listare Nota de calculatie curenta"));
    cmdCautare = barButton(pctToolBar, QStringLiteral("cmdCautare"), QStringLiteral("Cautare"),
                           QStringLiteral("Cautare functie de conditiile stabilite mai sus"));
    cmdSterge = barButton(pctToolBar, QStringLiteral("cmdSterge"), QStringLiteral("Stergere"), QStringLiteral("Stergere linie curenta"));
    cmdSave = barButton(pctToolBar, QStringLiteral("cmdSave"), QStringLiteral("Salvare"), QStringLiteral("Salvare modificari"));
    cmdClose = barButton(pctToolBar, QStringLiteral("cmdClose"), QStringLiteral("Iesire"), QString());
    layout->addWidget(pctToolBar);

    connect(SSTab, &QTabWidget::currentChanged, this, &frmNotaCalculatie::SSTab_Click);
    connect(cmdUp, &QPushButton::clicked, this, [this] { sortList(sortControl, 1, kWhere); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { sortList(sortControl, 2, kWhere); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmNotaCalculatie::cmdPrint_Click);
    // Errors are caught here because InitGrid reports nothing itself.
    connect(cmdCautare, &QPushButton::clicked, this, [this] {
        try {
            InitGrid();
        } catch (const std::exception &e) {
            ErrorReport::report(e, QStringLiteral("InitGrid"), kWhere, 10);
        }
    });
    connect(cmdSterge, &QPushButton::clicked, this, &frmNotaCalculatie::cmdSterge_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmNotaCalculatie::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmNotaCalculatie::closeWindow);
    watchValues();
    // Called directly: the tabs were added before the connection, so no currentChanged signal
    // arrives for the first tab, and the toolbar would otherwise keep all its buttons.
    SSTab_Click();
    resize(1000, 660);
    new OpenMaximized(this);
    Form_Load();
    // LoadCombos is also handed to an ActivationWatcher, besides its run from Form_Load.
    new ActivationWatcher(this, [this] { LoadCombos(); });
}

frmNotaCalculatie::~frmNotaCalculatie()
{
    DbGrid::releaseWindow(this);
}

QWidget *frmNotaCalculatie::buildListTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    whereBuilder = new WhereBuilder(tab);
    whereBuilder->setObjectName(QStringLiteral("WhereBuilder"));
    v->addWidget(whereBuilder);
    auto *frmGrid = new QGroupBox(tab);
    frmGrid->setObjectName(QStringLiteral("frmGrid"));
    auto *fg = new QVBoxLayout(frmGrid);
    grdNoteCalculatie = listGrid(frmGrid, QStringLiteral("grdNoteCalculatie"));
    whereBuilder->setCaptionGrid(grdNoteCalculatie);
    grdNoteCalculatie->setGroupByCaption(QStringLiteral("Aduceti aici, antetul coloanei dupa care doriti sortare si grupare"));
    fg->addWidget(grdNoteCalculatie);
    v->addWidget(frmGrid, 1);
    sortControl = hiddenSorter(tab);
    connect(grdNoteCalculatie, &DbGrid::selChange, this, &frmNotaCalculatie::grdNoteCalculatie_SelChange);
    // A click on the row of the note already shown, matched by ID_NotaCalculatie against
    // m_nota.Pk(), goes through the asking path and then reruns the selection handler. It works
    // with the rememberHeader calls made after each load, save and DVI generation.
    ListGrids::reloadOnClickAsking(grdNoteCalculatie, this, QStringLiteral("ID_NotaCalculatie"), [this] { return m_nota.Pk(); },
                                   [this] { grdNoteCalculatie_SelChange(); });
    return tab;
}

QWidget *frmNotaCalculatie::buildNoteTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    auto *top = new QHBoxLayout;
    auto *frmTarife = new QGroupBox(QStringLiteral("Tarif"), tab);
    frmTarife->setObjectName(QStringLiteral("frmTarife"));
    auto *th = new QHBoxLayout(frmTarife);
    cboIDTarif = dataCombo(frmTarife, QStringLiteral("cboIDTarif"), QString());
    th->addWidget(cboIDTarif);
    // The tariff is only shown: the box lists open tariffs, and Init sets it from the note's
    // ID_Tarif.
    frmTarife->setEnabled(false);
    top->addWidget(frmTarife, 1);
    auto *lDeviza = new QLabel(QStringLiteral("Deviza"), tab);
    bID_Deviza = dataCombo(tab, QStringLiteral("bID_Deviza"), QStringLiteral("BoundText"));
    lDeviza->setBuddy(bID_Deviza);
    top->addWidget(lDeviza);
    top->addWidget(bID_Deviza);
    lblNota = new QLabel(QStringLiteral("NOTA DE CALCULATIE ESTE INCHISA "), tab);
    lblNota->setObjectName(QStringLiteral("lblNota"));
    lblNota->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblNota->hide();
    top->addWidget(lblNota);
    v->addLayout(top);

    frmNota = new QGroupBox(QStringLiteral("NOTA DE CALCULATIE"), tab);
    frmNota->setObjectName(QStringLiteral("frmNota"));
    auto *g = new QGridLayout(frmNota);
    bID_Beneficiar = dataCombo(frmNota, QStringLiteral("bID_Beneficiar"), QStringLiteral("BoundText"));
    addPair(g, 0, 0, QStringLiteral("Beneficiar"), bID_Beneficiar);
    txtNrComanda = lineEdit(frmNota, QStringLiteral("txtNrComanda"));
    txtNrComanda->setReadOnly(true);
    addPair(g, 0, 1, QStringLiteral("Comanda"), txtNrComanda);
    bID_Comanda = flagBox(frmNota, QStringLiteral("bID_Comanda"));
    bNr = lineEdit(frmNota, QStringLiteral("bNr"));
    addPair(g, 1, 0, QStringLiteral("Nr."), bNr);
    bData = datePicker(frmNota, QStringLiteral("bData"));
    // The tag gives cBoundForm the current day in ISO form for bData. cmdSterge_Click sets it
    // again, so it carries the day of the delete rather than the day the window opened.
    cBoundForm::setTag(bData, QStringLiteral("value;") + DateUtil::toIso(QDate::currentDate()) + QStringLiteral(";"));
    addPair(g, 1, 1, QStringLiteral("Data"), bData);
    bNrArticoleDVI = lineEdit(frmNota, QStringLiteral("bNrArticoleDVI"), true);
    addPair(g, 2, 0, QStringLiteral("Nr. Articole"), bNrArticoleDVI);
    cmdGenDVI = new QPushButton(QStringLiteral("DVI"), frmNota);
    cmdGenDVI->setObjectName(QStringLiteral("cmdGenDVI"));
    cmdGenDVI->setToolTip(QStringLiteral("Genereaza DVI-urie"));
    g->addWidget(cmdGenDVI, 2, 2);
    // Builds one fee row: the numeric box with its label, plus an "In Valuta" checkbox in the
    // third column, both handed back through the reference parameters.
    const auto amount = [this, g](int row, const QString &label, const QString &name, const QString &check,
                                  QLineEdit *&box, QCheckBox *&flag) {
        box = lineEdit(frmNota, name, true);
        flag = new QCheckBox(QStringLiteral("In Valuta"), frmNota);
        flag->setObjectName(check);
        addPair(g, row, 0, label, box);
        g->addWidget(flag, row, 2);
    };
    amount(3, QStringLiteral("Manipulare"), QStringLiteral("bManipulare"), QStringLiteral("chkHDManipulare"), bManipulare,
           chkHDManipulare);
    amount(4, QStringLiteral("Depozitare"), QStringLiteral("bDepozitare"), QStringLiteral("chkHDDepozitare"), bDepozitare,
           chkHDDepozitare);
    amount(5, QStringLiteral("Valoare Platita"), QStringLiteral("bValoriPlatite"), QStringLiteral("chkHDValoriPlatite"),
           bValoriPlatite, chkHDValoriPlatite);
    amount(6, QStringLiteral("Asistenta"), QStringLiteral("bAsistenta"), QStringLiteral("chkAsistenta"), bAsistenta, chkAsistenta);
    amount(7, QStringLiteral("Comision"), QStringLiteral("bComision"), QStringLiteral("chkHDComision"), bComision, chkHDComision);
    // These two only show a mark the note took from its order and its tariff.
    chkHDValoriPlatite->setEnabled(false);
    chkAsistenta->setEnabled(false);
    // These boxes are tinted as informational from the start; applyPriceLock later retints
    // Asistenta together with the price-locked boxes.
    for (QLineEdit *info : {bValoriPlatite, bAsistenta, bComision})
        info->setStyleSheet(QStringLiteral("background-color: %1;").arg(kInfoBackground.name()));
    // Hidden carriers of the currency marks for binding. Only Manipulare, Depozitare and Comision
    // get theirs from checkbox clicks below. The ValoriPlatite checkbox is disabled, so its box
    // only carries the stored value. Asistenta has no carrier; its checkbox is set from
    // m_nota.HDAsistenta.
    bHDManipulare = flagBox(frmNota, QStringLiteral("bHDManipulare"));
    bHDDepozitare = flagBox(frmNota, QStringLiteral("bHDDepozitare"));
    bHDValoriPlatite = flagBox(frmNota, QStringLiteral("bHDValoriPlatite"));
    bHDComision = flagBox(frmNota, QStringLiteral("bHDComision"));
    v->addWidget(frmNota);

    auto *grids = new QHBoxLayout;
    auto *frmDVI = new QGroupBox(QStringLiteral("DVI"), tab);
    frmDVI->setObjectName(QStringLiteral("frmDVI"));
    auto *dv = new QVBoxLayout(frmDVI);
    grdDVI = new DbGrid(frmDVI);
    grdDVI->setObjectName(QStringLiteral("grdDVI"));
    dv->addWidget(grdDVI);
    grids->addWidget(frmDVI, 2);
    auto *frmArticole = new QGroupBox(QStringLiteral("Servicii"), tab);
    frmArticole->setObjectName(QStringLiteral("frmArticole"));
    auto *av = new QVBoxLayout(frmArticole);
    grdArticole = new DbGrid(frmArticole);
    grdArticole->setObjectName(QStringLiteral("grdArticole"));
    // Only the services grid lets the user add and delete lines; the DVI lines are produced by
    // cmdGenDVI_Click.
    grdArticole->setAllowAddNew(true);
    grdArticole->setAllowDelete(true);
    av->addWidget(grdArticole);
    grids->addWidget(frmArticole, 3);
    v->addLayout(grids, 1);
    // Attached to the Articol column in bindGrids. Picking a row fires cboArt_RowPicked, which
    // writes the service code into ID_Articol.
    cboArt = new DbDropDown(this);
    cboArt->setObjectName(QStringLiteral("cboArt"));

    // Wired to clicked, which Qt emits for user clicks but not for setChecked. Loading a note
    // through setChecksFromFlags therefore leaves the hidden boxes as the binding filled them.
    const auto flag = [](QCheckBox *check, QLineEdit *box) {
        connect(check, &QCheckBox::clicked, box, [check, box] {
            box->setText(check->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        });
    };
    flag(chkHDManipulare, bHDManipulare);
    flag(chkHDDepozitare, bHDDepozitare);
    flag(chkHDComision, bHDComision);
    connect(cmdGenDVI, &QPushButton::clicked, this, &frmNotaCalculatie::cmdGenDVI_Click);
    connect(cboArt, &DbDropDown::rowPicked, this, &frmNotaCalculatie::cboArt_RowPicked);
    connect(grdArticole, &DbGrid::beforeColUpdate, this, &frmNotaCalculatie::grdArticole_BeforeColUpdate);
    connect(grdArticole, &DbGrid::beforeUpdate, this, &frmNotaCalculatie::grdArticole_BeforeUpdate);
    connect(grdArticole, &DbGrid::error, this, &frmNotaCalculatie::grdArticole_Error);
    connect(grdArticole, &DbGrid::gotFocus, this, [this] { grdArticole->setEnabled(m_nota.Pk() > 0); });
    // The post is handled by grdArticole_PostEvent, outside the click handler itself.
    connect(grdArticole, &DbGrid::click, this, [this] { grdArticole->postMsg(kClickMsg); });
    connect(grdArticole, &DbGrid::postEvent, this, &frmNotaCalculatie::grdArticole_PostEvent);
    connect(grdDVI, &DbGrid::beforeColUpdate, this, &frmNotaCalculatie::grdDVI_BeforeColUpdate);
    // DVI grid errors only go through the refusal handling; no missing-data message is shown for
    // them, unlike the services grid.
    connect(grdDVI, &DbGrid::error, this, [this](DbGridError &error) { randRefuzat(error); });
    return tab;
}

// A read-only view of the note's order, filled in Init and emptied in EmptyComanda; none of these
// controls are written back by the save.
QWidget *frmNotaCalculatie::buildOrderTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    auto *closed = new QLabel(QStringLiteral("COMANDA ESTE INCHISA"), tab);
    closed->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    v->addWidget(closed);
    auto *frmComanda = new QGroupBox(QStringLiteral("Lansare Comanda"), tab);
    auto *g = new QGridLayout(frmComanda);
    const auto readOnly = [frmComanda](const QString &name) {
        QLineEdit *e = lineEdit(frmComanda, name);
        e->setReadOnly(true);
        return e;
    };
    txtNrComandaV = readOnly(QStringLiteral("txtNrComandaV"));
    addPair(g, 0, 0, QStringLiteral("Nr.:"), txtNrComandaV);
    dtpDataIntrare = datePicker(frmComanda, QStringLiteral("dtpDataIntrare"));
    addPair(g, 0, 1, QStringLiteral("Data Intrare:"), dtpDataIntrare);
    txtID_Beneficiar = dataCombo(frmComanda, QStringLiteral("txtID_Beneficiar"), QString());
    addPair(g, 1, 0, QStringLiteral("Beneficiar:"), txtID_Beneficiar);
    txtAgent = readOnly(QStringLiteral("txtAgent"));
    addPair(g, 1, 1, QStringLiteral("Agent:"), txtAgent);
    cboTipIntrare = new QComboBox(frmComanda);
    cboTipIntrare->setObjectName(QStringLiteral("cboTipIntrare"));
    cboTipIntrare->addItems({QStringLiteral("Directa"), QStringLiteral("Indirecta")});
    addPair(g, 2, 0, QStringLiteral("Tip Intrare :"), cboTipIntrare);
    txtExpeditor = readOnly(QStringLiteral("txtExpeditor"));
    addPair(g, 2, 1, QStringLiteral("Expeditor"), txtExpeditor);
    txtNrColete = readOnly(QStringLiteral("txtNrColete"));
    addPair(g, 3, 0, QStringLiteral("Nr. Colete"), txtNrColete);
    txtGreutate = readOnly(QStringLiteral("txtGreutate"));
    addPair(g, 3, 1, QStringLiteral("Kg.:"), txtGreutate);
    cboID_TipMarfa = dataCombo(frmComanda, QStringLiteral("cboID_TipMarfa"), QString());
    addPair(g, 4, 0, QStringLiteral("Tip Marfa"), cboID_TipMarfa);
    txtValoare = readOnly(QStringLiteral("txtValoare"));
    addPair(g, 4, 1, QStringLiteral("Valoare"), txtValoare);
    chkDeviza = new QCheckBox(QStringLiteral("Deviza"), frmComanda);
    chkDeviza->setObjectName(QStringLiteral("chkDeviza"));
    // Only shows whether the order has a currency; Init sets it from ID_Deviza.
    chkDeviza->setEnabled(false);
    cboID_Deviza = dataCombo(frmComanda, QStringLiteral("cboID_Deviza"), QString());
    g->addWidget(chkDeviza, 5, 0);
    g->addWidget(cboID_Deviza, 5, 1);
    v->addWidget(frmComanda);
    auto *frmDVI = new QGroupBox(QStringLiteral("D V I"), tab);
    auto *dg = new QGridLayout(frmDVI);
    txtNrDVI = lineEdit(frmDVI, QStringLiteral("txtNrDVI"));
    txtNrDVI->setReadOnly(true);
    addPair(dg, 0, 0, QStringLiteral("Nr"), txtNrDVI);
    // Can show no date at all, which EmptyComanda uses for an order without a DVI date.
    dtpDataDVI = new NullableDateEdit(frmDVI);
    dtpDataDVI->setObjectName(QStringLiteral("dtpDataDVI"));
    dtpDataDVI->dateEdit()->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    addPair(dg, 0, 1, QStringLiteral("Data "), dtpDataDVI);
    txtID_Agent = dataCombo(frmDVI, QStringLiteral("txtID_Agent"), QString());
    addPair(dg, 1, 0, QStringLiteral("Agent"), txtID_Agent);
    v->addWidget(frmDVI);
    v->addStretch(1);
    return tab;
}

// A LeaveValidator runs each check when its box is left. cmdSave_Click and cmdGenDVI_Click first
// ask refused() and stop while any box holds text that was not accepted.
void frmNotaCalculatie::watchValues()
{
    m_checks = new LeaveValidator(this);
    // An empty box passes; non-numeric text shows the message and is refused. Accepted text is
    // rewritten in the standard format only when reformat is set.
    const auto check = [](QLineEdit *box, const QString &message, int style, bool reformat) {
        return [box, message, style, reformat] {
            if (box->text().isEmpty())
                return true;
            if (!isNumberText(box->text())) {
                MsgBoxEx(message, style);
                return false;
            }
            if (reformat)
                rewriteStandard(box);
            return true;
        };
    };
    const QString precizati = QStringLiteral("Trebuie sa precizati o valoare numerica");
    // Left as typed, with no reformatting, because cmdSave_Click compares its text with
    // QString::number of the stored article count.
    m_checks->watch(bNrArticoleDVI, check(bNrArticoleDVI, precizati, vbExclamation, false));
    m_checks->watch(bManipulare,
                    check(bManipulare, QStringLiteral("Trebuie sa introduceti o valoare numerica!"), vbExclamation, true));
    m_checks->watch(bDepozitare, check(bDepozitare, precizati, vbExclamation, true));
    m_checks->watch(bComision, check(bComision, precizati, vbExclamation, true));
    // Unlike the other boxes, an empty Asistenta becomes "0" and passes.
    m_checks->watch(bAsistenta, [this, check] {
        if (bAsistenta->text().isEmpty()) {
            bAsistenta->setText(QStringLiteral("0"));
            return true;
        }
        return check(bAsistenta, QStringLiteral("Va rog introduceti o valoare numerica"), vbInformation, true)();
    });
}

void frmNotaCalculatie::Form_Load()
{
    // line records how far the load got, so the error report names the stage that failed.
    int line = 10;
    try {
        bData->setDate(QDate::currentDate());
        sortControl->setTDBGrid(grdNoteCalculatie);
        line = 20;
        // The filter learns its fields from a one-row probe of the list query, so it offers the
        // list's own column names.
        ListGrids::openFilter(whereBuilder, m_filterConnection, QStringLiteral("SELECT * FROM (") + kList + QStringLiteral(") LIMIT 1"));
        whereBuilder->loadFields();
        WhereFields &fields = whereBuilder->fields();
        // Copied before the removals so that ID_Beneficiar can come back with its own caption and
        // a lookup by client name. The other removed columns, the ids and the number texts, cannot
        // be filtered on.
        WhereField client = fields.item(QStringLiteral("ID_Beneficiar"));
        for (const char *name : {"ID_NotaCalculatie", "ID_Comanda", "Beneficiar", "ID_Deviza", "NrNota", "NrComanda", "NrDVI",
                                 "ID_Beneficiar", "ID_Tarif"})
            fields.remove(QString::fromLatin1(name));
        client.caption = QStringLiteral("BENEFICIAR");
        client.lookupSql = QStringLiteral("SELECT COD, NUME FROM KO_TER ORDER BY NUME");
        client.lookupOption = false;
        fields.add(client);
        // The remaining fields take their captions from kColumns.
        captionFilter(fields, QList<ListColumn>(std::begin(kColumns), std::end(kColumns)));
        whereBuilder->refresh();
        line = 30;
        LoadCombos();
        InitGrid();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, line);
    }
}

void frmNotaCalculatie::InitGrid()
{
    // Conditions and their parameters come separately; the parameters are bound by
    // getDisconectedRecordset, not pasted into the text.
    const BoundWhere where = whereBuilder->whereClause();
    // Wrapping kList as S lets the filter use the computed names, such as Inchisa or NrNota, which
    // exist only in the inner SELECT.
    QString sql = QStringLiteral("SELECT * FROM (") + kList + QStringLiteral(") S");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    // Newest date first; notes of the same day are ordered by descending id.
    sql += QStringLiteral(" ORDER BY Data DESC, ID_NotaCalculatie DESC");
    m_list = Module1::getDisconectedRecordset(sql, where.params);
    // Holds m_loadingRow true until InitGrid returns, so the selection changes from setDataSource
    // and setRow load no note.
    QScopedValueRollback<bool> quiet(m_loadingRow, true);
    grdNoteCalculatie->setDataSource(m_list);
    showColumns(grdNoteCalculatie, QList<ListColumn>(std::begin(kColumns), std::end(kColumns)));
    // Client names and declaration numbers are read whole, however long.
    grdNoteCalculatie->fitColumnsToContents();
    // Keeps the row of the note shown selected after a refill. When the filter no longer lists it
    // (r is -1), the row is left where it is and the editor keeps the note.
    if (m_nota.Pk() > 0) {
        const int r = rowOf(grdNoteCalculatie, QStringLiteral("ID_NotaCalculatie"), Value(m_nota.Pk()));
        if (r >= 0)
            grdNoteCalculatie->setRow(r);
    }
}

void frmNotaCalculatie::grdNoteCalculatie_SelChange()
{
    // Ignores refills and moves made under m_loadingRow, and changes that leave no row selected.
    if (m_loadingRow || grdNoteCalculatie->selBookmarks().isEmpty())
        return;
    try {
        selectCurrentRow();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("grdNoteCalculatie_SelChange"), kWhere, 10);
    }
}

void frmNotaCalculatie::selectCurrentRow()
{
    arataNota(currentValue(grdNoteCalculatie, QStringLiteral("ID_NotaCalculatie")));
}

void frmNotaCalculatie::arataNota(const Value &id)
{
    // A null id changes nothing in the editor.
    if (!id.isNull()) {
        Init(id.toInt());
        // The row's note no longer exists, so the editor is emptied instead of showing stale
        // values.
        if (m_nota.Pk() <= 0) {
            golesteNota();
            return;
        }
        // A closed note can be viewed but not edited: its header frame and both grids are disabled
        // and the red label is shown.
        const bool closed = m_nota.EsteInchisa();
        grdArticole->setEnabled(!closed);
        grdDVI->setEnabled(!closed);
        frmNota->setEnabled(!closed);
        lblNota->setVisible(closed);
    }
    if (id.isNull())
        return;
    // Prices are locked or released only after Init has bound the grids, since the lock works on
    // their columns.
    applyPriceLock();
    // The header as stored: a click on its list row asks before it drops what is typed later.
    ListGrids::rememberHeader(this);
}

void frmNotaCalculatie::reincarcaNota()
{
    try {
        // Taken before the grids and list are reset, so the same note can be shown again
        // afterwards. A note not yet stored (pk 0 or less) is not reloaded.
        const qint32 pk = m_nota.Pk();
        // Pending lines in either grid are dropped first, so the reload shows only stored rows.
        for (DbGrid *grid : {grdArticole, grdDVI})
            if (!grid->recordset().isNone())
                grid->cancelRow();
        InitGrid();
        if (pk > 0)
            arataNota(Value(pk));
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("reincarcaNota"), kWhere, 10);
    }
}

bool frmNotaCalculatie::notaCaIncarcata() const
{
    // A fresh object, so that m_nota and m_noteRow stay as loaded while storage is read again.
    cBLLNotaCalculatie stocata;
    Recordset rand;
    stocata.getNotaCalculatie(m_nota.Pk(), rand);
    // Gives false for a note that is gone or closed, for a different column count, or when no row
    // was loaded.
    if (stocata.Pk() <= 0 || stocata.EsteInchisa() || rand.fieldCount() != m_noteRow.fieldCount() || m_noteRow.eof())
        return false;
    // Every column must match. For example, if Depozitare was changed elsewhere from 10 to 12, the
    // comparison fails and the caller reloads the note; if all match, the refusal came from the
    // user or a check, and what was typed is kept.
    for (int i = 0; i < rand.fieldCount(); ++i)
        if (!(rand.value(i) == m_noteRow.value(i)))
            return false;
    return true;
}

void frmNotaCalculatie::golesteNota()
{
    // Bound is given true here and false in Init after a load; cBound exists only once a note was
    // loaded.
    if (cBound)
        cBound->Bound(true);
    txtNrComanda->clear();
    chkAsistenta->setChecked(false);
    m_dvi = m_nota.GetDVI();
    grdDVI->setDataSource(m_dvi);
    m_articole = m_nota.GetArticole();
    // The grids are rebound to whatever m_nota now returns; the services grid only when a
    // recordset exists.
    if (!m_articole.isNone())
        grdArticole->setDataSource(m_articole);
    EmptyComanda();
}

void frmNotaCalculatie::applyPriceLock()
{
    // PreturiBlocate decides both ways, so a note without locked prices gets its boxes and columns
    // enabled and white again.
    const bool locked = m_nota.PreturiBlocate();
    const QColor back = locked ? kInfoBackground : kWhite;
    for (QLineEdit *box : {bDepozitare, bManipulare, bAsistenta}) {
        box->setEnabled(!locked);
        box->setStyleSheet(QStringLiteral("background-color: %1;").arg(back.name()));
    }
    const auto lock = [locked, back](DbGrid *grid, const QString &field) {
        // A grid that was never bound has no columns to look up, so it is skipped.
        if (grid->columnCount() == 0)
            return;
        DbGridColumn &c = grid->column(field);
        c.setLocked(locked);
        c.setBackColor(back);
    };
    lock(grdArticole, QStringLiteral("Pret"));
    lock(grdDVI, QStringLiteral("Valoare"));
}

void frmNotaCalculatie::Init(qint32 Pk)
{
    // m_noteRow is the row cBound edits and the row notaCaIncarcata later compares with storage.
    m_nota.getNotaCalculatie(Pk, m_noteRow);
    // A new binding for each load, tied to the row just read.
    cBound = std::make_unique<cBoundForm>();
    cBound->setForm(this);
    cBound->setRecordset(&m_noteRow);
    cBound->Bound(false);
    // The stored amounts are shown in the standard number format.
    for (QLineEdit *amount : {bManipulare, bDepozitare, bValoriPlatite, bAsistenta, bComision})
        showStandard(amount);
    cBLLComandaImport comanda;
    // The order is looked up by the note's ID_Comanda as a bound parameter; its values fill the
    // read-only Comanda tab.
    comanda.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(m_nota.ID_Comanda())});
    // A null order number shows as empty text; the same text fills both the note tab and the order
    // tab.
    const QString nr = comanda.Nr().isNull() ? QString() : comanda.Nr().toString();
    txtNrComanda->setText(nr);
    Module1::setComboBoundValue(cboIDTarif, Value(m_nota.ID_Tarif()));
    txtNrComandaV->setText(nr);
    dtpDataIntrare->setDate(comanda.DataIntrare());
    Module1::setComboBoundValue(txtID_Beneficiar, Value(comanda.ID_Beneficiar()));
    txtAgent->setText(comanda.Agent());
    // Index 0 is Directa and 1 is Indirecta, in the order of the items added in buildOrderTab.
    cboTipIntrare->setCurrentIndex(comanda.IntrareDirecta() ? 0 : 1);
    txtExpeditor->setText(comanda.Expeditor());
    txtNrColete->setText(QString::number(comanda.NrColete()));
    txtGreutate->setText(VbMath::formatStandard(comanda.Greutate()));
    Module1::setComboBoundValue(cboID_TipMarfa, Value(comanda.ID_TipMarfa()));
    txtValoare->setText(VbMath::formatStandard(comanda.Valoare()));
    // Checked when the order has any currency code.
    chkDeviza->setChecked(!comanda.ID_Deviza().isEmpty());
    Module1::setComboBoundValue(cboID_Deviza, Value(comanda.ID_Deviza()));
    txtNrDVI->setText(comanda.NrDVI());
    dtpDataDVI->setDate(comanda.DataDVI());
    Module1::setComboBoundValue(txtID_Agent, Value(comanda.ID_Agent()));
    // Flags and grids come after the binding, so they reflect the note just read.
    setChecksFromFlags();
    bindGrids();
}

void frmNotaCalculatie::bindGrids()
{
    // Fresh recordsets from m_nota on each call; cmdSave_Click calls it again to show rows as
    // stored after writing.
    m_dvi = m_nota.GetDVI();
    grdDVI->setDataSource(m_dvi);
    showColumns(grdDVI, {{"TipDVI", "DVI", ""}, {"NrArticole", "Nr Articole", ""}, {"Valoare", "Valoare", "Standard"},
                         {"Total", "Total", "Standard"}, {"ID_Deviza", "Deviza", ""}});
    m_articole = m_nota.GetArticole();
    if (!m_articole.isNone()) {
        grdArticole->setDataSource(m_articole);
        showColumns(grdArticole, {{"ID_NotaCalculatie", "Cod Nota", ""}, {"ID_Articol", "Cod Articol", ""},
                                  {"Articol", "Serviciu", ""}, {"Cant", "Cant", ""}, {"Pret", "Pret", kFormatPret},
                                  {"PretTotal", "Valoare", "Standard"}, {"HDDeviza", "In Valuta", ""}});
        // The service column edits through cboArt, so the user picks a service by name.
        grdArticole->column(QStringLiteral("Articol")).setDropDown(cboArt);
    }
}

void frmNotaCalculatie::setChecksFromFlags()
{
    chkHDManipulare->setChecked(m_nota.HDManipulare());
    chkHDDepozitare->setChecked(m_nota.HDDepozitare());
    chkHDValoriPlatite->setChecked(m_nota.HDValoriPlatite());
    chkHDComision->setChecked(m_nota.HDComision());
    // The assistance fee's currency as the note stores it, the one its print, the invoice and the
    // ledger bill it in.
    chkAsistenta->setChecked(m_nota.HDAsistenta());
}

void frmNotaCalculatie::EmptyComanda()
{
    for (QLineEdit *e : {txtNrComandaV, txtAgent, txtExpeditor, txtNrColete, txtGreutate, txtValoare, txtNrDVI})
        e->clear();
    for (QComboBox *c : {txtID_Beneficiar, cboID_TipMarfa, cboID_Deviza, txtID_Agent})
        c->setCurrentIndex(-1);
    // Back to Directa, with the entry date today and no DVI date, the same as a blank order.
    cboTipIntrare->setCurrentIndex(0);
    dtpDataDVI->setNull();
    dtpDataIntrare->setDate(QDate::currentDate());
    chkDeviza->setChecked(false);
}

void frmNotaCalculatie::LoadCombos()
{
    try {
        // Only open tariffs are listed, labelled by their Observatii text.
        refillCombo(cboIDTarif, &cBLLTarif::TarifeDeschise,
               QStringLiteral("Observatii"), QStringLiteral("ID_Tarif"));
        refillCombo(bID_Deviza, Module1::ValuteDocument(), QStringLiteral("COD"), QStringLiteral("COD"));
        refillCombo(cboID_Deviza, Module1::ValuteDocument(), QStringLiteral("COD"), QStringLiteral("COD"));
        const QString parteneri = QStringLiteral("SELECT COD, NUME FROM KO_TER ORDER BY NUME");
        // The three partner boxes share one query, listing clients by name and keyed by COD.
        for (QComboBox *c : {bID_Beneficiar, txtID_Beneficiar, txtID_Agent})
            refillCombo(c, parteneri, QStringLiteral("NUME"), QStringLiteral("COD"));
        refillCombo(cboID_TipMarfa, QStringLiteral("SELECT ID_TipMarfa, Denumire FROM CV_TipMarfa ORDER BY Denumire"),
               QStringLiteral("Denumire"), QStringLiteral("ID_TipMarfa"));
        cboArt->setRecordset(Module1::getDisconectedRecordset(QStringLiteral("SELECT CODART, DENART FROM G_ARTMAG ORDER BY DENART")),
                             QStringLiteral("DENART"), QStringLiteral("CODART"));
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("LoadCombos"), kWhere, 10);
    }
}

void frmNotaCalculatie::LoadNotaCalculatie(qint32 NotaID)
{
    try {
        // The note is loaded only when the list holds its row. Under a filter that hides it, the
        // editor is unchanged, yet the note tab still comes forward.
        if (moveQuietly(grdNoteCalculatie, QStringLiteral("ID_NotaCalculatie"), Value(NotaID), m_loadingRow))
            selectCurrentRow();
        SSTab->setCurrentIndex(1);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("LoadNotaCalculatie"), kWhere, 10);
    }
}

void frmNotaCalculatie::SSTab_Click()
{
    const bool list = SSTab->currentIndex() == 0;
    // List actions show only on the list tab (index 0); Save shows on the other two.
    for (QWidget *w : std::initializer_list<QWidget *>{lblSortare, cmdUp, cmdDown, cmdPrint, cmdCautare, cmdSterge})
        w->setVisible(list);
    cmdSave->setVisible(!list);
}

bool frmNotaCalculatie::articoleRowCheck()
{
    // Lines need a stored note, since grdArticole_BeforeUpdate stamps each one with the note's Pk.
    if (m_nota.Pk() > 0)
        return true;
    MsgBoxEx(QStringLiteral("Trebuie sa alegeti o Nota de Calculatie"), vbExclamation);
    return false;
}

void frmNotaCalculatie::cmdSave_Click()
{
    // Stops while a numeric box holds text its check refused.
    if (m_checks->refused())
        return;
    int line = 10;
    try {
        // An invoice may have gathered the note since it was shown: nothing of it is written, and
        // it is shown closed.
        if (m_nota.Pk() > 0 && !m_nota.PoateFiModificata()) {
            reincarcaNota();
            return;
        }
        // The rows being typed are finished and checked here, and written with the header in its
        // own transaction below: a save the header's checks refuse writes no row either.
        if (!m_dvi.isNone() && !grdDVI->prepareRowWrite())
            return;
        line = 20;
        if (!articoleRowCheck())
            return;
        line = 30;
        // The services checks run only when that grid has lines or a pending edit. An empty grid
        // with nothing typed passes straight through.
        if (!m_articole.isNone() && (grdArticole->rowCount() > 0 || grdArticole->rowDirty())) {
            if (!grdArticole->commitEdit())
                return;
            // The row being edited must name a service and a quantity before anything is written.
            if (isEmptyValue(grdArticole->column(QStringLiteral("Articol")).value())) {
                MsgBoxEx(kCompletatiArticolul);
                grdArticole->setFocus();
                return;
            }
            if (isEmptyValue(grdArticole->column(QStringLiteral("Cant")).value())) {
                MsgBoxEx(QStringLiteral("Va rog completati cantitatea in lista de articole"));
                grdArticole->setFocus();
                return;
            }
            if (!grdArticole->prepareRowWrite())
                return;
        }
        line = 40;
        // The DVI lines are derived from the article count. If the stored count is 3 and the box
        // says "5", the save stops until cmdGenDVI_Click has rebuilt the lines.
        if (bNrArticoleDVI->text() != QString::number(m_nota.NrArticoleDVI())) {
            MsgBoxEx(QStringLiteral("Ati schimbat Nr Articole DVI, Va rog mai intai apasati butonul DVI si apoi salvati"),
                     vbInformation);
            return;
        }
        line = 50;
        // Taken before the write, so it records whether grid rows were pending at the time of the
        // save.
        const bool randuri = grdDVI->rowDirty() || grdArticole->rowDirty();
        m_nota.Controls2Prop(this);
        // The header and both grids' rows go in one Update; a refusal shows the note again as
        // stored.
        if (!m_nota.Update({&m_dvi, &m_articole})) {
            reincarcaNota();
            return;
        }
        // m_noteRow is read again so that later comparisons in notaCaIncarcata see the saved
        // values.
        m_nota.getNotaCalculatie(m_nota.Pk(), m_noteRow);
        // The rows written with the header are read again as stored.
        if (randuri) {
            bindGrids();
            applyPriceLock();
        }
        line = 60;
        InitGrid();
        ListGrids::rememberHeader(this);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSave_Click"), kWhere, line);
    }
}

void frmNotaCalculatie::cmdSterge_Click()
{
    int line = 10;
    try {
        // Nothing happens unless a stored note is shown.
        if (m_nota.Pk() <= 0)
            return;
        // Refused because it changed, the note is shown again as stored; declined, it stays as typed.
        if (!m_nota.Delete()) {
            if (!notaCaIncarcata())
                reincarcaNota();
            return;
        }
        line = 20;
        // The list is refilled without the deleted note; the editor is emptied only when no note
        // at all is left in the list.
        InitGrid();
        cBoundForm::setTag(bData, QStringLiteral("value;") + DateUtil::toIso(QDate::currentDate()) + QStringLiteral(";"));
        if (grdNoteCalculatie->rowCount() == 0) {
            line = 30;
            golesteNota();
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, line);
    }
}

void frmNotaCalculatie::cmdPrint_Click()
{
    try {
        // The header and lines are read before the Pk check; no print window opens without a
        // stored note.
        Recordset antet;
        Recordset linii;
        m_nota.getPrintInfo(antet, linii);
        if (m_nota.Pk() <= 0)
            return;
        // The print window owns itself: it sets WA_DeleteOnClose and opens as a separate top-level
        // window.
        auto *dialog = new frmLstNotaCalculatie(this);
        dialog->rs = antet;
        dialog->rs_child = linii;
        dialog->show();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdPrint_Click"), kWhere, 10);
    }
}

void frmNotaCalculatie::cboArt_RowPicked(const Value &code, const Value &)
{
    // A pick that yields an empty code leaves the line as it was.
    if (isEmptyValue(code))
        return;
    try {
        // The row's rule takes the service's price and currency mark from the note's tariff.
        grdArticole->column(QStringLiteral("ID_Articol")).setValue(code);
        // The article has no line in the note's tariff: it is billed at a price typed by hand.
        if (!cBLLNotaCalculatie::ArePretInTarif(m_nota.ID_Tarif(), code.toString()))
            MsgBoxEx(QStringLiteral("Articolul nu are pret in tariful notei"), vbInformation);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cboArt_RowPicked"), kWhere, 10);
    }
}

void frmNotaCalculatie::grdArticole_BeforeColUpdate(int col, const Value &, int &cancel)
{
    // Only the Cant and Pret columns are checked, matched in upper case so the field's spelling
    // does not matter.
    const QString field = grdArticole->column(col).dataField().toUpper();
    if (field != QLatin1String("CANT") && field != QLatin1String("PRET"))
        return;
    const Value v = grdArticole->column(col).value();
    // Null, numeric values and numeric text pass; anything else shows the message and sets cancel
    // to 1 to refuse the edit.
    if (v.isNull() || v.isNumeric() || isNumberText(v.toString()))
        return;
    MsgBoxEx(QStringLiteral("Trebuie sa introduceti o valoare numerica"), vbInformation);
    cancel = 1;
}

void frmNotaCalculatie::grdArticole_BeforeUpdate(int &cancel)
{
    if (!articoleRowCheck()) {
        cancel = 1;
        return;
    }
    // A line without its service bills nothing and no article: it is not written.
    if (isEmptyValue(grdArticole->column(QStringLiteral("Articol")).value())) {
        MsgBoxEx(kCompletatiArticolul);
        cancel = 1;
        return;
    }
    // Each line is stamped with the shown note's Pk, so it is written under that note.
    grdArticole->column(cBLLNotaCalculatie::PkName()).setValue(Value(m_nota.Pk()));
}

void frmNotaCalculatie::grdArticole_Error(DbGridError &error)
{
    // Refusals (the note closed or changed) are handled by randRefuzat; only a row the grid could
    // not write gets the missing-data message.
    if (randRefuzat(error) || error.dataError != DbGridError::RowNotWritten)
        return;
    MsgBoxEx(QStringLiteral("Trebuie sa precizati Articol, Pret, Cant si Deviza"), vbExclamation);
    error.response = 0;
}

bool frmNotaCalculatie::randRefuzat(DbGridError &error)
{
    // Returns true when the error was taken as a refusal; in that case reincarcaNota shows the
    // note as stored. The closed-note error code is passed so that case is recognised too.
    return ListGrids::reloadAfterRefusal(error, this, QString(), [this] { reincarcaNota(); }, cBLLNotaCalculatie::ErrNotaInchisa);
}

void frmNotaCalculatie::grdArticole_PostEvent(int msgId)
{
    // Warns only for the click message, and only when no stored note is loaded.
    if (msgId == kClickMsg && m_nota.Pk() <= 0)
        MsgBoxEx(QStringLiteral("Trebuie sa selectati o Nota de calculatie"));
}

void frmNotaCalculatie::grdDVI_BeforeColUpdate(int col, const Value &, int &cancel)
{
    // Only the DVI Valoare column is checked, with the same rule as the service lines.
    if (grdDVI->column(col).dataField().compare(QLatin1String("Valoare"), Qt::CaseInsensitive) != 0)
        return;
    const Value v = grdDVI->column(col).value();
    if (v.isNull() || v.isNumeric() || isNumberText(v.toString()))
        return;
    MsgBoxEx(QStringLiteral("Trebuie sa introduceti o valoare numerica!"), vbInformation);
    cancel = 1;
}

void frmNotaCalculatie::cmdGenDVI_Click()
{
    if (m_checks->refused())
        return;
    int line = 10;
    try {
        // DVI lines belong to a stored note and are derived from a typed article count, so both
        // must be present.
        if (m_nota.Pk() <= 0) {
            MsgBoxEx(QStringLiteral("Selectati o Nota de calculatie"), vbExclamation);
            return;
        }
        if (bNrArticoleDVI->text().isEmpty()) {
            MsgBoxEx(QStringLiteral("Va rog introduceti nr de articole DVI"), vbInformation);
            bNrArticoleDVI->setFocus();
            return;
        }
        line = 20;
        // Existing DVI lines are replaced, so the user must confirm with Yes; any other answer
        // stops.
        if (m_nota.HasDVI()
            && MsgBoxEx(QStringLiteral("Aceasta nota contine DVI-uri, daca modificati se vor sterge vechile DVI-uri, Sunteti sigur?"),
                        vbYesNo)
                != vbYes)
            return;
        line = 30;
        // The typed header, including the article count, is copied into m_nota before the lines
        // are generated from it.
        m_nota.Controls2Prop(this);
        if (!m_nota.UpdateArticole2DVI()) {
            // A split the tariff cannot price keeps what was typed; a note changed elsewhere is
            // shown as stored.
            if (!notaCaIncarcata())
                reincarcaNota();
            return;
        }
        // m_noteRow now holds the stored count. The save's check in cmdSave_Click then passes, and
        // rememberHeader takes the header as it now is.
        m_nota.getNotaCalculatie(m_nota.Pk(), m_noteRow);
        line = 40;
        m_dvi = m_nota.GetDVI();
        grdDVI->setDataSource(m_dvi);
        ListGrids::rememberHeader(this);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdGenDVI_Click"), kWhere, line);
    }
}

void frmNotaCalculatie::closeWindow()
{
    OrderControls::closeWindow(this);
}
