/*
 * Window for entering a client invoice: a list of stored invoices, the client's costing notes, a
 * header form and two line grids. The record oFactura does every read, check and write; the window
 * moves values between it and the widgets, and bFacturaNoua says the header shown is a new invoice
 * not yet saved. The lists are refilled at load and at each activation, and bindFacturi and
 * bindNote redraw them with m_quiet set so their selection signals load nothing. Save, print and
 * validate first let the LeaveValidator check the field being left and finish the grid line being
 * typed, then ask the record.
 */
#include "frmFacturaImport.h"

#include "ActivationWatcher.h"
#include "Clock.h"
#include "CursValutar.h"
#include "DatePicker.h"
#include "DateUtil.h"
#include "DbDropDown.h"
#include "DbGrid.h"
#include "FacturaImportValori.h"
#include "LeaveValidator.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Denominare.h"
#include "Module1Lookups.h"
#include "Module1Widgets.h"
#include "OpenMaximized.h"
#include "Session.h"
#include "TvError.h"
#include "WindowHost.h"
#include "cBoundForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace FacturaImportValori;

namespace {

// Each combo gets a cBoundForm tag (empty for the VAT percent, "BoundText" for the combos bound by
// code) and a minimum width.
QComboBox *combo(QWidget *parent, const QString &name, const QString &tag)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    cBoundForm::setTag(c, tag);
    c->setMinimumWidth(160);
    return c;
}

// Date pickers start at Clock::today and show day/month/year with a calendar popup.
QDateEdit *datePicker(QWidget *parent, const QString &name)
{
    auto *d = new DatePicker(Clock::today(), parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Reloads a combo while keeping its chosen bound value. Signals are blocked so the reload fires no
// handlers, and a value no longer listed leaves nothing chosen (index -1).
void refill(QComboBox *c, const QString &sql, const QString &shown, const QString &bound)
{
    const Value keep = Module1::comboBoundValue(c);
    QSignalBlocker quiet(c);
    Module1::LoadDataCombo(c, sql, shown, bound);
    if (!Module1::setComboBoundValue(c, keep))
        c->setCurrentIndex(-1);
}

// Returns the first row whose field, compared as text, equals v; Null cells never match, so the
// key 15 matches a cell holding 15 or "15". It returns -1 when there is no recordset or no match.
int rowWith(DbGrid *grid, const QString &field, const Value &v)
{
    const Recordset &rs = grid->recordset();
    if (rs.isNone())
        return -1;
    const int col = rs.fieldIndex(field);
    for (int i = 0; i < rs.recordCount(); ++i)
        if (!rs.valueAt(i, col).isNull() && rs.valueAt(i, col).toString() == v.toString())
            return i;
    return -1;
}

// The list shows its rows again and stands on the row whose field holds the key (Null: where the
// grid puts it).
void arataLista(DbGrid *grid, const Recordset &rows, const QList<ListGrids::Coloana> &columns, const QString &field,
                const Value &key)
{
    grid->setDataSource(rows);
    // Columns are set up only when the new source has any.
    if (grid->columnCount() > 0)
        ListGrids::showColumns(grid, columns);
    // A Null key, or one not found, leaves the row where setDataSource put it.
    const int r = key.isNull() ? -1 : rowWith(grid, field, key);
    if (r >= 0)
        grid->setRow(r);
}

}

// The order matters: the widgets exist before Form_Load fills them, and the activation watcher is
// added last so later activations refill the lists.
frmFacturaImport::frmFacturaImport(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFacturaImport"));
    setWindowTitle(QStringLiteral("Factura Client "));
    ListGrids::whiteBackground(this);
    buildLayout();
    resize(1100, 700);
    new OpenMaximized(this);
    Form_Load();
    new ActivationWatcher(this, [this] { PopulateLists(); });
}

frmFacturaImport::~frmFacturaImport()
{
    DbGrid::releaseWindow(this);
}

void frmFacturaImport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized())
        scaleGrids();
}

// A field that decides the invoice's money (VAT percent, rate, currency, client, tariff) chosen
// and not saved is asked about, as a line not written is: the invoice keeps what is stored.
void frmFacturaImport::closeEvent(QCloseEvent *event)
{
    try {
        // Only a stored invoice is checked. NesalvatLaInchidere returns a question and a field
        // name; any answer but Yes (No is the default) cancels the close and focuses the widget
        // named "b" plus the field, so a field "Curs" focuses bCurs.
        if (!bFacturaNoua && oFactura.Pk() > 0) {
            const cBLLFacturaImport::Nesalvat n = oFactura.NesalvatLaInchidere(this, optImport->isChecked(), CheckTAROM->isChecked());
            if (!n.Intrebare.isEmpty() && MsgBoxEx(n.Intrebare, vbYesNo | vbQuestion | vbDefaultButton2) != vbYes) {
                event->ignore();
                if (QWidget *camp = findChild<QWidget *>(QStringLiteral("b") + n.Camp))
                    camp->setFocus();
                return;
            }
        }
    } catch (const std::exception &e) {
        // An error while checking is reported and does not stop the close, which goes on below.
        report(e, "Form_Unload", 10);
    }
    QWidget::closeEvent(event);
}

void frmFacturaImport::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top, 3);

    // The invoices and the client's notes, each a read-only list in its frame beside the header.
    const auto lista = [this, top](const QString &caption, const QString &name, int stretch) {
        auto *frame = new QGroupBox(caption, this);
        auto *v = new QVBoxLayout(frame);
        DbGrid *grid = ListGrids::readOnlyGrid(frame, name);
        v->addWidget(grid);
        top->addWidget(frame, stretch);
        return grid;
    };
    grdAntet = lista(QStringLiteral("Facturi "), QStringLiteral("grdAntet"), 3);
    grdNoteCalculatie = lista(QStringLiteral("Note de calculatie "), QStringLiteral("grdNoteCalculatie"), 4);

    auto *frmAntet = new QGroupBox(QStringLiteral("Factura - Antet "), this);
    auto *g = new QGridLayout(frmAntet);
    int row = 0;
    auto *tip = new QGroupBox(frmAntet);
    auto *th = new QHBoxLayout(tip);
    optImport = new QRadioButton(QStringLiteral("Import"), tip);
    optImport->setObjectName(QStringLiteral("optImport"));
    optExport = new QRadioButton(QStringLiteral("Export/Transport"), tip);
    optExport->setObjectName(QStringLiteral("optExport"));
    optImport->setChecked(true);
    th->addWidget(optImport);
    th->addWidget(optExport);
    g->addWidget(tip, row++, 0, 1, 4);
    // Puts a label buddied to its control in column 0; the control spans three columns, or two
    // when an extra widget takes column 3, and row moves on by reference.
    const auto pair = [g, &row](const QString &label, QWidget *control, QWidget *extra = nullptr) {
        auto *l = new QLabel(label);
        l->setBuddy(control);
        g->addWidget(l, row, 0);
        g->addWidget(control, row, 1, 1, extra ? 2 : 3);
        if (extra)
            g->addWidget(extra, row, 3);
        ++row;
    };
    bNr = new QLineEdit(frmAntet);
    bNr->setObjectName(QStringLiteral("bNr"));
    CheckTAROM = new QCheckBox(QStringLiteral(" TAROM"), frmAntet);
    CheckTAROM->setObjectName(QStringLiteral("CheckTAROM"));
    pair(QStringLiteral("Factura"), bNr, CheckTAROM);
    bData = datePicker(frmAntet, QStringLiteral("bData"));
    pair(QStringLiteral("Data"), bData);
    bDataScadenta = datePicker(frmAntet, QStringLiteral("bDataScadenta"));
    pair(QStringLiteral("Data Scadenta"), bDataScadenta);
    bCotaTVA = combo(frmAntet, QStringLiteral("bCotaTVA"), QString());
    pair(QStringLiteral("Cota TVA"), bCotaTVA);
    bID_Client = combo(frmAntet, QStringLiteral("bID_Client"), QStringLiteral("BoundText"));
    pair(QStringLiteral("Client"), bID_Client);
    chkDeviza = new QCheckBox(QStringLiteral("Deviza "), frmAntet);
    chkDeviza->setObjectName(QStringLiteral("chkDeviza"));
    bID_Deviza = combo(frmAntet, QStringLiteral("bID_Deviza"), QStringLiteral("BoundText"));
    bID_Deviza->setMinimumWidth(70);
    bCurs = new QLineEdit(frmAntet);
    bCurs->setObjectName(QStringLiteral("bCurs"));
    bCurs->setAlignment(Qt::AlignRight);
    g->addWidget(chkDeviza, row, 0);
    g->addWidget(bID_Deviza, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Curs")), row, 2, Qt::AlignRight);
    g->addWidget(bCurs, row++, 3);
    bObservatii = new QLineEdit(frmAntet);
    bObservatii->setObjectName(QStringLiteral("bObservatii"));
    pair(QStringLiteral("Observatii"), bObservatii);
    bID_Tarif = combo(frmAntet, QStringLiteral("bID_Tarif"), QStringLiteral("BoundText"));
    pair(QStringLiteral("Tarif"), bID_Tarif);
    g->setColumnStretch(1, 1);
    top->addWidget(frmAntet, 4);

    auto *buttons = new QVBoxLayout;
    const auto button = [this, buttons](const QString &name, const QString &caption, const QString &tip) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    cmdFacturaNoua = button(QStringLiteral("cmdFacturaNoua"), QStringLiteral("&Creare"), QStringLiteral("Creare factura noua"));
    cmdSalvare = button(QStringLiteral("cmdSalvare"), QStringLiteral("&Salvare"), QStringLiteral("salvare informatii din antet factura"));
    cmdTiparire = button(QStringLiteral("cmdTiparire"), QStringLiteral("&Listare"), QStringLiteral("Listare factura"));
    cmdValidare = button(QStringLiteral("cmdValidare"), QStringLiteral("&Validare"),
                         QStringLiteral("Salvare in documente si generare inregistrari contabile"));
    cmdSterge = button(QStringLiteral("cmdSterge"), QStringLiteral("S&tergere"), QStringLiteral("Stergere factura"));
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("&Iesire"), QStringLiteral("Inchidere fereastra"));
    buttons->addStretch(1);
    top->addLayout(buttons);

    buildLinii(layout);

    m_checks = new LeaveValidator(this);
    // The due date may equal the invoice date but not fall before it.
    m_checks->watch(bDataScadenta, [this] {
        if (bDataScadenta->date() >= bData->date())
            return true;
        MsgBoxEx(QStringLiteral("Va rog introduceti Data Scadenta mai mare decat Data facturii"), vbInformation);
        return false;
    });
    // An empty rate is accepted, text that is not a number is refused, and CursValutar::Refuz
    // gives the text of any other refusal of the number.
    m_checks->watch(bCurs, [this] {
        if (bCurs->text().trimmed().isEmpty())
            return true;
        if (!isNumber(Value(bCurs->text()))) {
            MsgBoxEx(QStringLiteral("Trebuie sa introduceti o valoare numerica"), vbExclamation);
            return false;
        }
        const QString refuz = CursValutar::Refuz(number(Value(bCurs->text())));
        if (refuz.isEmpty())
            return true;
        MsgBoxEx(refuz, vbExclamation);
        return false;
    });
    // The due date follows a date the clerk changed; a visit keeps the term the invoice has.
    m_checks->proposeOnChange(bData, [this] { return QVariant(bData->date()); }, [this] { bData_Validate(); });

    connect(cmdFacturaNoua, &QPushButton::clicked, this, &frmFacturaImport::cmdFacturaNoua_Click);
    connect(cmdSalvare, &QPushButton::clicked, this, &frmFacturaImport::cmdSalvare_Click);
    connect(cmdTiparire, &QPushButton::clicked, this, &frmFacturaImport::cmdTiparire_Click);
    connect(cmdValidare, &QPushButton::clicked, this, &frmFacturaImport::cmdValidare_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmFacturaImport::cmdSterge_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] { ListGrids::closeWindow(this); });
    connect(grdAntet, &DbGrid::selChange, this, &frmFacturaImport::grdAntet_SelChange);
    // Moving the row with the keyboard shows the invoice in the same way as a selection change.
    connect(grdAntet, &DbGrid::rowColChange, this, [this](int, int) { grdAntet_SelChange(); });
    // The helper gets the key field, the shown invoice's Pk (0 for a new invoice) and a way to
    // show that invoice again as stored.
    ListGrids::reloadOnClickAsking(grdAntet, this, cBLLFacturaImport::PkName(), [this] { return bFacturaNoua ? 0 : oFactura.Pk(); },
                                   [this] { arataFactura(Value(oFactura.Pk()), true); });
    connect(grdNoteCalculatie, &DbGrid::selChange, this, &frmFacturaImport::grdNoteCalculatie_SelChange);
    connect(bID_Client, &QComboBox::activated, this, [this](int) { bID_Client_Click(); });
    connect(bID_Deviza, &QComboBox::activated, this, [this](int) { bID_Deviza_Click(); });
    connect(chkDeviza, &QCheckBox::clicked, this, [this] { chkDeviza_Click(); });
    connect(optImport, &QRadioButton::clicked, this, [this] { optImport_Click(); });
    connect(optExport, &QRadioButton::clicked, this, [this] { optExport_Click(); });
}

void frmFacturaImport::Form_Load()
{
    // line records how far the handler got, for the error report.
    int line = 10;
    try {
        bData->setDate(Clock::today());
        cBound = std::make_unique<cBoundForm>();
        cBound->setForm(this);
        // All three grids stay disabled until an invoice is saved or chosen.
        setGridsEnabled(false, false, false);
        line = 20;
        cmdFacturaNoua_Click();
        line = 30;
        // The lists are read again at each activation; a window not yet active must not stand empty.
        PopulateLists();
    } catch (const std::exception &e) {
        report(e, "Form_Load", line);
    }
}

void frmFacturaImport::PopulateLists()
{
    int line = 10;
    try {
        // VAT percents come distinct from KO_COTE, clients only of Tip C or M, and tariffs only
        // those not closed.
        refill(bCotaTVA, QStringLiteral("SELECT PROCENT FROM KO_COTE GROUP BY PROCENT ORDER BY PROCENT"), QStringLiteral("PROCENT"),
               QStringLiteral("PROCENT"));
        refill(bID_Deviza, Module1::ValuteDocument(), QStringLiteral("COD"), QStringLiteral("COD"));
        refill(bID_Client, QStringLiteral("SELECT Cod, Nume FROM KO_TER WHERE Tip = 'C' OR Tip = 'M' ORDER BY Nume"),
               QStringLiteral("Nume"), QStringLiteral("Cod"));
        line = 20;
        bindFacturi();
        line = 30;
        cboID_Articol->setRecordset(
            Module1::getDisconectedRecordset(QStringLiteral("SELECT CodArt, DenArt FROM G_ARTMAG ORDER BY DenArt")),
            QStringLiteral("DenArt"), QStringLiteral("CodArt"));
        refill(bID_Tarif, QStringLiteral("SELECT ID_Tarif, Observatii FROM CV_TARIF WHERE INCHIS = 0 ORDER BY OBSERVATII"),
               QStringLiteral("Observatii"), QStringLiteral("ID_Tarif"));
    } catch (const std::exception &e) {
        report(e, "PopulateLists", line);
    }
}

void frmFacturaImport::bindFacturi()
{
    // m_quiet is set for this scope and restored on leaving, even by an exception, so
    // grdAntet_SelChange ignores the redraw.
    QScopedValueRollback<bool> quiet(m_quiet, true);
    m_facturi = oFactura.getFacturi();
    const bool aratata = !bFacturaNoua && oFactura.Pk() > 0;
    arataLista(grdAntet, m_facturi, {{"Nr", "Nr Factura", ""}, {"Data", "Data", ""}}, cBLLFacturaImport::PkName(),
               aratata ? Value(oFactura.Pk()) : Value::null());
    // A new invoice is none of the listed ones: the list marks none.
    if (!aratata && grdAntet->columnCount() > 0)
        grdAntet->clearMark();
}

void frmFacturaImport::bindNote(qint32 idNota)
{
    QScopedValueRollback<bool> quiet(m_quiet, true);
    m_note = oFactura.getNoteCalculatie();
    arataLista(grdNoteCalculatie, m_note,
               {{"Nr", "Nr Nota Calculatie", ""}, {"Data", "Data", ""}, {"DEVIZA", "Deviza", ""}, {"Inchisa", "Inchisa", ""}},
               QStringLiteral("ID_NotaCalculatie"), idNota ? Value(idNota) : Value::null());
    // The bookmarks are cleared so that grdNoteCalculatie_SelChange, which acts only when there
    // are some, finds none left over from the redraw.
    grdNoteCalculatie->clearSelBookmarks();
}

void frmFacturaImport::setGridsEnabled(bool notes, bool fixe, bool detalii)
{
    grdNoteCalculatie->setEnabled(notes);
    grdDetaliiFixe->setEnabled(fixe);
    grdDetalii->setEnabled(detalii);
}

void frmFacturaImport::grdAntet_SelChange()
{
    if (m_quiet)
        return;
    // The invoice to show is the current row's Pk; the new-row line gives Null.
    arataFactura(current(grdAntet, cBLLFacturaImport::PkName()));
}

void frmFacturaImport::chkDeviza_Click()
{
    try {
        const bool on = chkDeviza->isChecked();
        // Turning the currency off clears the currency and the rate; turning it on leaves both for
        // the clerk.
        if (!on) {
            bID_Deviza->setCurrentIndex(-1);
            bCurs->clear();
        }
        bID_Deviza->setEnabled(on);
        bCurs->setEnabled(on);
        // The lines follow the switch, shown in the currency or not.
        liniiInValuta(on);
    } catch (const std::exception &e) {
        report(e, "chkDeviza_Click", 10);
    }
}

void frmFacturaImport::bID_Client_Click()
{
    try {
        const Value cod = Module1::comboBoundValue(bID_Client);
        if (isEmpty(cod))
            return;
        // A client with its own tariff has that tariff chosen in bID_Tarif; a Null tariff leaves
        // the shown one unchanged.
        const Value tarif = oFactura.TarifClient(cod.toInt());
        if (!tarif.isNull())
            Module1::setComboBoundValue(bID_Tarif, tarif);
    } catch (const std::exception &e) {
        report(e, "bID_Client_Click", 10);
    }
}

void frmFacturaImport::bID_Deviza_Click()
{
    try {
        const Value cod = Module1::comboBoundValue(bID_Deviza);
        if (isEmpty(cod))
            return;
        // A day without a rate proposes none: the clerk types it.
        const double curs = Module1::GetCurs(cod.toString(), bData->date());
        // esteCurs decides whether the fetched value is a rate; a rate is shown in the locale's
        // format with up to 10 significant digits.
        bCurs->setText(CursValutar::esteCurs(curs) ? QLocale().toString(curs, 'g', 10) : QString());
    } catch (const std::exception &e) {
        report(e, "bID_Deviza_Click", 10);
    }
}

void frmFacturaImport::bData_Validate()
{
    // QDate::addMonths clamps to the month's last day, so 31/01/2024 gives 29/02/2024.
    bDataScadenta->setDate(bData->date().addMonths(1));
}

bool frmFacturaImport::Validate()
{
    try {
        QString lipsa;
        // Every missing field goes into a single message, for example "[Nr Factura] [Client] ".
        if (bNr->text().isEmpty())
            lipsa += QStringLiteral("[Nr Factura] ");
        if (bCotaTVA->currentText().isEmpty())
            lipsa += QStringLiteral("[Cota Tva], ");
        if (bID_Client->currentText().isEmpty())
            lipsa += QStringLiteral("[Client] ");
        // The tariff is checked by its bound value, not by the text shown.
        if (isEmpty(Module1::comboBoundValue(bID_Tarif)))
            lipsa += QStringLiteral("[Tarif] ");
        if (lipsa.isEmpty())
            return true;
        MsgBoxEx(QStringLiteral("Trebuie sa completati campurile : ") + lipsa, vbExclamation);
        return false;
    } catch (const std::exception &e) {
        report(e, "Validate", 10);
        return false;
    }
}

bool frmFacturaImport::lunaInchisa(const QDate &d)
{
    // Returns true, after telling the clerk, when the date's month is closed in accounting.
    if (!Module1::EsteInchisa(d))
        return false;
    MsgBox(QStringLiteral("Luna: %1 %2 este inchisa din contabilitate\nNu puteti genera facturi intr-o perioada inchisa")
               .arg(d.month())
               .arg(d.year()),
           vbExclamation);
    return true;
}

void frmFacturaImport::cmdSalvare_Click()
{
    // The leave checks (the due date, the rate) must pass before anything is written.
    if (m_checks->refused())
        return;
    int line = 10;
    try {
        // A line typed and saved without leaving its cell goes with the header: finished and
        // checked as a line here, written in the header's own transaction below, or not at all
        // when a check of the header refuses the save.
        if (!rsDetalii.isNone() && !grdDetalii->prepareRowWrite())
            return;
        const QDate data = bData->date();
        // The date must lie in the entry period from gDataIC to gDataSC.
        if (!Module1::InPerioadaCulegere(data)) {
            MsgBoxEx(QStringLiteral("Data factura trebuie sa fie intre: ") + gDataIC.date().toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral("-") + gDataSC.date().toString(QStringLiteral("dd/MM/yyyy")));
            return;
        }
        if (lunaInchisa(data))
            return;
        if (!Validate())
            return;
        line = 20;
        // A validated invoice cannot be saved again.
        if (oFactura.Pk() > 0 && oFactura.Validata()) {
            MsgBoxEx(QStringLiteral("Factura a fost validata, nu o mai puteti modifica"), vbExclamation);
            return;
        }
        int cota = 0;
        // cotaAleasa fills cota and may refuse the save.
        if (!cotaAleasa(cota))
            return;
        // The kind is set before both branches, so Add and SalveazaAntet both see it.
        oFactura.setIsImport(optImport->isChecked());
        if (bFacturaNoua) {
            line = 30;
            oFactura.Controls2Prop(this);
            oFactura.setIsTAROM(CheckTAROM->isChecked());
            // When Add refuses, the header stays a new invoice, as typed.
            if (!oFactura.Add())
                return;
            // From its first save the invoice is the one shown, its grids bound, as when picked.
            arataFactura(Value(oFactura.Pk()));
        } else {
            line = 40;
            // A stored invoice's client cannot change: the chosen client is compared with the
            // stored ID_Client.
            if (Module1::comboBoundValue(bID_Client).toInt() != oFactura.ID_Client()) {
                MsgBoxEx(QStringLiteral("Nu puteti schimba clientul de pe factura"), vbExclamation);
                return;
            }
            line = 50;
            BllResult salvata;
            try {
                // The line grid's recordset goes in, so a pending line is written in the header's
                // transaction; nullptr when no lines are bound.
                salvata = oFactura.SalveazaAntet(this, cota, CheckTAROM->isChecked(), rsDetalii.isNone() ? nullptr : &rsDetalii);
            } catch (const std::exception &e) {
                // Rolled back, the line the grid held with it: the invoice is shown as stored.
                report(e, "cmdSalvare_Click", line);
                reincarcaFactura();
                return;
            }
            line = 60;
            if (!salvata) {
                refuza(salvata);
                return;
            }
            // Both grids as they now stand, shown as when the invoice was chosen.
            bindLinii();
            ListGrids::rememberHeader(this);
        }
        line = 80;
        // After either branch the invoice list is redrawn, the notes grid enabled and the total
        // computed again.
        bindFacturi();
        grdNoteCalculatie->setEnabled(true);
        GetTotalFactura();
    } catch (const std::exception &e) {
        report(e, "cmdSalvare_Click", line);
    }
}

void frmFacturaImport::grdNoteCalculatie_SelChange()
{
    // Acts only on a selection the clerk made: quiet redraws and an empty bookmark list are
    // ignored.
    if (m_quiet || grdNoteCalculatie->selBookmarks().isEmpty())
        return;
    int line = 10;
    try {
        const Value id = current(grdNoteCalculatie, QStringLiteral("ID_NotaCalculatie"));
        // A row with no note id empties the notes grid and unbinds the lines.
        if (isEmpty(id)) {
            QScopedValueRollback<bool> quiet(m_quiet, true);
            grdNoteCalculatie->setDataSource(Recordset());
            unbindLinii();
            return;
        }
        // Read before the save below, which may redraw the lists.
        const QString inchisa = current(grdNoteCalculatie, QStringLiteral("Inchisa")).toString();
        // Cleared before the save, so a selection change raised during it finds no bookmarks and
        // returns at the check above.
        grdNoteCalculatie->clearSelBookmarks();
        // The header is saved first; a new invoice that fails to save has no Pk, and the handler
        // stops just below.
        cmdSalvare_Click();
        line = 20;
        if (oFactura.Pk() <= 0)
            return;
        bool scrisa = false;
        // A note marked "DA" is offered for removal, any other for adding, and each asks first.
        if (inchisa == QLatin1String("DA")) {
            if (MsgBoxEx(QStringLiteral("Vreti sa stergeti nota de calculatie"), vbYesNo) != vbYes)
                return;
            scrisa = oFactura.RemoveNotaCalculatie(id.toInt(), CheckTAROM->isChecked());
        } else {
            if (MsgBoxEx(QStringLiteral("Vreti sa introduceti nota de calculatie?"), vbYesNo) != vbYes)
                return;
            scrisa = oFactura.AddNotaCalculatie(id.toInt(), CheckTAROM->isChecked());
        }
        if (!scrisa) {
            // Refused (told by the record). Changed elsewhere, the invoice is shown as stored; any
            // other refusal (the note's currency, a note taken by another invoice, no rate) keeps
            // the header as typed, and only the list of notes is read again.
            if (oFactura.Invechita())
                reincarcaFactura();
            else
                bindNote();
            return;
        }
        line = 30;
        // On success the note list is redrawn standing on the same note, the lines are bound
        // again, and the line grids stay editable only while the invoice is not validated.
        bindNote(id.toInt());
        bindLinii();
        const bool validata = oFactura.Validata();
        grdDetalii->setEnabled(!validata);
        grdDetaliiFixe->setEnabled(!validata);
    } catch (const std::exception &e) {
        report(e, "grdNoteCalculatie_SelChange", line);
    }
}

void frmFacturaImport::cmdValidare_Click()
{
    if (m_checks->refused())
        return;
    int line = 10;
    try {
        // The cell being typed is finished into its line; the line is written below, once the
        // header's checks let the validation go on, so that a refused validation writes nothing.
        if (!rsDetalii.isNone() && !grdDetalii->commitEdit())
            return;
        // A new header or a zero Pk means nothing is stored to post.
        if (oFactura.Pk() <= 0 || bFacturaNoua) {
            // An invoice never saved has nothing to post.
            MsgBoxEx(QStringLiteral("Va rog salvati factura inainte de validare"), vbExclamation);
            return;
        }
        if (oFactura.Validata()) {
            // Posted at another workstation since it was shown: it is shown as posted.
            MsgBoxEx(QStringLiteral("Factura a fost validata, nu mai puteti valida inca o data"), vbExclamation);
            reincarcaFactura();
            return;
        }
        if (lunaInchisa(bData->date()))
            return;
        line = 15;
        // The posting asks the same again in its own transaction.
        if (!caStocata(QStringLiteral("validare")))
            return;
        line = 20;
        Value bookmark;
        // On a refused line, Valida gives its rowid through bookmark, and the grid moves to that
        // row.
        if (!oFactura.Valida(bookmark)) {
            const int r = rowWith(grdDetalii, QStringLiteral("rowid"), bookmark);
            if (r >= 0)
                grdDetalii->setRow(r);
            return;
        }
        line = 30;
        // The record posts the header as stored only while it is the one shown here.
        if (!oFactura.AddNoteContabile(this, optImport->isChecked(), CheckTAROM->isChecked())) {
            // Told why. Posted or changed elsewhere, it is shown as stored; a header typed and not
            // saved stays for the clerk to save.
            if (oFactura.Invechita())
                reincarcaFactura();
            return;
        }
        line = 40;
        // After posting, the window goes back to a new invoice and redraws the invoice list.
        grdDetalii->setEnabled(false);
        grdNoteCalculatie->setEnabled(false);
        unbindLinii();
        cmdFacturaNoua_Click();
        bindFacturi();
        MsgBoxEx(QStringLiteral("Validare cu succes!"), vbInformation);
    } catch (const std::exception &e) {
        report(e, "cmdValidare_Click", line);
    }
}

// Returns false, with the message shown, when the header shown differs from what is stored, and
// reloads it when the record is stale; otherwise it writes the pending grid line, and is true when
// no lines are bound. inainteDe names the action, such as "validare" or "listare".
bool frmFacturaImport::caStocata(const QString &inainteDe)
{
    const BllResult r = oFactura.RefuzAntetAratat(this, optImport->isChecked(), CheckTAROM->isChecked(), inainteDe);
    if (!r) {
        MsgBoxEx(r.message, r.style, r.title);
        if (oFactura.Invechita())
            reincarcaFactura();
        return false;
    }
    return rsDetalii.isNone() || grdDetalii->updateRow();
}

void frmFacturaImport::cmdTiparire_Click()
{
    if (m_checks->refused())
        return;
    int line = 10;
    try {
        // The cell being typed is finished into its line, written once the print may go out.
        if (!rsDetalii.isNone() && !grdDetalii->commitEdit())
            return;
        if (bFacturaNoua || oFactura.Pk() <= 0 || isEmpty(Module1::comboBoundValue(bID_Client))) {
            MsgBoxEx(QStringLiteral("Va rog selectati o factura pentru listat"));
            return;
        }
        line = 20;
        // The print states what is stored; it goes out only while that is what the window shows,
        // refused as the validation refuses.
        if (!caStocata(QStringLiteral("listare")))
            return;
        line = 30;
        // The print window opens as a new child, with the invoice's Pk under ID_FacturaImport.
        WindowHost::open(QStringLiteral("frmLstFC"), {{QStringLiteral("ID_FacturaImport"), oFactura.Pk()}}, OpenMode::NewChild);
    } catch (const std::exception &e) {
        report(e, "cmdTiparire_Click", line);
    }
}

void frmFacturaImport::cmdSterge_Click()
{
    int line = 10;
    try {
        // With no stored invoice shown there is nothing to delete, and nothing to ask.
        if (oFactura.Pk() <= 0)
            return;
        // A validated invoice is never deleted, and the clerk is not asked.
        if (oFactura.Validata()) {
            MsgBoxEx(QStringLiteral("Factura este validata!"), vbExclamation);
            return;
        }
        if (MsgBoxEx(QStringLiteral("Sigur doriti sa stergeti factura?"), vbYesNo) != vbYes)
            return;
        line = 20;
        oFactura.Delete();
        line = 30;
        // A line being typed is cancelled before the grids are unbound.
        if (!rsDetalii.isNone())
            grdDetalii->cancelRow();
        unbindLinii();
        cmdFacturaNoua_Click();
        bindFacturi();
        grdDetalii->setEnabled(false);
    } catch (const std::exception &e) {
        report(e, "cmdSterge_Click", line);
    }
}

// Switches between import and export. The same kind does nothing, and an invoice not yet stored
// only records the kind. For a stored one, import needs a chosen VAT rate, or Export is checked
// again; SchimbaCotaTVA then applies the rate to the lines, and on its refusal the kind, the radio
// buttons and, when going back to import, the VAT rate shown are all put back.
void frmFacturaImport::schimbaTip(bool import)
{
    try {
        if (oFactura.IsImport() == import)
            return;
        if (oFactura.Pk() <= 0) {
            oFactura.setIsImport(import);
            return;
        }
        int cota = 0;
        if (import && !cotaAleasa(cota)) {
            // The blockers keep setChecked from calling the click handlers again.
            QSignalBlocker a(optImport), b(optExport);
            optExport->setChecked(true);
            return;
        }
        oFactura.setIsImport(import);
        if (!oFactura.SchimbaCotaTVA(cota, CheckTAROM->isChecked())) {
            // The record left the lines as they were: so must the kind and the rate shown.
            oFactura.setIsImport(!import);
            QSignalBlocker a(optImport), b(optExport);
            (import ? optExport : optImport)->setChecked(true);
            if (!import)
                arataCotaFacturii(int(oFactura.CotaTVA()));
            return;
        }
        bindLinii();
        ListGrids::rememberHeader(this);
    } catch (const std::exception &e) {
        // The report names the handler the clerk started.
        report(e, import ? "optImport_Click" : "optExport_Click", 10);
    }
}

void frmFacturaImport::optExport_Click()
{
    // Export is shown with VAT 0 before the switch; a refused switch shows the invoice's own rate
    // again.
    Module1::setComboBoundValue(bCotaTVA, Value(0));
    schimbaTip(false);
}

void frmFacturaImport::optImport_Click()
{
    // Import needs a VAT percent; without one the radio buttons go back to the record's kind and
    // the focus moves to the VAT box.
    if (bCotaTVA->currentText().isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rog selectati cota tva!"), vbInformation);
        QSignalBlocker a(optImport), b(optExport);
        (oFactura.IsImport() ? optImport : optExport)->setChecked(true);
        bCotaTVA->setFocus();
        return;
    }
    schimbaTip(true);
}
