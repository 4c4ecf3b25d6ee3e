#include "frmFacturaImport.h"

#include "DataError.h"
#include "DbDropDown.h"
#include "DbGrid.h"
#include "FacturaImportValori.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Widgets.h"
#include "Rounding.h"
#include "TvError.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTableView>


// The invoice's line grids: the fixed lines the notes generate and the article lines the clerk
// types, their article picker, their pricing and the invoice's totals under them.

using namespace FacturaImportValori;

namespace {

using ListGrids::Coloana;

// Both line grids show their amounts in the same places, the total before the free text.
const QList<Coloana> kDetalii = {{"Denumire", "Denumire", ""},       {"Cant", "Cant", ""},
                            {"PretValutaFT", "Pret Valuta", kFormatPret}, {"PretFT", "Pret Unitar", kFormatPret},
                            {"PretTFT", "Valoare", "Standard"}, {"TVA", "TVA", "Standard"},
                            {"Total", "Total", "Standard"},     {"Explicatie", "Explicatie", ""}};

// A number as the clerk typed it into a cell.
QString typed(const Value &v)
{
    if (!v.isNumeric())
        return v.toDisplayString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
}

// A line without its article bills nothing the ledger can credit: it is asked for, as on the note.
const QString kCompletatiArticolul = QStringLiteral("Va rog completati articolul in lista de articole");

// A line generated from a note says so in its Modificabil cell; a typed or new line does not.
bool dinNota(const Value &modificabil)
{
    return !modificabil.isNull() && !isEmpty(modificabil) && !modificabil.toBool();
}

}

void frmFacturaImport::buildLinii(QBoxLayout *layout)
{
    grdDetaliiFixe = new DbGrid(this);
    grdDetaliiFixe->setObjectName(QStringLiteral("grdDetaliiFixe"));
    grdDetaliiFixe->setAllowUpdate(false);
    // The invoice's totals stand under the article lines only.
    grdDetaliiFixe->setColumnFooters(false);
    layout->addWidget(grdDetaliiFixe, 2);
    grdDetalii = new DbGrid(this);
    grdDetalii->setObjectName(QStringLiteral("grdDetalii"));
    grdDetalii->setAllowAddNew(true);
    grdDetalii->setAllowDelete(true);
    grdDetalii->setColumnFooters(true);
    layout->addWidget(grdDetalii, 3);
    cboID_Articol = new DbDropDown(this);
    cboID_Articol->setObjectName(QStringLiteral("cboID_Articol"));

    connect(grdDetalii, &DbGrid::beforeColEdit, this, &frmFacturaImport::grdDetalii_BeforeColEdit);
    connect(grdDetalii, &DbGrid::beforeColUpdate, this, &frmFacturaImport::grdDetalii_BeforeColUpdate);
    connect(grdDetalii, &DbGrid::afterColUpdate, this, &frmFacturaImport::grdDetalii_AfterColUpdate);
    connect(grdDetalii, &DbGrid::beforeUpdate, this, &frmFacturaImport::grdDetalii_BeforeUpdate);
    connect(grdDetalii, &DbGrid::beforeDelete, this, &frmFacturaImport::grdDetalii_BeforeDelete);
    connect(grdDetalii, &DbGrid::afterUpdate, this, [this] { GetTotalFactura(); });
    connect(grdDetalii, &DbGrid::afterDelete, this, [this] { GetTotalFactura(); });
    // A priced line given up leaves the totals it had entered.
    connect(grdDetalii, &DbGrid::afterCancel, this, [this] { GetTotalFactura(); });
    connect(grdDetalii, &DbGrid::error, this, &frmFacturaImport::grdDetalii_Error);
    connect(cboID_Articol, &DbDropDown::rowPicked, this, &frmFacturaImport::cboID_Articol_RowPicked);
    connect(grdDetalii, &DbGrid::click, this, [this] { grdDetalii->postMsg(0); });
    connect(grdDetalii, &DbGrid::postEvent, this, &frmFacturaImport::grdDetalii_PostEvent);
    // The amounts of both grids stand one under the other: a column the clerk widens above
    // widens the one below.
    connect(grdDetaliiFixe->view()->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_fitting || grdDetalii->columnCount() == 0)
            return;
        const int visual = grdDetaliiFixe->view()->horizontalHeader()->visualIndex(logical);
        const int below = grdDetalii->view()->horizontalHeader()->logicalIndex(visual);
        if (below >= 0)
            grdDetalii->view()->setColumnWidth(below, size);
    });
}

// The article grid's columns fill its width, so the totals in its footers stay readable; the
// fixed lines above take the same widths, so that each amount stands over its own column.
void frmFacturaImport::scaleGrids()
{
    QScopedValueRollback<bool> fitting(m_fitting, true);
    if (grdDetalii->columnCount() == 0) {
        if (grdDetaliiFixe->columnCount() > 0)
            Module1::ScaleGrid(grdDetaliiFixe->view());
        return;
    }
    Module1::ScaleGrid(grdDetalii->view());
    if (grdDetaliiFixe->columnCount() == 0)
        return;
    try {
        for (const Coloana &c : kDetalii) {
            const QString field = QString::fromLatin1(c.field);
            grdDetaliiFixe->view()->setColumnWidth(grdDetaliiFixe->column(field).index(),
                                                   grdDetalii->view()->columnWidth(grdDetalii->column(field).index()));
        }
    } catch (const std::exception &e) {
        report(e, "Form_Resize", 10);
    }
}

void frmFacturaImport::bindLinii()
{
    QScopedValueRollback<bool> fitting(m_fitting, true);
    m_fixe = oFactura.GetDetaliiFIXE();
    grdDetaliiFixe->setDataSource(m_fixe);
    ListGrids::showColumns(grdDetaliiFixe, kDetalii);
    rsDetalii = oFactura.GetDetalii();
    grdDetalii->setDataSource(rsDetalii);
    ListGrids::showColumns(grdDetalii, kDetalii);
    grdDetalii->column(QStringLiteral("Denumire")).setDropDown(cboID_Articol);
    grdDetalii->column(QStringLiteral("PretValutaFT")).setLocked(!chkDeviza->isChecked());
    for (const char *f : {"Denumire", "Total"})
        grdDetaliiFixe->column(QString::fromLatin1(f)).setLocked(true);
    grdDetalii->column(QStringLiteral("Total")).setLocked(true);
    for (const char *f : {"Cant", "PretValutaFT", "PretFT", "PretTFT", "TVA"})
        grdDetalii->column(QString::fromLatin1(f)).setMoneyRange(true);
    GetTotalFactura();
    scaleGrids();
}

void frmFacturaImport::unbindLinii()
{
    m_fixe = Recordset();
    rsDetalii = UpdatableRecordset();
    grdDetaliiFixe->setDataSource(Recordset());
    grdDetalii->setDataSource(Recordset());
}

// The currency price is typed only on an invoice in a currency. Unticking the box changes no
// line: a line priced in the currency keeps its price, and the header's save refuses to take the
// currency away from under it.
void frmFacturaImport::liniiInValuta(bool on)
{
    if (rsDetalii.isNone() || grdDetalii->columnCount() == 0)
        return;
    grdDetalii->column(QStringLiteral("PretValutaFT")).setLocked(!on);
}

void frmFacturaImport::GetTotalFactura()
{
    try {
        if (grdDetalii->columnCount() == 0 || rsDetalii.isNone())
            return;
        Currency valoare;
        Currency tva;
        const Recordset &linii = grdDetalii->recordset();
        if (!oFactura.GetTotalFactura(valoare, tva, &linii))
            return;
        grdDetalii->column(QStringLiteral("PretTFT")).setFooterText(VbMath::formatStandard(valoare.toDouble()));
        grdDetalii->column(QStringLiteral("TVA")).setFooterText(VbMath::formatStandard(tva.toDouble()));
        grdDetalii->column(QStringLiteral("Total")).setFooterText(VbMath::formatStandard((valoare + tva).toDouble()));
    } catch (const std::exception &e) {
        report(e, "GetTotalFactura", 10);
    }
}

bool frmFacturaImport::linieDinNota() const
{
    return dinNota(current(grdDetalii, QStringLiteral("Modificabil")));
}

void frmFacturaImport::grdDetalii_BeforeColEdit(int col, int &cancel)
{
    // Lines generated from notes change only through their regeneration.
    if (linieDinNota())
        cancel = 1;
    Q_UNUSED(col);
}

void frmFacturaImport::grdDetalii_BeforeColUpdate(int col, const Value &oldValue, int &cancel)
{
    const QString field = grdDetalii->column(col).dataField().toUpper();
    // The article the line had, for a pick the line's pricing refuses to give back.
    if (field == QLatin1String("DENUMIRE")) {
        m_articolInainte = {grdDetalii->column(QStringLiteral("ID_Articol")).value(), oldValue};
        return;
    }
    if (field != QLatin1String("CANT") && field != QLatin1String("PRETVALUTAFT") && field != QLatin1String("PRETFT")
        && field != QLatin1String("PRETTFT") && field != QLatin1String("TVA"))
        return;
    const Value v = grdDetalii->column(col).value();
    if (!isNumber(v)) {
        MsgBoxEx(QStringLiteral("Trebuie sa introduceti o valoare numerica!"), vbInformation);
        cancel = 1;
    }
}

// The row's rule (cBLLFacturaImport::PretuiesteRand) priced the line as the cell took the
// typed value, or refused the value with its reason and the grid took it back: the window only
// asks for a missing article and shows the totals.
void frmFacturaImport::grdDetalii_AfterColUpdate(int col)
{
    int line = 10;
    try {
        if (grdDetalii->column(col).dataField().compare(QLatin1String("Cant"), Qt::CaseInsensitive) == 0
            && isEmpty(grdDetalii->column(QStringLiteral("ID_Articol")).value()))
            MsgBoxEx(kCompletatiArticolul, vbInformation);
        line = 20;
        GetTotalFactura();
    } catch (const std::exception &e) {
        report(e, "grdDetalii_AfterColUpdate", line);
    }
}

void frmFacturaImport::grdDetalii_BeforeUpdate(int &cancel)
{
    if (dinNota(grdDetalii->column(QStringLiteral("Modificabil")).value())) {
        cancel = 1;
        return;
    }
    if (oFactura.Pk() <= 0) {
        cancel = 1;
        return;
    }
    if (isEmpty(grdDetalii->column(QStringLiteral("ID_Articol")).value())) {
        MsgBoxEx(kCompletatiArticolul, vbInformation);
        cancel = 1;
        return;
    }
    grdDetalii->column(QStringLiteral("ID_FacturaImport")).setValue(Value(oFactura.Pk()));
    grdDetalii->column(QStringLiteral("Modificabil")).setValue(Value(true));
}

void frmFacturaImport::grdDetalii_BeforeDelete(int &cancel)
{
    if (linieDinNota()) {
        MsgBoxEx(QStringLiteral("Nu puteti sterge pentru ca este rezultat din Nota de Calculatie"), vbExclamation);
        cancel = 1;
    }
}

void frmFacturaImport::grdDetalii_Error(DbGridError &error)
{
    if (error.dataError != DbGridError::RowNotWritten)
        return;
    // The invoice is no longer as the window shows it (or the row was replaced): nothing was
    // written; it is shown again as stored once the grid is done with the row.
    if (ListGrids::reloadAfterRefusal(error, this,
                                      error.number == DataError::UpdateConflict ? cBLLFacturaImport::MesajSchimbata() : QString(),
                                      [this] { reincarcaFactura(); }))
        return;
    error.response = 0;
    if (MsgBox(QStringLiteral("Trebuie sa completati: Articol,Cant,Pret fara tva, Sigur vreti sa continuati"), vbYesNo) == vbNo)
        grdDetalii->cancelRow();
}

// A click on the name of a typed or new line opens the article list over it.
void frmFacturaImport::grdDetalii_PostEvent(int)
{
    try {
        if (rsDetalii.isNone() || grdDetalii->col() < 0
            || grdDetalii->column(grdDetalii->col()).dataField() != QLatin1String("Denumire"))
            return;
        if (linieDinNota())
            return;
        // The line becomes the clerk's when an article is picked or the line is written, so a list
        // opened and left leaves no empty line behind.
        grdDetalii->editCurrentCell();
    } catch (const std::exception &e) {
        report(e, "grdDetalii_PostEvent", 10);
    }
}

void frmFacturaImport::cboID_Articol_RowPicked(const Value &code, const Value &name)
{
    if (isEmpty(code)) {
        MsgBoxEx(QStringLiteral("Trebuie sa selectati un articol"), vbExclamation);
        return;
    }
    Q_UNUSED(name);
    try {
        grdDetalii->column(QStringLiteral("Modificabil")).setValue(Value(true));
        // A quantity typed before the article is priced now by the tariff (the row's rule), as one
        // typed after it is.
        grdDetalii->column(QStringLiteral("ID_Articol")).setValue(code);
        GetTotalFactura();
    } catch (const TvError &e) {
        if (e.number() == DataError::WriteRefused || e.number() == DataError::Overflow) {
            // A line that cannot be priced with the article picked keeps the article it had (its
            // code the rule kept, its name as it was).
            grdDetalii->column(QStringLiteral("Denumire")).setValue(m_articolInainte.second);
        }
        if (e.number() == DataError::WriteRefused)
            MsgBoxEx(e.description(), vbExclamation);
        else if (e.number() == DataError::Overflow)
            MsgBoxEx(DbGrid::valoareRefuzata(typed(grdDetalii->column(QStringLiteral("Cant")).value()),
                                             grdDetalii->column(QStringLiteral("Cant")).caption()),
                     vbExclamation);
        else
            report(e, "cboID_Articol_RowPicked", 10);
    } catch (const std::exception &e) {
        report(e, "cboID_Articol_RowPicked", 10);
    }
}
