/*
 * Edits the quantity-discount tiers of an article family or of a single article. The constructor
 * fills a tree with families and their articles and keeps the tier panel hidden. A click on a
 * family or article node stores its key in m_key and builds a cBLLDiscounturi for it, and that
 * object's tiers fill lvwDiscounts. Clicking a row copies the tier into the three boxes. Salveaza
 * writes the boxes through m_tiers, cmdAdaugare saves and then appends a placeholder row keyed
 * kNew, and cmdSterge removes only the last tier. When a refused write is flagged by
 * schimbatLaAltaStatie, reincarca reads the node's tiers again.
 */
#include "frmArticoleDiscount.h"

#include "LeaveValidator.h"
#include "MessagePresenter.h"
#include "Module1Lookups.h"
#include "TvError.h"
#include "cBLLDiscounturi.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Location text passed to ErrorReport::report by every handler of this window.
const QString kWhere = QStringLiteral("Form frmArticoleDiscount");
// Key of a row not yet stored: Salveaza turns it into an empty id, which means an insert, and
// cmdSterge drops such a row without calling the business layer.
const QString kNew = QStringLiteral("KNEW");
// Role in column 0 holding a tree node's key ("P", "F" + code, "K" + code) or a tier row's
// ID_Discount or kNew.
constexpr int kKeyRole = Qt::UserRole;

QString discountText(double d)
{
    // Uses the default locale with up to 15 significant digits and no trailing zeros, so 12.5
    // shows as "12.5" with the locale's decimal separator; callers append "%" for the list.
    return QLocale().toString(d, 'g', 15);
}

void setBold(QTreeWidgetItem *item, bool bold)
{
    // Every column is changed so the whole row reads bold.
    for (int c = 0; c < item->columnCount(); ++c) {
        QFont f = item->font(c);
        f.setBold(bold);
        item->setFont(c, f);
    }
}

}

frmArticoleDiscount::frmArticoleDiscount(QWidget *parent) : MasterdataWindow(parent)
{
    setObjectName(QStringLiteral("frmArticoleDiscount"));
    setWindowTitle(QStringLiteral("Discount pe articol"));
    // The validator runs the checks registered below when focus leaves each watched box.
    m_leave = new LeaveValidator(this);

    treeArticole = new QTreeWidget(this);
    treeArticole->setObjectName(QStringLiteral("treeArticole"));
    treeArticole->setHeaderHidden(true);

    frmDiscounturi = new QGroupBox(QStringLiteral("Discounturi"), this);
    frmDiscounturi->setObjectName(QStringLiteral("frmDiscounturi"));
    lvwDiscounts = new QTreeWidget(frmDiscounturi);
    lvwDiscounts->setObjectName(QStringLiteral("lvwDiscounts"));
    lvwDiscounts->setRootIsDecorated(false);
    // Column 0 also carries the tier id under kKeyRole, set by showRow.
    lvwDiscounts->setHeaderLabels({QStringLiteral("Cant. Min"), QStringLiteral("Cant. Max"), QStringLiteral("Discount")});

    auto *details = new QGroupBox(frmDiscounturi);
    details->setObjectName(QStringLiteral("frmDiscountDetalii"));
    auto boxOf = [details](const QString &name) {
        auto *e = new QLineEdit(details);
        e->setObjectName(name);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    txtCantMin = boxOf(QStringLiteral("txtCantMin"));
    txtCantMax = boxOf(QStringLiteral("txtCantMax"));
    txtDiscount = boxOf(QStringLiteral("txtDiscount"));
    auto *grid = new QGridLayout(details);
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"Cant. Minima ", txtCantMin}, {"Cant. Maxima", txtCantMax}, {"Discount ", txtDiscount}};
    int r = 0;
    for (const auto &[caption, box] : rows) {
        auto *label = new QLabel(QString::fromLatin1(caption), details);
        // The buddy lets the label's mnemonic move focus to its box.
        label->setBuddy(box);
        grid->addWidget(label, r, 0);
        grid->addWidget(box, r++, 1);
    }
    auto buttonOf = [](QWidget *parent, const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        return b;
    };
    cmdAdaugare = buttonOf(details, QStringLiteral("cmdAdaugare"), QStringLiteral("Nou"));
    cmdSalvare = buttonOf(details, QStringLiteral("cmdSalvare"), QStringLiteral("Salvare"));
    cmdSterge = buttonOf(details, QStringLiteral("cmdSterge"), QStringLiteral("Sterge"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdaugare);
    buttons->addWidget(cmdSalvare);
    buttons->addWidget(cmdSterge);
    // After the loop r is 3, so the button row sits under the three fields and spans both columns.
    grid->addLayout(buttons, r, 0, 1, 2);
    // Shown only while a family node is chosen, see treeArticole_NodeClick.
    cmdAplica = buttonOf(frmDiscounturi, QStringLiteral("cmdAplica"),
                         QStringLiteral("Salveaza toate pentru toate articolele din familie"));
    auto *frame = new QVBoxLayout(frmDiscounturi);
    frame->addWidget(lvwDiscounts, 1);
    frame->addWidget(details);
    frame->addWidget(cmdAplica);

    auto *main = new QHBoxLayout(this);
    main->addWidget(treeArticole, 1);
    main->addWidget(frmDiscounturi);

    connect(treeArticole, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { treeArticole_NodeClick(node); });
    // itemClicked comes only from the mouse, so code that selects a row with selectRow calls
    // lvwDiscounts_ItemClick itself.
    connect(lvwDiscounts, &QTreeWidget::itemClicked, this, [this] { lvwDiscounts_ItemClick(); });
    connect(cmdAdaugare, &QPushButton::clicked, this, &frmArticoleDiscount::cmdAdaugare_Click);
    connect(cmdSalvare, &QPushButton::clicked, this, [this] { Salveaza(); });
    connect(cmdSterge, &QPushButton::clicked, this, &frmArticoleDiscount::cmdSterge_Click);
    connect(cmdAplica, &QPushButton::clicked, this, &frmArticoleDiscount::cmdAplica_Click);
    // Checked as numeric when focus leaves. The two quantity boxes pass Value(1) and the discount
    // box passes both 0 and 100.
    m_leave->watch(txtCantMin, [this] { return Module1::ValidareValoare(txtCantMin->text(), Module1::ValidareNumeric, Value(1)); });
    m_leave->watch(txtCantMax, [this] { return Module1::ValidareValoare(txtCantMax->text(), Module1::ValidareNumeric, Value(1)); });
    m_leave->watch(txtDiscount, [this] {
        return Module1::ValidareValoare(txtDiscount->text(), Module1::ValidareNumeric, Value(0), Value(100));
    });

    // The tree is built once here, and the tier panel stays hidden until a family or article node
    // is clicked.
    PopulateTree();
    frmDiscounturi->hide();
}

frmArticoleDiscount::~frmArticoleDiscount() = default;

void frmArticoleDiscount::PopulateTree()
{
    try {
        // The root's key "P" makes a click on it hide the tier panel.
        auto *root = new QTreeWidgetItem(treeArticole, {QStringLiteral("Discount pe familie/articole")});
        root->setData(0, kKeyRole, QStringLiteral("P"));
        setBold(root, true);
        // Family nodes by family code, so each article can find its parent in the second pass.
        QHash<QString, QTreeWidgetItem *> families;
        for (Recordset rs = cBLLDiscounturi::Familii(); !rs.eof(); rs.moveNext()) {
            const QString cod = rs.value(0).toString();
            // Each node is shown as "name (code)". A null name becomes empty, so a nameless family
            // 12 reads " (12)".
            auto *node = new QTreeWidgetItem(root, {Nz(rs.value(1), Value(QString())).toString() + QStringLiteral(" (") + cod
                                                    + QStringLiteral(")")});
            node->setData(0, kKeyRole, QStringLiteral("F") + cod);
            setBold(node, true);
            families.insert(cod, node);
        }
        // Only articles whose family exists come back: one without a family has no node to go under.
        for (Recordset rs = cBLLDiscounturi::ArticoleCuFamilie(); !rs.eof(); rs.moveNext()) {
            // QHash::value gives nullptr for a family code not seen in Familii.
            QTreeWidgetItem *family = families.value(rs.value(2).toString());
            if (!family)
                continue;
            const QString cod = rs.value(0).toString();
            auto *node = new QTreeWidgetItem(family, {Nz(rs.value(1), Value(QString())).toString() + QStringLiteral(" (") + cod
                                                      + QStringLiteral(")")});
            node->setData(0, kKeyRole, QStringLiteral("K") + cod);
        }
        root->setExpanded(true);
    } catch (const std::exception &e) {
        // On failure the tree keeps whatever nodes were added before the exception.
        ErrorReport::report(e, QStringLiteral("PopulateTree"), kWhere, 0);
    }
}

void frmArticoleDiscount::reincarca()
{
    // Replays the click on the current node: the list is cleared and m_tiers is rebuilt from
    // storage. Nothing happens when no node is current.
    if (QTreeWidgetItem *node = treeArticole->currentItem())
        treeArticole_NodeClick(node);
}

bool frmArticoleDiscount::familyChosen() const
{
    // True only for family keys. "P", article "K" keys and an empty key all give false.
    return m_key.startsWith(QLatin1Char('F'));
}

void frmArticoleDiscount::treeArticole_NodeClick(QTreeWidgetItem *node)
{
    try {
        // Cleared first, so the list is also empty when the root is clicked.
        lvwDiscounts->clear();
        m_key = node->data(0, kKeyRole).toString();
        // Dropping m_tiers makes Salveaza and cmdSterge return early until a real node is chosen.
        if (m_key == QLatin1String("P") || m_key.isEmpty()) {
            m_tiers.reset();
            frmDiscounturi->hide();
            return;
        }
        frmDiscounturi->show();
        // A fresh object on every click. mid(1) strips the prefix, so "F07" becomes family code
        // "07".
        m_tiers = std::make_unique<cBLLDiscounturi>(familyChosen() ? cBLLDiscounturi::Tip::Familie : cBLLDiscounturi::Tip::Articol,
                                                    m_key.mid(1));
        cmdAplica->setVisible(familyChosen());
        for (const cBLLDiscounturi::Treapta &t : m_tiers->Trepte()) {
            auto *row = new QTreeWidgetItem(lvwDiscounts);
            showRow(row, QString::number(t.ID_Discount), QString::number(t.CantMin), QString::number(t.CantMax),
                    discountText(t.Discount) + QStringLiteral("%"));
        }
        // The last tier is made bold and loaded into the boxes. The minimum box is disabled here,
        // and lvwDiscounts_ItemClick enables it again when only one tier exists.
        if (lvwDiscounts->topLevelItemCount() > 0) {
            txtCantMin->setEnabled(false);
            QTreeWidgetItem *last = lvwDiscounts->topLevelItem(lvwDiscounts->topLevelItemCount() - 1);
            setBold(last, true);
            selectRow(last);
            lvwDiscounts_ItemClick();
        } else {
            // With no tiers the first one is typed from scratch, minimum included.
            txtCantMin->setEnabled(true);
            txtCantMin->clear();
            txtCantMax->clear();
            txtDiscount->clear();
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("treeArticole_NodeClick"), kWhere, 0);
    }
}

void frmArticoleDiscount::showRow(QTreeWidgetItem *row, const QString &id, const QString &min, const QString &max,
                                  const QString &discount)
{
    row->setText(0, min);
    row->setText(1, max);
    row->setText(2, discount);
    // The id rides in column 0 under kKeyRole; the three texts are what the user sees.
    row->setData(0, kKeyRole, id);
}

QTreeWidgetItem *frmArticoleDiscount::selectedRow() const
{
    return lvwDiscounts->currentItem();
}

void frmArticoleDiscount::selectRow(QTreeWidgetItem *row)
{
    lvwDiscounts->setCurrentItem(row);
}

void frmArticoleDiscount::lvwDiscounts_ItemClick()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row)
        return;
    // The minimum is editable only while the list holds at most one row; each later tier starts
    // from the previous maximum.
    txtCantMin->setEnabled(lvwDiscounts->topLevelItemCount() < 2);
    txtCantMin->setText(row->text(0));
    txtCantMax->setText(row->text(1));
    const QString d = row->text(2);
    // A row with no discount text leaves txtDiscount unchanged.
    if (d.isEmpty())
        return;
    // Drops the last character, the "%" that callers append when they show a row: "12.5%" gives
    // "12.5".
    txtDiscount->setText(d.left(d.size() - 1));
}

bool frmArticoleDiscount::Salveaza()
{
    try {
        // No family or article is chosen, so there is nothing to save to.
        if (!m_tiers)
            return false;
        // A first tier gets its row once it is saved.
        QTreeWidgetItem *row = lvwDiscounts->topLevelItemCount() == 0 ? nullptr : selectedRow();
        // Rows exist but none is selected, so it is unclear which tier the boxes belong to.
        if (lvwDiscounts->topLevelItemCount() > 0 && !row)
            return false;
        // The placeholder row and the first-tier case both use kNew and insert; any other row
        // updates its stored ID_Discount.
        const QString id = row ? row->data(0, kKeyRole).toString() : kNew;
        cBLLDiscounturi::Treapta saved;
        const BllResult r = m_tiers->Salveaza(id == kNew ? std::nullopt : std::optional<qint32>(id.toInt()), txtCantMin->text(),
                                              txtCantMax->text(), txtDiscount->text(), &saved);
        if (!r) {
            // refuse shows the reason. When the tiers changed elsewhere, the list is rebuilt from
            // storage and the selected row is lost.
            refuse(r);
            if (schimbatLaAltaStatie(r))
                reincarca();
            return false;
        }
        // Only the first tier reaches here without a row; it gets one now and it is selected.
        if (!row) {
            row = new QTreeWidgetItem(lvwDiscounts);
            selectRow(row);
        }
        // The discount and minimum boxes take the values as saved, so box and row show the same
        // text; txtCantMax keeps what was typed.
        txtDiscount->setText(discountText(saved.Discount));
        txtCantMin->setText(QString::number(saved.CantMin));
        showRow(row, QString::number(saved.ID_Discount), QString::number(saved.CantMin), QString::number(saved.CantMax),
                txtDiscount->text() + QStringLiteral("%"));
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Salveaza"), kWhere, 0);
        return false;
    }
}

void frmArticoleDiscount::cmdAdaugare_Click()
{
    try {
        // A failed save stops here, so no placeholder is added after a tier that was not stored.
        if (!Salveaza())
            return;
        txtCantMin->setEnabled(false);
        // Salveaza returned true only after a row existed, so the list has at least one row here.
        QTreeWidgetItem *last = lvwDiscounts->topLevelItem(lvwDiscounts->topLevelItemCount() - 1);
        const QString previousMax = last->text(1);
        auto *row = new QTreeWidgetItem(lvwDiscounts);
        // The placeholder shows the previous maximum as its minimum and "NOU" in the other columns
        // until it is saved.
        showRow(row, kNew, previousMax, QStringLiteral("NOU"), QStringLiteral("NOU"));
        selectRow(row);
        // The new tier's minimum box is the previous maximum plus one: 100 gives 101. A
        // non-numeric text converts to 0 and gives 1.
        txtCantMin->setText(QString::number(previousMax.toLongLong() + 1));
        txtCantMax->clear();
        txtDiscount->clear();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdAdaugare_Click"), kWhere, 0);
    }
}

void frmArticoleDiscount::cmdSterge_Click()
{
    try {
        const int count = lvwDiscounts->topLevelItemCount();
        if (count == 0 || !m_tiers)
            return;
        QTreeWidgetItem *row = selectedRow();
        if (!row)
            return;
        // Only the last tier may go, so the remaining tiers stay a contiguous chain.
        if (row != lvwDiscounts->topLevelItem(count - 1)) {
            MsgBox(QStringLiteral("Trebuie sa selecati ultimul din lista!"), vbOKOnly);
            return;
        }
        const QString id = row->data(0, kKeyRole).toString();
        // A kNew placeholder was never stored and is removed only from the list.
        if (id != kNew) {
            const BllResult r = m_tiers->StergeUltima(id.toInt());
            if (!r) {
                // Unlike refuse, a message is shown here only when the result carries one.
                if (!r.message.isEmpty())
                    MsgBoxEx(r.message, r.style, r.title);
                if (schimbatLaAltaStatie(r))
                    reincarca();
                return;
            }
        }
        // Deleting a QTreeWidgetItem removes it from its tree.
        delete row;
        txtCantMin->clear();
        txtCantMax->clear();
        txtDiscount->clear();
        const int left = lvwDiscounts->topLevelItemCount();
        // With one tier left its minimum becomes editable again, matching the rule in
        // lvwDiscounts_ItemClick.
        if (left == 1)
            txtCantMin->setEnabled(true);
        // The new last row is selected and loaded into the boxes.
        if (left > 0) {
            selectRow(lvwDiscounts->topLevelItem(left - 1));
            lvwDiscounts_ItemClick();
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSterge_Click"), kWhere, 0);
    }
}

void frmArticoleDiscount::cmdAplica_Click()
{
    try {
        // Copying onto the articles exists only for a family node.
        if (!familyChosen())
            return;
        if (MsgBox(QStringLiteral("Daca salvati discounturi pe familie - vor fi sterse discounturile setate \r\n"
                                  "anterior pentru fiecare produs. Sunteti sigur ca vreti salvati?"),
                   vbYesNo)
            != vbYes)
            return;
        // Nothing on screen changes after a successful copy; only a refusal may rebuild the list.
        const BllResult r = m_tiers->AplicaFamiliei();
        if (!r) {
            refuse(r);
            if (schimbatLaAltaStatie(r))
                reincarca();
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdAplica_Click"), kWhere, 0);
    }
}
