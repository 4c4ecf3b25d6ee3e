/*
 * Handles import orders. The list tab has a filter and a grid of orders; the order tab has boxes
 * that cBoundForm binds to one row of CV_Comanda_Import, mirrored in m_comanda. Choosing a list
 * row loads that order and decides whether the user may change it. "Adaugare" prepares a new
 * order, "Salvare" writes it through m_comanda's Add or Update and reads the list again, and the
 * note button saves first, then creates a calculation note and opens its window. m_nou marks an
 * order that is not stored yet, and m_loadingRow silences the list's selection handler while the
 * code itself moves the grid.
 */
#include "cBLLTarif.h"
#include "frmComandaImport.h"

#include "ActivationWatcher.h"
#include "Clock.h"
#include "DateUtil.h"
#include "DbGrid.h"
#include "LeaveValidator.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Denominare.h"
#include "Module1Lookups.h"
#include "Module1Widgets.h"
#include "RecordsetModel.h"
#include "NullableDateEdit.h"
#include "OpenMaximized.h"
#include "OrderControls.h"
#include "Rounding.h"
#include "Session.h"
#include "TvError.h"
#include "WhereBuilder.h"
#include "WindowHost.h"
#include "cBLLNotaCalculatie.h"
#include "cBLLTerti.h"
#include "cBoundForm.h"
#include "extTDBGrid.h"
#include "frmLstComandaImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace OrderControls;

namespace {

// This location name goes into every ErrorReport call from this window.
const QString kWhere = QStringLiteral("Form frmComandaImport");

// The list: every order with its marks and the names it refers to, in the order of the list's
// columns (the hidden ones last). The filter's condition applies to the outer selection, so it
// may name the computed columns; a note is looked up, not joined, so an order is listed once.
const QString kBase = QStringLiteral(
    "SELECT CASE WHEN EXISTS (SELECT 1 FROM CV_Nota_Calculatie n WHERE n.ID_Comanda = o.ID_Comanda) "
    "THEN 'DA' ELSE 'NU' END COLLATE NOCASE AS Inchisa, "
    "o.DataIntrare, c.Nr AS NrCerere, o.Nr, o.Valoare, o.ID_Deviza, t.NUME AS Beneficiar, m.Denumire AS TipMarfa, "
    "o.NrColete, o.Greutate, o.NrDVI, o.DataDVI, o.Agent, a.NUME AS AgentSalariat, o.Expeditor, "
    "CASE WHEN d.ID_CerereTransfer IS NULL THEN 'NU' ELSE 'DA' END COLLATE NOCASE AS DinCT, "
    "o.ValoareIntermediar, o.ID_DevizaIntermediar, o.UserName, "
    "CASE WHEN o.IntrareDirecta THEN 'Directa' ELSE 'Indirecta' END COLLATE NOCASE AS TipIntrare, "
    "o.ID_Comanda, o.ID_CerereTransfer, o.ID_TipMarfa, o.ID_Agent, o.IntrareDirecta, o.ID_Beneficiar, o.DataValidare "
    "FROM CV_Comanda_Import o "
    "LEFT JOIN KO_TER t ON o.ID_Beneficiar = t.COD "
    "LEFT JOIN CV_TipMarfa m ON o.ID_TipMarfa = m.ID_TipMarfa "
    "LEFT JOIN KO_TER a ON o.ID_Agent = a.COD "
    "LEFT JOIN CV_Cerere_Transfer_Detalii d ON o.ID_CerereTransfer = d.ID_CerereTransfer "
    "LEFT JOIN CV_Cerere_Transfer c ON d.ID_CTAntet = c.ID_CerereTransferAntet");

// The table's first order: the one with the lowest key, read alone.
const QString kFirstOrder = QStringLiteral("ID_Comanda = (SELECT min(ID_Comanda) FROM CV_Comanda_Import)");

// These are the columns the list shows, with their captions, in this order. The two amounts use
// the "Standard" format. Key and flag columns of kBase are left out, so showColumns keeps them
// hidden.
const ListColumn kColumns[] = {
    {"Inchisa", "Inchisa", ""}, {"DataIntrare", "Data Comanda", ""}, {"NrCerere", "Nr Cerere Transfer", ""},
    {"Nr", "Nr Comanda", ""}, {"Valoare", "Valoare", "Standard"}, {"ID_Deviza", "Deviza", ""},
    {"Beneficiar", "Client", ""}, {"TipMarfa", "TipMarfa", ""}, {"NrColete", "NrColete", ""},
    {"Greutate", "Greutate", ""}, {"NrDVI", "Nr. DVI", ""}, {"DataDVI", "Data DVI", ""},
    {"Agent", "Declarant Vamal", ""}, {"AgentSalariat", "Agent Intermediar", ""}, {"Expeditor", "Expeditor", ""},
    {"DinCT", "Din CT", ""}, {"ValoareIntermediar", "Valoare Intermediar", "Standard"},
    {"ID_DevizaIntermediar", "Deviza Intermediar", ""}, {"UserName", "Utilizator", ""}};

}

frmComandaImport::frmComandaImport(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmComandaImport"));
    setWindowTitle(QStringLiteral("Comanda Import"));
    buildControls();
    resize(1000, 640);
    new OpenMaximized(this);
    // Form_Load runs after buildControls because it fills the boxes, the filter and the grid
    // created there.
    Form_Load();
    // The watcher's callback refills the pick lists, so partners, goods types or tariffs added
    // elsewhere show up without reopening the window.
    new ActivationWatcher(this, [this] { LoadListe(); });
}

frmComandaImport::~frmComandaImport()
{
    DbGrid::releaseWindow(this);
}

void frmComandaImport::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    SSTab->addTab(buildListTab(), QStringLiteral("Lista Comenzi"));
    SSTab->addTab(buildOrderTab(), QStringLiteral("Comanda"));
    layout->addWidget(SSTab, 1);

    auto *picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    // sortBar creates the sort label and the up and down buttons, and stores them in the members
    // passed to it.
    sortBar(picButtons, lblSortare, cmdUp, cmdDown)->setContentsMargins(0, 0, 0, 0);
    cmdPrint = barButton(picButtons, QStringLiteral("cmdPrint"), QStringLiteral("Document"), QStringLiteral("Listare document curent"));
    cmdTiparire = barButton(picButtons, QStringLiteral("cmdTiparire"), QStringLiteral("Linii"), QStringLiteral("Listare linii selectate"));
    cmdCauta = barButton(picButtons, QStringLiteral("cmdCauta"), QStringLiteral("Cautare"),
                         QStringLiteral("Cautare functie de conditiile stabilite mai sus"));
    cmdSterge = barButton(picButtons, QStringLiteral("cmdSterge"), QStringLiteral("Stergere"),
                          QStringLiteral("Stergere comanda curenta neinchisa"));
    cmdAdauga = barButton(picButtons, QStringLiteral("cmdAdauga"), QStringLiteral("Adaugare"), QStringLiteral("Adauga comanda noua"));
    cmdModifica = barButton(picButtons, QStringLiteral("cmdModifica"), QStringLiteral("Salvare"), QStringLiteral("Salvare modificari"));
    cmdIesire = barButton(picButtons, QStringLiteral("cmdIesire"), QStringLiteral("Iesire"), QStringLiteral("Inchidere fereastra"));
    layout->addWidget(picButtons);

    connect(SSTab, &QTabWidget::currentChanged, this, &frmComandaImport::SSTab_Click);
    // The sorter is hidden and works on the list grid it is given in Form_Load. The values 1 and 2
    // tell sortList which button asked.
    connect(cmdUp, &QPushButton::clicked, this, [this] { sortList(sortControl, 1, kWhere); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { sortList(sortControl, 2, kWhere); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmComandaImport::cmdPrint_Click);
    connect(cmdTiparire, &QPushButton::clicked, this, &frmComandaImport::cmdTiparire_Click);
    connect(cmdCauta, &QPushButton::clicked, this, &frmComandaImport::cmdCauta_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmComandaImport::cmdSterge_Click);
    connect(cmdAdauga, &QPushButton::clicked, this, &frmComandaImport::cmdAdauga_Click);
    connect(cmdModifica, &QPushButton::clicked, this, &frmComandaImport::cmdModifica_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &frmComandaImport::closeWindow);
    // The leave checks need the boxes built by buildOrderTab. The direct SSTab_Click call sets the
    // bar's buttons for the starting tab, because no tab change signal arrives for it.
    watchValues();
    SSTab_Click();
}

QWidget *frmComandaImport::buildListTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    whereBuilder = new WhereBuilder(tab);
    whereBuilder->setObjectName(QStringLiteral("WhereBuilder"));
    v->addWidget(whereBuilder);
    grdListaComenzi = listGrid(tab, QStringLiteral("grdListaComenzi"));
    whereBuilder->setCaptionGrid(grdListaComenzi);
    v->addWidget(grdListaComenzi, 1);
    sortControl = hiddenSorter(tab);
    connect(grdListaComenzi, &DbGrid::selChange, this, &frmComandaImport::grdListaComenzi_SelChange);
    // The first callback reports which order the editor holds, or 0 for a new, unsaved one. The
    // second runs the normal row selection when the list is reloaded on a click.
    ListGrids::reloadOnClickAsking(grdListaComenzi, this, QStringLiteral("ID_Comanda"), [this] { return m_nou ? 0 : m_comanda.Pk(); },
                                   [this] { grdListaComenzi_SelChange(); });
    return tab;
}

QWidget *frmComandaImport::buildOrderTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    lblClose = new QLabel(QStringLiteral("COMANDA ESTE INCHISA "), tab);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblClose->setTextFormat(Qt::PlainText);
    lblClose->hide();
    v->addWidget(lblClose);

    frmComanda = new QGroupBox(QStringLiteral("Lansare Comanda"), tab);
    frmComanda->setObjectName(QStringLiteral("frmComanda"));
    auto *g = new QGridLayout(frmComanda);
    bNr = lineEdit(frmComanda, QStringLiteral("bNr"));
    bNr->setMaxLength(10);
    addPair(g, 0, 0, QStringLiteral("Nr."), bNr);
    auto *cerere = new QWidget(frmComanda);
    auto *ch = new QHBoxLayout(cerere);
    ch->setContentsMargins(0, 0, 0, 0);
    txtNrCerereTransfer = lineEdit(cerere, QStringLiteral("txtNrCerereTransfer"), true);
    txtNrCerereTransfer->setReadOnly(true);
    txtPozitie = lineEdit(cerere, QStringLiteral("txtPozitie"));
    txtPozitie->setReadOnly(true);
    QFont bold = txtNrCerereTransfer->font();
    bold.setBold(true);
    txtNrCerereTransfer->setFont(bold);
    txtPozitie->setFont(bold);
    ch->addWidget(txtNrCerereTransfer);
    ch->addWidget(new QLabel(QStringLiteral("/"), cerere));
    ch->addWidget(txtPozitie);
    addPair(g, 0, 1, QStringLiteral("Nr Cerere Transfer"), cerere);
    bDataIntrare = datePicker(frmComanda, QStringLiteral("bDataIntrare"));
    cBoundForm::setTag(bDataIntrare, QStringLiteral("value;2003-03-03;"));
    addPair(g, 1, 0, QStringLiteral("Data Intrare"), bDataIntrare);
    bID_Beneficiar = dataCombo(frmComanda, QStringLiteral("bID_Beneficiar"), QStringLiteral("BoundText"));
    addPair(g, 1, 1, QStringLiteral("Beneficiar"), bID_Beneficiar);
    bNrColete = lineEdit(frmComanda, QStringLiteral("bNrColete"), true);
    addPair(g, 2, 0, QStringLiteral("Nr. Colete"), bNrColete);
    bAgent = lineEdit(frmComanda, QStringLiteral("bAgent"));
    addPair(g, 2, 1, QStringLiteral("Declarant Vamal"), bAgent);
    cboTipIntrare = new QComboBox(frmComanda);
    cboTipIntrare->setObjectName(QStringLiteral("cboTipIntrare"));
    cboTipIntrare->addItems({QStringLiteral("Directa"), QStringLiteral("Indirecta")});
    addPair(g, 3, 0, QStringLiteral("Tip Intrare "), cboTipIntrare);
    // The hidden box carries IntrareDirecta as the text "True" or "False" for the binder. The
    // visible combo itself is not bound; cboTipIntrare_Click copies its choice here.
    bIntrareDirecta = lineEdit(frmComanda, QStringLiteral("bIntrareDirecta"));
    bIntrareDirecta->hide();
    bGreutate = lineEdit(frmComanda, QStringLiteral("bGreutate"), true);
    addPair(g, 3, 1, QStringLiteral("Kg."), bGreutate);
    bExpeditor = lineEdit(frmComanda, QStringLiteral("bExpeditor"));
    addPair(g, 4, 0, QStringLiteral("Expeditor"), bExpeditor);
    bID_TipMarfa = dataCombo(frmComanda, QStringLiteral("bID_TipMarfa"), QStringLiteral("BoundText"));
    addPair(g, 4, 1, QStringLiteral("Tip Marfa"), bID_TipMarfa);
    bValoare = lineEdit(frmComanda, QStringLiteral("bValoare"), true);
    addPair(g, 5, 0, QStringLiteral("Valoare Marfa"), bValoare);
    auto *deviza = new QWidget(frmComanda);
    auto *dh = new QHBoxLayout(deviza);
    dh->setContentsMargins(0, 0, 0, 0);
    chkDeviza = new QCheckBox(QStringLiteral("Deviza"), deviza);
    chkDeviza->setObjectName(QStringLiteral("chkDeviza"));
    bID_Deviza = dataCombo(deviza, QStringLiteral("bID_Deviza"), QStringLiteral("BoundText"));
    dh->addWidget(chkDeviza);
    dh->addWidget(bID_Deviza, 1);
    g->addWidget(deviza, 5, 2, 1, 2);
    // The user name and validation time ride along in hidden bound boxes. Loading and adding fill
    // them with the current user and time, so a save stamps them.
    bUserName = lineEdit(frmComanda, QStringLiteral("bUserName"));
    bUserName->hide();
    bDataValidare = lineEdit(frmComanda, QStringLiteral("bDataValidare"));
    bDataValidare->hide();
    v->addWidget(frmComanda);

    frmInchideComanda = new QGroupBox(QStringLiteral("D V I"), tab);
    frmInchideComanda->setObjectName(QStringLiteral("frmInchideComanda"));
    g = new QGridLayout(frmInchideComanda);
    bNrDVI = lineEdit(frmInchideComanda, QStringLiteral("bNrDVI"));
    addPair(g, 0, 0, QStringLiteral("Nr"), bNrDVI);
    bDataDVI = new NullableDateEdit(frmInchideComanda);
    bDataDVI->setObjectName(QStringLiteral("bDataDVI"));
    bDataDVI->dateEdit()->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cBoundForm::setTag(bDataDVI, QStringLiteral("Value"));
    addPair(g, 0, 1, QStringLiteral("Data "), bDataDVI);
    bValoareIntermediar = lineEdit(frmInchideComanda, QStringLiteral("bValoareIntermediar"), true);
    // The intermediary amount starts at 0; its leave check also turns an emptied box back into 0.
    bValoareIntermediar->setText(QStringLiteral("0"));
    addPair(g, 1, 0, QStringLiteral("Manipulari anterioare"), bValoareIntermediar);
    auto *devInt = new QWidget(frmInchideComanda);
    auto *dih = new QHBoxLayout(devInt);
    dih->setContentsMargins(0, 0, 0, 0);
    chkDevizaIntermediar = new QCheckBox(QStringLiteral("Deviza"), devInt);
    chkDevizaIntermediar->setObjectName(QStringLiteral("chkDevizaIntermediar"));
    bID_DevizaIntermediar = lineEdit(devInt, QStringLiteral("bID_DevizaIntermediar"));
    bID_DevizaIntermediar->setReadOnly(true);
    dih->addWidget(chkDevizaIntermediar);
    dih->addWidget(bID_DevizaIntermediar, 1);
    g->addWidget(devInt, 1, 2, 1, 2);
    bID_Agent = dataCombo(frmInchideComanda, QStringLiteral("bID_Agent"), QStringLiteral("BoundText;;F"));
    addPair(g, 2, 0, QStringLiteral("Agent Intermediar:"), bID_Agent);
    v->addWidget(frmInchideComanda);

    frmGenNC = new QGroupBox(QStringLiteral("NOTA TRANSFER "), tab);
    frmGenNC->setObjectName(QStringLiteral("frmGenNC"));
    auto *gh = new QHBoxLayout(frmGenNC);
    dtDataNC = datePicker(frmGenNC, QStringLiteral("dtDataNC"));
    auto *lData = new QLabel(QStringLiteral("Data"), frmGenNC);
    lData->setBuddy(dtDataNC);
    gh->addWidget(lData);
    gh->addWidget(dtDataNC);
    auto *frmTarife = new QGroupBox(QStringLiteral("Tarife "), frmGenNC);
    frmTarife->setObjectName(QStringLiteral("frmTarife"));
    auto *th = new QHBoxLayout(frmTarife);
    // The tariff list has an empty tag, so it is not part of the order. It is read only when a
    // calculation note is generated.
    cboIDTarif = dataCombo(frmTarife, QStringLiteral("cboIDTarif"), QString());
    th->addWidget(cboIDTarif);
    gh->addWidget(frmTarife, 1);
    cmdGenNT = new QPushButton(QStringLiteral("Genereaza NOTA DE CALCULATIE"), frmGenNC);
    cmdGenNT->setObjectName(QStringLiteral("cmdGenNT"));
    gh->addWidget(cmdGenNT);
    v->addWidget(frmGenNC);
    v->addStretch(1);

    connect(chkDeviza, &QCheckBox::clicked, this, &frmComandaImport::chkDeviza_Click);
    connect(chkDevizaIntermediar, &QCheckBox::clicked, this, &frmComandaImport::chkDevizaIntermediar_Click);
    // activated fires only for a choice the user makes. Code that sets the index itself has to
    // call cboTipIntrare_Click, as cmdAdauga_Click does.
    connect(cboTipIntrare, &QComboBox::activated, this, &frmComandaImport::cboTipIntrare_Click);
    connect(cmdGenNT, &QPushButton::clicked, this, &frmComandaImport::cmdGenNT_Click);
    return tab;
}

void frmComandaImport::watchValues()
{
    // Each watched box is checked when focus leaves it. Save and note generation call refused()
    // first and stop while any box holds a value that was turned down.
    m_checks = new LeaveValidator(this);
    // An empty box passes; anything else has to parse as a number in the user's locale.
    const auto numeric = [](QLineEdit *box) {
        return [box] {
            if (box->text().isEmpty() || isNumberText(box->text()))
                return true;
            MsgBoxEx(QStringLiteral("Trebuie sa introduceti o valoare numerica"), vbExclamation);
            return false;
        };
    };
    // A weight or package count the record would refuse is refused where it is typed.
    const auto counted = [numeric](QLineEdit *box, QString (*refuz)(double)) {
        return [box, refuz, numeric] {
            if (!numeric(box)())
                return false;
            double x = 0;
            // An empty or unparsable box was already settled by the numeric check, so only a
            // parsed number reaches the record's limit.
            if (box->text().isEmpty() || !VbMath::parseLocaleNumber(box->text(), &x))
                return true;
            const QString message = refuz(x);
            if (message.isEmpty())
                return true;
            MsgBoxEx(message, vbExclamation);
            return false;
        };
    };
    m_checks->watch(bGreutate, counted(bGreutate, &cBLLComandaImport::RefuzGreutate));
    m_checks->watch(bNrColete, counted(bNrColete, &cBLLComandaImport::RefuzNrColete));
    // An accepted amount is rewritten in the "Standard" format, so the box shows what will be
    // saved.
    m_checks->watch(bValoare, [this, counted] {
        if (!counted(bValoare, &cBLLComandaImport::RefuzValoare)())
            return false;
        rewriteStandard(bValoare);
        return true;
    });
    // The intermediary amount uses Module1's numeric check instead of numeric(). An empty box
    // becomes 0 instead of being refused.
    m_checks->watch(bValoareIntermediar, [this] {
        if (bValoareIntermediar->text().isEmpty()) {
            bValoareIntermediar->setText(QStringLiteral("0"));
            return true;
        }
        if (!Module1::ValidareValoare(bValoareIntermediar->text(), Module1::ValidareNumeric)) {
            MsgBoxEx(QStringLiteral("Va rog introduceti o valoare numerica!"));
            return false;
        }
        double x = 0;
        // The same RefuzValoare limit as the goods value applies; its message is built a second
        // time only to be shown.
        if (VbMath::parseLocaleNumber(bValoareIntermediar->text(), &x) && !cBLLComandaImport::RefuzValoare(x).isEmpty()) {
            MsgBoxEx(cBLLComandaImport::RefuzValoare(x), vbExclamation);
            return false;
        }
        rewriteStandard(bValoareIntermediar);
        return true;
    });
}

void frmComandaImport::Form_Load()
{
    // `line` records how far loading got, and the catch block reports it with the error.
    int line = 10;
    try {
        bDataIntrare->setDate(QDate::currentDate());
        dtDataNC->setDate(QDate::currentDate());
        bDataDVI->setDate(QDate::currentDate());
        sortControl->setTDBGrid(grdListaComenzi);
        line = 20;
        // The filter builder gets a connection of its own, opened from the global connection
        // string.
        m_filterConnection = Connection::openConnectionString(gConnectionString);
        line = 30;
        whereBuilder->setConnection(m_filterConnection);
        // The query is wrapped with LIMIT 1, so loadFields learns the column names and types from
        // at most one row.
        whereBuilder->setBaseSql(QStringLiteral("SELECT * FROM (") + kBase + QStringLiteral(") LIMIT 1"));
        whereBuilder->loadFields();
        WhereFields &fields = whereBuilder->fields();
        // These two fields are dropped from the filter: the transfer request key and the agent's
        // name column. ID_Agent stays in the filter as a lookup by name.
        fields.remove(QStringLiteral("ID_CerereTransfer"));
        fields.remove(QStringLiteral("AgentSalariat"));
        using ListGrids::lookupField;
        lookupField(fields, QStringLiteral("ID_Beneficiar"), QStringLiteral("Beneficiar"),
                    QStringLiteral("SELECT COD, NUME FROM KO_TER ORDER BY NUME"), false);
        lookupField(fields, QStringLiteral("ID_TipMarfa"), QStringLiteral("Tip Marfa"),
                    QStringLiteral("SELECT ID_TipMarfa, Denumire FROM CV_TipMarfa ORDER BY Denumire"), false);
        lookupField(fields, QStringLiteral("ID_Agent"), QStringLiteral("Agent Salatiat"),
                    QStringLiteral("SELECT COD, NUME FROM KO_TER ORDER BY NUME"), false);
        // The visible columns and four hidden ones give their captions to the filter. captionIfRaw
        // only renames fields that still carry their raw column name, so the lookup captions set
        // above are kept.
        captionFilter(fields, QList<ListColumn>(std::begin(kColumns), std::end(kColumns))
                                  + QList<ListColumn>{{"TipIntrare", "Tip Intrare", ""}, {"ID_Comanda", "Cod intern comanda", ""},
                                                      {"IntrareDirecta", "Intrare Directa", ""},
                                                      {"DataValidare", "Data Validare", ""}});
        whereBuilder->refresh();
        line = 40;
        // The pick lists are filled before the first bind, so the bound combos can show the stored
        // codes.
        LoadListe();
        RefreshLista(false);
        line = 50;
        // The order with the lowest key is loaded first; this creates the binder that clearShown
        // needs.
        LoadComandaByCriteria(kFirstOrder, {});
        line = 60;
        // The editor is then left ready for a new order, and the window opens on the list tab.
        cmdAdauga_Click();
        SSTab->setCurrentIndex(0);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, line);
    }
}

void frmComandaImport::LoadListe()
{
    try {
        // Tariffs come from the business object's open tariffs. Each item shows its Observatii and
        // is bound by ID_Tarif.
        refillCombo(cboIDTarif, &cBLLTarif::TarifeDeschise,
               QStringLiteral("Observatii"), QStringLiteral("ID_Tarif"));
        const QString parteneri = QStringLiteral("SELECT COD, NUME FROM KO_TER ORDER BY NUME");
        refillCombo(bID_Beneficiar, parteneri, QStringLiteral("NUME"), QStringLiteral("COD"));
        refillCombo(bID_Agent, parteneri, QStringLiteral("NUME"), QStringLiteral("COD"));
        refillCombo(bID_TipMarfa, QStringLiteral("SELECT ID_TipMarfa, Denumire FROM CV_TipMarfa ORDER BY Denumire"),
               QStringLiteral("Denumire"), QStringLiteral("ID_TipMarfa"));
        // A currency both shows and binds by its COD.
        refillCombo(bID_Deviza, Module1::ValuteDocument(), QStringLiteral("COD"), QStringLiteral("COD"));
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("LoadListe"), kWhere, 10);
    }
}

void frmComandaImport::LoadComandaByCriteria(const QString &sCriteria, const QList<Value> &params)
{
    // m_comanda reads the same criteria as the binder below. The entry type combo follows its
    // flag: index 0 is "Directa", index 1 is "Indirecta".
    m_comanda.getComandaByCriteria(sCriteria, params);
    cboTipIntrare->setCurrentIndex(m_comanda.IntrareDirecta() ? 0 : 1);
    // Each load builds a fresh binder. The unique_ptr deletes the earlier one, and its connection
    // with it. AfterBound is connected before Bound runs, so the currency checkbox follows the
    // bound value.
    cBound = std::make_unique<cBoundForm>();
    connect(cBound.get(), &cBoundForm::AfterBound, this, &frmComandaImport::cBound_AfterBound);
    cBound->setForm(this);
    QString sql = QStringLiteral("SELECT * FROM CV_Comanda_Import");
    if (!sCriteria.isEmpty())
        sql += QStringLiteral(" WHERE ") + sCriteria;
    // With empty criteria every order is read, ordered by key. The binder keeps the address of
    // m_boundRs, which is why the recordset is a member and must outlive cBound.
    m_boundRs = Module1::getDisconectedRecordset(sql + QStringLiteral(" ORDER BY ID_Comanda"), params);
    cBound->setRecordset(&m_boundRs);
    cBound->Bound(false);
    // The stored intermediary currency stays shown: the box is set without its click action.
    chkDevizaIntermediar->setChecked(!bID_DevizaIntermediar->text().isEmpty());
    // The validation time and user are replaced by the current ones on every load. Saving an
    // opened order therefore records who saved it and when.
    bDataValidare->setText(DateUtil::toIso(QDateTime::currentDateTime()));
    bUserName->setText(gUserName);
    // Older orders may hold no intermediary amount: it reads as 0, and opening writes nothing.
    if (!m_boundRs.isNone() && !m_boundRs.eof() && m_boundRs.value(QStringLiteral("ValoareIntermediar")).isNull())
        bValoareIntermediar->setText(QStringLiteral("0"));
    rewriteStandard(bValoareIntermediar);
}

QString frmComandaImport::listQuery() const
{
    // The base query is a derived table, so a filter condition can name its computed columns such
    // as Inchisa or DinCT. The alias S names that table.
    return QStringLiteral("SELECT * FROM (") + kBase + QStringLiteral(") S");
}

void frmComandaImport::RefreshLista(bool bFind)
{
    // The filter's values travel as bound parameters in where.params, not inside the SQL text.
    const BoundWhere where = whereBuilder->whereClause();
    QString sql = listQuery();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    // Newest orders come first; orders entered on the same date follow their key, highest first.
    sql += QStringLiteral(" ORDER BY DataIntrare DESC, ID_Comanda DESC");
    const Recordset list = Module1::getDisconectedRecordset(sql, where.params);
    {
        // While the new rows are placed, m_loadingRow keeps grdListaComenzi_SelChange from loading
        // an order. The flag's earlier value returns at the end of the block.
        QScopedValueRollback<bool> quiet(m_loadingRow, true);
        grdListaComenzi->setDataSource(list);
        showColumns(grdListaComenzi, QList<ListColumn>(std::begin(kColumns), std::end(kColumns)));
        // Only after a save (bFind) does the grid return to the order the editor holds. Otherwise
        // its position is whatever setDataSource leaves.
        const int r = bFind ? rowOf(grdListaComenzi, QStringLiteral("ID_Comanda"), Value(m_comanda.Pk())) : -1;
        if (r >= 0)
            grdListaComenzi->setRow(r);
    }
}

Value frmComandaImport::listValue(const QString &column) const
{
    return currentValue(grdListaComenzi, column);
}

void frmComandaImport::grdListaComenzi_SelChange()
{
    // Moves made by the code itself, or a change that leaves no row selected, load nothing.
    if (m_loadingRow || grdListaComenzi->selBookmarks().isEmpty())
        return;
    int line = 10;
    try {
        if (listValue(QStringLiteral("ID_Comanda")).isNull())
            return;
        line = 20;
        selectCurrentRow();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("grdListaComenzi_SelChange"), kWhere, line);
    }
}

void frmComandaImport::selectCurrentRow()
{
    // An order chosen from the list is a stored order, so a later save updates it instead of
    // inserting a new one.
    m_nou = false;
    const Value id = listValue(QStringLiteral("ID_Comanda"));
    LoadComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {id});
    dtDataNC->setDate(QDate::currentDate());
    const bool closed = m_comanda.EsteInchisa();
    const QString agent = textOf(listValue(QStringLiteral("Agent")));
    bool canChange = false;
    // Only the agent who entered the order may change it, and only while it is open. The
    // comparison ignores case: a user "ion" may change an order whose Agent is "ION". Another
    // agent's order is locked with a message naming that agent.
    if (gUserName.toUpper() != agent.toUpper()) {
        lblClose->setText(QStringLiteral("Nu puteti modifica comanda, este facuta de: ") + agent);
    } else {
        canChange = !closed;
        if (closed)
            lblClose->setText(QStringLiteral("COMANDA ESTE INCHISA "));
    }
    frmComanda->setEnabled(canChange);
    frmInchideComanda->setEnabled(canChange);
    frmGenNC->setEnabled(canChange);
    lblClose->setVisible(!canChange);
    txtNrCerereTransfer->setText(textOf(listValue(QStringLiteral("NrCerere"))));
    // A position of 0 means the order has no request line, and the box stays empty.
    const qint16 pozitie = m_comanda.GetPozitieCerereTransfer();
    txtPozitie->setText(pozitie == 0 ? QString() : QString::number(pozitie));
    // An order without a DVI date shows today in the DVI box.
    if (bDataDVI->isNull())
        bDataDVI->setDate(QDate::currentDate());
    Value tarif;
    // When the beneficiary has a default tariff, that tariff is preselected. Otherwise the earlier
    // choice stays.
    if (cBLLTerti::TarifImplicit(listValue(QStringLiteral("ID_Beneficiar")), &tarif))
        Module1::setComboBoundValue(cboIDTarif, tarif);
    // The header as stored: a click on its list row asks before it drops what is typed later.
    ListGrids::rememberHeader(this);
}

void frmComandaImport::LoadComanda(qint32 ComandaID)
{
    try {
        // If the order is not in the filtered list, nothing is loaded, but the window still
        // switches to the order tab.
        if (moveQuietly(grdListaComenzi, QStringLiteral("ID_Comanda"), Value(ComandaID), m_loadingRow))
            selectCurrentRow();
        SSTab->setCurrentIndex(1);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("LoadComanda"), kWhere, 10);
    }
}

void frmComandaImport::SSTab_Click()
{
    // The list tab shows the sort, print, search and delete buttons; the order tab shows only add
    // and save.
    const bool list = SSTab->currentIndex() == 0;
    for (QWidget *w : {static_cast<QWidget *>(lblSortare), static_cast<QWidget *>(cmdUp), static_cast<QWidget *>(cmdDown),
                       static_cast<QWidget *>(cmdPrint), static_cast<QWidget *>(cmdTiparire),
                       static_cast<QWidget *>(cmdCauta), static_cast<QWidget *>(cmdSterge)})
        w->setVisible(list);
    cmdAdauga->setVisible(!list);
    cmdModifica->setVisible(!list);
}

void frmComandaImport::cBound_AfterBound()
{
    // The currency checkbox and its combo follow whether the bound value picked a currency item.
    const bool hasCurrency = bID_Deviza->currentIndex() >= 0;
    chkDeviza->setChecked(hasCurrency);
    bID_Deviza->setEnabled(hasCurrency);
}

void frmComandaImport::cmdAdauga_Click()
{
    try {
        m_nou = true;
        clearShown();
        // A new order starts from no order: the members no box carries (the request line the order
        // shown came from) are emptied with the boxes, or the insert would take them over.
        for (const QString &name : m_comanda.propertyNames())
            if (name != QLatin1String("Pk") && !findChild<QWidget *>(QLatin1Char('b') + name))
                m_comanda.setProperty(name, Value(QString()));
        cboTipIntrare->setCurrentIndex(0);
        cboTipIntrare_Click();
        // The proposed number comes from getNewPK and stays editable in bNr.
        bNr->setText(QString::number(m_comanda.getNewPK()));
        bDataIntrare->setDate(QDate::currentDate());
        bUserName->setText(gUserName);
        bDataValidare->setText(DateUtil::toIso(QDateTime::currentDateTime()));
        // The agent is the user name in capitals. The case-insensitive check in selectCurrentRow
        // lets the same user change the order later.
        bAgent->setText(gUserName.toUpper());
        bValoareIntermediar->setText(QStringLiteral("0"));
        // A new order is the user's own: nothing of the order shown before locks it.
        for (QWidget *frame : {static_cast<QWidget *>(frmComanda), static_cast<QWidget *>(frmInchideComanda),
                               static_cast<QWidget *>(frmGenNC)})
            frame->setEnabled(true);
        lblClose->hide();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdAdauga_Click"), kWhere, 10);
    }
}

bool frmComandaImport::ValidareSalvare()
{
    // Every missing field is collected first, so one message lists them all, one per line.
    QStringList missing;
    if (bGreutate->text().isEmpty())
        missing << QStringLiteral("Trebuie sa precizati greutatea");
    if (bID_Beneficiar->currentIndex() < 0)
        missing << QStringLiteral("Trebuie sa precizati beneficiarul");
    if (bID_TipMarfa->currentIndex() < 0)
        missing << QStringLiteral("Trebuie sa precizati tip marfa");
    if (bNrColete->text().isEmpty())
        missing << QStringLiteral("Trebuie sa precizati nr colete");
    if (bValoare->text().isEmpty())
        missing << QStringLiteral("Trebuie sa precizati valoarea");
    if (missing.isEmpty())
        return true;
    MsgBox(missing.join(QStringLiteral("\r\n")), vbExclamation, QStringLiteral("Atentie..."));
    return false;
}

bool frmComandaImport::saveOrder()
{
    if (!ValidareSalvare())
        return false;
    // The boxes are copied into m_comanda before the write.
    m_comanda.Controls2Prop(this);
    bool saved = false;
    if (m_nou) {
        // A failed insert keeps m_nou set, so the next save tries the insert again.
        saved = m_comanda.Add(false);
        if (saved)
            m_nou = false;
    } else if (!m_comanda.Update(true)) {
        // A refused update reloads the order as stored, so the editor no longer shows the values
        // that were refused.
        reincarcaComanda();
        return false;
    } else {
        saved = true;
    }
    // The list is read again and stands on the saved order.
    RefreshLista(true);
    return saved;
}

void frmComandaImport::reincarcaComanda()
{
    try {
        RefreshLista(false);
        // If the order is still listed it is selected again; if the filter hides it or it no
        // longer exists, the first order is shown.
        if (moveQuietly(grdListaComenzi, QStringLiteral("ID_Comanda"), Value(m_comanda.Pk()), m_loadingRow))
            selectCurrentRow();
        else
            arataPrimaComanda();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("reincarcaComanda"), kWhere, 10);
    }
}

void frmComandaImport::arataPrimaComanda()
{
    LoadComandaByCriteria(kFirstOrder, {});
    // The list stands on the order the editor now shows; with none left, a new one is ready.
    if (m_boundRs.recordCount() == 0)
        cmdAdauga_Click();
    else if (moveQuietly(grdListaComenzi, QStringLiteral("ID_Comanda"), Value(m_comanda.Pk()), m_loadingRow))
        selectCurrentRow();
}

void frmComandaImport::cmdModifica_Click()
{
    // A box still holding a refused value blocks the save.
    if (m_checks->refused())
        return;
    try {
        saveOrder();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdModifica_Click"), kWhere, 10);
    }
}

// The request's number and line stand beside the bound boxes: they go with them, and the empty
// DVI date no longer shows the last order's date greyed.
void frmComandaImport::clearShown()
{
    // The binder exists only after the first load; without it there are no bound boxes to empty.
    if (cBound)
        cBound->Bound(true);
    txtNrCerereTransfer->clear();
    txtPozitie->clear();
    if (bDataDVI->isNull())
        bDataDVI->dateEdit()->setDate(Clock::today());
}

bool frmComandaImport::orderShown() const
{
    // Printing needs a stored order: a new order, or none at all (key 0), is refused with a
    // message.
    if (!m_nou && m_comanda.Pk() != 0)
        return true;
    MsgBoxEx(QStringLiteral("Trebuie sa selectati o comanda"), vbExclamation);
    return false;
}

void frmComandaImport::cmdSterge_Click()
{
    try {
        // A new order being typed, or none at all, leaves nothing to delete.
        if (m_nou || m_comanda.Pk() == 0)
            return;
        // Declined, the order stays as it is; refused, it stays shown as stored.
        bool renuntat = false;
        // renuntat is set when the user declined the delete; any other failure reloads the order
        // as stored.
        if (!m_comanda.Delete(&renuntat)) {
            if (!renuntat)
                reincarcaComanda();
            return;
        }
        m_nou = false;
        // After a delete the list is read again and the editor moves to the first remaining order,
        // or to a new one when none remain.
        RefreshLista(false);
        arataPrimaComanda();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, 10);
    }
}

bool frmComandaImport::ValidareNotaCalculatie()
{
    QStringList missing;
    // A note needs more fields than a save does, including the DVI number, DVI date and
    // intermediary agent. The missing ones are named in a single message, separated by commas.
    if (bValoare->text().isEmpty())
        missing << QStringLiteral("Valoare");
    if (bNrDVI->text().isEmpty())
        missing << QStringLiteral("Nr DVI");
    if (bNrColete->text().isEmpty())
        missing << QStringLiteral("Nr Colete");
    if (bID_TipMarfa->currentIndex() < 0)
        missing << QStringLiteral("Tip Marfa");
    if (bID_Beneficiar->currentIndex() < 0)
        missing << QStringLiteral("Beneficiar");
    if (bGreutate->text().isEmpty())
        missing << QStringLiteral("Greutate");
    if (bDataDVI->isNull())
        missing << QStringLiteral("Data DVI");
    if (bID_Agent->currentIndex() < 0)
        missing << QStringLiteral("Agent intermediar");
    if (missing.isEmpty())
        return true;
    MsgBox(QStringLiteral("Va rog completati: ") + missing.join(QLatin1Char(',')), vbExclamation);
    return false;
}

void frmComandaImport::cmdGenNT_Click()
{
    if (m_checks->refused())
        return;
    int line = 10;
    try {
        // Without a company currency no note is made; the configuration window opens instead.
        if (gDeviza.isEmpty()) {
            MsgBoxEx(QStringLiteral("Trebuie sa alegeti deviza din configurare"), vbInformation);
            WindowHost::open(QStringLiteral("frmParamSoc"), {}, OpenMode::SharedChild);
            return;
        }
        line = 20;
        // The note may not be dated before the order. An order from 10 March refuses a note from 9
        // March but accepts one from the same day.
        if (dtDataNC->date() < bDataIntrare->date()) {
            MsgBoxEx(QStringLiteral("Data Nota Calculatie trebuie sa fie mai mare sau egala decat data Comanda"), vbExclamation);
            return;
        }
        line = 30;
        const Value tarif = Module1::comboBoundValue(cboIDTarif);
        // The chosen tariff must be a number; an empty selection gives Null and is refused.
        if (tarif.isNull() || !tarif.isNumeric()) {
            MsgBoxEx(QStringLiteral("Va rog selectati un tarif!"), vbInformation);
            cboIDTarif->setFocus();
            return;
        }
        line = 40;
        if (!ValidareNotaCalculatie())
            return;
        line = 50;
        // A save that failed or was refused leaves the stored order as it was: no note from it.
        if (!saveOrder())
            return;
        line = 60;
        cBLLNotaCalculatie nota;
        nota.setID_Tarif(tarif.toInt());
        // The note is built from the stored order's key on the chosen date.
        const bool created = nota.AddFromComanda(m_comanda.Pk(), dtDataNC->date(), true);
        line = 70;
        if (created) {
            // After a note is created, the editor is emptied.
            clearShown();
            // The empty record's date is no date of this order: the cleared editor shows today.
            bDataIntrare->setDate(Clock::today());
        }
        RefreshLista(false);
        line = 80;
        // The note window reads NotaID and shows that note.
        WindowHost::open(QStringLiteral("frmNotaCalculatie"), {{QStringLiteral("NotaID"), nota.Pk()}}, OpenMode::NewChild);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdGenNT_Click"), kWhere, line);
    }
}

void frmComandaImport::cmdPrint_Click()
{
    try {
        if (!orderShown())
            return;
        // The transfer request number shown next to the order goes into the print data.
        const QString nrCerere = txtNrCerereTransfer->text();
        auto *dialog = new frmLstComandaImport(this);
        // The print window takes this window as its parent and receives the order's print rows.
        dialog->rs = m_comanda.getPrintInfo(nrCerere);
        dialog->show();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdPrint_Click"), kWhere, 10);
    }
}

void frmComandaImport::cmdTiparire_Click()
{
    try {
        DbGridPrintInfo &info = grdListaComenzi->printInfo();
        info.pageHeader = QStringLiteral("R A P O R T");
        QFont bold = font();
        bold.setBold(true);
        info.pageHeaderFont = bold;
        info.pageFooter = QStringLiteral("Editat de Vendral       \tPagina: \\p");
        info.keyColumns = QStringList{QStringLiteral("Nr")};   // on every page across
        DbGridStyle heading;
        heading.setFont(bold);
        heading.foreColor = Qt::black;
        heading.backColor = Qt::white;
        grdListaComenzi->setHeadingStyle(heading);
        DbGridStyle plain;
        plain.backColor = Qt::white;
        grdListaComenzi->setEvenRowStyle(plain);
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        // Only the rows selected in the list are printed, and only if the user accepts the printer
        // dialog.
        if (dialog.exec() == QDialog::Accepted)
            grdListaComenzi->printSelectedRows(&printer);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdTiparire_Click"), kWhere, 10);
    }
}

void frmComandaImport::cmdCauta_Click()
{
    try {
        // A search reads the list again under the current filter without moving it to the edited
        // order.
        RefreshLista(false);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdCauta_Click"), kWhere, 10);
    }
}

void frmComandaImport::chkDeviza_Click()
{
    bID_Deviza->setEnabled(chkDeviza->isChecked());
    // An unchecked box clears the currency choice, so a save stores no currency.
    if (!chkDeviza->isChecked())
        bID_Deviza->setCurrentIndex(-1);
}

void frmComandaImport::chkDevizaIntermediar_Click()
{
    // A checked box fills in the company currency; an unchecked one empties it.
    bID_DevizaIntermediar->setText(chkDevizaIntermediar->isChecked() ? gDeviza : QString());
}

void frmComandaImport::cboTipIntrare_Click()
{
    // The combo's text is turned into the "True" or "False" text of the hidden bound box.
    bIntrareDirecta->setText(cboTipIntrare->currentText() == QLatin1String("Directa") ? QStringLiteral("True")
                                                                                      : QStringLiteral("False"));
}

void frmComandaImport::closeWindow()
{
    OrderControls::closeWindow(this);
}
