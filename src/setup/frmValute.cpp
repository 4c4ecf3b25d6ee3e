/*
 * Shows the currencies on the right and, on the left, the exchange rates of the current currency,
 * with a frame to add either a rate or a currency, as the radio buttons choose. loadCurrencies
 * reads the currency list and ends in currencyChanged, which puts the current row's code into
 * m_codValuta and loads its rates; a change of current row or a deletion calls currencyChanged
 * again. The last rate query is kept in m_ratesSql and m_ratesParams, so refreshRates can run it
 * again, and m_acoperire records which days the shown rates cover, for CursValutar when a rate is
 * saved.
 */
#include "frmValute.h"

#include "DatePicker.h"
#include "OpenMaximized.h"
#include "Clock.h"
#include "CursValutar.h"
#include "DateUtil.h"
#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Denominare.h"
#include "Module1Lookups.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "TvError.h"
#include "UpperCaseValidator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kWhere = QStringLiteral("Form frmValute");
// Layout distances are given in twips and turned into pixels with this ratio, by integer division:
// 200 twips make 13 pixels and 300 make 20.
constexpr int kTwipsPerPixel = 15;

// The rates grid shows these columns even before a currency is chosen.
Recordset emptyRates()
{
    // Only field names and types are set, and the set has no rows.
    Field cod;
    cod.name = QStringLiteral("COD");
    Field data;
    data.name = QStringLiteral("DATA");
    data.type = 7;
    Field curs;
    curs.name = QStringLiteral("CURS");
    curs.type = 5;
    return Recordset(QList<Field>{cod, data, curs});
}

}

frmValute::frmValute(QWidget *parent) : QWidget(parent)
{
    // Parented to the window, so it is deleted along with it.
    new OpenMaximized(this);
    setObjectName(QStringLiteral("frmValute"));
    setWindowTitle(QStringLiteral("Valute"));
    buildUi();
    Form_Load();
}

frmValute::~frmValute() = default;

void frmValute::buildUi()
{
    grdCursValuta = new DbGrid(this);
    grdCursValuta->setObjectName(QStringLiteral("grdCursValuta"));
    grdCursValuta->setAllowUpdate(false);
    grdValute = new DbGrid(this);
    grdValute->setObjectName(QStringLiteral("grdValute"));
    // Neither grid is edited in place; the currency grid only allows deletion.
    grdValute->setAllowUpdate(false);
    grdValute->setAllowDelete(true);
    // The grid asks nothing itself; confirmDelete asks instead, after its own check.
    grdValute->setConfirmDelete(false);
    grdValute->setSelectRows(true);
    grdValute->view()->setSelectionMode(QAbstractItemView::SingleSelection);

    fraCurs = new QGroupBox(QStringLiteral("Curs"), this);
    fraCurs->setObjectName(QStringLiteral("fraCurs"));
    lblValuta = new QLabel(QStringLiteral("Valuta"), fraCurs);
    lblValuta->setObjectName(QStringLiteral("lblValuta"));
    QFont bold = lblValuta->font();
    bold.setBold(true);
    lblValuta->setFont(bold);
    txtCurs = new QLineEdit(fraCurs);
    txtCurs->setObjectName(QStringLiteral("txtCurs"));
    txtCurs->setAlignment(Qt::AlignRight);
    dteDataCurs = new DatePicker(fraCurs);
    dteDataCurs->setObjectName(QStringLiteral("dteDataCurs"));
    dteDataCurs->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dteDataCurs->setCalendarPopup(true);
    auto *cursLayout = new QHBoxLayout(fraCurs);
    cursLayout->addWidget(lblValuta);
    cursLayout->addWidget(txtCurs, 1);
    cursLayout->addWidget(dteDataCurs);

    fraValuta = new QGroupBox(QStringLiteral("Valuta"), this);
    fraValuta->setObjectName(QStringLiteral("fraValuta"));
    txtCodValuta = new QLineEdit(fraValuta);
    txtCodValuta->setObjectName(QStringLiteral("txtCodValuta"));
    txtCodValuta->setMaxLength(3);
    txtCodValuta->setToolTip(QStringLiteral("Cod Valuta"));
    txtCodValuta->setValidator(new UpperCaseValidator(txtCodValuta));
    txtDenumireValuta = new QLineEdit(fraValuta);
    txtDenumireValuta->setObjectName(QStringLiteral("txtDenumireValuta"));
    txtDenumireValuta->setMaxLength(30);
    txtDenumireValuta->setToolTip(QStringLiteral("Denumire Valuta"));
    txtDenumireValuta->setValidator(new UpperCaseValidator(txtDenumireValuta));
    auto *valutaLayout = new QHBoxLayout(fraValuta);
    valutaLayout->addWidget(txtCodValuta);
    valutaLayout->addWidget(txtDenumireValuta, 1);

    picBar = new QWidget(this);
    picBar->setObjectName(QStringLiteral("picBar"));
    auto *lblCursuri = new QLabel(QStringLiteral("Cursuri afisate"), picBar);
    cboNumarCursuri = new QComboBox(picBar);
    cboNumarCursuri->setObjectName(QStringLiteral("cboNumarCursuri"));
    // "Toate" shows every rate; the numbers are row limits that IncarcaCursuri parses.
    cboNumarCursuri->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("60"),
                               QStringLiteral("90"), QStringLiteral("Toate")});
    optCurs = new QRadioButton(QStringLiteral("Curs  "), picBar);
    optCurs->setObjectName(QStringLiteral("optCurs"));
    optValuta = new QRadioButton(QStringLiteral("Valuta"), picBar);
    optValuta->setObjectName(QStringLiteral("optValuta"));
    cmdAdauga = new QPushButton(QStringLiteral("&Adaugare"), picBar);
    cmdAdauga->setObjectName(QStringLiteral("cmdAdauga"));
    cmdCautaCurs = new QPushButton(QStringLiteral("&Cautare"), picBar);
    cmdCautaCurs->setObjectName(QStringLiteral("cmdCautaCurs"));
    cmdIesire = new QPushButton(QStringLiteral("&Iesire"), picBar);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    auto *bar = new QHBoxLayout(picBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(lblCursuri);
    bar->addWidget(cboNumarCursuri);
    bar->addSpacing(12);
    bar->addWidget(optCurs);
    bar->addWidget(optValuta);
    bar->addStretch(1);
    bar->addWidget(cmdAdauga);
    bar->addWidget(cmdCautaCurs);
    bar->addWidget(cmdIesire);

    // The rates on the left; on the right the currencies, a third as high, with the input frame
    // 200 twips under them; the bar 300 twips under the rates.
    auto *right = new QVBoxLayout;
    // 200 / 15 gives 13 pixels between the currency grid and the frames.
    right->setSpacing(200 / kTwipsPerPixel);
    right->addWidget(grdValute);
    right->addWidget(fraCurs);
    right->addWidget(fraValuta);
    right->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(grdCursValuta, 1);
    top->addLayout(right, 1);
    auto *main = new QVBoxLayout(this);
    // 300 / 15 gives 20 pixels between the grids and the bar.
    main->setSpacing(300 / kTwipsPerPixel);
    main->addLayout(top, 1);
    main->addWidget(picBar);

    // Only one frame shows: the rate frame when Curs is checked, the currency frame otherwise,
    // which is also how cmdAdauga_Click picks its action.
    connect(optCurs, &QRadioButton::toggled, this, [this](bool on) {
        fraCurs->setVisible(on);
        fraValuta->setVisible(!on);
    });
    // A new count reloads the rates of the current currency.
    connect(cboNumarCursuri, &QComboBox::activated, this, [this](int) { IncarcaCursuri(); });
    connect(grdValute, &DbGrid::rowColChange, this, [this](int lastRow, int) {
        // Only a change of row counts; moving between columns of the same row keeps the rates.
        if (lastRow != grdValute->row())
            currencyChanged();
    });
    connect(grdValute, &DbGrid::beforeDelete, this, [this](int &cancel) { confirmDelete(cancel); });
    // After a deletion the current row is another currency or none, so the rates shown follow it.
    connect(grdValute, &DbGrid::afterDelete, this, [this]() { currencyChanged(); });
    // A currency changed or deleted elsewhere since it was listed: the list is read again.
    connect(grdValute, &DbGrid::error, this, [this](DbGridError &error) {
        ListGrids::reloadAfterRefusal(error, this, QString(), [this] { loadCurrencies(m_codValuta); });
    });
    connect(cmdAdauga, &QPushButton::clicked, this, [this]() { cmdAdauga_Click(); });
    connect(cmdCautaCurs, &QPushButton::clicked, this, [this]() { cmdCautaCurs_Click(); });
    connect(cmdIesire, &QPushButton::clicked, this, [this]() { closeWindow(); });
}

void frmValute::Form_Load()
{
    // The frames are also set directly, because toggled fires only when the state changes.
    optCurs->setChecked(true);
    fraCurs->setVisible(true);
    fraValuta->setVisible(false);
    dteDataCurs->setDate(Clock::today());
    cboNumarCursuri->setCurrentIndex(0);
    // The empty set is bound first, so the columns exist for the captions below.
    grdCursValuta->setDataSource(emptyRates());
    // The captions stay with their fields whatever rates are shown later.
    grdCursValuta->column(QStringLiteral("COD")).setCaption(QStringLiteral("Cod"));
    grdCursValuta->column(QStringLiteral("DATA")).setCaption(QStringLiteral("Data"));
    grdCursValuta->column(QStringLiteral("CURS")).setCaption(QStringLiteral("Curs"));
    // An empty code leaves the first row current.
    loadCurrencies(QString());
}

// Reads the currencies again and makes the row of that code current (the first row when absent).
void frmValute::loadCurrencies(const QString &current)
{
    try {
        adoValute = m_tabel.lista();
        Module1::PastreazaMarca(adoValute);
        grdValute->setDataSource(adoValute);
        grdValute->column(QStringLiteral("COD")).setCaption(QStringLiteral("Cod"));
        grdValute->column(QStringLiteral("COD")).setLocked(true);
        grdValute->column(QStringLiteral("TITLU")).setCaption(QStringLiteral("Titlu"));
        if (!current.isEmpty()) {
            const Recordset &rs = grdValute->recordset();
            const int cod = rs.fieldIndex(QStringLiteral("COD"));
            for (int row = 0; row < grdValute->rowCount(); ++row)
                if (rs.valueAt(row, cod).toString().compare(current, Qt::CaseInsensitive) == 0) {
                    grdValute->setRow(row);
                    break;
                }
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("loadCurrencies"), kWhere, 10);
    }
    // Runs even after a failed read, so the label and the rates match whatever the grid now shows.
    currencyChanged();
}

void frmValute::currencyChanged()
{
    const int row = grdValute->row();
    // With no list or no valid row, the code, the label, the stored query and the rates are all
    // cleared, so refreshRates does nothing and addRate asks for a currency.
    if (grdValute->recordset().isNone() || row < 0 || row >= grdValute->rowCount()) {
        m_codValuta.clear();
        lblValuta->setText(QStringLiteral("Valuta"));
        m_ratesSql.clear();
        m_ratesParams.clear();
        adoCursValute = emptyRates();
        grdCursValuta->setDataSource(adoCursValute);
        return;
    }
    // The first grid column holds the code.
    m_codValuta = grdValute->column(0).value().toString();
    IncarcaCursuri();
    lblValuta->setText(m_codValuta);
}

void frmValute::IncarcaCursuri()
{
    if (m_codValuta.isEmpty())
        return;
    // The coverage and the limit are reset before each new query; "Toate" keeps both empty, so the
    // full list sets no start day.
    m_acoperire = {};
    m_limitaCursuri = 0;
    if (cboNumarCursuri->currentText() == QStringLiteral("Toate")) {
        showRates(QStringLiteral("SELECT * FROM KO_VAL2 WHERE COD = ? ORDER BY DATA DESC"), {m_codValuta});
    } else {
        // The item "30", for example, gives a limit of 30, passed as the LIMIT parameter.
        m_limitaCursuri = cboNumarCursuri->currentText().toInt();
        showRates(QStringLiteral("SELECT COD, DATA, CURS FROM KO_VAL2 WHERE COD = ? ORDER BY DATA DESC LIMIT ?"),
                  {m_codValuta, m_limitaCursuri});
    }
}

void frmValute::showRates(const QString &sql, const QList<Value> &params)
{
    m_ratesSql = sql;
    m_ratesParams = params;
    refreshRates();
}

void frmValute::refreshRates()
{
    if (m_ratesSql.isEmpty())
        return;
    // Runs the stored query again with its stored parameters.
    adoCursValute = Module1::getDisconectedRecordset(m_ratesSql, m_ratesParams);
    // When the query gives no recordset, the empty set keeps the columns in place.
    grdCursValuta->setDataSource(adoCursValute.isNone() ? emptyRates() : adoCursValute);
    // A list cut at its limit shows every rate only from its oldest day on.
    if (m_limitaCursuri > 0) {
        const int n = adoCursValute.isNone() ? 0 : adoCursValute.recordCount();
        const int data = n > 0 ? adoCursValute.fieldIndex(QStringLiteral("DATA")) : -1;
        // With a limit of 5 and 5 rows back, newest first, deLa is the date on the last row, the
        // oldest shown; with fewer than 5 rows, every stored rate is shown and deLa stays an empty
        // date.
        m_acoperire.deLa = n >= m_limitaCursuri && data >= 0 ? adoCursValute.valueAt(n - 1, data).toDate() : QDate();
    }
}

void frmValute::cmdAdauga_Click()
{
    // The radio choice picks the action, matching the frame shown.
    if (optValuta->isChecked())
        addCurrency();
    else
        addRate();
}

void frmValute::addCurrency()
{
    const QString cod = txtCodValuta->text().trimmed();
    if (cod.isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rugam completati codul valutei  !"), vbCritical);
        txtCodValuta->setFocus();
        return;
    }
    // The code is checked for existence before the write; on Failed, nothing more is shown here.
    switch (Module1::Exista(cod, QStringLiteral("CodValuta"))) {
    case Module1::Existence::Present:
        MsgBoxEx(QStringLiteral("Acest cod de valuta exista deja ! Adaugarea nu se poate efectua !"), vbCritical);
        return;
    case Module1::Existence::Failed:
        return;
    case Module1::Existence::Absent:
        break;
    }
    AdaugaValuta(cod, txtDenumireValuta->text().trimmed());
}

bool frmValute::AdaugaValuta(const QString &cod, const QString &titlu)
{
    try {
        // On refusal the list is read again, keeping the current currency, so the grid shows the
        // table as stored.
        if (const BllResult r = m_tabel.adauga(cod, titlu); !r) {
            MsgBoxEx(r.message, r.style);
            loadCurrencies(m_codValuta);
            return false;
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("AdaugaValuta"), kWhere, 20);
        loadCurrencies(m_codValuta);
        return false;
    }
    // On success the new currency becomes current and its rates are loaded.
    loadCurrencies(cod);
    return true;
}

void frmValute::addRate()
{
    double curs = 0;
    // Text that does not parse as a number stops here, before the range check.
    if (!VbMath::parseLocaleNumber(txtCurs->text().trimmed(), &curs)) {
        MsgBoxEx(QStringLiteral("Va rugam introduceti o valoare numerica !"), vbCritical);
        txtCurs->setFocus();
        return;
    }
    // A non-empty text from Refuz means the value is not accepted as a rate, and that text is
    // shown.
    if (const QString refuz = CursValutar::Refuz(curs); !refuz.isEmpty()) {
        MsgBoxEx(refuz, vbCritical);
        txtCurs->setFocus();
        return;
    }
    // Checked after the value, so a bad number is reported even when no currency is chosen.
    if (m_codValuta.isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rugam selectati un cod de valuta !"), vbCritical);
        return;
    }
    if (!AdaugaCurs(m_codValuta, dteDataCurs->date(), curs))
        return;
    // Runs the last rate query again, so the new rate appears in the same view; the box is cleared
    // only after a save.
    refreshRates();
    txtCurs->clear();
}

// One rate per currency and day. A refusal (the day's rate changed elsewhere) shows the rates as stored.
bool frmValute::AdaugaCurs(const QString &cod, const QDate &day, double curs)
{
    try {
        // The rates as shown, or an empty set when there are none, go with the new rate, along
        // with the days they cover.
        const BllResult r = CursValutar::Salveaza(cod, day, curs,
                                                  adoCursValute.isNone() ? Recordset() : adoCursValute, m_acoperire);
        if (!r) {
            // Decided before the message box, while m_acoperire still describes the list that was
            // shown.
            const bool aratata = CursValutar::Acopera(m_acoperire, day);
            MsgBoxEx(r.message, r.style);
            // A day the list did not show is found, so its stored rate is seen before a new try.
            if (aratata)
                refreshRates();
            else
                arataZiua(day);
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e), vbOKOnly,
               QStringLiteral("Eroare adaugare curs valuta"));
        return false;
    }
}

void frmValute::cmdCautaCurs_Click()
{
    arataZiua(dteDataCurs->date());
}

void frmValute::arataZiua(const QDate &day)
{
    if (m_codValuta.isEmpty())
        return;
    // A day search has no limit, and its coverage is that one day, so a refused save on it runs
    // this query again.
    m_limitaCursuri = 0;
    m_acoperire = {day, day};
    // date(DATA) compares only the day part, against the day in ISO form.
    showRates(QStringLiteral("SELECT * FROM KO_VAL2 WHERE date(DATA) = ? AND COD = ?"), {DateUtil::toIso(day), m_codValuta});
}

void frmValute::confirmDelete(int &cancel)
{
    // The code of the row the grid is about to delete: the selected one, else the current one.
    QString cod = grdValute->column(0).value().toString();
    const QList<int> marks = grdValute->selBookmarks();
    // Exactly one selected row overrides the current row; with none or several, the current row's
    // code is used.
    if (marks.size() == 1) {
        RecordsetModel *model = grdValute->recordsetModel();
        const int row = model->rowOfBookmark(marks.first());
        if (row >= 0)
            cod = model->value(row, 0).toString();
    }
    // A non-empty refusal text stops the deletion before the question is asked.
    if (const QString refuz = Module1::RefuzStergereValuta(cod); !refuz.isEmpty()) {
        MsgBoxEx(refuz, vbExclamation);
        cancel = 1;
        return;
    }
    if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti valuta cu codul : ") + cod + QStringLiteral(" ?"),
                 vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
        != vbYes)
        cancel = 1;
}

void frmValute::closeWindow()
{
    // Inside an MDI area, the sub-window is closed so its frame goes too.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void frmValute::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int margins = contentsMargins().top() + contentsMargins().bottom() + layout()->contentsMargins().top()
                        + layout()->contentsMargins().bottom();
    // With a height of 620, margins of 22, a bar of 28 and the 20-pixel gap, this gives 550
    // pixels, and the currency grid gets 183, a third.
    const int rates = height() - margins - picBar->sizeHint().height() - 300 / kTwipsPerPixel;
    // qMax keeps the height from going negative in a very small window.
    grdValute->setFixedHeight(qMax(rates / 3, 0));
}
