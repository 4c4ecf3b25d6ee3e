/*
 * Shows partners in two tabs: a filterable list grid bound to the recordset that cBLLTerti::Lista
 * returns, and a detail sheet of eighteen indexed boxes plus a few extra controls for the grid's
 * current row. Grid moves and the navigation buttons call AfisareTert, which copies the row into
 * the boxes and keeps the grid's recordset and row as the snapshot that the save and delete calls
 * send to cBLLTerti. The hidden box 0 holds the shown code, and the add and save commands read it
 * to tell a stored partner from a new one. After every write the list is bound again, and
 * m_binding keeps the grid's handlers from redrawing the sheet meanwhile.
 */
#include "frmTerti.h"

#include "BusyCursor.h"
#include "DbGrid.h"
#include "LeaveValidator.h"
#include "MessagePresenter.h"
#include "Module1Widgets.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "Session.h"
#include "TvError.h"
#include "TypingLimit.h"
#include "UpperCaseValidator.h"
#include "WhereBuilder.h"
#include "cBLLTarif.h"
#include "cBLLTerti.h"
#include "extTDBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The form name that every handler passes to ErrorReport::report, together with the handler's own
// name.
const QString kWhere = QStringLiteral("Form frmTerti");

// Makes a named line edit. A limit of zero or less attaches no TypingLimit, so that box takes any
// length.
QLineEdit *box(QWidget *parent, const QString &name, int limit)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (limit > 0)
        new TypingLimit(e, limit);
    return e;
}

// A null field gives an empty string, so the box is blanked rather than filled with the display
// text of a null.
QString text(const Recordset &rs, const char *field)
{
    const Value v = rs.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toDisplayString();
}

}

frmTerti::frmTerti(QWidget *parent) : MasterdataWindow(parent)
{
    setObjectName(QStringLiteral("frmTerti"));
    setWindowTitle(QString());
    // Created before buildDetail, whose watch calls register the leave checks on it.
    m_leave = new LeaveValidator(this);

    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    auto *list = new QWidget(SSTab);
    auto *detail = new QWidget(SSTab);
    SSTab->addTab(list, QStringLiteral("Lista Terti"));
    SSTab->addTab(detail, QStringLiteral("Fisa Tert"));
    // buildList must run first: buildDetail ends by calling TDBGrid1->clearMark, so the grid has
    // to exist.
    buildList(list);
    buildDetail(detail);

    auto *main = new QVBoxLayout(this);
    main->addWidget(SSTab, 1);
    QWidget *strip = buttonStrip(main);
    cmdCauta = button(strip, QStringLiteral("cmdCauta"), QStringLiteral("Cautare"), QStyle::SP_FileDialogContentsView,
                      QStringLiteral("Cautare dupa conditiile stabilite mai sus"));
    cmdListare = button(strip, QStringLiteral("cmdListare"), QStringLiteral("Listare"), QStyle::SP_FileDialogDetailedView,
                        QStringLiteral("Listare linii selectate"));
    cmdSolduri = button(strip, QStringLiteral("cmdSolduri"), QStringLiteral("Solduri"), QStyle::SP_BrowserReload,
                        QStringLiteral("Calcul solduri terti"));
    cmdSterge = button(strip, QStringLiteral("cmdSterge"), QStringLiteral("Stergere"), QStyle::SP_TrashIcon,
                       QStringLiteral("Stergere linie selectata"));
    cmdAdauga = button(strip, QStringLiteral("cmdAdauga"), QStringLiteral("Adaugare"), QStyle::SP_FileIcon,
                       QStringLiteral("Creare tert nou"));
    cmdModifica = button(strip, QStringLiteral("cmdModifica"), QStringLiteral("Salvare"), QStyle::SP_DialogSaveButton,
                         QStringLiteral("Salvare modificari"));
    cmdIesire = button(strip, QStringLiteral("cmdIesire"), QStringLiteral("Iesire"), QStyle::SP_DialogCloseButton,
                       QStringLiteral("Inchidere fereastra"));

    connect(SSTab, &QTabWidget::currentChanged, this, &frmTerti::SSTab_Click);
    connect(cmdCauta, &QPushButton::clicked, this, &frmTerti::cmdCauta_Click);
    connect(cmdListare, &QPushButton::clicked, this, &frmTerti::cmdListare_Click);
    connect(cmdSolduri, &QPushButton::clicked, this, &frmTerti::cmdSolduri_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmTerti::cmdSterge_Click);
    connect(cmdAdauga, &QPushButton::clicked, this, &frmTerti::cmdAdauga_Click);
    connect(cmdModifica, &QPushButton::clicked, this, &frmTerti::cmdModifica_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &frmTerti::closeWindow);
    // The row is set only when the list has rows. AfisareTert then shows that row, or leaves boxes
    // 1 to 17 empty when there is none.
    connect(cmdFirst, &QPushButton::clicked, this, [this] {
        if (TDBGrid1->rowCount() > 0)
            TDBGrid1->setRow(0);
        AfisareTert();
    });
    connect(cmdLast, &QPushButton::clicked, this, [this] {
        if (TDBGrid1->rowCount() > 0)
            TDBGrid1->setRow(TDBGrid1->rowCount() - 1);
        AfisareTert();
    });
    // PozitionareButoane only moves the row, or warns at either end; the explicit AfisareTert that
    // follows fills the sheet.
    connect(cmdNext, &QPushButton::clicked, this, [this] { PozitionareButoane(true); AfisareTert(); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { PozitionareButoane(false); AfisareTert(); });

    // Form_Load binds and fills the controls. SSTab_Click then sets the buttons for tab 0: search,
    // list, delete and balances visible, add and save hidden.
    Form_Load();
    SSTab_Click();
}

void frmTerti::buildList(QWidget *tab)
{
    // The filter editor above the grid. Its where clause is read again by search, save, delete and
    // reload, so those lists keep the user's filter.
    m_whereBuilder = new WhereBuilder(tab);
    m_whereBuilder->setObjectName(QStringLiteral("WhereBuilder"));
    TDBGrid1 = listGrid(tab, QStringLiteral("Aduceti aici, cu drag/drop numele coloanei dupa care doriti sa se faca gruparea."));
    m_whereBuilder->setCaptionGrid(TDBGrid1);
    m_sort = sorterFor(TDBGrid1);
    lblRecCount = new QLabel(tab);
    lblRecCount->setObjectName(QStringLiteral("lblRecCount"));
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Nr. Terti:"), tab));
    count->addWidget(lblRecCount);
    count->addStretch(1);
    auto *l = new QVBoxLayout(tab);
    l->addWidget(m_whereBuilder);
    l->addWidget(TDBGrid1, 1);
    l->addLayout(count);
    // Runs only when the row really changed and no rebinding is in progress; see
    // TDBGrid1_RowColChange.
    connect(TDBGrid1, &DbGrid::rowColChange, this, &frmTerti::TDBGrid1_RowColChange);
    // A click on the row already current selects it without moving.
    connect(TDBGrid1, &DbGrid::selChange, this, [this] {
        if (!m_binding && !TDBGrid1->selBookmarks().isEmpty())
            AfisareTert();
    });
}

void frmTerti::buildDetail(QWidget *tab)
{
    // Each entry is the typing limit of the box with the same index. A zero (box 0) leaves a box
    // unlimited, and box 2 takes a single letter.
    const int limits[18] = {0, 40, 1, 14, 35, 10, 35, 35, 20, 15, 15, 30, 35, 10, 35, 35, 35, 30};
    for (int i = 0; i < 18; ++i) {
        // Box 11 is the e-mail box, so it is the one left without the upper-case validator.
        txtFields[size_t(i)] = box(tab, QStringLiteral("txtFields%1").arg(i), limits[i]);
        // Every box but the e-mail takes its letters in upper case.
        if (i != 11)
            txtFields[size_t(i)]->setValidator(new UpperCaseValidator(txtFields[size_t(i)]));
    }
    // Box 0 stays hidden. It holds the code of the partner shown, or nothing when the sheet holds
    // a new one.
    txtFields[0]->hide();
    // Box 2 holds the kind letter and is read-only. It is set from cboTip or from the row, never
    // typed.
    txtFields[2]->setReadOnly(true);
    cboTip = new QComboBox(tab);
    cboTip->setObjectName(QStringLiteral("cboTip"));
    cboTip->addItems({QStringLiteral("C - Client"), QStringLiteral("F - Furnizor"), QStringLiteral("M - Mixt")});
    txtCodTert = box(tab, QStringLiteral("txtCodTert"), 20);
    txtCodTertAuxiliar = box(tab, QStringLiteral("txtCodTertAuxiliar"), 0);
    cboIDTarif = new QComboBox(tab);
    cboIDTarif->setObjectName(QStringLiteral("cboIDTarif"));
    TextCT = box(tab, QStringLiteral("TextCT"), 4);
    TextCT->setToolTip(QStringLiteral("Cod de tara, max 4 caractere"));
    TextCT->setText(QStringLiteral("RO"));
    txtRegComert = box(tab, QStringLiteral("txtRegComert"), 0);
    txtJudet = box(tab, QStringLiteral("txtJudet"), 0);
    chkPlatesteTVA = new QCheckBox(QStringLiteral("Plateste TVA"), tab);
    chkPlatesteTVA->setObjectName(QStringLiteral("chkPlatesteTVA"));
    chkPlatesteTVA->setChecked(true);

    auto *general = new QGroupBox(QStringLiteral("Informatii generale"), tab);
    auto *g = new QGridLayout(general);
    // The caption and control pairs fill the grid two to a row, in this order. The entry with an
    // empty caption puts the kind letter box next to cboTip.
    const std::pair<const char *, QWidget *> generalRows[] = {
        {"Nume", txtFields[1]}, {"Tip", cboTip}, {"", txtFields[2]}, {"Cod", txtCodTert},
        {"Cod Auxiliar", txtCodTertAuxiliar}, {"Tarif", cboIDTarif}, {"Contact", txtFields[8]},
        {"Telefon", txtFields[9]}, {"Fax", txtFields[10]}, {"CT", TextCT}, {"Cod fiscal", txtFields[3]},
        {"Reg. Comert", txtRegComert}, {"E-mail", txtFields[11]}, {"Banca", txtFields[16]},
        {"Cont bancar", txtFields[17]}};
    int r = 0;
    for (const auto &[caption, control] : generalRows) {
        auto *label = new QLabel(QString::fromLatin1(caption), general);
        label->setBuddy(control);
        // Pair r goes to grid row r/2, its label in column (r%2)*2 and its control just right of
        // it. For example "Cod" (r=3) lands in row 1, columns 2 and 3.
        g->addWidget(label, r / 2, (r % 2) * 2);
        g->addWidget(control, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    // After 15 pairs r is 15, so the check box sits in row 8, just below the last pair's row 7.
    g->addWidget(chkPlatesteTVA, r / 2 + 1, 0, 1, 2);

    // Builds an address frame. A null control skips both its label and its grid row, which is why
    // the delivery frame has no county line.
    auto address = [tab](const QString &title, const std::array<QWidget *, 5> &controls) {
        auto *frame = new QGroupBox(title, tab);
        auto *a = new QGridLayout(frame);
        const char *captions[] = {"Adresa ", "Cod postal", "Oras", "Tara", "Judet"};
        for (int i = 0; i < 5; ++i) {
            if (!controls[size_t(i)])
                continue;
            auto *label = new QLabel(QString::fromLatin1(captions[i]), frame);
            label->setBuddy(controls[size_t(i)]);
            a->addWidget(label, i, 0);
            a->addWidget(controls[size_t(i)], i, 1);
        }
        return frame;
    };
    QGroupBox *billing = address(QStringLiteral("Facturare"), {txtFields[4], txtFields[5], txtFields[6], txtFields[7], txtJudet});
    QGroupBox *delivery = address(QStringLiteral("Livrare"), {txtFields[12], txtFields[13], txtFields[14], txtFields[15], nullptr});

    auto *nav = new QGroupBox(QStringLiteral("Navigare"), tab);
    auto *n = new QHBoxLayout(nav);
    auto navButton = [nav, n](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, nav);
        b->setObjectName(name);
        n->addWidget(b);
        return b;
    };
    cmdFirst = navButton(QStringLiteral("cmdFirst"), QStringLiteral("Primul"));
    cmdPrev = navButton(QStringLiteral("cmdPrev"), QStringLiteral("Precedentul "));
    cmdNext = navButton(QStringLiteral("cmdNext"), QStringLiteral("Urmatorul"));
    cmdLast = navButton(QStringLiteral("cmdLast"), QStringLiteral("Ultimul "));

    auto *l = new QGridLayout(tab);
    l->addWidget(general, 0, 0, 2, 1);
    l->addWidget(billing, 0, 1);
    l->addWidget(delivery, 1, 1);
    l->addWidget(nav, 2, 0, 1, 2);
    l->addWidget(txtFields[0], 3, 0);
    l->setRowStretch(4, 1);

    // On leaving box 2, only exactly C, F or M is accepted. Anything else is reported, the box is
    // emptied and the leave is refused.
    m_leave->watch(txtFields[2], [this] {
        const QString t = txtFields[2]->text();
        if (t.trimmed().isEmpty() || !QStringList{QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("M")}.contains(t)) {
            MsgBoxEx(QStringLiteral("Va rugam completati C (de la Client)sau F (de la Furnizor) sau M (de la Mixt - client si furnizor) !"),
                     vbCritical);
            txtFields[2]->clear();
            return false;
        }
        return true;
    });
    // Leaving cboTip with nothing chosen is refused. Otherwise the first letter of the item ("C -
    // Client" gives C) goes into box 2.
    m_leave->watch(cboTip, [this] {
        if (cboTip->currentIndex() < 0) {
            MsgBoxEx(QStringLiteral("Trebuie sa alegeti tipul de tert!"), vbExclamation);
            return false;
        }
        txtFields[2]->setText(cboTip->currentText().left(1));
        return true;
    });
    // Country code and trade register number are made upper case on leave, and the leave is never
    // refused.
    for (QLineEdit *e : {TextCT, txtRegComert})
        m_leave->watch(e, [e] {
            e->setText(e->text().toUpper());
            return true;
        });
    // An empty auxiliary code passes. Any other text must parse as a number in the user's locale.
    m_leave->watch(txtCodTertAuxiliar, [this] {
        double d = 0;
        const QString t = txtCodTertAuxiliar->text().trimmed();
        if (t.isEmpty() || VbMath::parseLocaleNumber(t, &d))
            return true;
        MsgBoxEx(QStringLiteral("Trebuie sa precizati o valoare numerica!"), vbExclamation, QStringLiteral("Atentie"));
        return false;
    });
    // Keeps box 2 in step whenever the kind is changed from code or by the user; index -1 leaves
    // the letter as it was.
    connect(cboTip, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            txtFields[2]->setText(cboTip->itemText(i).left(1));
    });
    // A fresh sheet starts as kind C, matching the first item of cboTip.
    txtFields[2]->setText(QStringLiteral("C"));    // The list marks none of its rows: none is the one being typed.
    TDBGrid1->clearMark();
}

// Errors are reported, not thrown, so the window opens with whatever got loaded before the
// failure.
void frmTerti::Form_Load()
{
    BusyCursor busy;
    try {
        bindList(cBLLTerti::Lista(), true);
        // The filter editor uses its own connection. The base query, limited to one row, only
        // gives it the table's column names.
        m_whereBuilder->setConnection(Connection::openConnectionString(gConnectionString));
        m_whereBuilder->setBaseSql(QStringLiteral("SELECT * FROM KO_TER LIMIT 1"));
        m_whereBuilder->loadFields();
        WhereFields &f = m_whereBuilder->fields();
        const std::pair<const char *, const char *> captions[] = {
            {"CodVechi", "CODTERTAUX"}, {"AD", "ADRESA FACTURARE"}, {"CP", "CP FACTURARE"}, {"ADL", "LOCALITATE"},
            {"RegCom", "REG. COMERT"}, {"CPL", "CP LIVRARE"}, {"OrasL", "ORAS LIVRARE"}, {"TaraL", "TARA LIVRARE"}};
        // Only names that the loaded fields contain are renamed.
        for (const auto &[name, caption] : captions)
            if (f.contains(QString::fromLatin1(name)))
                f.item(QString::fromLatin1(name)).caption = QString::fromLatin1(caption);
        // The other fields are offered by readable names too, not by their columns'.
        const std::pair<const char *, const char *> readable[] = {
            {"COD", "COD"}, {"NUME", "DENUMIRE"}, {"TIP", "TIP"}, {"CODFISCAL", "COD FISCAL"}, {"ORAS", "ORAS FACTURARE"},
            {"TARA", "TARA FACTURARE"}, {"TELEFON", "TELEFON"}, {"FAX", "FAX"}, {"EMAIL", "E-MAIL"}, {"BANCA", "BANCA"},
            {"CONTBANCAR", "CONT BANCAR"}, {"NUMEDELEGAT", "NUME DELEGAT"}, {"ACTIDENT", "ACT IDENTITATE DELEGAT"},
            {"SOLD", "SOLD"}, {"CodTert", "COD TERT"}, {"Judet", "JUDET"}, {"PlatesteTVA", "PLATITOR TVA"},
            {"CT", "COD TARA"}};
        for (const auto &[name, caption] : readable)
            f.captionIfRaw(QString::fromLatin1(name), QString::fromLatin1(caption));
        // These columns are taken off the list of fields the user can filter on.
        for (const char *name : {"AD3", "CreditAC", "TotalDAT", "Utilizabil", "Reprez", "ProcPen", "Familie", "ID_Tarif",
                                 "ID_Angajator"})
            f.remove(QString::fromLatin1(name));
        m_whereBuilder->refresh();
        // The tariff combo lists the open tariffs by their notes and is bound to ID_Tarif.
        // AfisareTert selects the row's tariff in it through that bound value.
        Module1::LoadDataCombo(cboIDTarif, &cBLLTarif::TarifeDeschise, QStringLiteral("Observatii"), QStringLiteral("ID_Tarif"));
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, 0);
    }
}

// m_binding is raised for the whole rebinding, so row changes the grid reports meanwhile do not
// redraw the sheet.
void frmTerti::bindList(const Recordset &rs, bool count)
{
    m_binding = true;
    // datPrimaryRS keeps the recordset that the grid shows. AfisareTert clones it to read the
    // current row.
    datPrimaryRS = rs;
    TDBGrid1->setDataSource(datPrimaryRS);
    const std::pair<const char *, const char *> captions[] = {
        {"COD", "Cod"}, {"NUME", "Denumire"}, {"TIP", "Tip"}, {"CodTert", "Cod Tert"}, {"CodVechi", "Cod Tert Auxialiar"},
        {"CT", "CT"}, {"CODFISCAL", "Cod fiscal"}, {"Judet", "Judet"}, {"RegCom", "Reg. Comert"},
        {"AD", "Adresa facturare"}, {"CP", "CP facturare"}, {"ORAS", "Oras facturare"}, {"TARA", "Tara facturare"},
        {"REPREZ", "Persoana de contact"}, {"TELEFON", "Telefon"}, {"FAX", "Fax"}, {"EMAIL", "E-mail"},
        {"ADL", "Adresa livrare"}, {"CPL", "CP livrare"}, {"ORASL", "Oras livrare"}, {"TARAL", "Tara livrare"},
        {"BANCA", "Banca"}, {"CONTBANCAR", "Cont bancar"}, {"SOLD", "Sold"}};
    for (const auto &[field, caption] : captions)
        TDBGrid1->column(QString::fromLatin1(field)).setCaption(QString::fromLatin1(caption));
    TDBGrid1->column(QStringLiteral("SOLD")).setNumberFormat(QStringLiteral("Standard"));
    TDBGrid1->column(QStringLiteral("ID_Tarif")).setVisible(false);
    TDBGrid1->column(QStringLiteral("PlatesteTVA")).setVisible(false);
    // With count false the label keeps its earlier number. Add, save, delete and balances all pass
    // false.
    if (count)
        lblRecCount->setText(QString::number(datPrimaryRS.recordCount()));
    m_binding = false;
}

// Scans the grid rows in order for the first one whose COD equals cod and moves to it. It returns
// false, leaving the row where it was, when none matches.
bool frmTerti::selectCode(qint32 cod)
{
    const int col = TDBGrid1->column(QStringLiteral("COD")).index();
    for (int row = 0; row < TDBGrid1->rowCount(); ++row)
        if (TDBGrid1->recordsetModel()->value(row, col).toInt() == cod) {
            TDBGrid1->setRow(row);
            return true;
        }
    return false;
}

// Index 1 is the detail tab. There only add and save are shown, and on the list tab only the four
// list commands.
void frmTerti::SSTab_Click()
{
    const bool detail = SSTab->currentIndex() == 1;
    cmdAdauga->setVisible(detail);
    cmdModifica->setVisible(detail);
    for (QPushButton *b : {cmdListare, cmdSterge, cmdCauta, cmdSolduri})
        b->setVisible(!detail);
}

// lastRow is the row before the move; staying on the same row redraws nothing.
void frmTerti::TDBGrid1_RowColChange(int lastRow)
{
    if (!m_binding && lastRow != TDBGrid1->row())
        AfisareTert();
}

// Boxes 1 to 17 and the snapshot are cleared first, so a missing row or a null COD leaves an empty
// sheet and no snapshot for save. Box 0 is not cleared here.
void frmTerti::AfisareTert()
{
    try {
        for (int i = 1; i < 18; ++i)
            txtFields[size_t(i)]->clear();
        m_afisat = Recordset();
        m_randAfisat = -1;
        const int row = TDBGrid1->row();
        if (row < 0 || row >= TDBGrid1->rowCount())
            return;
        // A clone placed on the grid's bookmark reads the row without moving datPrimaryRS.
        Recordset rs = datPrimaryRS.clone();
        rs.setBookmark(TDBGrid1->bookmark());
        const Value cod = rs.value(QStringLiteral("COD"));
        if (cod.isNull())
            return;
        // The grid's recordset and row become the snapshot that cmdModifica hands to
        // cBLLTerti::Salveaza.
        m_afisat = TDBGrid1->recordset();
        m_randAfisat = row;
        // Campuri gives the 18 field names in box order, so field i fills box i, and box 0 gets
        // the code.
        const QStringList &campuri = cBLLTerti::Campuri();
        for (int i = 0; i < 18; ++i) {
            const Value v = rs.value(campuri.at(i));
            if (!v.isNull())
                txtFields[size_t(i)]->setText(v.toDisplayString());
        }
        TextCT->setText(text(rs, "CT"));
        txtCodTert->setText(text(rs, "CodTert"));
        txtRegComert->setText(text(rs, "RegCom"));
        txtJudet->setText(text(rs, "Judet"));
        txtCodTertAuxiliar->setText(text(rs, "CodVechi"));
        const Value pay = rs.value(QStringLiteral("PlatesteTVA"));
        chkPlatesteTVA->setChecked(!pay.isNull() && pay.toBool());
        // A tariff the combo does not list leaves the combo with nothing chosen.
        if (!Module1::setComboBoundValue(cboIDTarif, rs.value(QStringLiteral("ID_Tarif"))))
            cboIDTarif->setCurrentIndex(-1);
        // A kind letter other than C, F or M leaves cboTip on whatever item it showed before.
        const int kind = QStringList{QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("M")}.indexOf(txtFields[2]->text());
        if (kind >= 0)
            cboTip->setCurrentIndex(kind);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("AfisareTert"), kWhere, 0);
    }
}

// Only moves the row. For example, going back from row 0 gives next = -1, so the "primul" message
// is shown and nothing moves.
void frmTerti::PozitionareButoane(bool forward)
{
    try {
        const int row = TDBGrid1->row();
        const int next = forward ? row + 1 : row - 1;
        if (row < 0 || row >= TDBGrid1->rowCount() || next < 0 || next >= TDBGrid1->rowCount()) {
            MsgBoxEx(QStringLiteral("Sunteti pozitionat pe ") + (forward ? QStringLiteral("ultimul ") : QStringLiteral("primul "))
                         + QStringLiteral(" tert!"),
                     vbExclamation);
            return;
        }
        TDBGrid1->setRow(next);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("PozitionareButoane"), kWhere, 0);
    }
}

void frmTerti::cmdCauta_Click()
{
    try {
        // The list is bound again with the filter's SQL and parameters. A failure shows its short
        // text and keeps the old list.
        const BoundWhere where = m_whereBuilder->whereClause();
        bindList(cBLLTerti::Lista(where.sql, where.params), true);
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::shortText(e), vbCritical,
                 QStringLiteral("Cautare"));
    }
}

// Gathers the sheet into the record the business layer writes. Trade register number and country
// code are made upper case again here, in case a box was never left.
TertDetaliu frmTerti::detaliu() const
{
    TertDetaliu t;
    for (int i = 0; i < 18; ++i)
        t.Campuri[size_t(i)] = txtFields[size_t(i)]->text();
    t.CodTert = txtCodTert->text();
    t.RegCom = txtRegComert->text().toUpper();
    t.Judet = txtJudet->text();
    t.CodVechi = txtCodTertAuxiliar->text();
    t.CT = TextCT->text().toUpper();
    t.PlatesteTVA = chkPlatesteTVA->isChecked();
    t.ID_Tarif = Module1::comboBoundValue(cboIDTarif);
    return t;
}

void frmTerti::cmdAdauga_Click()
{
    try {
        // A filled box 0 means a stored partner is shown. The first click then only empties the
        // sheet, and the next click adds what was typed.
        if (!txtFields[0]->text().isEmpty()) {
            CurataCampuri();
        } else {
            qint32 cod = 0;
            const BllResult r = cBLLTerti::Adauga(detaliu(), &cod);
            if (r) {
                // The list is bound again without the filter, so the new partner is in it to be
                // selected. The sheet is then emptied for the next one.
                bindList(cBLLTerti::Lista(), false);
                selectCode(cod);
                CurataCampuri();
            } else {
                // The typed partner, its kind included, stays on screen to be corrected.
                refuse(r);
                return;
            }
        }
        // Index 0 is "C - Client", whose change handler also sets the kind letter.
        cboTip->setCurrentIndex(0);
        txtFields[1]->setFocus();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdAdauga_Click"), kWhere, 0);
    }
}

void frmTerti::cmdModifica_Click()
{
    // With no code in box 0 nothing stored is shown, so there is nothing to save.
    if (txtFields[0]->text().isEmpty())
        return;
    try {
        const qint32 cod = txtFields[0]->text().toInt();
        // The snapshot taken by AfisareTert goes with the code, so the business layer can compare
        // it with what is stored now.
        const BllResult r = cBLLTerti::Salveaza(cod, detaliu(), m_afisat, m_randAfisat);
        if (!r) {
            refuse(r);
            // Only a refusal caused by a change made elsewhere reloads; other refusals keep the
            // typed values on screen.
            if (schimbatLaAltaStatie(r))
                reincarca(cod);
            return;
        }
        reincarca(cod);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdModifica_Click"), kWhere, 0);
    }
}

// Binds the filtered list again and shows the partner with that code, or empties the sheet when
// the filter or a delete has dropped it.
void frmTerti::reincarca(qint32 cod)
{
    const BoundWhere where = m_whereBuilder->whereClause();
    bindList(cBLLTerti::Lista(where.sql, where.params), false);
    // Selection happens under m_binding so the move does not show the row; the explicit
    // AfisareTert below does it once.
    m_binding = true;
    const bool gasit = selectCode(cod);
    m_binding = false;
    if (gasit)
        AfisareTert();
    else
        CurataCampuri();
}

void frmTerti::cmdSterge_Click()
{
    try {
        const int row = TDBGrid1->row();
        if (row < 0 || row >= TDBGrid1->rowCount())
            return;
        // The code is read from the grid's current row, not from box 0, so the delete acts on the
        // list row even when the sheet shows something else.
        const Value cod = TDBGrid1->column(QStringLiteral("COD")).value();
        if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti societatea : ") + cod.toDisplayString()
                         + QStringLiteral(" ?"),
                     vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
            != vbYes)
            return;
        // The grid's recordset and row are passed with the code, as the save passes its snapshot.
        const BllResult r = cBLLTerti::Sterge(cod.toInt(), TDBGrid1->recordset(), row);
        if (!r) {
            refuse(r);
            // The list shows the partners as they are now stored.
            if (schimbatLaAltaStatie(r))
                reincarca(cod.toInt());
            return;
        }
        // After a delete the filtered list is bound again, and the sheet is emptied because the
        // partner it may have shown is gone.
        const BoundWhere where = m_whereBuilder->whereClause();
        bindList(cBLLTerti::Lista(where.sql, where.params), false);
        CurataCampuri();
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e), vbOKOnly,
               QStringLiteral("Stergere"));
    }
}

void frmTerti::cmdSolduri_Click()
{
    // The two steps have separate handlers. A failed calculation is shown and the list is not
    // reloaded; a failed reload is only reported.
    BusyCursor busy;
    try {
        cBLLTerti::CalculSolduri();
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::descriptionOf(e), vbCritical, QStringLiteral("cmdActualizare"));
        return;
    }
    try {
        // Reloaded without the filter, so the new balances show for every partner.
        bindList(cBLLTerti::Lista(), false);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSolduri_Click"), kWhere, 0);
    }
}

void frmTerti::cmdListare_Click()
{
    // The grid is prepared for printing, a header and footer are set, and only the selected rows
    // are printed.
    whiteForPrint(TDBGrid1);
    DbGridPrintInfo &info = TDBGrid1->printInfo();
    info.pageHeader = QStringLiteral("R A P O R T");
    info.pageHeaderFont.setBold(true);
    info.repeatColumnHeaders = true;
    info.pageFooter = QStringLiteral("Editat de Vendral       \tPagina: \\p");
    info.keyColumns = QStringList{QStringLiteral("COD"), QStringLiteral("NUME")};   // on every page across
    printSelectedRows(TDBGrid1);
}

// Empties every box including box 0, so the next add click writes a new partner instead of first
// clearing. The snapshot is also dropped, so nothing stale goes to a save.
void frmTerti::CurataCampuri()
{
    m_afisat = Recordset();
    m_randAfisat = -1;
    for (QLineEdit *e : txtFields)
        e->clear();
    for (QLineEdit *e : {txtCodTert, txtJudet, txtRegComert, TextCT, txtCodTertAuxiliar})
        e->clear();
    // The kind letter is reset to C, but cboTip is left as it was; cmdAdauga sets it back to index
    // 0 itself.
    txtFields[2]->setText(QStringLiteral("C"));
}
