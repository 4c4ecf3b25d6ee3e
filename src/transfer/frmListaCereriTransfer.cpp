/*
 * A search window over transfer request headers keyed by ID_CerereTransferAntet, with the selected
 * header's lines in a second grid. The constructor adds the Listare and Cautare buttons and a
 * row-style hook, then Form_Load shapes the filter fields and runs the first search. Each search
 * refills the header list and then the lines of the current header. m_liniiKey records whose lines
 * m_linii holds: a selection change reloads the lines only when the key differs, and printing is
 * refused unless the key matches.
 */
#include "frmListaCereriTransfer.h"

#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "OpenMaximized.h"
#include "TvError.h"
#include "WhereBuilder.h"
#include "cBLLCerereTransfer.h"
#include "frmLstCerereTransfer.h"

#include <QFont>
#include <QPushButton>

namespace {

using ListGrids::barButton;

}

frmListaCereriTransfer::frmListaCereriTransfer(QWidget *parent)
    : SearchWindow(parent, QStringLiteral("frmListaCereriTransfer"), QStringLiteral("Lista Cereri de transfer"),
                   QStringLiteral("ID_CerereTransferAntet"), false)
{
    ListGrids::whiteBackground(this);
    wb->setFieldListWidth(1875);
    grdAntete->setGroupingVisible(true);
    grdAntete->setGroupByCaption(QStringLiteral("Aduceti aici, antetul coloanei dupa care doriti sortare si grupare"));
    cmdListare = barButton(pctBottom, QStringLiteral("cmdListare"), QStringLiteral("Listare"), QString());
    cmdSearch = barButton(pctBottom, QStringLiteral("cmdSearch"), QStringLiteral("Cautare"), QString());
    closeButton();

    connect(cmdSearch, &QPushButton::clicked, this, &frmListaCereriTransfer::cmdSearch_Click);
    connect(cmdListare, &QPushButton::clicked, this, &frmListaCereriTransfer::cmdListare_Click);
    // The hook reads m_linii by bookmark and looks up the INCHISA column on each call. It styles
    // nothing while no lines are loaded or when the bookmark falls outside the recordset. The
    // match on "NU" ignores case, so "nu" also paints the row red with bold yellow text.
    connect(grdDetalii, &DbGrid::fetchRowStyleRequested, this, [this](int bookmark, DbGridStyle &style) {
        const int col = m_linii.isNone() ? -1 : m_linii.fieldIndex(QStringLiteral("INCHISA"));
        if (col < 0 || bookmark < 0 || bookmark >= m_linii.recordCount())
            return;
        if (m_linii.valueAt(bookmark, col).toString().compare(QLatin1String("NU"), Qt::CaseInsensitive) == 0) {
            style.backColor = QColor(0xFF, 0x00, 0x00);
            style.foreColor = QColor(0xFF, 0xFF, 0x00);
            QFont f = grdDetalii->font();
            f.setBold(true);
            style.setFont(f);
        }
    });
    resize(1100, 700);
    new OpenMaximized(this);
    Form_Load();
}

frmListaCereriTransfer::~frmListaCereriTransfer() = default;

void frmListaCereriTransfer::Form_Load()
{
    // The stage reached is passed to report, so a failure names its step: 20 opening the filter,
    // 30 editing fields, 40 running the first search.
    int line = 20;
    try {
        openFilter(cBLLCerereTransfer::listaCereriFields());
        wb->loadFields();
        WhereFields &fields = wb->fields();
        line = 30;
        // These columns leave the criteria. The user picks an intermediary through the
        // ID_Intermediar lookup instead, captioned INTERMEDIAR and filled from KO_TER's codes and
        // names ordered by name.
        for (const char *name : {"ID_CerereTransferAntet", "IsAer", "Intermediar"})
            fields.remove(QString::fromLatin1(name));
        ListGrids::lookupField(fields, QStringLiteral("ID_Intermediar"), QStringLiteral("INTERMEDIAR"),
                               QStringLiteral("SELECT COD, NUME FROM KO_TER ORDER BY NUME"), false);
        // Inchisa is taken out and added again with the caption INCHISA and a changed type.
        WhereField inchisa = fields.item(QStringLiteral("Inchisa"));
        fields.remove(QStringLiteral("Inchisa"));
        inchisa.caption = QStringLiteral("INCHISA");
        inchisa.type = 202;
        fields.add(inchisa);
        // The filter is refreshed only after all field edits, so it shows the final set.
        wb->refresh();
        line = 40;
        cmdSearch_Click();
        // Row styling is turned on only after the first search. An exception before this point
        // leaves it off.
        grdDetalii->setFetchRowStyle(true);
    } catch (const std::exception &e) {
        report(e, QStringLiteral("Form_Load"), line);
    }
}

void frmListaCereriTransfer::cmdSearch_Click()
{
    try {
        // When the criteria fail their check, nothing is read again and both grids keep their
        // rows.
        if (!wb->checkCriteria())
            return;
        const BoundWhere where = wb->whereClause();
        showList(cBLLCerereTransfer::getListaCereri(where.sql, where.params),
                 {{"Inchisa", "Inchisa", ""}, {"Data", "Data", ""}, {"Nr", "Nr", ""},
                  {"Intermediar", "Intermediar", ""}, {"NrJrVama", "Nr Jurnal Vama", ""},
                  {"TIP", "Tip Transfer", ""}, {"NrAuto", "Auto", ""},
                  {"VamaIntrare", "Vama Intrare", ""}, {"TaraExp", "Tara Expeditie", ""},
                  {"TaraTir", "Tara Tir", ""}, {"NrTir", "Nr Tir", ""},
                  {"DataValidare", "Data Validare", ""}, {"UserName", "UserName", ""}});
        // The lines always belong to the request the list stands on.
        showLines(currentKey());
    } catch (const std::exception &e) {
        report(e, QStringLiteral("cmdSearch_Click"), 10);
    }
}

void frmListaCereriTransfer::grdAntete_SelChange()
{
    try {
        const qint32 key = currentKey();
        // Key 0 means no header row is current. The lines and m_liniiKey stay as they were, so a
        // later print is refused.
        if (key == 0) {
            MsgBoxEx(QStringLiteral("Va rog selectati o cerere de transfer!"), vbInformation);
            return;
        }
        // Reselecting the request whose lines are already loaded does not query them again.
        if (key != m_liniiKey)
            showLines(key);
    } catch (const std::exception &e) {
        report(e, QStringLiteral("grdAntete_SelChange"), 10);
    }
}

void frmListaCereriTransfer::showLines(qint32 key)
{
    // The key is recorded before the read. If the read returns no recordset, the grid keeps its
    // earlier data source.
    m_liniiKey = key;
    m_linii = cBLLCerereTransfer::getLiniiCerere(key);
    if (m_linii.isNone())
        return;
    grdDetalii->setDataSource(m_linii);
    ListGrids::showColumns(grdDetalii, {{"INCHISA", "Inchisa", ""}, {"Expeditor", "Expeditorul Bunurilor", ""},
                                        {"Beneficiar", "Beneficiarul Bunurilor", ""}, {"TipMarfa", "Felul Bunurilor", ""},
                                        {"NrDocTransport", "Nr. Document Transport", ""}, {"Valoare", "Val. Bun.", "Standard"},
                                        {"ID_DevizaBeneficiar", "Deviza", ""}, {"NrColete", "Nr. Col.", ""},
                                        {"Greutate", "Kg.", ""}, {"NrDeclIntermediar", "Nr. Declaratie", ""},
                                        {"DataDeclIntermediar", "Data Declaratie", ""},
                                        {"ValoareIntermediar", "Valoare Platita", "Standard"},
                                        {"ID_DevizaIntermediar", "Deviza", ""}, {"DataExpirare", "Data Expirare", ""},
                                        {"MANIPULARETERT", "Manipulare Tert", "Standard"}});
}

void frmListaCereriTransfer::cmdListare_Click()
{
    int line = 10;
    try {
        const qint32 key = currentKey();
        // Printing is refused when the loaded lines belong to another header. For example, with
        // header 12 selected while m_liniiKey is still 7, the user gets the message instead of a
        // print.
        if (key == 0 || key != m_liniiKey) {
            MsgBoxEx(QStringLiteral("Trebuie sa selectati o cerere de transfer"), vbExclamation);
            return;
        }
        line = 20;
        const Recordset antet = cBLLCerereTransfer::getCererePrint(key, false);
        // A header that yields no print row returns silently, without a message.
        if (antet.isNone() || antet.eof())
            return;
        line = 30;
        // Afiseaza clones m_linii, so a later search here does not change the rows the print
        // dialog holds.
        frmLstCerereTransfer::Afiseaza(this, antet, m_linii);
    } catch (const std::exception &e) {
        // Unlike the other handlers, which call report, this one shows the error text directly,
        // naming the stage reached.
        MsgBoxEx(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("cmdListare_Click"), where(), line));
    }
}
