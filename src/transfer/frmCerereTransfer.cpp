/*
 * Edits transfer requests: a list of open requests, the selected request's header beside it, and
 * its lines in an editable grid below. Choosing a list row loads the header into m_cerere and then
 * its lines; m_loading keeps the row changes of a list reload from running that load. bNou marks a
 * header typed for a new request, and while it is set the lines grid is disabled and line writes
 * are cancelled. Most handlers first commit a pending line edit, then act, and report failures
 * with the procedure name and a step number advanced as they go. The air/road choice enables the
 * road fields and shows or hides the air-only line columns.
 */
#include "frmCerereTransfer.h"

#include "ActivationWatcher.h"
#include "Clock.h"
#include "DatePicker.h"
#include "DbDropDown.h"
#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1Widgets.h"
#include "OpenMaximized.h"
#include "RecordsetModel.h"
#include "TvError.h"
#include "TypingLimit.h"
#include "UpperCaseValidator.h"
#include "WindowHost.h"
#include "cBLLCerereTransferDetalii.h"
#include "frmLstCerereTransfer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// Location passed with this window's error reports.
const QString kWhere = QStringLiteral("Form frmCerereTransfer");
const QString kSelectati = QStringLiteral("Trebuie sa selectati o cerere de transfer");

// One shown column of the lines grid: data field, header caption, number format (empty for none),
// and doarAer, which keeps the column visible only while Aerian is chosen.
struct Coloana {
    const char *field;
    const char *caption;
    const char *format;
    bool doarAer;
};

// The lines grid's columns after the four hidden keys, in the order the table gives them.
const Coloana kColoane[] = {
    {"Expeditor", "Expeditorul Bunurilor", "", false},
    {"Beneficiar", "Beneficiarul Bunurilor", "", false},
    {"TipMarfa", "Felul Bunurilor", "", false},
    {"NrDocTransport", "Nr. Document Transport", "", true},
    {"Valoare", "Val. Bun.", "Standard", false},
    {"ID_DevizaBeneficiar", "Deviza", "", false},
    {"NrColete", "Nr. Col.", "", false},
    {"Greutate", "Kg.", "", false},
    {"NrDeclIntermediar", "Nr. Declaratie", "", true},
    {"DataDeclIntermediar", "Data Declaratie", "", true},
    {"ValoareIntermediar", "Manipulari anterioare", "Standard", true},
    {"ID_DevizaIntermediar", "Deviza", "", true},
    {"DataExpirare", "Data Expirare", "", false},
    {"MANIPULARETERT", "Manipulare Tert", "Standard", false},
};

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

// Gives an empty string while nothing is selected (index -1), whatever text the combo still holds.
QString comboText(const QComboBox *c)
{
    return c->currentIndex() < 0 ? QString() : c->currentText();
}

// Selects the entry whose text matches case-insensitively (Qt::MatchFixedString). A null or empty
// value, or no match (findText gives -1), leaves nothing selected.
void setComboText(QComboBox *c, const Value &v)
{
    c->setCurrentIndex(v.isNull() || v.isEmpty() ? -1 : c->findText(v.toString(), Qt::MatchFixedString));
}

// Reloads the rows with the combo's signals blocked, then selects the previously bound value
// again; if the new rows lack it, the selection is cleared. Example: code T7 still present stays
// selected; gone, the combo drops to index -1.
void refill(QComboBox *c, const std::function<Recordset()> &rows, const QString &shown, const QString &bound)
{
    const Value keep = Module1::comboBoundValue(c);
    QSignalBlocker quiet(c);
    Module1::LoadDataCombo(c, rows, shown, bound);
    if (!Module1::setComboBoundValue(c, keep))
        c->setCurrentIndex(-1);
}

// Adds this window's location and the step number the caller had reached.
void report(const std::exception &e, const char *proc, int line)
{
    ErrorReport::report(e, QString::fromLatin1(proc), kWhere, line);
}

}

// Form_Load runs after buildLayout because it fills the widgets built there. The ActivationWatcher
// is handed PopulateCbos, so the combo fill can run again later.
frmCerereTransfer::frmCerereTransfer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCerereTransfer"));
    setWindowTitle(QStringLiteral("Cerere de transfer"));
    ListGrids::whiteBackground(this);
    buildLayout();
    resize(1100, 700);
    new OpenMaximized(this);
    Form_Load();
    new ActivationWatcher(this, [this] { PopulateCbos(); });
}

frmCerereTransfer::~frmCerereTransfer()
{
    DbGrid::releaseWindow(this);
}

// Puts the list, header group and buttons on top, the lines grid and toolbar below. The four
// DbDropDown lists go into no layout; showLinesColumns attaches them to grid columns.
void frmCerereTransfer::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    auto *frmListaCT = new QGroupBox(QStringLiteral("Lista Cereri Transfer"), this);
    frmListaCT->setObjectName(QStringLiteral("frmListaCT"));
    auto *listLayout = new QVBoxLayout(frmListaCT);
    grdListaCT = ListGrids::readOnlyGrid(frmListaCT, QStringLiteral("grdListaCT"));
    grdListaCT->setMinimumWidth(240);
    listLayout->addWidget(grdListaCT);
    top->addWidget(frmListaCT, 1);

    frmAntet = new QGroupBox(QStringLiteral("Cerere Transfer Antet"), this);
    frmAntet->setObjectName(QStringLiteral("frmAntet"));
    auto *g = new QGridLayout(frmAntet);
    auto *frmTip = new QGroupBox(QStringLiteral("Tip Transfer"), frmAntet);
    frmTip->setObjectName(QStringLiteral("frmTip"));
    auto *tipLayout = new QHBoxLayout(frmTip);
    optAer = new QRadioButton(QStringLiteral("Aerian"), frmTip);
    optAer->setObjectName(QStringLiteral("optAer"));
    optAuto = new QRadioButton(QStringLiteral("Auto"), frmTip);
    optAuto->setObjectName(QStringLiteral("optAuto"));
    // Aerian is the starting kind; the optTransport_Click in Form_Load then disables the road
    // fields to match.
    optAer->setChecked(true);
    tipLayout->addWidget(optAer);
    tipLayout->addWidget(optAuto);
    g->addWidget(frmTip, 0, 0, 1, 4);

    // Line edits capped at max characters by TypingLimit; upper adds the upper-case validator,
    // used for the vehicle and TIR numbers.
    const auto line = [this](const QString &name, int max, bool upper) {
        auto *e = new QLineEdit(frmAntet);
        e->setObjectName(name);
        new TypingLimit(e, max);
        if (upper)
            e->setValidator(new UpperCaseValidator(e));
        return e;
    };
    const auto combo = [this](const QString &name) {
        auto *c = new QComboBox(frmAntet);
        c->setObjectName(name);
        c->setMinimumWidth(180);
        return c;
    };
    // Places a label and its control in row row at columns col*2 and col*2+1; pair(2, 1, ...)
    // fills columns 2 and 3, so the stretch on columns 1 and 3 widens only the controls.
    const auto pair = [g](int row, int col, const QString &label, QWidget *control) {
        auto *l = new QLabel(label);
        l->setBuddy(control);
        g->addWidget(l, row, col * 2);
        g->addWidget(control, row, col * 2 + 1);
    };
    txtNr = line(QStringLiteral("txtNr"), 10, false);
    dtpData = new DatePicker(Clock::today(), frmAntet);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpData->setCalendarPopup(true);
    txtNrJurnalVama = line(QStringLiteral("txtNrJurnalVama"), 50, false);
    cboIDIntermediar = combo(QStringLiteral("cboIDIntermediar"));
    txtAuto = line(QStringLiteral("txtAuto"), 20, true);
    cboVama = combo(QStringLiteral("cboVama"));
    cboTaraTir = combo(QStringLiteral("cboTaraTir"));
    cboTaraExp = combo(QStringLiteral("cboTaraExp"));
    txtNrTir = line(QStringLiteral("txtNrTir"), 20, true);
    pair(1, 0, QStringLiteral("Nr."), txtNr);
    pair(1, 1, QStringLiteral("Data"), dtpData);
    pair(2, 0, QStringLiteral("Nr. Jurnal vama"), txtNrJurnalVama);
    pair(2, 1, QStringLiteral("Titularul declaratiei sumare"), cboIDIntermediar);
    pair(3, 0, QStringLiteral("Auto"), txtAuto);
    pair(3, 1, QStringLiteral("Vama de intrare"), cboVama);
    pair(4, 0, QStringLiteral("Tara tir"), cboTaraTir);
    pair(4, 1, QStringLiteral("Tara Exp"), cboTaraExp);
    pair(5, 0, QStringLiteral("Nr Tir"), txtNrTir);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    top->addWidget(frmAntet, 2);

    auto *buttons = new QVBoxLayout;
    cmdFacturaNoua = button(this, QStringLiteral("cmdFacturaNoua"), QStringLiteral("Creare"), QStringLiteral("Creare cerere de transfer noua"));
    cmdSalvare = button(this, QStringLiteral("cmdSalvare"), QStringLiteral("Salvare"), QStringLiteral("Salvare informatii din antet"));
    cmdTiparire = button(this, QStringLiteral("cmdTiparire"), QStringLiteral("Listare"), QStringLiteral("Listare Cerere de Transfer"));
    cmdSterge = button(this, QStringLiteral("cmdSterge"), QStringLiteral("Stergere"), QStringLiteral("Stergere cerere de transfer"));
    for (QPushButton *b : {cmdFacturaNoua, cmdSalvare, cmdTiparire, cmdSterge})
        buttons->addWidget(b);
    buttons->addStretch(1);
    top->addLayout(buttons);

    grdDetalii = new DbGrid(this);
    grdDetalii->setObjectName(QStringLiteral("grdDetalii"));
    grdDetalii->setAllowAddNew(true);
    grdDetalii->setAllowDelete(true);
    layout->addWidget(grdDetalii, 2);

    auto *pctToolBar = new QWidget(this);
    pctToolBar->setObjectName(QStringLiteral("pctToolBar"));
    auto *bar = new QHBoxLayout(pctToolBar);
    cmdGenComanda = button(pctToolBar, QStringLiteral("cmdGenComanda"), QStringLiteral("&Generare Comanda"), QStringLiteral("Generare automata comanda"));
    cmdClose = button(pctToolBar, QStringLiteral("cmdClose"), QStringLiteral("Iesire"), QString());
    bar->addWidget(cmdGenComanda);
    bar->addStretch(1);
    bar->addWidget(cmdClose);
    layout->addWidget(pctToolBar);

    cboBeneficiar = new DbDropDown(this);
    cboBeneficiar->setObjectName(QStringLiteral("cboBeneficiar"));
    cboTipMarfa = new DbDropDown(this);
    cboTipMarfa->setObjectName(QStringLiteral("cboTipMarfa"));
    cboDevizaBen = new DbDropDown(this);
    cboDevizaBen->setObjectName(QStringLiteral("cboDevizaBen"));
    cboDevizaInt = new DbDropDown(this);
    cboDevizaInt->setObjectName(QStringLiteral("cboDevizaInt"));

    connect(grdListaCT, &DbGrid::rowColChange, this, [this](int, int) { grdListaCT_SelChange(); });
    ListGrids::markHeader({txtNr, dtpData, txtNrJurnalVama, cboIDIntermediar, txtAuto, cboVama, cboTaraTir, cboTaraExp, txtNrTir});
    // Given the key of the request shown, 0 while a new one is typed, and the reload to run when a
    // list row is clicked.
    ListGrids::reloadOnClickAsking(grdListaCT, this, QStringLiteral("ID_CerereTransferAntet"),
                                   [this] { return bNou ? 0 : m_cerere.Pk(); }, [this] { grdListaCT_SelChange(); });
    // A refused line is answered by showing the request again as stored, through reincarcaCererea.
    connect(grdDetalii, &DbGrid::error, this, [this](DbGridError &error) {
        ListGrids::reloadAfterRefusal(error, this, QString(), [this] { reincarcaCererea(); });
    });
    connect(cmdFacturaNoua, &QPushButton::clicked, this, &frmCerereTransfer::cmdFacturaNoua_Click);
    connect(cmdSalvare, &QPushButton::clicked, this, &frmCerereTransfer::cmdSalvare_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmCerereTransfer::cmdSterge_Click);
    connect(cmdTiparire, &QPushButton::clicked, this, &frmCerereTransfer::cmdTiparire_Click);
    // Both kinds share one handler, which reads the checked button.
    connect(optAer, &QRadioButton::clicked, this, &frmCerereTransfer::optTransport_Click);
    connect(optAuto, &QRadioButton::clicked, this, &frmCerereTransfer::optTransport_Click);
    connect(cmdGenComanda, &QPushButton::clicked, this, &frmCerereTransfer::cmdGenComanda_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] { ListGrids::closeWindow(this); });
    connect(grdDetalii, &DbGrid::beforeColEdit, this, &frmCerereTransfer::grdDetalii_BeforeColEdit);
    connect(grdDetalii, &DbGrid::beforeColUpdate, this, &frmCerereTransfer::grdDetalii_BeforeColUpdate);
    connect(grdDetalii, &DbGrid::beforeUpdate, this, &frmCerereTransfer::grdDetalii_BeforeUpdate);
    connect(cboBeneficiar, &DbDropDown::rowPicked, this, &frmCerereTransfer::cboBeneficiar_RowPicked);
    connect(cboTipMarfa, &DbDropDown::rowPicked, this, &frmCerereTransfer::cboTipMarfa_RowPicked);
}

// Starts in new-request mode: bNou is set before the lines load, so getCTDetalii asks for key 0
// and the grid comes up disabled. line tells the error report how far the load got; 30 means
// getCTDetalii threw.
void frmCerereTransfer::Form_Load()
{
    int line = 10;
    try {
        bNou = true;
        PopulateCbos();
        line = 20;
        RequeryAntet();
        line = 30;
        getCTDetalii();
        line = 40;
        dtpData->setDate(Clock::today());
        optTransport_Click();
    } catch (const std::exception &e) {
        report(e, "Form_Load", line);
    }
}

// The intermediary combo keeps its selected code across the reload through refill. The country and
// customs-post combos, bound to their own text, keep the shown text instead. The grid drop-down
// lists get fresh recordsets, both currency lists sharing one.
void frmCerereTransfer::PopulateCbos()
{
    try {
        refill(cboIDIntermediar, [] { return cBLLCerereTransfer::Terti(); }, QStringLiteral("Nume"), QStringLiteral("Cod"));
        cboBeneficiar->setRecordset(cBLLCerereTransfer::Terti(true), QStringLiteral("Nume"), QStringLiteral("Cod"));
        cboTipMarfa->setRecordset(cBLLCerereTransfer::TipuriMarfa(true), QStringLiteral("Denumire"), QStringLiteral("ID_TipMarfa"));
        const Recordset valute = cBLLCerereTransfer::Valute(true);
        cboDevizaBen->setRecordset(valute, QStringLiteral("COD"), QStringLiteral("COD"));
        cboDevizaInt->setRecordset(valute, QStringLiteral("COD"), QStringLiteral("COD"));
        const Recordset tari = cBLLCerereTransfer::Tari();
        // Reads the shown text before the reload and selects the same text after it; text no
        // longer present leaves the combo empty.
        const auto keepText = [](QComboBox *c, const Recordset &rows, const QString &column) {
            const QString keep = comboText(c);
            refill(c, [rows] { return rows; }, column, column);
            setComboText(c, Value(keep));
        };
        keepText(cboTaraExp, tari, QStringLiteral("den_tara"));
        keepText(cboTaraTir, tari, QStringLiteral("den_tara"));
        keepText(cboVama, cBLLCerereTransfer::Vame(), QStringLiteral("den_loc"));
    } catch (const std::exception &e) {
        report(e, "PopulateCbos", 10);
    }
}

// Key of the list's current row, or 0 when the list is empty, the cursor lies outside its rows or
// the key is null. In this class 0 stands for no stored request.
qint32 frmCerereTransfer::currentKey() const
{
    if (grdListaCT->rowCount() == 0 || grdListaCT->row() < 0 || grdListaCT->row() >= grdListaCT->rowCount())
        return 0;
    const Value v = grdListaCT->recordsetModel()->value(grdListaCT->row(), grdListaCT->column(QStringLiteral("ID_CerereTransferAntet")).index());
    return v.isNull() ? 0 : v.toInt();
}

// Reloads the open requests with m_loading set, so the row changes caused by setDataSource and
// setRow do not run grdListaCT_SelChange. The rollback restores the flag on exit, also when a call
// throws. With keep > 0 the cursor moves to the row holding that key; with 0 or a key not found it
// stays where the reload put it.
void frmCerereTransfer::RequeryAntet(qint32 keep)
{
    QScopedValueRollback quiet(m_loading, true);
    m_cereri = cBLLCerereTransfer::getCereriDeschise();
    grdListaCT->setDataSource(m_cereri);
    ListGrids::showColumns(grdListaCT, {{"Data", "Data", ""}, {"Nr", "Nr", ""}});
    if (keep > 0) {
        const int col = grdListaCT->column(QStringLiteral("ID_CerereTransferAntet")).index();
        for (int r = 0; r < grdListaCT->rowCount(); ++r)
            if (grdListaCT->recordsetModel()->value(r, col).toInt() == keep)
                grdListaCT->setRow(r);
    }
}

// Ignored while the list reloads. Otherwise a line still being edited is written to the previous
// request before the header and lines of the newly selected row replace it.
void frmCerereTransfer::grdListaCT_SelChange()
{
    if (m_loading)
        return;
    int line = 10;
    try {
        grdDetalii->commitEdit();
        grdDetalii->updateRow();
        line = 20;
        PopulateAntet();
        line = 30;
        getCTDetalii();
    } catch (const std::exception &e) {
        report(e, "grdListaCT_SelChange", line);
    }
}

// Drops the unsaved line and reloads the list keeping the shown request. If the list no longer
// holds it, the first row is taken with m_loading set, so the header and lines load only once,
// through the two calls that follow.
void frmCerereTransfer::reincarcaCererea()
{
    try {
        grdDetalii->cancelRow();
        RequeryAntet(m_cerere.Pk());
        if (currentKey() != m_cerere.Pk() && grdListaCT->rowCount() > 0) {
            QScopedValueRollback quiet(m_loading, true);
            grdListaCT->setRow(0);
        }
        PopulateAntet();
        getCTDetalii();
    } catch (const std::exception &e) {
        report(e, "reincarcaCererea", 10);
    }
}

// Leaves new-request mode and fills the header from the selected row. With no row, or when Load
// fails, m_cerere's key becomes 0, the text fields and intermediary are cleared and today's date
// shown.
void frmCerereTransfer::PopulateAntet()
{
    bNou = false;
    const qint32 key = currentKey();
    if (key == 0 || !m_cerere.Load(key)) {
        m_cerere.setPk(0);
        txtNr->clear();
        txtNrJurnalVama->clear();
        cboIDIntermediar->setCurrentIndex(-1);
        dtpData->setDate(Clock::today());
        return;
    }
    txtNr->setText(m_cerere.Nr());
    txtNrJurnalVama->setText(m_cerere.NrJrVama());
    if (!Module1::setComboBoundValue(cboIDIntermediar, m_cerere.ID_Intermediar()))
        cboIDIntermediar->setCurrentIndex(-1);
    // A stored request with no valid date shows today's.
    dtpData->setDate(m_cerere.Data().isValid() ? m_cerere.Data() : Clock::today());
    // The kind first: changing it empties the road fields.
    optAer->setChecked(m_cerere.IsAer());
    optAuto->setChecked(!m_cerere.IsAer());
    optTransport_Click();
    txtAuto->setText(m_cerere.NrAuto());
    txtNrTir->setText(m_cerere.NrTir());
    setComboText(cboVama, Value(m_cerere.VamaIntrare()));
    setComboText(cboTaraExp, Value(m_cerere.TaraExp()));
    setComboText(cboTaraTir, Value(m_cerere.TaraTir()));
    // The header as stored: a click on its list row asks before it drops what is typed later.
    ListGrids::rememberHeader(this);
}

// Loads the lines of the shown request, or of key 0 in new-request mode, then sets up the columns.
// The grid is enabled only for a stored request (key > 0), so lines cannot be typed before the
// header is saved.
void frmCerereTransfer::getCTDetalii()
{
    try {
        const qint32 key = bNou ? 0 : m_cerere.Pk();
        m_linii = m_cerere.getCTDetalii(key);
        grdDetalii->setDataSource(m_linii);
        showLinesColumns();
        grdDetalii->setEnabled(key > 0);
    } catch (const std::exception &e) {
        report(e, "getCTDetalii", 10);
    }
}

// Runs after each setDataSource in getCTDetalii. Hides the four keys, sets captions and formats,
// shows the air-only columns only while Aerian is checked, and attaches the drop-down lists.
// Example: with Auto checked, the five doarAer columns, NrDocTransport through
// ID_DevizaIntermediar, are hidden.
void frmCerereTransfer::showLinesColumns()
{
    for (const char *hidden : {"ID_CerereTransfer", "ID_CTAntet", "ID_Beneficiar", "ID_TipMarfa"})
        grdDetalii->column(QString::fromLatin1(hidden)).setVisible(false);
    const bool aer = optAer->isChecked();
    for (const Coloana &c : kColoane) {
        DbGridColumn &col = grdDetalii->column(QString::fromLatin1(c.field));
        col.setCaption(QString::fromLatin1(c.caption));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setVisible(!c.doarAer || aer);
    }
    grdDetalii->column(QStringLiteral("Beneficiar")).setDropDown(cboBeneficiar);
    grdDetalii->column(QStringLiteral("TipMarfa")).setDropDown(cboTipMarfa);
    grdDetalii->column(QStringLiteral("ID_DevizaBeneficiar")).setDropDown(cboDevizaBen);
    grdDetalii->column(QStringLiteral("ID_DevizaIntermediar")).setDropDown(cboDevizaInt);
    ListGrids::fitColumns(grdDetalii);
}

// Switches to new-request mode: the key is zeroed, header fields cleared and lines reloaded for
// key 0, which disables the grid until the header is saved. The list selection stays as it was;
// bNou makes delete and print ignore it, and a later list selection leaves the mode.
void frmCerereTransfer::cmdFacturaNoua_Click()
{
    try {
        // A line typed into the request shown is written to it first; refused, it stays in its
        // cell with the request, to be mended.
        if (!grdDetalii->commitEdit() || !grdDetalii->updateRow())
            return;
        bNou = true;
        m_cerere.setPk(0);
        for (QLineEdit *e : {txtNr, txtNrJurnalVama, txtAuto, txtNrTir})
            e->clear();
        for (QComboBox *c : {cboIDIntermediar, cboTaraExp, cboTaraTir, cboVama})
            c->setCurrentIndex(-1);
        dtpData->setDate(Clock::today());
        txtNr->setFocus();
        getCTDetalii();
    } catch (const std::exception &e) {
        report(e, "cmdFacturaNoua_Click", 10);
    }
}

// Copies the header fields into m_cerere and saves. The key is 0 for a new request, else the
// list's current key.
void frmCerereTransfer::cmdSalvare_Click()
{
    int line = 10;
    try {
        // A line typed but not written yet goes first: the save reloads the lines.
        if (!grdDetalii->commitEdit() || !grdDetalii->updateRow())
            return;
        // A stored request expected but no list row current, as with an empty list: the header is
        // saved as new.
        if (!bNou && currentKey() == 0)
            bNou = true;
        m_cerere.setPk(bNou ? 0 : currentKey());
        m_cerere.setNr(txtNr->text().trimmed());
        m_cerere.setData(dtpData->date());
        m_cerere.setNrJrVama(txtNrJurnalVama->text());
        m_cerere.setID_Intermediar(Module1::comboBoundValue(cboIDIntermediar));
        m_cerere.setIsAer(optAer->isChecked());
        m_cerere.setNrAuto(txtAuto->text());
        m_cerere.setNrTir(txtNrTir->text());
        m_cerere.setVamaIntrare(comboText(cboVama));
        m_cerere.setTaraExp(comboText(cboTaraExp));
        m_cerere.setTaraTir(comboText(cboTaraTir));
        line = 20;
        // After a successful save the number and key are read back from m_cerere for txtNr and the
        // list reload.
        const BllResult r = m_cerere.Save();
        if (!r) {
            if (!r.message.isEmpty())
                MsgBoxEx(r.message, r.style);
            // A field to fill sends the clerk back to it; any other refusal of a stored request
            // leaves it as stored, and so it is shown.
            if (QWidget *w = r.field.isEmpty() ? nullptr : findChild<QWidget *>(r.field))
                w->setFocus();
            else if (!bNou)
                reincarcaCererea();
            return;
        }
        line = 30;
        txtNr->setText(m_cerere.Nr());
        // Leaves new-request mode before the lines reload, so getCTDetalii uses the stored key and
        // enables the grid.
        bNou = false;
        RequeryAntet(m_cerere.Pk());
        line = 40;
        getCTDetalii();
        // The saved header becomes the stored state that later edits are compared with.
        ListGrids::rememberHeader(this);
    } catch (const std::exception &e) {
        // Shown in a message built from the same parts as report, with the step reached.
        MsgBox(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("cmdSalvare_Click"), kWhere, line));
    }
}

// Deletes the request selected in the list. Afterwards the list reloads and its first row, if any,
// is loaded; with an empty list PopulateAntet zeroes the key and the lines grid stays disabled.
void frmCerereTransfer::cmdSterge_Click()
{
    int line = 10;
    try {
        // A new request being typed hides the one chosen in the list: nothing shown to delete.
        if (bNou || currentKey() == 0)
            return;
        grdDetalii->commitEdit();
        grdDetalii->updateRow();
        m_cerere.setPk(currentKey());
        line = 20;
        // Declined, the request stays as it is; refused, it is shown as stored.
        bool renuntat = false;
        if (!m_cerere.Delete(&renuntat)) {
            if (!renuntat)
                reincarcaCererea();
            return;
        }
        bNou = false;
        line = 30;
        RequeryAntet();
        if (grdListaCT->rowCount() > 0)
            grdListaCT->setRow(0);
        PopulateAntet();
        getCTDetalii();
    } catch (const std::exception &e) {
        report(e, "cmdSterge_Click", line);
    }
}

// Prints only a stored request shown with lines; new-request mode counts as none selected.
void frmCerereTransfer::cmdTiparire_Click()
{
    int line = 10;
    try {
        grdDetalii->commitEdit();
        grdDetalii->updateRow();
        const qint32 key = bNou ? 0 : currentKey();
        if (key == 0 || grdDetalii->rowCount() == 0) {
            MsgBoxEx(kSelectati, vbExclamation);
            return;
        }
        line = 20;
        // No recordset at all (isNone) ends quietly; an empty one (eof) gets the same warning as a
        // missing selection.
        const Recordset antet = cBLLCerereTransfer::getCererePrint(key, true);
        if (antet.isNone())
            return;
        if (antet.eof()) {
            MsgBoxEx(kSelectati, vbExclamation);
            return;
        }
        line = 30;
        // The printout gets the header recordset and the lines loaded last.
        frmLstCerereTransfer::Afiseaza(this, antet, m_linii);
    } catch (const std::exception &e) {
        report(e, "cmdTiparire_Click", line);
    }
}

// Road fields are enabled and white (combos pale yellow) only for Auto, greyed for Aerian, and the
// air-only columns follow the same choice. The road fields are emptied on each call, so the kind
// must be set before they are filled, as PopulateAntet does.
void frmCerereTransfer::optTransport_Click()
{
    try {
        const bool road = optAuto->isChecked();
        for (QWidget *w : std::initializer_list<QWidget *>{txtAuto, cboTaraExp, cboTaraTir, txtNrTir, cboVama})
            w->setEnabled(road);
        const QString inactive = QStringLiteral("background-color: #bfcddb;");
        txtAuto->setStyleSheet(road ? QStringLiteral("background-color: #ffffff;") : inactive);
        txtNrTir->setStyleSheet(road ? QStringLiteral("background-color: #ffffff;") : inactive);
        for (QComboBox *c : {cboTaraExp, cboTaraTir, cboVama})
            c->setStyleSheet(road ? QStringLiteral("QComboBox { background-color: #ffffe1; }") : QStringLiteral("QComboBox { ") + inactive + QStringLiteral(" }"));
        // Skipped while the grid has no columns yet.
        if (grdDetalii->columnCount() > 0)
            for (const Coloana &c : kColoane)
                if (c.doarAer)
                    grdDetalii->column(QString::fromLatin1(c.field)).setVisible(!road);
        ListGrids::fitColumns(grdDetalii);
        txtAuto->clear();
        txtNrTir->clear();
        for (QComboBox *c : {cboTaraExp, cboTaraTir, cboVama})
            c->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        report(e, "optAer_Click", 10);
    }
}

// Writes the shown request's key into the current line's ID_CTAntet; does nothing in new-request
// mode or without a stored key. For an existing line, ValoareIntermediar is replaced by
// ValoareIntermediarInitiala of its value and the air flag, set only when that differs.
void frmCerereTransfer::stampLine(bool newLine)
{
    if (m_cerere.Pk() <= 0 || bNou)
        return;
    grdDetalii->column(QStringLiteral("ID_CTAntet")).setValue(Value(m_cerere.Pk()));
    if (!newLine) {
        DbGridColumn &vi = grdDetalii->column(QStringLiteral("ValoareIntermediar"));
        const Value v = cBLLCerereTransferDetalii::ValoareIntermediarInitiala(vi.value(), optAer->isChecked());
        if (!(v == vi.value()))
            vi.setValue(v);
    }
}

// Before a cell of an existing line (not the new-row line) is edited, the line gets the request
// key and its initial intermediary value.
void frmCerereTransfer::grdDetalii_BeforeColEdit(int, int &)
{
    try {
        if (!grdDetalii->isNewRowLine())
            stampLine(false);
    } catch (const std::exception &e) {
        report(e, "grdDetalii_BeforeColEdit", 10);
    }
}

// VerificaNumeric returns a message for a value the column's field does not accept, else an empty
// string; a message cancels the cell update. An exception cancels it as well, so the value is not
// written after a failed check.
void frmCerereTransfer::grdDetalii_BeforeColUpdate(int col, const Value &, int &cancel)
{
    try {
        DbGridColumn &c = grdDetalii->column(col);
        const QString refuz = cBLLCerereTransferDetalii::VerificaNumeric(c.dataField(), c.value());
        if (!refuz.isEmpty()) {
            MsgBoxEx(refuz, vbInformation);
            cancel = 1;
        }
    } catch (const std::exception &e) {
        report(e, "grdDetalii_BeforeColUpdate", 10);
        cancel = 1;
    }
}

// A line is written only while a stored request is shown; otherwise the write is cancelled. An
// accepted line is stamped with the request key first.
void frmCerereTransfer::grdDetalii_BeforeUpdate(int &cancel)
{
    try {
        if (m_cerere.Pk() <= 0 || bNou) {
            cancel = 1;
            return;
        }
        stampLine(false);
    } catch (const std::exception &e) {
        report(e, "grdDetalii_BeforeUpdate", 10);
        cancel = 1;
    }
}

// A picked row with a null or empty code clears the hidden ID_Beneficiar and the shown name;
// otherwise both take the picked code and name.
void frmCerereTransfer::cboBeneficiar_RowPicked(const Value &code, const Value &name)
{
    try {
        const bool none = code.isNull() || code.isEmpty() || code.toString().isEmpty();
        grdDetalii->column(QStringLiteral("ID_Beneficiar")).setValue(none ? Value::null() : code);
        grdDetalii->column(QStringLiteral("Beneficiar")).setValue(none ? Value(QString()) : name);
    } catch (const std::exception &e) {
        report(e, "cboBeneficiar_Validate", 10);
    }
}

// As for the beneficiary, with the key stored as an integer in ID_TipMarfa.
void frmCerereTransfer::cboTipMarfa_RowPicked(const Value &code, const Value &name)
{
    try {
        const bool none = code.isNull() || code.isEmpty() || code.toString().isEmpty();
        grdDetalii->column(QStringLiteral("ID_TipMarfa")).setValue(none ? Value::null() : Value(code.toInt()));
        grdDetalii->column(QStringLiteral("TipMarfa")).setValue(none ? Value(QString()) : name);
    } catch (const std::exception &e) {
        report(e, "cboTipMarfa_Validate", 10);
    }
}

// Makes an order from the current line. The line is committed, checked for missing fields by
// Validare (which depends on the kind) and by VerificaGenerare. Then a user is chosen in
// frmSelUser before GenerareComanda runs, and the lines are reloaded afterwards.
void frmCerereTransfer::cmdGenComanda_Click()
{
    int line = 10;
    try {
        // Nothing to do while the grid is disabled (no stored request) or a pending line cannot be
        // written.
        if (!grdDetalii->isEnabled() || !grdDetalii->commitEdit() || !grdDetalii->updateRow())
            return;
        if (grdDetalii->isNewRowLine() || grdDetalii->rowCount() == 0) {
            MsgBoxEx(QStringLiteral("Trebuie sa selectati o linie a cererii de transfer"), vbInformation);
            return;
        }
        line = 20;
        // The checks read the current row's columns by name, so they see the values just
        // committed.
        const cBLLCerereTransferDetalii::Linie linie = [this](const QString &column) {
            return grdDetalii->column(column).value();
        };
        const QString lipsa = cBLLCerereTransferDetalii::Validare(linie, optAer->isChecked());
        if (!lipsa.isEmpty()) {
            MsgBox(QStringLiteral("Trebuie sa completati campurile: ") + lipsa, vbOKOnly | vbExclamation);
            return;
        }
        line = 30;
        if (const BllResult check = cBLLCerereTransferDetalii::VerificaGenerare(linie); !check) {
            MsgBoxEx(check.message, check.style);
            return;
        }
        line = 40;
        // frmSelUser gets this object as its Rezultat argument, and its OkPressed and UserName
        // properties are read once the modal window returns. OkPressed starts false, so a close
        // without confirming counts as a refusal.
        QObject rezultat;
        rezultat.setProperty("OkPressed", false);
        WindowHost::open(QStringLiteral("frmSelUser"), {{QStringLiteral("Rezultat"), QVariant::fromValue<QObject *>(&rezultat)}},
                         OpenMode::ModalOwned);
        if (!rezultat.property("OkPressed").toBool()) {
            MsgBoxEx(QStringLiteral("Nu s-a generat comanda!"), vbInformation);
            return;
        }
        line = 50;
        const BllResult r = cBLLCerereTransferDetalii::GenerareComanda(linie, dtpData->date(), rezultat.property("UserName").toString(),
                                                                       m_cerere.caIncarcata());
        // A failed generation with no message stays silent; the lines reload in either case.
        if (!r && !r.message.isEmpty())
            MsgBoxEx(r.message, r.style);
        line = 60;
        getCTDetalii();
    } catch (const std::exception &e) {
        report(e, "cmdGenComanda_Click", line);
    }
}
