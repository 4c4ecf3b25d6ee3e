/*
 * Runs the articles window: a read-only list bound to the recordset that cBLLArticole::Lista
 * returns for the current query, a detail box for one article, a search row and a column of
 * command buttons. Moving or selecting in the list reads the article by its code through
 * cBLLArticole::Detaliu and shows it. The hidden txtControl holds that code and, while filled,
 * locks the code box. Adding, saving and deleting go through cBLLArticole and then read the list
 * again with the stored query m_query. The flag m_binding is raised while code rebinds or moves
 * the list, so those moves show no article.
 */
#include "frmArticole.h"

#include "ActivationWatcher.h"
#include "BusyCursor.h"
#include "DbGrid.h"
#include "LeaveValidator.h"
#include "MessagePresenter.h"
#include "Module1Combos.h"
#include "Module1Widgets.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "TvError.h"
#include "TypingLimit.h"
#include "extTDBGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// The location text passed to ErrorReport::report with each error caught in this window.
const QString kWhere = QStringLiteral("Form frmArticole");

// What the code and unit boxes take: letters in upper case, never an apostrophe, a blank, '-'
// or '_'; the name box refuses only the apostrophe.
class TypedCharacters : public QValidator {
public:
    // refused lists the characters that are dropped from the text; upper turns every kept
    // character to upper case.
    TypedCharacters(const QString &refused, bool upper, QObject *parent)
        : QValidator(parent), m_refused(refused), m_upper(upper)
    {
    }
    // It never rejects: it rewrites the text and always returns Acceptable. Each refused character
    // before the cursor moves the cursor one place left, so the caret stays after the same typed
    // character. Example with refused "' -_": input "ab-c" with pos 3 becomes "ABC" with pos 2.
    State validate(QString &input, int &pos) const override
    {
        QString out;
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            if (m_refused.contains(input.at(i))) {
                if (i < pos)
                    --newPos;
                continue;
            }
            out += m_upper ? input.at(i).toUpper() : input.at(i);
        }
        input = out;
        pos = newPos;
        return Acceptable;
    }

private:
    QString m_refused;
    bool m_upper;
};

// Builds a named detail box. The Tag property carries the field's description, and a TypingLimit
// is attached with the given limit.
QLineEdit *box(QWidget *parent, const QString &name, int limit, const QString &tag)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setProperty("Tag", tag);
    new TypingLimit(e, limit);
    return e;
}

// One list column: the recordset field, its heading, its width and its number format, applied by
// showList after each rebinding.
struct ColumnSpec {
    const char *field;
    const char *caption;
    double width;   // twips; 0 hidden
    const char *format;
};

// Only CODART, DENART, UM and FAMART have a width, so they are the only columns shown; the rest
// stay in the recordset, hidden.
const ColumnSpec kColumns[] = {
    {"CODART", "Cod", 3016, ""}, {"DENART", "Denumire 1", 6641, ""}, {"DenAltaLimba", "Denumire 2", 0, ""},
    {"PROVENIENTA", "Provenienta", 0, ""}, {"CODPRODFUR", "Cod produs furnizor", 0, ""},
    {"CODFURNIZO", "Cod furnizor", 0, ""}, {"CodDeviza", "Cod Valuta", 0, ""}, {"COST", "Cost ", 0, "Fixed"},
    {"CODDEVIZAVANZ", "Cod valuta", 0, ""}, {"PRETDEVIZAVANZ", "Pret vanzare valuta", 0, "Fixed"},
    {"CostDev", "Cost Valuta", 0, "Fixed"}, {"ADAOS", "Adaos ", 0, "Fixed"}, {"AdaosDEV", "Adaos Valuta", 0, "Fixed"},
    {"PRETVFT", "Pret Vanzare FT", 0, "Fixed"}, {"PretVFTDev", "Pret Vanzare FT VAL", 0, "Fixed"},
    {"PRETVTTI", "Pret Vanzare TTI", 0, "Fixed"}, {"STOC", "Stoc", 0, ""}, {"ContC", "Cont Cumparare", 0, ""},
    {"ContV", "Cont Vanzare", 0, ""}, {"ContChelt", "Cont Cheltuiala", 0, ""}, {"UM", "UM", 873, ""},
    {"COTATVA", "Cota TVA", 0, ""}, {"Greutate", "Greutate", 0, ""}, {"FAMART", "Familie articol", 2858, ""},
    {"FARASTOC", "Fara stoc", 0, ""}};

}

frmArticole::frmArticole(QWidget *parent) : MasterdataWindow(parent)
{
    setObjectName(QStringLiteral("frmArticole"));
    setWindowTitle(QStringLiteral("Articole"));
    // The minimum size is twips divided by 15: 12200 by 7700 gives 813 by 513 pixels after integer
    // division.
    setMinimumSize(12200 / 15, 7700 / 15);
    // The leave validator must exist before buildUi, which registers the VAT box with it.
    // Form_Load needs the widgets that buildUi creates.
    m_leave = new LeaveValidator(this);
    buildUi();
    Form_Load();
    // Each activation of the window runs Form_Activate, which refills the family combo.
    new ActivationWatcher(this, [this] { Form_Activate(); });
}

void frmArticole::buildUi()
{
    TDBGrid1 = listGrid(this, QStringLiteral("Aduceti aici cu drag/drop numele coloanei dupa care doriti sa se faca gruparea."));
    TDBGrid1->setHeadLines(2);
    m_sort = sorterFor(TDBGrid1);

    auto *detail = new QGroupBox(this);
    detail->setObjectName(QStringLiteral("fraDetalii"));
    txtCod = box(detail, QStringLiteral("txtCamp0"), 20, QStringLiteral("Cod articol"));
    txtCod->setValidator(new TypedCharacters(QStringLiteral("' -_"), true, txtCod));
    txtDenumire = box(detail, QStringLiteral("txtCamp2"), 35, QStringLiteral("Denumire"));
    txtDenumire->setValidator(new TypedCharacters(QStringLiteral("'"), false, txtDenumire));
    DataCombo2 = new QComboBox(detail);
    DataCombo2->setObjectName(QStringLiteral("DataCombo2"));
    txtUM = box(detail, QStringLiteral("txtCamp5"), 5, QStringLiteral("Unitate de masura"));
    txtUM->setValidator(new TypedCharacters(QStringLiteral("' -_"), true, txtUM));
    txtTVA = box(detail, QStringLiteral("txtCamp7"), 5, QStringLiteral("Cota TVA"));
    txtTVA->setAlignment(Qt::AlignRight);
    txtControl = new QLineEdit(detail);
    txtControl->setObjectName(QStringLiteral("txtControl"));
    // txtControl is never shown. It holds the code of the article on display and is empty while a
    // new article is being typed (see setArticleMode).
    txtControl->hide();
    auto *tva = new QGroupBox(QStringLiteral("TVA"), detail);
    auto *tvaRow = new QHBoxLayout(tva);
    tvaRow->addWidget(txtTVA);
    tvaRow->addWidget(new QLabel(QStringLiteral("%"), tva));
    auto *grid = new QGridLayout(detail);
    // Caption and control pairs in the order of the grid's rows; each label is set as the buddy of
    // its control.
    const std::pair<const char *, QWidget *> rows[] = {
        {"Cod", txtCod}, {"Denumire 1", txtDenumire}, {"Familie", DataCombo2}, {"U.M. ", txtUM}};
    int r = 0;
    for (const auto &[caption, control] : rows) {
        auto *label = new QLabel(QString::fromLatin1(caption), detail);
        label->setBuddy(control);
        grid->addWidget(label, r, 0);
        grid->addWidget(control, r++, 1);
    }
    // The VAT group sits in column 2 and spans all r rows, here 4, beside the labelled boxes.
    grid->addWidget(tva, 0, 2, r, 1);

    auto *search = new QWidget(this);
    cboCautare = new QComboBox(search);
    cboCautare->setObjectName(QStringLiteral("cboCautare"));
    // The chosen text goes to cBLLArticole::Cautare as the field to search on.
    cboCautare->addItems({QStringLiteral("Denumire 1"), QStringLiteral("COD")});
    txtCautare = new QLineEdit(search);
    txtCautare->setObjectName(QStringLiteral("txtCautare"));
    txtCautare->setToolTip(QStringLiteral("Cautare articol "));
    txtCautare->setMaxLength(20);
    cmdCauta = new QPushButton(QStringLiteral("Cautare"), search);
    cmdCauta->setObjectName(QStringLiteral("cmdCauta"));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(cboCautare);
    searchRow->addWidget(txtCautare, 1);
    searchRow->addWidget(cmdCauta);

    auto *buttons = new QVBoxLayout;
    // The command buttons stack in a column to the right of the list; the stretch added after them
    // pushes them to the top.
    auto addButton = [this, buttons](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    cmdAdauga = addButton(QStringLiteral("cmdAdauga"), QStringLiteral("Adaugare"));
    cmdSalvareArticol = addButton(QStringLiteral("cmdSalvareArticol"), QStringLiteral("Salvare"));
    cmdListare = addButton(QStringLiteral("cmdListare"), QStringLiteral("Listare"));
    cmdSterge = addButton(QStringLiteral("cmdSterge"), QStringLiteral("Stergere"));
    cmdIesire = addButton(QStringLiteral("cmdIesire"), QStringLiteral("Iesire"));
    buttons->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addWidget(TDBGrid1, 1);
    left->addWidget(detail);
    left->addWidget(search);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);

    connect(TDBGrid1, &DbGrid::rowColChange, this, &frmArticole::TDBGrid1_RowColChange);
    // A click on the row already current selects it without moving.
    connect(TDBGrid1, &DbGrid::selChange, this, [this] {
        // Selections made while the list is being rebound are ignored, and so is a change that
        // leaves no row selected.
        if (!m_binding && !TDBGrid1->selBookmarks().isEmpty())
            AfisareArticol();
    });
    connect(cmdCauta, &QPushButton::clicked, this, &frmArticole::cmdCauta_Click);
    connect(txtCautare, &QLineEdit::returnPressed, this, &frmArticole::cmdCauta_Click);
    connect(cmdAdauga, &QPushButton::clicked, this, &frmArticole::cmdAdauga_Click);
    connect(cmdSalvareArticol, &QPushButton::clicked, this, &frmArticole::cmdSalvareArticol_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmArticole::cmdSterge_Click);
    connect(cmdListare, &QPushButton::clicked, this, &frmArticole::cmdListare_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &frmArticole::closeWindow);
    // The VAT box is not left while it is not a number; a number is shown with two decimals.
    m_leave->watch(txtTVA, [this] {
        double x = 0;
        if (!VbMath::parseLocaleNumber(txtTVA->text().trimmed(), &x))
            return false;
        if (const QString refuz = cBLLArticole::RefuzCotaTVA(x); !refuz.isEmpty()) {
            MsgBoxEx(refuz, vbExclamation);
            return false;
        }
        txtTVA->setText(VbMath::formatStandard(x));
        return true;
    });
}

void frmArticole::Form_Load()
{
    // The busy cursor stays up for the whole load, until busy goes out of scope.
    BusyCursor busy;
    try {
        txtUM->setText(QStringLiteral("BUC"));
        txtTVA->setText(QStringLiteral("19"));
        // The first list comes from the query that Cautare builds for an empty field and an empty
        // text.
        showList(cBLLArticole::Cautare(QString(), QString()));
        Module1::FamArticoleDataList(DataCombo2);
        // At first no family is chosen, and the window starts in new-article mode with the code
        // box editable.
        DataCombo2->setCurrentIndex(-1);
        cboCautare->setCurrentIndex(0);
        setArticleMode(QString());
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, 0);
    }
}

// Families added in another window are offered; the family chosen stays chosen.
void frmArticole::Form_Activate()
{
    try {
        // The bound value is read before the refill, which can lose the current choice. If that
        // value is no longer offered, the family stored for the article on display is put back
        // through showFamily.
        const Value chosen = Module1::comboBoundValue(DataCombo2);
        Module1::FamArticoleDataList(DataCombo2);
        if (!Module1::setComboBoundValue(DataCombo2, chosen))
            showFamily(m_hidden.FAMART);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Activate"), kWhere, 0);
    }
}

// Shows the article's family in the combo, refilled once when the family is newer than its list.
// A code the list still lacks (a family deleted meanwhile) is shown as it stands and kept by a
// save: the article keeps its revenue account.
void frmArticole::showFamily(const QString &code)
{
    // The placeholder is cleared first, so a code shown for an earlier article does not linger.
    DataCombo2->setPlaceholderText(QString());
    if (code.isEmpty()) {
        DataCombo2->setCurrentIndex(-1);
        return;
    }
    // The family code is matched as an integer; a code that is not a number becomes 0 through
    // toInt.
    const Value value(code.toInt());
    if (Module1::setComboBoundValue(DataCombo2, value))
        return;
    // Not found: the list may be older than the family, so it is refilled once and the match is
    // tried again.
    Module1::FamArticoleDataList(DataCombo2);
    if (Module1::setComboBoundValue(DataCombo2, value))
        return;
    // Still not found: nothing is chosen and the code stands as placeholder text. detaliu() then
    // finds no bound value and keeps m_hidden.FAMART.
    DataCombo2->setCurrentIndex(-1);
    DataCombo2->setPlaceholderText(code);
}

void frmArticole::showList(const ArticoleQuery &query)
{
    // The flag stays raised through the whole rebinding, so grid signals sent meanwhile show no
    // article. m_query is kept for the later reads by save, delete and reincarca.
    m_binding = true;
    m_query = query;
    datPrimaryRS = cBLLArticole::Lista(query);
    TDBGrid1->setDataSource(datPrimaryRS);
    // Captions, formats, visibility and widths are set again after each setDataSource, in the
    // order of kColumns.
    for (const ColumnSpec &c : kColumns) {
        DbGridColumn &column = TDBGrid1->column(QString::fromLatin1(c.field));
        column.setCaption(QString::fromLatin1(c.caption));
        column.setNumberFormat(QString::fromLatin1(c.format));
        column.setVisible(c.width > 0);
        if (c.width > 0)
            column.setWidth(c.width);
    }
    m_binding = false;
}

bool frmArticole::selectCode(const QString &code)
{
    // A linear scan that compares the text of the CODART column. The first matching row becomes
    // current with m_binding raised, so no article is read or shown.
    const int col = TDBGrid1->column(QStringLiteral("CODART")).index();
    for (int row = 0; row < TDBGrid1->rowCount(); ++row)
        if (TDBGrid1->recordsetModel()->value(row, col).toString() == code) {
            m_binding = true;
            TDBGrid1->setRow(row);
            m_binding = false;
            return true;
        }
    return false;
}

void frmArticole::reincarca(const QString &code)
{
    // The list is read again with the stored query, not with the current text of the search box.
    showList(m_query);
    if (selectCode(code))
        AfisareArticol();
    else
        CurataCampuri();
}

void frmArticole::IncarcaArticole(const QString &text)
{
    try {
        const ArticoleQuery query = cBLLArticole::Cautare(cboCautare->currentText(), text);
        // An empty text lists at once. Otherwise the query is run first to count its rows, so a
        // search with no hits keeps the current list and only reports; when there are hits, Lista
        // is called twice.
        if (text.trimmed().isEmpty()) {
            showList(query);
        } else if (cBLLArticole::Lista(query).recordCount() > 0) {
            showList(query);
        } else {
            // The message quotes the box as typed, without trimming.
            MsgBoxEx(QStringLiteral("Nu exista inregistrari care sa inceapa cu ") + txtCautare->text() + QStringLiteral(" !"),
                     vbInformation);
        }
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e) + QStringLiteral(" -  Cauta"));
    }
}

void frmArticole::cmdCauta_Click()
{
    IncarcaArticole(txtCautare->text().trimmed());
    // The focus goes back to the search box for the next search.
    txtCautare->setFocus();
}

void frmArticole::TDBGrid1_RowColChange(int lastRow)
{
    // Only a real change of row counts. Moving to another column of the same row, or any move made
    // while m_binding is raised, shows nothing.
    if (!m_binding && lastRow != TDBGrid1->row())
        AfisareArticol();
}

void frmArticole::setArticleMode(const QString &code)
{
    txtControl->setText(code);
    // A filled code means an existing article: its code box becomes read-only and takes the
    // palette's tooltip background. An empty code means a new article, with the ordinary base
    // colour.
    const bool locked = !code.isEmpty();
    txtCod->setReadOnly(locked);
    QPalette p = txtCod->palette();
    p.setColor(QPalette::Base, locked ? palette().color(QPalette::ToolTipBase) : palette().color(QPalette::Base));
    txtCod->setPalette(p);
}

void frmArticole::showDetail(const ArticolDetaliu &d)
{
    // m_hidden is replaced whole, so the fields not shown in the boxes are carried from this
    // detail to the next save.
    m_hidden = d;
    txtCod->setText(d.CODART);
    txtDenumire->setText(d.DENART);
    txtUM->setText(d.UM);
    txtTVA->setText(d.COTATVA);
    showFamily(d.FAMART);
}

void frmArticole::AfisareArticol()
{
    try {
        const int row = TDBGrid1->row();
        // With no current row, or a row past the last one, nothing happens.
        if (row < 0 || row >= TDBGrid1->rowCount())
            return;
        const QString code = TDBGrid1->column(QStringLiteral("CODART")).value().toString();
        if (code.isEmpty()) {
            CurataCampuri();
            return;
        }
        bool found = false;
        const ArticolDetaliu d = cBLLArticole::Detaliu(code, &found);
        // The article has gone since the list was read; the detail shown before stays.
        if (!found) {
            MsgBoxEx(QStringLiteral("Articolul cu codul ") + code + QStringLiteral(" nu mai exista !"), vbExclamation);
            return;
        }
        // Every field comes from this article's row: nothing of the article shown before stays.
        showDetail(d);
        setArticleMode(code);
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e), vbOKOnly,
               QStringLiteral("Pozitionare"));
    }
}

void frmArticole::CurataCampuri()
{
    // A new article starts from the empty detail, hidden values included; the unit and the VAT
    // rate typed last stay.
    const QString um = txtUM->text();
    const QString tva = txtTVA->text();
    showDetail(ArticolDetaliu());
    txtUM->setText(um);
    txtTVA->setText(tva);
    setArticleMode(QString());
    txtCod->setFocus();    // The list marks none of its rows: none is the one being typed.
    TDBGrid1->clearMark();
}

ArticolDetaliu frmArticole::detaliu() const
{
    // Starts from m_hidden, so the hidden values shown last travel along with the values in the
    // boxes. While an article is on display, its code comes from txtControl, not from the box.
    ArticolDetaliu d = m_hidden;
    d.CODART = txtControl->text().isEmpty() ? txtCod->text() : txtControl->text();
    d.DENART = txtDenumire->text();
    // No family chosen in the combo: the stored one stays.
    const Value family = Module1::comboBoundValue(DataCombo2);
    if (!family.isNull())
        d.FAMART = family.toString();
    d.UM = txtUM->text();
    d.COTATVA = txtTVA->text();
    return d;
}

void frmArticole::cmdAdauga_Click()
{
    try {
        // The first press while an article is on display only empties the detail for a new article
        // and resets the unit to BUC. A press with the detail already empty sends the typed
        // article to AdaugaArticol.
        if (!txtControl->text().isEmpty()) {
            CurataCampuri();
            txtUM->setText(QStringLiteral("BUC"));
        } else {
            const ArticolDetaliu d = detaliu();
            const BllResult r = cBLLArticole::AdaugaArticol(d);
            if (r) {
                // After an add, the list is read again for the chosen field with an empty text,
                // and the detail is emptied for the next article.
                showList(cBLLArticole::Cautare(cboCautare->currentText(), QString()));
                CurataCampuri();
            } else {
                refuse(r);
                // A refusal whose text holds " exista deja " also empties the code box.
                if (r.message.contains(QStringLiteral(" exista deja ")))
                    txtCod->clear();
            }
        }
        // The families are read again after every add attempt, as on activation.
        Form_Activate();
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e), vbCritical,
               QStringLiteral("AdaugaArticol"));
    }
}

void frmArticole::cmdSalvareArticol_Click()
{
    try {
        ArticolDetaliu d = detaliu();
        // In new-article mode the code is cleared before saving, so a typed code that was never
        // added is not sent.
        if (txtControl->text().isEmpty())
            d.CODART.clear();
        const BllResult r = cBLLArticole::SalveazaArticol(d);
        if (!r) {
            refuse(r);
            // If the row was changed or deleted elsewhere, reincarca shows the stored row again or
            // empties the detail.
            if (schimbatLaAltaStatie(r))
                reincarca(d.CODART);
        } else {
            // On success the saved detail becomes the hidden values. The list is read again with
            // the stored query and moved onto the article without reading it, so the boxes keep
            // what was typed.
            m_hidden = d;
            const QString code = d.CODART;
            showList(m_query);
            selectCode(code);
        }
        Form_Activate();
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e), vbCritical,
               QStringLiteral(" Salvare articol"));
    }
}

void frmArticole::cmdSterge_Click()
{
    try {
        const int row = TDBGrid1->row();
        if (row < 0 || row >= TDBGrid1->rowCount())
            return;
        const QString code = TDBGrid1->column(QStringLiteral("CODART")).value().toString();
        // VerificaStergere can refuse before any question is asked.
        BllResult r = cBLLArticole::VerificaStergere(code);
        if (!r) {
            refuse(r);
            return;
        }
        // The question quotes the name and the stock from the current list row; any answer but Yes
        // stops here.
        if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti articolul : ")
                         + TDBGrid1->column(QStringLiteral("DENART")).value().toDisplayString() + QStringLiteral(" si Stoc = ")
                         + TDBGrid1->column(QStringLiteral("STOC")).value().toDisplayString() + QStringLiteral(" ?"),
                     vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
            != vbYes)
            return;
        // The delete gets the bound recordset and the row as well as the code.
        r = cBLLArticole::StergeArticol(code, TDBGrid1->recordset(), row);
        if (!r) {
            refuse(r);
            if (schimbatLaAltaStatie(r))
                reincarca(code);
            return;
        }
        // After a delete the list is read again. Unlike CurataCampuri, the unit box is emptied
        // too, and only the VAT rate stays.
        showList(m_query);
        // The detail empties but for the VAT rate, which a delete keeps.
        const QString tva = txtTVA->text();
        showDetail(ArticolDetaliu());
        txtTVA->setText(tva);
        txtUM->clear();
        setArticleMode(QString());
        Form_Activate();
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e) + QStringLiteral(" -  Functia Stergere"));
    }
}

void frmArticole::cmdListare_Click()
{
    // The print colours are a white heading, no alternation, and odd rows styled like even ones,
    // so every row prints white. After printing, only the alternation is switched back on.
    whiteForPrint(TDBGrid1);
    TDBGrid1->setAlternatingRowColors(false);
    TDBGrid1->setOddRowStyle(TDBGrid1->evenRowStyle());
    DbGridPrintInfo &info = TDBGrid1->printInfo();
    info.pageHeader = QStringLiteral("Lista articole");
    info.pageHeaderFont.setItalic(true);
    info.repeatColumnHeaders = true;
    info.repeatColumnFooters = true;
    info.pageFooter = QStringLiteral("Editat de Zelmar V1.0      \tPagina: \\p");
    // Only the selected rows are printed, and a cancelled print dialog prints nothing.
    printSelectedRows(TDBGrid1);
    TDBGrid1->setAlternatingRowColors(true);
}
