/*
 * Maintains tariffs. A list sits on top (all tariffs when chkToate is checked), the header of the
 * tariff shown is bound through cBoundForm to m_antet, and two editable grids hold its fixed and
 * standard article lines. Moving in the list calls loadCurrent, which writes pending line edits,
 * reads the tariff into m_tarif and binds header and lines. m_newMode marks an empty header whose
 * save inserts instead of updating. m_quietMove silences the list's selection handler while code
 * moves the list itself. Refusals because of changes elsewhere lead to reincarcaTarif, which drops
 * pending line edits and reads list and tariff again.
 */
#include "frmTarife.h"

#include "Clock.h"
#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "NullableDateEdit.h"
#include "OpenMaximized.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "TvError.h"
#include "cBoundForm.h"
#include "frmLstTarife.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// Location text passed to ErrorReport::report.
const QString kWhere = QStringLiteral("Form frmTarife");
// Row colours of the line grids, also drawn in the legend. Cyan is checked last and wins when both
// apply.
const QColor kLightCyan(192, 255, 255);
const QColor kLightGreen(192, 255, 192);

QPushButton *commandButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, none of these becomes the button that Enter presses.
    b->setAutoDefault(false);
    return b;
}

DbGrid *lineGrid(QWidget *parent, const char *name)
{
    auto *g = new DbGrid(parent);
    g->setObjectName(QLatin1String(name));
    // Lines can be edited in place but not added or deleted from the grid. Row styling is enabled
    // so grdLinii_FetchRowStyle can colour them.
    g->setAllowAddNew(false);
    g->setAllowDelete(false);
    g->setAllowUpdate(true);
    g->setFetchRowStyle(true);
    return g;
}

QWidget *captioned(const QString &caption, QWidget *grid)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption);
    label->setAlignment(Qt::AlignCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addWidget(grid, 1);
    return box;
}

void hideColumn(DbGrid *grid, const char *field)
{
    const QString name = QLatin1String(field);
    // The column is hidden only when the list has that field, so a list without one of them does
    // not fail.
    if (grid->recordset().fieldIndex(name) >= 0)
        grid->column(name).setVisible(false);
}

// Captions and formats of a line grid; every column not shown here is hidden.
void setLineColumns(DbGrid *grid)
{
    // A grid with no data source has no columns to set up.
    if (grid->recordset().isNone())
        return;
    struct Shown { const char *field; const char *caption; const char *format; };
    static const Shown shown[] = {{"Denumire", "Denumire", ""}, {"Tarif", "Tarif", kFormatTarif},
                                  {"CantMax", "Cant Maxima", ""}, {"PretStandard", "Tarif Minim", kFormatPret},
                                  {"InValuta", "In Valuta", ""}};
    // Every column is hidden first, then exactly the five listed are shown again with caption and
    // number format.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->column(c).setVisible(false);
    for (const Shown &s : shown) {
        DbGridColumn &col = grid->column(QLatin1String(s.field));
        col.setVisible(true);
        col.setCaption(QLatin1String(s.caption));
        col.setNumberFormat(QLatin1String(s.format));
    }
    grid->column(QStringLiteral("Denumire")).setLocked(false);
}

}

frmTarife::frmTarife(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTarife"));
    setWindowTitle(QStringLiteral("Tarife"));
    new OpenMaximized(this);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    fraTarife = new QGroupBox(QStringLiteral("Lista Tarife "), this);
    fraTarife->setObjectName(QStringLiteral("fraTarife"));
    grdTarife = new DbGrid(fraTarife);
    grdTarife->setObjectName(QStringLiteral("grdTarife"));
    grdTarife->setAllowUpdate(false);
    grdTarife->setAllowAddNew(false);
    grdTarife->setAllowDelete(false);
    grdTarife->setSelectRows(true);
    chkToate = new QCheckBox(QStringLiteral("Arata toate tarifele "), fraTarife);
    chkToate->setObjectName(QStringLiteral("chkToate"));
    auto *listLayout = new QVBoxLayout(fraTarife);
    listLayout->addWidget(grdTarife, 1);
    listLayout->addWidget(chkToate);

    frmTarifAntet = new QGroupBox(QStringLiteral("Tarif Antet "), this);
    frmTarifAntet->setObjectName(QStringLiteral("frmTarifAntet"));
    bDataInceput = new NullableDateEdit(frmTarifAntet);
    bDataInceput->setObjectName(QStringLiteral("bDataInceput"));
    bDataInceput->dateEdit()->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    bDataInceput->dateEdit()->setCalendarPopup(true);
    cBoundForm::setTag(bDataInceput, QStringLiteral("value;03/03/2003;"));
    chkInchis = new QCheckBox(QStringLiteral("Inchis"), frmTarifAntet);
    chkInchis->setObjectName(QStringLiteral("chkInchis"));
    bObservatii = new QLineEdit(frmTarifAntet);
    bObservatii->setObjectName(QStringLiteral("bObservatii"));
    chkPublic = new QCheckBox(QStringLiteral("Modificabil"), frmTarifAntet);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    bID_Deviza = new QLineEdit(frmTarifAntet);
    bID_Deviza->setObjectName(QStringLiteral("bID_Deviza"));
    // The currency box is read-only and gets the tooltip background so it looks different from the
    // editable fields.
    bID_Deviza->setReadOnly(true);
    QPalette tip = bID_Deviza->palette();
    tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    bID_Deviza->setPalette(tip);
    auto *header = new QGridLayout(frmTarifAntet);
    header->addWidget(new QLabel(QStringLiteral("Data"), frmTarifAntet), 0, 0);
    header->addWidget(bDataInceput, 0, 1);
    header->addWidget(chkInchis, 0, 2);
    header->addWidget(new QLabel(QStringLiteral("Observatii"), frmTarifAntet), 1, 0);
    header->addWidget(bObservatii, 1, 1, 1, 2);
    header->addWidget(chkPublic, 2, 1);
    header->addWidget(bID_Deviza, 2, 2);
    header->setRowStretch(3, 1);

    auto *commands = new QVBoxLayout;
    cmdNou = commandButton(this, "cmdNou", QStringLiteral("Adaugare"));
    cmdSalvare = commandButton(this, "cmdSalvare", QStringLiteral("Salvare"));
    cmdTiparire = commandButton(this, "cmdTiparire", QStringLiteral("Listare"));
    cmdSterge = commandButton(this, "cmdSterge", QStringLiteral("Stergere"));
    cmdClose = commandButton(this, "cmdClose", QStringLiteral("Iesire"));
    // Never shown: the articles window gives every tariff the lines of a new article.
    cmdSincronizare = commandButton(this, "cmdSincronizare", QStringLiteral("Sincronizare"));
    cmdSincronizare->hide();
    for (QPushButton *b : {cmdNou, cmdSalvare, cmdTiparire, cmdSterge, cmdClose, cmdSincronizare})
        commands->addWidget(b);
    commands->addStretch();

    grdArticoleFixe = lineGrid(this, "grdArticoleFixe");
    grdArticole = lineGrid(this, "grdArticole");

    auto *top = new QHBoxLayout;
    // The list takes three parts of the top row's width and the header two; below it, the fixed
    // and standard grids share height 3 to 5.
    top->addWidget(fraTarife, 3);
    top->addWidget(frmTarifAntet, 2);
    top->addLayout(commands);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(captioned(QStringLiteral("ARTICOLE FIXE"), grdArticoleFixe), 3);
    layout->addWidget(captioned(QStringLiteral("ARTICOLE STANDARD"), grdArticole), 5);
    layout->addWidget(buildLegend());

    connect(chkToate, &QCheckBox::clicked, this, &frmTarife::chkToate_Click);
    connect(grdTarife, &DbGrid::rowColChange, this, [this](int lastRow, int) {
        // rowColChange reports the previous row, so a column move within the same row loads
        // nothing.
        if (lastRow != grdTarife->row())
            grdTarife_SelChange();
    });
    // A click on the row the list already stands on chooses it too.
    connect(grdTarife, &DbGrid::click, this, [this] {
        // With no tariff loaded, clicks always load; otherwise a click loads only when the clicked
        // row's ID_Tarif differs from the tariff shown.
        if (m_newMode || m_list.isNone() || grdTarife->bookmark() < 0)
            return grdTarife_SelChange();
        m_list.setBookmark(grdTarife->bookmark());
        if (m_list.value(QStringLiteral("ID_Tarif")).toInt() != m_tarif.ID())
            grdTarife_SelChange();
    });
    // A click on the row of the tariff shown reads it again: another workstation may have changed it.
    ListGrids::reloadOnClick(grdTarife, QStringLiteral("ID_Tarif"), [this] { return m_newMode ? 0 : m_tarif.ID(); },
                             [this] { grdTarife_SelChange(); });
    connect(cmdNou, &QPushButton::clicked, this, &frmTarife::cmdNou_Click);
    connect(cmdSalvare, &QPushButton::clicked, this, &frmTarife::cmdSalvare_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmTarife::cmdSterge_Click);
    connect(cmdTiparire, &QPushButton::clicked, this, &frmTarife::cmdTiparire_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdSincronizare, &QPushButton::clicked, this, &frmTarife::cmdSincronizare_Click);
    for (DbGrid *g : {grdArticoleFixe, grdArticole}) {
        // Only numeric columns are checked, see grdLinii_BeforeColUpdate.
        connect(g, &DbGrid::beforeColUpdate, this, [this, g](int col, const Value &, int &cancel) {
            grdLinii_BeforeColUpdate(g, col, cancel);
        });
        // A write refused by the grid is handed to ListGrids, which calls reincarcaTarif to show
        // what is stored.
        connect(g, &DbGrid::error, this, [this](DbGridError &error) {
            ListGrids::reloadAfterRefusal(error, this, QString(), [this] { reincarcaTarif(); });
        });
        connect(g, &DbGrid::fetchRowStyleRequested, this, [this, g](int bookmark, DbGridStyle &style) {
            grdLinii_FetchRowStyle(g, bookmark, style);
        });
    }

    // The binder must exist before Form_Load and loadCurrent use it.
    m_bound = new cBoundForm(this);
    m_bound->setForm(this);
    Form_Load();
}

frmTarife::~frmTarife()
{
    // Gives the grids a chance to drop whatever they keep for this window.
    DbGrid::releaseWindow(this);
}

QWidget *frmTarife::buildLegend()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("picLegenda"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    auto swatch = [strip](const QColor &c) {
        auto *s = new QLabel(strip);
        s->setFixedSize(24, 14);
        s->setAutoFillBackground(true);
        QPalette p = s->palette();
        p.setColor(QPalette::Window, c);
        s->setPalette(p);
        s->setFrameShape(QFrame::Box);
        return s;
    };
    row->addWidget(swatch(kLightCyan));
    row->addWidget(new QLabel(QStringLiteral("Articole care au o acelasi pret pentru cantitea mai mica decat cantitatea maxima"), strip));
    row->addSpacing(24);
    row->addWidget(swatch(kLightGreen));
    row->addWidget(new QLabel(QStringLiteral("Articole care au tarif egal cu 0 (zero)"), strip));
    row->addStretch();
    return strip;
}

void frmTarife::Form_Load()
{
    // line only tells the error report how far the load got.
    int line = 10;
    try {
        line = 20;
        reloadList(false);
        line = 40;
        // The window opens on an empty header dated today, with no tariff loaded.
        m_newMode = true;
        bDataInceput->setDate(Clock::today());
        // The header as it stands now is recorded, so ListGrids::headerTyped can later tell
        // whether anything was typed.
        ListGrids::rememberHeader(this);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, line);
    }
}

void frmTarife::closeEvent(QCloseEvent *event)
{
    // Pending line edits are written before the window closes; the window closes even if a write
    // fails.
    commitLineEdits();
    QWidget::closeEvent(event);
}

bool frmTarife::commitLineEdits(bool *wrote)
{
    // A grid with no data counts as written. A failed cell commit skips that grid's row update,
    // and any failure makes the result false.
    bool written = true;
    for (DbGrid *g : {grdArticoleFixe, grdArticole}) {
        if (g->recordset().isNone())
            continue;
        if (!g->commitEdit()) {
            written = false;
            continue;
        }
        // wrote is only ever set to true, so callers start it at false; it reports a row that had
        // changes to write.
        if (wrote && g->rowDirty())
            *wrote = true;
        if (!g->updateRow())
            written = false;
    }
    return written;
}

void frmTarife::reloadList(bool showAll)
{
    m_list = m_tarif.GetTarife(showAll);
    // Quiet while the data source changes, so no tariff is loaded as a side effect of the reload.
    QScopedValueRollback quiet(m_quietMove, true);
    grdTarife->setDataSource(m_list);
    if (m_list.isNone())
        return;
    for (const char *f : {"ID_Tarif", "UserName", "ID_Deviza", "DataValidare"})
        hideColumn(grdTarife, f);
    grdTarife->column(QStringLiteral("DataInceput")).setCaption(QStringLiteral("Data"));
    grdTarife->column(QStringLiteral("IsPublic")).setCaption(QStringLiteral("Modificabil"));
    grdTarife->column(QStringLiteral("Inchis")).setCaption(QStringLiteral("Inchis"));
    grdTarife->column(QStringLiteral("Observatii")).setCaption(QStringLiteral("Observatii"));
}

bool frmTarife::selectTariff(qint32 id)
{
    if (m_list.isNone())
        return false;
    const int c = m_list.fieldIndex(QStringLiteral("ID_Tarif"));
    // Linear scan of the grid's rows for the ID, compared as a 64-bit Value. Returns false when
    // the tariff is not listed, for example a closed one while closed ones are hidden.
    for (int r = 0; r < grdTarife->rowCount(); ++r) {
        if (grdTarife->recordsetModel()->value(r, c) == Value(qint64(id))) {
            QScopedValueRollback quiet(m_quietMove, true);
            // The move is quiet, so callers call loadCurrent themselves when they need the tariff
            // read.
            grdTarife->setRow(r);
            return true;
        }
    }
    return false;
}

void frmTarife::grdTarife_SelChange()
{
    // Moves made by code while m_quietMove is set are ignored.
    if (m_quietMove)
        return;
    try {
        loadCurrent();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("grdTarife_SelChange"), kWhere, 0);
    }
}

void frmTarife::loadCurrent()
{
    const int bookmark = grdTarife->bookmark();
    // No list or no current row means there is nothing to load.
    if (m_list.isNone() || bookmark < 0)
        return;
    m_list.setBookmark(bookmark);
    const Value id = m_list.value(QStringLiteral("ID_Tarif"));
    // A row without an ID_Tarif loads nothing and leaves the window as it was.
    if (id.isNull())
        return;
    // Pending line edits go to the tariff they were typed in, before another one is loaded.
    commitLineEdits();
    // The tariff is no longer in storage.
    if (!m_tarif.GetTarif(id.toInt())) {
        tarifSters();
        return;
    }
    // The header as the tariff object read it, not the list's older copy.
    m_antet = m_tarif.Antet();
    m_bound->setRecordset(&m_antet);
    // The header fields now show m_antet.
    m_bound->Bound(false);
    chkInchis->setChecked(m_tarif.Inchis());
    chkPublic->setChecked(m_tarif.IsPublic());
    // From here a save updates this tariff instead of adding one.
    m_newMode = false;
    bindLines();
    // Locking depends on IsPublic, the owner in UserName and the current user; a locked tariff can
    // be viewed but not edited, saved or deleted.
    setLocked(cBLLTarif::BlocatPentru(m_antet.value(QStringLiteral("IsPublic")), m_antet.value(QStringLiteral("UserName")), gUserName));
    // The tariff's currency is always the company's.
    bID_Deviza->setText(gDeviza);
}

void frmTarife::reincarcaTarif()
{
    try {
        // Pending line edits are discarded, not written: they are what was refused.
        for (DbGrid *g : {grdArticoleFixe, grdArticole})
            if (!g->recordset().isNone())
                g->cancelRow();
        // The ID is taken before the list reload.
        const qint32 id = m_tarif.ID();
        reloadList(chkToate->isChecked());
        // A tariff now missing from the list, or no tariff at all, leaves an empty header.
        if (id != 0 && selectTariff(id)) {
            loadCurrent();
            return;
        }
        showEmptyHeader();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("reincarcaTarif"), kWhere, 0);
    }
}

void frmTarife::tarifSters()
{
    MsgBoxEx(QStringLiteral("Tariful nu mai exista."), vbExclamation);
    reloadList(chkToate->isChecked());
    // Nothing is loaded afterwards: the window returns to new mode with empty lines.
    showEmptyHeader();
}

void frmTarife::bindLines()
{
    // Fixed and standard lines are rebound together, each with the same column setup.
    grdArticoleFixe->setDataSource(m_tarif.GetArticoleFixe());
    setLineColumns(grdArticoleFixe);
    grdArticole->setDataSource(m_tarif.GetArticole());
    setLineColumns(grdArticole);
}

void frmTarife::setLocked(bool locked)
{
    // Adaugare, Listare and Iesire stay usable on a locked tariff.
    for (QWidget *w : std::initializer_list<QWidget *>{frmTarifAntet, grdArticoleFixe, grdArticole, cmdSterge, cmdSalvare})
        w->setEnabled(!locked);
}

// The line grids show the lines of the tariff in the header, or none: under an empty header a
// price typed would go to the tariff shown before. Pending edits are the callers' to write first.
void frmTarife::showEmptyHeader()
{
    m_newMode = true;
    grdArticoleFixe->setDataSource(Recordset());
    grdArticole->setDataSource(Recordset());
    // The header is bound to the list instead of a tariff.
    m_bound->setRecordset(&m_list);
    m_bound->Bound(true);
    bDataInceput->setDate(Clock::today());
    chkInchis->setChecked(false);
    chkPublic->setChecked(false);
    // Unlocks what setLocked may have disabled; the line grids keep their state but have no data.
    for (QWidget *w : std::initializer_list<QWidget *>{frmTarifAntet, cmdSalvare, cmdSterge})
        w->setEnabled(true);
    // The list marks no tariff: none is the one the header now shows.
    grdTarife->clearMark();
    ListGrids::rememberHeader(this);
}

void frmTarife::cmdNou_Click()
{
    try {
        // A header whose save failed stays, to be corrected; an empty header nobody typed into
        // has nothing to save, only the line being typed under it.
        if (m_newMode && !ListGrids::headerTyped(this)) {
            if (!commitLineEdits())
                return;
        } else if (cmdSalvare->isEnabled() && !saveHeader()) {
            return;
        }
        showEmptyHeader();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdNou_Click"), kWhere, 0);
    }
}

void frmTarife::cmdSalvare_Click()
{
    // The result is used only by cmdNou_Click.
    saveHeader();
}

bool frmTarife::saveHeader()
{
    // line tells the error report which step failed: 10 before the write, 20 during it, 30 after
    // an Add.
    int line = 10;
    bool saved = false;
    try {
        // The line being typed belongs to the tariff whose lines are shown: it is written before
        // the header, which may be a new tariff the line would then be checked against.
        bool linePending = false;
        if (!commitLineEdits(&linePending))
            return false;
        if (m_newMode && !ListGrids::headerTyped(this)) {
            // "Adaugare" left the header empty: a save that only wrote a line adds no tariff, and
            // one with nothing typed at all asks first.
            if (linePending
                || MsgBoxEx(QStringLiteral("Antetul tarifului nou nu a fost completat. Adaugati totusi un tarif nou?"),
                            vbYesNo | vbQuestion | vbDefaultButton2)
                       != vbYes)
                return false;
        }
        // Copies the bound header fields into m_tarif; the check boxes and the user are set
        // separately after it.
        m_tarif.Controls2Prop(this);
        m_tarif.setInchis(chkInchis->isChecked());
        m_tarif.setIsPublic(chkPublic->isChecked());
        m_tarif.setUserName(gUserName);
        line = 20;
        // A failed Add keeps new mode and what was typed: the next "Salvare" tries the insert
        // again instead of writing over the tariff shown before.
        if (m_newMode) {
            // Add sets the new tariff's ID, which the list reload and selection below rely on.
            saved = m_tarif.Add();
            if (saved) {
                // A tariff just saved as closed stays in the list.
                reloadList(chkInchis->isChecked());
                line = 30;
                selectTariff(m_tarif.ID());
                // loadCurrent binds the new tariff and its lines and leaves new mode.
                loadCurrent();
            }
        } else if ((saved = m_tarif.Update())) {
            reloadList(chkInchis->isChecked());
            selectTariff(m_tarif.ID());
            // After an update only the list is read again; the header keeps what was typed and
            // saved.
            m_newMode = false;
        } else if (!m_tarif.CaIncarcat()) {
            // Refused as changed elsewhere: what is stored is shown, not the refused values.
            reincarcaTarif();
            return false;
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSalvare_Click"), kWhere, line);
        return false;
    }
    return saved;
}

void frmTarife::cmdSterge_Click()
{
    int line = 10;
    try {
        // In new mode no tariff is shown: nothing is deleted and what was typed stays.
        if (m_newMode || m_tarif.ID() == 0)
            return;
        if (MsgBoxEx(QStringLiteral("Sigur doriti sa stergeti tariful?"), vbYesNo) != vbYes)
            return;
        line = 20;
        if (!m_tarif.Delete()) {
            // A refusal because of a change elsewhere shows what is stored; any other failure
            // leaves the window as it is.
            if (!m_tarif.CaIncarcat())
                reincarcaTarif();
            return;
        }
        line = 30;
        reloadList(chkToate->isChecked());
        // After a delete the window returns to new mode.
        showEmptyHeader();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, line);
    }
}

void frmTarife::chkToate_Click()
{
    try {
        reloadList(chkToate->isChecked());
        // When no tariff is loaded, or the loaded one is still listed, the quiet reselection is
        // enough.
        if (m_tarif.ID() == 0 || selectTariff(m_tarif.ID()))
            return;
        // The tariff shown is closed and closed ones are hidden now: show the first one.
        if (grdTarife->rowCount() > 0) {
            {
                QScopedValueRollback quiet(m_quietMove, true);
                grdTarife->setRow(0);
            }
            loadCurrent();
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("chkToate_Click"), kWhere, 0);
    }
}

void frmTarife::cmdTiparire_Click()
{
    try {
        // Printing needs a list, a current row and a stored tariff loaded.
        if (m_list.isNone() || grdTarife->bookmark() < 0 || m_tarif.ID() == 0) {
            MsgBoxEx(QStringLiteral("Va rog selectati un tarif!"), vbInformation);
            return;
        }
        // Pending line edits are written first, so the printout includes them.
        commitLineEdits();
        frmLstTarife dialog(this);
        dialog.rs = m_tarif.ListareAntet();
        dialog.rs_child = m_tarif.ListareLinii();
        // Modal: the recordsets set on the dialog live until it closes.
        dialog.exec();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdTiparire_Click"), kWhere, 0);
    }
}

void frmTarife::cmdSincronizare_Click()
{
    try {
        commitLineEdits();
        // Only the standard lines are rebound; the fixed grid is left as it was.
        const int added = m_tarif.Sincronizare();
        grdArticole->setDataSource(m_tarif.GetArticole());
        setLineColumns(grdArticole);
        MsgBoxEx(QStringLiteral("Am adaugat %1 articole la tarif").arg(added), vbInformation);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSincronizare_Click"), kWhere, 0);
    }
}

void frmTarife::grdLinii_BeforeColUpdate(DbGrid *grid, int col, int &cancel)
{
    try {
        // Field names are compared upper-cased, so the field's case does not matter.
        const QString field = grid->column(col).dataField().toUpper();
        if (field != QLatin1String("PRETSTANDARD") && field != QLatin1String("TARIF") && field != QLatin1String("CANTMAX"))
            return;
        const Value v = grid->column(col).value();
        // Non-numeric columns and numeric values pass unchanged.
        if (v.isNumeric())
            return;
        MsgBoxEx(QStringLiteral("Va rog introduceti o valoare numerica"), vbInformation);
        // A non-numeric entry such as "abc" in Tarif cancels the update and puts 0 back in the
        // cell.
        cancel = 1;
        grid->column(col).setValue(Value(0));
    } catch (const std::exception &e) {
        ErrorReport::report(e, grid == grdArticole ? QStringLiteral("grdArticole_BeforeColUpdate")
                                                   : QStringLiteral("grdArticoleFixe_BeforeColUpdate"),
                            kWhere, 0);
    }
}

void frmTarife::grdLinii_FetchRowStyle(DbGrid *grid, int bookmark, DbGridStyle &style)
{
    try {
        const RecordsetModel *model = grid->recordsetModel();
        const Recordset &rs = model->recordset();
        // The grid gives a bookmark; a row not in the current view gives -1 and keeps the default
        // style.
        const int row = rs.viewRowOfBookmark(bookmark);
        if (row < 0)
            return;
        const Value tarif = model->value(row, rs.fieldIndex(QStringLiteral("Tarif")));
        const Value cantMax = model->value(row, rs.fieldIndex(QStringLiteral("CantMax")));
        // Green marks a zero tariff. A null Tarif or CantMax changes nothing.
        if (!tarif.isNull() && tarif.toDouble() == 0)
            style.backColor = kLightGreen;
        // Cyan marks a set maximum quantity and overrides green: Tarif 0 with CantMax 5 is cyan.
        if (!cantMax.isNull() && cantMax.toDouble() != 0)
            style.backColor = kLightCyan;
    } catch (const std::exception &e) {
        ErrorReport::report(e, grid == grdArticole ? QStringLiteral("grdArticole_FetchRowStyle")
                                                   : QStringLiteral("grdArticoleFixe_FetchRowStyle"),
                            kWhere, 0);
    }
}
