/*
 * Searches client invoices by criteria and acts on the chosen one. Form_Load builds the filter
 * fields from the invoice field list. SetGrdAntet then runs the search, fills the header grid with
 * a grand-total footer, and calls grdAntete_SelChange, which loads the current invoice's lines and
 * totals and shows the delete button only for a storno. Each bar command reads the current key,
 * loads that invoice and asks the record whether it refuses the action before asking the clerk. A
 * completed action reruns the search, so the list shows what is stored.
 */
#include "frmSearchForFacturi.h"

#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1Widgets.h"
#include "OpenMaximized.h"
#include "TvError.h"
#include "WhereBuilder.h"
#include "WindowHost.h"

#include <QFont>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace {

using ListGrids::barButton;
using ListGrids::setFooter;
using ListGrids::showColumns;

// A refusal the record gives before its write, shown as it comes; true when refused.
bool refuzat(const BllResult &r)
{
    // A BllResult that tests true allows the action. Otherwise its own message, style and title
    // are shown, and the caller stops.
    if (r)
        return false;
    MsgBoxEx(r.message, r.style, r.title);
    return true;
}

}

frmSearchForFacturi::frmSearchForFacturi(QWidget *parent)
    : SearchWindow(parent, QStringLiteral("frmSearchForFacturi"), QStringLiteral("Cautare Facturi Clienti"),
                   QStringLiteral("ID_FacturaImport"), true)
{
    cmdTiparire = barButton(pctBottom, QStringLiteral("cmdTiparire"), QStringLiteral("Tiparire"), QString());
    cmdListare = barButton(pctBottom, QStringLiteral("cmdListare"), QStringLiteral("Listare"), QString());
    cmdSearch = barButton(pctBottom, QStringLiteral("cmdSearch"), QStringLiteral("Cautare"),
                          QStringLiteral("Cautare facturi in functie de conditiile stabilite mai sus"));
    cmdSterge = barButton(pctBottom, QStringLiteral("cmdSterge"), QStringLiteral("Stergere"),
                          QStringLiteral("Stergere factura curenta nevalidata"));
    // Shown only for a storno, it keeps its place when hidden: no other button moves under the mouse.
    QSizePolicy keepPlace = cmdSterge->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    cmdSterge->setSizePolicy(keepPlace);
    cmdSterge->setVisible(false);
    cmdStornare = barButton(pctBottom, QStringLiteral("cmdStornare"), QStringLiteral("Stornare"),
                            QStringLiteral("Generare factura de stornare"));
    cmdDeValidare = barButton(pctBottom, QStringLiteral("cmdDeValidare"), QStringLiteral("Devalidare"),
                              QStringLiteral("Anulare inregistrari contabile"));
    closeButton();

    connect(cmdSearch, &QPushButton::clicked, this, [this] {
        try {
            SetGrdAntet();
        } catch (const std::exception &e) {
            report(e, QStringLiteral("cmdSearch_Click"), 10);
        }
    });
    connect(cmdListare, &QPushButton::clicked, this, &frmSearchForFacturi::cmdListare_Click);
    connect(cmdTiparire, &QPushButton::clicked, this, &frmSearchForFacturi::cmdTiparire_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmSearchForFacturi::cmdSterge_Click);
    connect(cmdStornare, &QPushButton::clicked, this, &frmSearchForFacturi::cmdStornare_Click);
    connect(cmdDeValidare, &QPushButton::clicked, this, &frmSearchForFacturi::cmdDeValidare_Click);
    resize(1200, 760);
    new OpenMaximized(this);
    // The first search runs from the constructor, so the list is filled as soon as the window
    // opens.
    Form_Load();
}

frmSearchForFacturi::~frmSearchForFacturi() = default;

void frmSearchForFacturi::Form_Load()
{
    // The line variable records the step reached, so a report names where loading failed: 20
    // building the filter, 30 editing its fields, 40 the first search.
    int line = 20;
    try {
        openFilter(cBLLFacturaImport::getFacturiFields());
        wb->setFieldType(QStringLiteral("Validata"), 202);
        wb->setFieldType(QStringLiteral("Client"), 202);
        wb->setFieldType(QStringLiteral("Total"), 5);
        wb->loadFields();
        line = 30;
        WhereFields &fields = wb->fields();
        // The raw client name and the key are taken out of the filter. The client is searched
        // instead by ID_Client, through a lookup on the client table sorted by name.
        fields.remove(QStringLiteral("Client"));
        fields.remove(QStringLiteral("ID_FacturaImport"));
        // The UserName field gets the caption UTILIZATOR: its item is copied, renamed and added to
        // the fields.
        WhereField user = fields.item(QStringLiteral("UserName"));
        user.caption = QStringLiteral("UTILIZATOR");
        fields.add(user);
        ListGrids::lookupField(fields, QStringLiteral("ID_Client"), QStringLiteral("CLIENT"),
                               QStringLiteral("select COD,Nume from Ko_Ter order by Nume"), false);
        ListGrids::lookupField(fields, QStringLiteral("ID_Deviza"), QStringLiteral("DEVIZA"),
                               QStringLiteral("select Cod from Ko_Val order by Cod"), true);
        // refresh applies the edited field list to the filter before the first search.
        wb->refresh();
        line = 40;
        SetGrdAntet();
    } catch (const std::exception &e) {
        report(e, QStringLiteral("Form_Load"), line);
    }
}

// Scaled once the layout has placed the grids: a grid scaled at a passing size (a window not
// shown yet, or on its way to maximized) would keep proportions rounded at that size.
void frmSearchForFacturi::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resize events that arrive before the queued scaling runs merge into a single call. Only the
    // first one arms the zero-delay timer, and the flag is cleared when that timer fires.
    if (m_scalePending)
        return;
    m_scalePending = true;
    QTimer::singleShot(0, this, [this] {
        m_scalePending = false;
        Form_Resize();
    });
}

// Both grids spread their columns over their width; a minimized or hidden window keeps them.
void frmSearchForFacturi::Form_Resize()
{
    // Nothing is scaled while the window or its parent is minimized or hidden, so the proportions
    // are never worked out from a collapsed width.
    if (!isVisible() || isMinimized() || (parentWidget() && parentWidget()->isMinimized()))
        return;
    try {
        for (DbGrid *g : {grdAntete, grdDetalii})
            if (g->columnCount() > 0)
                Module1::ScaleGrid(g->view());
    } catch (const std::exception &e) {
        report(e, QStringLiteral("Form_Resize"), 10);
    }
}

void frmSearchForFacturi::SetGrdAntet()
{
    try {
        // A failed criteria check leaves the current list as it is.
        if (!wb->checkCriteria())
            return;
        const BoundWhere where = wb->whereClause();
        double total = 0;
        // An empty filter runs with no WHERE at all. Otherwise the built condition is prefixed and
        // its values go as bound parameters, and total receives the sum shown in the list's
        // footer.
        const Recordset antete = m_factura.getFacturiByCriteria(
            where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql, false, total, where.params);
        // A none result, as opposed to an empty one, keeps the previous list on screen.
        if (antete.isNone())
            return;
        showList(antete, {{"ID_FacturaImport", "ID_FacturaImport", ""}, {"Validata", "Validata", ""},
                          {"Data", "Data", ""}, {"Nr", "Nr", ""}, {"Client", "Client", ""},
                          {"Total", "Total", "Standard"}, {"CotaTVA", "Cota TVA", ""},
                          {"ID_Deviza", "Deviza", ""}, {"Curs", "Curs", ""},
                          {"IsStorno", "Storno", ""}, {"Observatii", "Observatii", ""}, {"InLei", "InLei", ""},
                          {"UserName", "Utilizator", ""}, {"DataValidare", "Data Validare", ""}});
        setFooter(grdAntete, QStringLiteral("Total"), total);
        // The new columns are scaled first; then the detail grid follows the current row of the
        // new list.
        Form_Resize();
        grdAntete_SelChange();
    } catch (const std::exception &e) {
        report(e, QStringLiteral("SetGrdAntet"), 10);
    }
}

void frmSearchForFacturi::grdAntete_SelChange()
{
    try {
        // A key of 0 means no row is current. The lines and footers keep what they showed, and
        // only the delete button is updated.
        const qint32 key = currentKey();
        if (key != 0) {
            const Recordset detalii = m_factura.getFacturaDetalii(key);
            if (!detalii.isNone()) {
                m_detalii = detalii;
                // Amounts to the cent read as money, as their footers do; the unit price keeps its
                // decimals (up to four), grouped and with at least two like the amounts.
                ListGrids::showRows(grdDetalii, m_detalii, {{"ID_FacturaImport", "ID_FacturaImport", ""}, {"Denumire", "Denumire", ""},
                                         {"Cant", "Cant", ""}, {"PretValutaFT", "Pret Valuta", kFormatPret},
                                         {"PretFT", "Pret Unitar Fara TVA", kFormatPret}, {"PretTFT", "Valoare", "Standard"},
                                         {"TVA", "TVA", "Standard"}, {"Total", "Total", "Standard"},
                                         {"Explicatie", "Explicatie", ""}});
                // When the window is hidden or minimized, scaling waits for the next Form_Resize.
                if (isVisible() && !isMinimized())
                    Module1::ScaleGrid(grdDetalii->view());
            }
            // The footers are set from this invoice's stored totals even when its lines could not
            // be read.
            double valoare = 0, tva = 0;
            m_factura.getFacturaTotaluri(valoare, tva, key);
            setFooter(grdDetalii, QStringLiteral("PretTFT"), valoare);
            setFooter(grdDetalii, QStringLiteral("TVA"), tva);
            setFooter(grdDetalii, QStringLiteral("Total"), valoare + tva);
        }
        const Value storno = currentValue(QStringLiteral("IsStorno"));
        // Delete is shown only when the current row's IsStorno is true. A null or false value
        // hides it, and its space stays.
        cmdSterge->setVisible(!storno.isNull() && storno.toBool());
    } catch (const std::exception &e) {
        report(e, QStringLiteral("grdAntete_SelChange"), 10);
    }
}

void frmSearchForFacturi::cmdDeValidare_Click()
{
    int line = 10;
    try {
        const qint32 key = currentKey();
        if (key == 0)
            return;
        // The window's record is reused across commands, so each command first loads the current
        // key into it.
        m_factura.GetFactura(key);
        line = 20;
        if (!m_factura.Validata()) {
            MsgBoxEx(QStringLiteral("Factura nu este validata"), vbExclamation);
            return;
        }
        line = 30;
        // What would refuse it is said before the question, not after the clerk said yes.
        if (refuzat(m_factura.RefuzDevalidare()))
            return;
        if (MsgBox(QStringLiteral("Sigur doriti sa devalidati factura?"), vbYesNo) != vbYes)
            return;
        // The ledger notes are deleted, and the list is searched again so its Validata column
        // shows the change; the record is then reset.
        m_factura.DeleteNoteContabile();
        SetGrdAntet();
        m_factura.Reset();
    } catch (const std::exception &e) {
        report(e, QStringLiteral("cmdDeValidare_Click"), line);
    }
}

void frmSearchForFacturi::cmdStornare_Click()
{
    try {
        const qint32 key = currentKey();
        if (key == 0)
            return;
        m_factura.GetFactura(key);
        if (refuzat(m_factura.RefuzStornare()))
            return;
        if (MsgBox(QStringLiteral("Sigur doriti sa stornati factura?"), vbYesNo) != vbYes)
            return;
        // Searching again lets the new storno appear in the list when it matches the criteria.
        m_factura.Stornare();
        SetGrdAntet();
    } catch (const std::exception &e) {
        report(e, QStringLiteral("cmdStornare_Click"), 10);
    }
}

void frmSearchForFacturi::cmdSterge_Click()
{
    try {
        const qint32 key = currentKey();
        if (key == 0)
            return;
        // The list's row is what the user chose: the delete takes that invoice only.
        const Recordset lista = grdAntete->recordset();
        const int rand = grdAntete->row();
        // A local record is used here, so the window's m_factura, shared by the other commands, is
        // left untouched.
        cBLLFacturaImport factura;
        factura.GetFactura(key);
        if (refuzat(factura.RefuzStergere()))
            return;
        // A posted storno takes its ledger rows with it, and the client owes the whole invoice again.
        if (factura.Validata()
            && MsgBox(QStringLiteral("Sigur doriti sa stergeti factura storno?"), vbYesNo | vbQuestion | vbDefaultButton2)
                   != vbYes)
            return;
        factura.DeleteDinLista(lista, rand);
        SetGrdAntet();
        // After the new search, the detail grid is emptied, so no lines are on show until another
        // row is selected.
        m_detalii = Recordset();
        grdDetalii->setDataSource(Recordset());
    } catch (const std::exception &e) {
        report(e, QStringLiteral("cmdSterge_Click"), 10);
    }
}

void frmSearchForFacturi::cmdTiparire_Click()
{
    try {
        const qint32 key = currentKey();
        // With no invoice selected, the clerk is told so and no dialog opens.
        if (key == 0) {
            MsgBoxEx(QStringLiteral("Trebuie sa selectati o factura"), vbInformation);
            return;
        }
        // The print dialog reads the invoice's print data itself from its key, as stored.
        WindowHost::open(QStringLiteral("frmLstFC"), {{QStringLiteral("ID_FacturaImport"), key}}, OpenMode::NewChild);
    } catch (const std::exception &e) {
        report(e, QStringLiteral("cmdTiparire_Click"), 10);
    }
}

void frmSearchForFacturi::pregatesteListare()
{
    // These print settings belong to the grid and are set anew before each listing.
    DbGridPrintInfo &info = grdAntete->printInfo();
    info.pageHeader = QStringLiteral("R A P O R T");
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(10);
    info.pageHeaderFont = bold;
    info.pageFooter = QStringLiteral("Editat de Zelmar \t\t Pagina: \\p din \\P");
    info.marginTwips = 300;
    info.landscape = true;
    info.repeatColumnFooters = true;   // the grand total under the list
    info.keyColumns = QStringList{QStringLiteral("Nr")};   // on every page across
}

void frmSearchForFacturi::cmdListare_Click()
{
    try {
        pregatesteListare();
        QPrinter printer;
        // The printer is preset to landscape, so the dialog opens with the same orientation as the
        // grid's print settings.
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            grdAntete->printSelectedRows(&printer);
    } catch (const std::exception &e) {
        report(e, QStringLiteral("cmdListare_Click"), 10);
    }
}
