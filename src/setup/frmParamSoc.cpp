/*
 * Edits the company parameters on five tabs, each tab's fields tied to one of the parameter rows
 * ParamSoc::deschide returns. Form_Load reads the rows, binds the Societate, Exercitiu, Conturi
 * and Comisionari pages through cBoundForm, and fills the account, journal and currency combos; a
 * user's pick in one of these combos writes its code straight into its row. Plain edits are named
 * "b" plus a column, which maps each field back to its column, and LeaveValidator checks numbers,
 * the VAT-payer flag and the dates as focus leaves them. Salvare saves only the current tab: it
 * copies the changed fields into that tab's row, writes it with ParamSoc::scrie and reloads the
 * session's parameters, while a conflict refusal from the store reloads the window.
 */
#include "frmParamSoc.h"


#include "BusyCursor.h"
#include "Connection.h"
#include "DataError.h"
#include "DbGrid.h"
#include "ListGrids.h"
#include "LeaveValidator.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Params.h"
#include "Module1Widgets.h"
#include "NullableDateEdit.h"
#include "ParamSoc.h"
#include "Rounding.h"
#include "Session.h"
#include "TabelSetup.h"
#include "TvError.h"
#include "TypingLimit.h"
#include "cBoundForm.h"
#include "WindowBorder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kForm = QStringLiteral("Form frmParamSoc");

// IFNULL keeps an account without a title listed: CONT 401 with a null TITLU reads "401-" instead
// of a null text, since concatenating with NULL yields NULL. The list shows CONT_TITLU and binds
// CONT.
const char *const kAccountListSql =
    "SELECT CONT, CONT || '-' || IFNULL(TITLU, '') AS CONT_TITLU FROM KO_PC ORDER BY CONT";
const char *const kAccountTextSql = "SELECT CONT || '-' || IFNULL(TITLU, '') AS CONT_TITLU FROM KO_PC WHERE CONT = ?";
// Only journals of kinds C, V and D are offered; kJournalTextSql has no such filter, so showCode
// can still name a stored journal of another kind.
const char *const kJournalListSql =
    "SELECT COD, COD || '-' || IFNULL(TITLU, '') AS COD_TITLU FROM KO_JUR WHERE TIP IN ('C', 'V', 'D') ORDER BY COD";
const char *const kJournalTextSql = "SELECT COD || '-' || IFNULL(TITLU, '') AS COD_TITLU FROM KO_JUR WHERE COD = ?";

// A null value, an empty one or an empty string all count as blank, so the loads and the
// comparisons in putControls treat them alike.
bool isBlank(const Value &v)
{
    return v.isNull() || v.isEmpty() || (v.isString() && v.toString().isEmpty());
}

// Whether the text holds only letters and signs ("string": no digit) or only digits ("numar");
// both hold for an empty text.


QString textOf(const Value &v)
{
    return isBlank(v) ? QString() : v.toString();
}

QLabel *boldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QLabel *wrappedLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

}

frmParamSoc::frmParamSoc(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmParamSoc"));
    setWindowTitle(QStringLiteral("Parametri societate"));
    WindowBorder::setFixed(this);
    // Created before the pages, since buildSocietate and boundDate register their checks with it
    // while they build.
    m_leave = new LeaveValidator(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabParametri"));
    // The page order must match the Tab indices used with m_pages and m_tabs, TabSocietate first;
    // the captions below are paired with the pages by position.
    m_pages = {buildSocietate(), buildExercitiu(), buildConturi(), buildJurnale(), buildComisionari()};
    const QStringList captions{QStringLiteral("Societate"), QStringLiteral("Exercitiu"), QStringLiteral("Conturi"),
                               QStringLiteral("Jurnale"), QStringLiteral("Comisionari Vamali")};
    for (int i = 0; i < m_pages.size(); ++i)
        m_tabs->addTab(m_pages.at(i), captions.at(i));

    m_cmdSalvare = new QPushButton(QStringLiteral("&Salvare"), this);
    m_cmdSalvare->setObjectName(QStringLiteral("cmdSalvare"));
    m_cmdIesire = new QPushButton(QStringLiteral("&Iesire"), this);
    m_cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    connect(m_cmdSalvare, &QPushButton::clicked, this, &frmParamSoc::cmdSalvare_Click);
    // Iesire goes through close, so closeEvent runs for it as for any other close.
    connect(m_cmdIesire, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdSalvare);
    buttons->addWidget(m_cmdIesire);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // The window takes its layout's size and cannot be resized; the hidden number ranges take no
    // room.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Loads last, once every page, combo and grid it fills has been built.
    Form_Load();
}

frmParamSoc::~frmParamSoc() = default;

QLineEdit *frmParamSoc::boundEdit(const QString &column, int maxLength)
{
    auto *edit = new QLineEdit;
    // The "b" prefix is how buildSocietate finds the edits by column and how putControls, dropping
    // the first character, maps each control back to its column: "bCAPSOC" is column CAPSOC.
    edit->setObjectName(QLatin1Char('b') + column);
    // A maxLength of 0 or less sets no typing limit, as the names on the Comisionari page use.
    if (maxLength > 0)
        new TypingLimit(edit, maxLength);
    return edit;
}

NullableDateEdit *frmParamSoc::boundDate(const QString &column)
{
    auto *picker = new NullableDateEdit;
    picker->setObjectName(QLatin1Char('b') + column);
    picker->dateEdit()->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cBoundForm::setTag(picker, QStringLiteral("Value"));
    // Each date is checked as focus leaves it, against the whole exercise as typed, through
    // checkDateLeft.
    m_leave->watch(picker, [this, picker] { return checkDateLeft(picker); });
    return picker;
}

QComboBox *frmParamSoc::codeCombo(const QString &column)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("dc") + column);
    // Being editable lets showCode show a title that is not among the items; NoInsert keeps typed
    // text from becoming an item.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(30);
    // Form_Load reads this property back to find the field whose stored code the box shows.
    combo->setProperty("column", column);
    return combo;
}

QWidget *frmParamSoc::buildSocietate()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabSocietate"));

    auto *layout = new QVBoxLayout(page);
    auto *identity = new QGridLayout;
    // The grid is added to the page's layout before its widgets, so each edit becomes a child of
    // the page at once and the findChild calls below can reach it.
    layout->addLayout(identity);
    struct Box { const char *caption; const char *column; int max; };
    static const Box boxes[] = {
        {"Denumire", "DENUMIRE", 35}, {"Tip", "TIP", 4}, {"Nr.Reg.Comert", "NREGCOM", 30},
        {"Cod fiscal", "CODFISCAL", 14}, {"Capital social", "CAPSOC", 20}, {"Fp", "FP", 4},
        {"Cod CAEN", "RAMURA", 4}, {"Platitor TVA", "PLATITVA", 1}, {"Cont", "CONTBANCAR", 30},
        {"Banca", "BANCA", 35}};
    int i = 0;
    for (const Box &b : boxes) {
        // Two fields per row: the field at index i goes to row i/2, with its label at column
        // (i%2)*2 and its edit next to it. Cod fiscal, i = 3, lands at row 1, label column 2, edit
        // column 3.
        identity->addWidget(new QLabel(QString::fromLatin1(b.caption)), i / 2, (i % 2) * 2);
        identity->addWidget(boundEdit(QString::fromLatin1(b.column), b.max), i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    m_denumire = page->findChild<QLineEdit *>(QStringLiteral("bDENUMIRE"));
    m_capsoc = page->findChild<QLineEdit *>(QStringLiteral("bCAPSOC"));
    m_fp = page->findChild<QLineEdit *>(QStringLiteral("bFP"));
    m_ramura = page->findChild<QLineEdit *>(QStringLiteral("bRAMURA"));
    m_platitva = page->findChild<QLineEdit *>(QStringLiteral("bPLATITVA"));
    m_leave->watch(m_capsoc, [this] {
        return checkNumeric(m_capsoc, QStringLiteral("Va rugam introduceti o valoare numerica pentru capitalul social !"));
    });
    m_leave->watch(m_fp, [this] {
        return checkNumeric(m_fp, QStringLiteral("Va rugam introduceti o valoare numerica pentru forma de proprietate !"));
    });
    m_leave->watch(m_ramura, [this] {
        return checkNumeric(m_ramura, QStringLiteral("Va rugam introduceti o valoare numerica pentru codul CAEN !"));
    });
    // PLATITVA takes only D, N or nothing, in either case; checkPlatitorTva rewrites it in
    // capitals.
    m_leave->watch(m_platitva, [this] { return checkPlatitorTva(); });

    auto address = [this](const QString &title, const QString &digit, const QString &name) {
        auto *frame = new QGroupBox(title);
        frame->setObjectName(name);
        auto *grid = new QGridLayout(frame);
        struct Field { const char *caption; const char *column; int max; };
        static const Field fields[] = {
            {"Strada", "STRADA", 30}, {"Nr.", "NR", 4}, {"Bl.", "BLOC", 4}, {"Ap.", "AP", 4},
            {"Oras", "ORAS", 35}, {"Judet", "JUDET", 2}, {"Cod postal", "CODPOSTAL", 10},
            {"Telefon", "TELEFON", 15}, {"Fax", "FAX", 15}, {"E-mail", "EMAIL", 30}};
        int n = 0;
        for (const Field &f : fields) {
            grid->addWidget(new QLabel(QString::fromLatin1(f.caption)), n / 2, (n % 2) * 2);
            // The digit makes the column of each address: "1" gives STRADA1 for the seat and "2"
            // gives STRADA2 for the work point. The fields are laid two per row, as in the
            // identity grid.
            grid->addWidget(boundEdit(QString::fromLatin1(f.column) + digit, f.max), n / 2, (n % 2) * 2 + 1);
            ++n;
        }
        return frame;
    };

    auto *addresses = new QHBoxLayout;
    addresses->addWidget(address(QStringLiteral("Adresa Sediu Social"), QStringLiteral("1"), QStringLiteral("fraSediu")));
    addresses->addWidget(address(QStringLiteral("Adresa Punct de Lucru"), QStringLiteral("2"), QStringLiteral("fraPunctLucru")));
    layout->addLayout(addresses);
    layout->addStretch();
    return page;
}

QWidget *frmParamSoc::buildExercitiu()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabExercitiu"));
    m_dataIN = boundDate(QStringLiteral("DATAIN"));
    m_dataSN = boundDate(QStringLiteral("DATASN"));
    m_dataIN1 = boundDate(QStringLiteral("DATAIN1"));
    m_dataSN1 = boundDate(QStringLiteral("DATASN1"));
    m_dataIC = boundDate(QStringLiteral("DATAIC"));
    m_dataSC = boundDate(QStringLiteral("DATASC"));
    // Year N+1 follows an end of year N the administrator changed; a visit keeps the dates typed.
    m_leave->proposeOnChange(m_dataSN, [this] { return QVariant(m_dataSN->date()); }, [this] {
        // When followingYear yields no valid start, the N+1 boxes keep what they hold.
        const ParamSoc::Exercitiu next = ParamSoc::followingYear(exercitiu());
        if (next.in1.isValid()) {
            m_dataIN1->setDate(next.in1);
            m_dataSN1->setDate(next.sn1);
        }
    });

    auto line = [](const QString &from, NullableDateEdit *start, NullableDateEdit *end) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(from));
        row->addWidget(start);
        row->addWidget(new QLabel(QStringLiteral("la")));
        row->addWidget(end);
        row->addStretch();
        return row;
    };
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(boldLabel(QStringLiteral("Introduceti datele exercitiului financiar.")));
    layout->addWidget(wrappedLabel(QStringLiteral(
        "Exercitiul N reprezinta exercitiul financiar in curs.Introduceti data de inceput si data de sfarsit.")));
    layout->addLayout(line(QStringLiteral("Exercitiul N de la"), m_dataIN, m_dataSN));
    layout->addWidget(wrappedLabel(QStringLiteral(
        "Exercitiul N+1 reprezinta exercitiul financiar urmator.Introduceti data de inceput si data de sfarsit.")));
    layout->addLayout(line(QStringLiteral("Exercitiul N+1 de la"), m_dataIN1, m_dataSN1));
    layout->addWidget(wrappedLabel(QStringLiteral(
        "Perioada de culegere reprezinta intervalul pentru care autorizati culegerea inregistrarilor.")));
    layout->addLayout(line(QStringLiteral("Perioada de culegere de la"), m_dataIC, m_dataSC));
    layout->addStretch();
    return page;
}

QWidget *frmParamSoc::buildConturi()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabConturi"));
    auto *form = new QFormLayout;
    struct Account { const char *caption; const char *column; };
    static const Account accounts[] = {
        {"Cont furnizori", "CONTFURNIZORI"}, {"Cont clienti", "CONTCLIENTI"},
        {"Cont Plati in numele beneficiarului", "ContPlataBeneficiar"}, {"Cont TVA", "TVAVanzare"}};
    for (const Account &a : accounts) {
        QComboBox *combo = codeCombo(QString::fromLatin1(a.column));
        // The posting debits Client: the client account the user picks goes there as well.
        const QStringList columns = QString::fromLatin1(a.column) == QLatin1String("CONTCLIENTI")
            ? QStringList{QStringLiteral("CONTCLIENTI"), QStringLiteral("Client")}
            : QStringList{QString::fromLatin1(a.column)};
        // activated is raised only by the user's pick, so the selection showCode makes at load
        // writes nothing into the row.
        connect(combo, &QComboBox::activated, this, [this, combo, columns] { accountPicked(combo, columns); });
        m_accountCombos.append(combo);
        form->addRow(QString::fromLatin1(a.caption), combo);
    }

    auto *stornare = new QGroupBox(QStringLiteral("Stornare "));
    stornare->setObjectName(QStringLiteral("fraStornare"));
    m_optNegru = new QRadioButton(QStringLiteral("Negru "));
    m_optNegru->setObjectName(QStringLiteral("optNegru"));
    m_optRosu = new QRadioButton(QStringLiteral("Rosu "));
    m_optRosu->setObjectName(QStringLiteral("optRosu"));
    auto *options = new QHBoxLayout(stornare);
    options->addWidget(m_optNegru);
    options->addWidget(m_optRosu);
    // Either button writes the storno style into the configuration row, 1 for Negru and 0 for
    // Rosu; clicked is not raised by setChecked at load.
    connect(m_optNegru, &QRadioButton::clicked, this, &frmParamSoc::stornarePicked);
    connect(m_optRosu, &QRadioButton::clicked, this, &frmParamSoc::stornarePicked);

    // The number ranges stay hidden: their check runs only while the frame is shown.
    m_fraPlaja = new QGroupBox(QStringLiteral("Plaja de numere"));
    m_fraPlaja->setObjectName(QStringLiteral("fraPlaja"));
    auto *ranges = new QGridLayout(m_fraPlaja);
    auto range = [this, ranges](int row, const QString &caption, const QString &serie, const QString &start,
                                const QString &end) {
        ranges->addWidget(new QLabel(caption), row, 0);
        ranges->addWidget(new QLabel(QStringLiteral("Seria")), row, 1);
        // Series take up to 5 characters, and the range bounds up to 12.
        ranges->addWidget(boundEdit(serie, 5), row, 2);
        ranges->addWidget(new QLabel(QStringLiteral("De la")), row, 3);
        ranges->addWidget(boundEdit(start, 12), row, 4);
        ranges->addWidget(new QLabel(QStringLiteral("la")), row, 5);
        ranges->addWidget(boundEdit(end, 12), row, 6);
    };
    range(0, QStringLiteral("Facturi client"), QStringLiteral("SERIEFC"), QStringLiteral("FCSTART"), QStringLiteral("FCEND"));
    range(1, QStringLiteral("Facturi avize de expeditie"), QStringLiteral("SERIEAE"), QStringLiteral("AESTART"),
          QStringLiteral("AEEND"));
    m_fraPlaja->hide();

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(stornare);
    layout->addWidget(m_fraPlaja);
    layout->addStretch();
    return page;
}

QWidget *frmParamSoc::buildJurnale()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabJurnale"));
    auto *form = new QFormLayout(page);
    struct Journal { const char *caption; const char *column; };
    static const Journal journals[] = {{"Factura clienti", "JURFACCLI"}, {"Factura storno", "JURFACSTORNO"}};
    for (const Journal &j : journals) {
        QComboBox *combo = codeCombo(QString::fromLatin1(j.column));
        const QString column = QString::fromLatin1(j.column);
        connect(combo, &QComboBox::activated, this, [this, combo, column] { journalPicked(combo, column); });
        m_journalCombos.append(combo);
        form->addRow(QString::fromLatin1(j.caption), combo);
    }
    return page;
}

QWidget *frmParamSoc::buildComisionari()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabComisionari"));

    m_deviza = new QComboBox;
    m_deviza->setObjectName(QStringLiteral("dcDeviza"));
    // Unlike the code combos, the currency box is not editable; a pick writes its code into
    // Deviza.
    connect(m_deviza, &QComboBox::activated, this, &frmParamSoc::devizaPicked);
    auto *deviza = new QHBoxLayout;
    deviza->addWidget(new QLabel(QStringLiteral("Deviza")));
    deviza->addWidget(m_deviza);
    deviza->addStretch();

    auto *names = new QGroupBox(QStringLiteral("Denumiri articole fixe"));
    names->setObjectName(QStringLiteral("fraDenumiri"));
    auto *form = new QFormLayout(names);
    struct Name { const char *caption; const char *column; };
    static const Name fields[] = {
        {"Depozitare", "DenDepozitare"}, {"Manipulare", "DenManipulare"}, {"Intocmire DVI", "DenIntocmireDVI"},
        {"Manipulari Anterioare", "DenManipAnterioare"}, {"Comision", "DenComision"}, {"Asistenta", "DenAsistenta"}};
    // Created with 0, so these names have no typing limit.
    for (const Name &n : fields)
        form->addRow(QString::fromLatin1(n.caption), boundEdit(QString::fromLatin1(n.column), 0));

    auto *conturi = new QGroupBox(QStringLiteral("Conturi de venit pentru articole fixe"));
    conturi->setObjectName(QStringLiteral("fraConturi"));
    m_grdConturi = new DbGrid;
    m_grdConturi->setObjectName(QStringLiteral("grdConturi"));
    m_grdConturi->setAllowAddNew(false);
    m_grdConturi->setAllowDelete(false);
    // Rows can be changed but not added or deleted; cmdSalvare commits a pending edit before it
    // saves any tab.
    m_grdConturi->setAllowUpdate(true);
    // An account row saved elsewhere since it was read: the window shows the parameters as stored.
    connect(m_grdConturi, &DbGrid::error, this, [this](DbGridError &error) {
        ListGrids::reloadAfterRefusal(error, this, QString(), [this] { reincarca(); });
    });
    m_grdConturi->setMinimumSize(420, 180);
    auto *grid = new QVBoxLayout(conturi);
    grid->addWidget(m_grdConturi);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(deviza);
    layout->addWidget(names);
    layout->addWidget(conturi);
    return page;
}

void frmParamSoc::Form_Load()
{
    // line marks the step reached and goes to the error report, so a failure names it: 20 for the
    // tab, 30 for the read, and so on.
    int line = 0;
    // Held until Form_Load returns, through the catch as well.
    BusyCursor busy;
    try {
        line = 20;
        m_tabs->setCurrentIndex(TabSocietate);

        line = 30;
        ParamSoc::Randuri randuri = ParamSoc::deschide();
        m_infoSoc = randuri.infoSoc;
        m_exercitiu = randuri.exercitiu;
        m_configurari = randuri.configurari;
        m_docJurnal = randuri.docJurnal;
        cBoundForm binder;
        // The Conturi and Comisionari pages are both bound to the same configuration row. The
        // Jurnale page is not bound; its combos read and write m_docJurnal directly.
        const std::pair<int, const Recordset *> bindings[] = {{TabSocietate, &m_infoSoc}, {TabExercitiu, &m_exercitiu},
                                                              {TabConturi, &m_configurari}, {TabComisionari, &m_configurari}};
        for (const auto &[tab, source] : bindings) {
            binder.setForm(m_pages.at(tab));
            binder.setRecordset(source);
            binder.Bound(false);
        }

        line = 50;
        // Each list is filled before its stored code is shown, since showCode selects the code
        // from the list and queries only when it is not there.
        for (QComboBox *combo : std::as_const(m_accountCombos))
            fillCodeCombo(combo, false);
        line = 60;
        for (QComboBox *combo : std::as_const(m_accountCombos))
            showCode(combo, fieldValue(m_configurari, combo->property("column").toString()), false);
        line = 70;
        for (QComboBox *combo : std::as_const(m_journalCombos))
            fillCodeCombo(combo, true);
        line = 80;
        Module1::LoadDataCombo(m_deviza, QStringLiteral("SELECT COD FROM KO_VAL ORDER BY COD"), QStringLiteral("COD"),
                               QStringLiteral("COD"));
        Module1::setComboBoundValue(m_deviza, fieldValue(m_configurari, QStringLiteral("Deviza")));
        line = 90;
        for (QComboBox *combo : std::as_const(m_journalCombos))
            showCode(combo, fieldValue(m_docJurnal, combo->property("column").toString()), true);

        line = 100;
        // Any stored costing method other than FIFO or MP is taken as MP: a blank TCOST gives
        // "MP", which saveSocietate then writes back with the Societate page.
        m_tcost = textOf(fieldValue(m_infoSoc, QStringLiteral("TCOST")));
        if (m_tcost != QLatin1String("FIFO") && m_tcost != QLatin1String("MP"))
            m_tcost = QStringLiteral("MP");
        line = 110;
        const Value planC = fieldValue(m_infoSoc, QStringLiteral("PlanC"));
        // A null PlanC sets the global gPlanC to 0.
        gPlanC = planC.isNull() ? 0 : planC.toInt();

        line = 120;
        // An old database may hold no storno style at all: it reads as "Rosu ", as the posting does.
        const Value stornare = fieldValue(m_configurari, QStringLiteral("StornareNegru"));
        // A stored 1 selects Negru; blank or 0 selects Rosu.
        const bool negru = !isBlank(stornare) && stornare.toDouble() != 0;
        m_optNegru->setChecked(negru);
        m_optRosu->setChecked(!negru);

        line = 140;
        m_grdConturi->setDataSource(randuri.conturi);
        m_grdConturi->column(QStringLiteral("ID_ArticolFix")).setCaption(QStringLiteral("Cod"));
    } catch (const std::exception &e) {
        // While the message shows, the busy cursor gives way to the normal one.
        CursorForMessage normal;
        ErrorReport::report(e, QStringLiteral("Form_Load"), kForm, line);
        // An empty window whose "Salvare" could save nothing is not left behind: it closes once
        // it stands, after the message (a window being opened stands only once its host shows it).
        m_loaded = false;
        if (isVisible())
            QTimer::singleShot(0, this, &QWidget::close);
    }
}

void frmParamSoc::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A load that failed before the window stood closes it here; the single shot defers the close
    // until the show event has been handled.
    if (!m_loaded)
        QTimer::singleShot(0, this, &QWidget::close);
}


void frmParamSoc::fillCodeCombo(QComboBox *combo, bool journal)
{
    // The box shows "code-title" and binds the bare code, for journals and accounts alike.
    if (journal)
        Module1::LoadDataCombo(combo, QString::fromLatin1(kJournalListSql), QStringLiteral("COD_TITLU"), QStringLiteral("COD"));
    else
        Module1::LoadDataCombo(combo, QString::fromLatin1(kAccountListSql), QStringLiteral("CONT_TITLU"), QStringLiteral("CONT"));
}

void frmParamSoc::showCode(QComboBox *combo, const Value &code, bool journal)
{
    // A blank code leaves the box with no selection instead of keeping the previous one.
    if (isBlank(code)) {
        combo->setCurrentIndex(-1);
        return;
    }
    if (Module1::setComboBoundValue(combo, code))
        return;
    // A code outside the list (a journal of another kind) still shows its title; a code that is in
    // neither table leaves the box empty.
    const Value text = Connection::openConnectionString(gConnectionString)
                           .scalar(QString::fromLatin1(journal ? kJournalTextSql : kAccountTextSql), {code});
    combo->setEditText(textOf(text));
}

void frmParamSoc::accountPicked(QComboBox *combo, const QStringList &columns)
{
    const Value picked = Module1::comboBoundValue(combo);
    const QString code = textOf(picked);
    // Codes shorter than three characters are refused, a blank pick included: picking "40" shows
    // the message and puts back the code stored in the first column, for the client box
    // CONTCLIENTI.
    if (code.size() < 3) {
        MsgBoxEx(QStringLiteral("Va rugam selectati un cont corespunzator (minim 3 caractere) !"), vbCritical);
        showCode(combo, fieldValue(m_configurari, columns.first()), false);
        return;
    }
    // The code goes into every listed column the configuration row has, and only while that row
    // has a current record; a row without a Client column gets only CONTCLIENTI.
    for (const QString &column : columns)
        if (m_configurari.fieldIndex(column) >= 0 && !m_configurari.eof())
            m_configurari.setValue(column, Value(code));
}

void frmParamSoc::journalPicked(QComboBox *combo, const QString &column)
{
    const Value picked = Module1::comboBoundValue(combo);
    // A null pick, or a journal row that is absent or past its end, writes nothing.
    if (!picked.isNull() && !m_docJurnal.isNone() && !m_docJurnal.eof())
        m_docJurnal.setValue(column, picked);
}

void frmParamSoc::devizaPicked()
{
    const Value picked = Module1::comboBoundValue(m_deviza);
    if (!picked.isNull() && !m_configurari.isNone() && !m_configurari.eof())
        m_configurari.setValue(QStringLiteral("Deviza"), picked);
}

void frmParamSoc::stornarePicked()
{
    if (!m_configurari.isNone() && !m_configurari.eof())
        m_configurari.setValue(QStringLiteral("StornareNegru"), Value(m_optNegru->isChecked() ? 1 : 0));
}

bool frmParamSoc::checkNumeric(QLineEdit *box, const QString &message) const
{
    if (VbMath::isNumericText(box->text()))
        return true;
    MsgBoxEx(message, vbCritical);
    return false;
}

bool frmParamSoc::checkPlatitorTva() const
{
    // Trimmed and put in capitals: " d" is accepted and rewritten as "D"; the box is rewritten
    // only when the text differs.
    const QString value = m_platitva->text().trimmed().toUpper();
    if (value.isEmpty() || value == QLatin1String("D") || value == QLatin1String("N")) {
        if (value != m_platitva->text())
            m_platitva->setText(value);
        return true;
    }
    MsgBoxEx(QStringLiteral("Va rugam completati D (de la DA) sau N (de la NU) !"), vbCritical);
    return false;
}

bool frmParamSoc::checkDateLeft(NullableDateEdit *picker)
{
    const std::pair<NullableDateEdit *, ParamSoc::DataExercitiu> boxes[] = {
        {m_dataIN, ParamSoc::DataExercitiu::IN},   {m_dataSN, ParamSoc::DataExercitiu::SN},
        {m_dataIN1, ParamSoc::DataExercitiu::IN1}, {m_dataSN1, ParamSoc::DataExercitiu::SN1},
        {m_dataIC, ParamSoc::DataExercitiu::IC},   {m_dataSC, ParamSoc::DataExercitiu::SC}};
    // The box that lost focus only picks which rule applies; the rule still sees all six dates. A
    // picker not in the list passes.
    for (const auto &[box, which] : boxes) {
        if (box != picker)
            continue;
        const QString message = ParamSoc::checkDateLeft(exercitiu(), which);
        if (!message.isEmpty()) {
            MsgBoxEx(message, vbCritical, ParamSoc::kTitluValidare);
            return false;
        }
    }
    return true;
}

ParamSoc::Exercitiu frmParamSoc::exercitiu() const
{
    // A snapshot of the six boxes as typed: start and end of N, of N+1, then of the entry period.
    return {m_dataIN->date(), m_dataSN->date(), m_dataIN1->date(), m_dataSN1->date(), m_dataIC->date(), m_dataSC->date()};
}

bool frmParamSoc::checkDatesAtSave()
{
    const QString message = ParamSoc::checkDatesAtSave(exercitiu());
    if (message.isEmpty())
        return true;
    MsgBoxEx(message, vbCritical, ParamSoc::kTitluValidare);
    return false;
}

bool frmParamSoc::saveNumberRanges()
{
    // A range the user cannot see cannot be corrected either: while the frame is hidden its
    // stored values never block the save.
    if (m_fraPlaja->isHidden()) {
        scrie(m_configurari);
        return true;
    }
    // Each range is judged on the values in the configuration row, which cmdSalvare has just
    // filled from the pages. An Invalid range stops before any write. A Partial one warns and
    // writes nothing itself. Each Complete or Empty range writes the whole row, the other range's
    // values with it.
    for (const ParamSoc::PlajaNumere &range : ParamSoc::plajeNumere()) {
        const ParamSoc::VerdictPlaja verdict =
            ParamSoc::checkPlaja(textOf(fieldValue(m_configurari, range.serieColumn)).trimmed(),
                                 textOf(fieldValue(m_configurari, range.startColumn)).trimmed(),
                                 textOf(fieldValue(m_configurari, range.endColumn)).trimmed());
        switch (verdict.kind) {
        case ParamSoc::VerdictPlaja::Invalid:
            MsgBoxEx(verdict.message, vbCritical, range.title);
            return false;
        case ParamSoc::VerdictPlaja::Partial:
            MsgBoxEx(verdict.message, vbOKOnly, range.title);
            break;
        case ParamSoc::VerdictPlaja::Complete:
        case ParamSoc::VerdictPlaja::Empty:
            scrie(m_configurari);
            break;
        }
    }
    return true;
}

void frmParamSoc::scrie(UpdatableRecordset &rand)
{
    ParamSoc::scrie(rand);
    // What is saved is the session's at once: the postings and the documents read the session's
    // parameters, and the window may stay open long after.
    Module1::InitParaSoc();
}

void frmParamSoc::cmdSalvare_Click()
{
    // A field whose leave check failed blocks the save until it is corrected.
    if (m_leave->refused())
        return;
    try {
        // A pending edit in the accounts grid is committed and its row stored first, whichever tab
        // is current; if either step fails, nothing else is saved.
        if (!m_grdConturi->commitEdit() || !m_grdConturi->updateRow())
            return;
        // Only the current tab's row is saved; Conturi and Comisionari share one row, so saving
        // either carries the fields of both pages.
        switch (m_tabs->currentIndex()) {
        case TabSocietate:
            saveSocietate();
            break;
        case TabExercitiu:
            if (!checkDatesAtSave())
                return;
            putControls({m_pages.at(TabExercitiu)}, m_exercitiu);
            scrie(m_exercitiu);
            break;
        case TabConturi:
        case TabComisionari:
            putControls({m_pages.at(TabConturi), m_pages.at(TabComisionari)}, m_configurari);
            saveNumberRanges();
            break;
        case TabJurnale:
            // The journal combos have already written their picks into m_docJurnal, so there are
            // no fields to copy first.
            scrie(m_docJurnal);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::descriptionOf(e), vbOKOnly);
        // Refused because another workstation saved the parameters since: show what is stored, so
        // a second save does not carry the refused values again.
        const long number = ErrorReport::numberOf(e);
        if (number == DataError::UpdateConflict || number == DataError::WriteRefused)
            reincarca();
    }
}

void frmParamSoc::reincarca()
{
    const int tab = m_tabs->currentIndex();
    // Form_Load switches to the Societate tab, so the tab shown before the reload is put back.
    Form_Load();
    m_tabs->setCurrentIndex(tab);
}

void frmParamSoc::saveSocietate()
{
    // A missing company name stops the save and puts the focus on the name box.
    if (m_denumire->text().isEmpty()) {
        MsgBoxEx(QStringLiteral("Salvarea nu se poate efectua. Introduceti o denumire pentru societatea curenta !"),
                 vbCritical, QStringLiteral("Configurare societate"));
        m_denumire->setFocus(Qt::OtherFocusReason);
        return;
    }
    putControls({m_pages.at(TabSocietate)}, m_infoSoc);
    // The costing method goes in the same row write, so the row read stays the row stored and a
    // second save is not taken for another workstation's.
    if (m_infoSoc.isNone() || m_infoSoc.eof() || m_infoSoc.bof())
        return;
    if (textOf(fieldValue(m_infoSoc, QStringLiteral("TCOST"))) != m_tcost)
        m_infoSoc.setValue(QStringLiteral("TCOST"), Value(m_tcost));
    scrie(m_infoSoc);
}

void frmParamSoc::putControls(const QList<QWidget *> &pages, Recordset &source)
{
    // Nothing is copied when the row has no current record.
    if (source.isNone() || source.eof() || source.bof())
        return;
    for (QWidget *page : pages) {
        const QList<QWidget *> controls = cBoundForm::boundControls(page);
        for (QWidget *control : controls) {
            // Controls whose name, less its first character, is not a column of the row are
            // skipped.
            const int column = source.fieldIndex(control->objectName().mid(1));
            if (column < 0)
                continue;
            const Value typed = cBoundForm::Value2FieldType(source.field(column).type, cBoundForm::Prop2Value(control));
            const Value stored = source.value(column);
            bool same;
            // Only differing values are set, so an untouched field marks nothing as changed. Blank
            // on both sides counts as equal, as with an empty box over a NULL column. Dates
            // compare as dates and the rest as text, so a typed "100" over a stored 100 is
            // unchanged.
            if (isBlank(typed) || isBlank(stored))
                same = isBlank(typed) && isBlank(stored);
            else if (typed.isDate() || stored.isDate())
                same = typed.toDate() == stored.toDate();
            else
                same = typed.toString() == stored.toString();
            if (!same)
                source.setValue(column, typed);
        }
    }
}

Value frmParamSoc::fieldValue(const Recordset &source, const QString &column)
{
    // No current record, or a column the row lacks, reads as null, which isBlank and textOf treat
    // as empty.
    if (source.isNone() || source.eof() || source.bof() || source.fieldIndex(column) < 0)
        return Value::null();
    return source.value(column);
}

void frmParamSoc::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The rows it could not read, the parameters could not be read either: asked again they
    // would only repeat the message.
    if (event->isAccepted() && m_loaded)
        Module1::InitParaSoc();
}
