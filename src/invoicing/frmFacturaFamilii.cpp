/*
 * Keeps the invoice print families and which articles belong to each. Three lists work together:
 * the articles in no family on the left, the families, and the articles of the selected family;
 * ">" and "<", or a double click, move an article between the first and third lists, and the boxes
 * under the families save, add or delete a family. Each change goes to cBLLFacturaFamilii first,
 * and the lists are changed only once it succeeds. m_idFamilie ties the handlers together: it
 * holds the selected family's id, and 0 when none is selected.
 */
#include "frmFacturaFamilii.h"

#include "ListView.h"
#include "MessagePresenter.h"
#include "TvError.h"
#include "WindowBorder.h"
#include "cBLLFacturaFamilii.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The place named in every error report from this window.
const QString kWhere = QStringLiteral("Form frmFacturaFamilii");
// The text a fixed-article column holds; it is compared literally, so any other text counts as not
// fixed.
const QString kTrue = QStringLiteral("True");

ListView *listView(QWidget *parent, const QString &name, const QList<std::pair<QString, int>> &columns)
{
    auto *l = new ListView(parent);
    l->setObjectName(name);
    l->setColumns(columns);
    return l;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Null column values are shown as empty text.
QString text(const Recordset &rs, int column)
{
    return rs.value(column).isNull() ? QString() : rs.value(column).toString();
}

}

frmFacturaFamilii::frmFacturaFamilii(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFacturaFamilii"));
    setWindowTitle(QStringLiteral("Factura Familii - Articole"));
    WindowBorder::setFixed(this, Qt::Dialog);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *fraArticole = new QGroupBox(QStringLiteral("Articole Neasociate "), this);
    // The first column holds the fixed flag as text; the item key, not a column, holds the
    // article's id.
    lvwArticole = listView(fraArticole, QStringLiteral("lvwArticole"), {{QStringLiteral("IsFIX"), 60}, {QStringLiteral("ARTICOL"), 260}});
    (new QVBoxLayout(fraArticole))->addWidget(lvwArticole);

    auto *strip = new QWidget(this);
    strip->setAutoFillBackground(true);
    QPalette green = strip->palette();
    green.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
    strip->setPalette(green);
    cmdAddArticol = button(strip, QStringLiteral("cmdAddArticol"), QStringLiteral(">"));
    cmdDelete = button(strip, QStringLiteral("cmdDelete"), QStringLiteral("<"));
    // The arrow buttons in the green strip share one narrow width.
    for (QPushButton *b : {cmdAddArticol, cmdDelete})
        b->setFixedWidth(40);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->addStretch(1);
    stripLayout->addWidget(cmdAddArticol);
    stripLayout->addWidget(cmdDelete);
    stripLayout->addStretch(1);

    auto *fraFamilii = new QGroupBox(QStringLiteral("Familii"), this);
    lvwFamilii = listView(fraFamilii, QStringLiteral("lvwFamilii"),
                          {{QStringLiteral("FAMILIE"), 200}, {QStringLiteral("Familia Fara TVA"), 200}});
    txtFamilie = new QLineEdit(fraFamilii);
    txtFamilie->setObjectName(QStringLiteral("txtFamilie"));
    txtFamiliaFaraTVA = new QLineEdit(fraFamilii);
    txtFamiliaFaraTVA->setObjectName(QStringLiteral("txtFamiliaFaraTVA"));
    auto *lblCu = new QLabel(QStringLiteral("Cu Tva"), fraFamilii);
    lblCu->setBuddy(txtFamilie);
    auto *lblFara = new QLabel(QStringLiteral("Fara Tva"), fraFamilii);
    lblFara->setBuddy(txtFamiliaFaraTVA);
    cmdAdd = button(fraFamilii, QStringLiteral("cmdAdd"), QStringLiteral("Adaugare"));
    cmdModificare = button(fraFamilii, QStringLiteral("cmdModificare"), QStringLiteral("Salvare"));
    cmdStergere = button(fraFamilii, QStringLiteral("cmdStergere"), QStringLiteral("Stergere"));
    auto *famGrid = new QGridLayout(fraFamilii);
    famGrid->addWidget(lvwFamilii, 0, 0, 1, 4);
    famGrid->addWidget(lblCu, 1, 0);
    famGrid->addWidget(txtFamilie, 1, 1, 1, 3);
    famGrid->addWidget(lblFara, 2, 0);
    famGrid->addWidget(txtFamiliaFaraTVA, 2, 1, 1, 3);
    famGrid->addWidget(cmdAdd, 3, 1);
    famGrid->addWidget(cmdModificare, 3, 2);
    famGrid->addWidget(cmdStergere, 3, 3);

    auto *fraArticolADD = new QGroupBox(QStringLiteral("Familii articole"), this);
    lblFamilia = new QLabel(fraArticolADD);
    lblFamilia->setObjectName(QStringLiteral("lblFamilia"));
    QFont bold = lblFamilia->font();
    bold.setBold(true);
    lblFamilia->setFont(bold);
    lvwArticolADD = listView(fraArticolADD, QStringLiteral("lvwArticolADD"),
                             {{QStringLiteral("IsFix"), 60}, {QStringLiteral("ARTICOL"), 240}, {QStringLiteral("ID_Articol"), 100}});
    auto *addLayout = new QVBoxLayout(fraArticolADD);
    auto *famLine = new QHBoxLayout;
    famLine->addWidget(new QLabel(QStringLiteral("Familia: "), fraArticolADD));
    famLine->addWidget(lblFamilia, 1);
    addLayout->addLayout(famLine);
    addLayout->addWidget(lvwArticolADD);

    cmdIesire = button(this, QStringLiteral("cmdIesire"), QStringLiteral("Iesire"));
    auto *right = new QVBoxLayout;
    right->addWidget(fraFamilii, 1);
    right->addWidget(fraArticolADD, 1);
    auto *exitLine = new QHBoxLayout;
    exitLine->addStretch(1);
    exitLine->addWidget(cmdIesire);
    right->addLayout(exitLine);
    auto *main = new QHBoxLayout(this);
    main->addWidget(fraArticole, 1);
    main->addWidget(strip);
    main->addLayout(right, 1);
    resize(1000, 640);

    // A double click on either article list does the same as the matching arrow button.
    connect(lvwFamilii, &ListView::itemClick, this, &frmFacturaFamilii::lvwFamilii_ItemClick);
    connect(cmdModificare, &QPushButton::clicked, this, &frmFacturaFamilii::cmdModificare_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmFacturaFamilii::cmdAdd_Click);
    connect(cmdStergere, &QPushButton::clicked, this, &frmFacturaFamilii::cmdStergere_Click);
    connect(cmdAddArticol, &QPushButton::clicked, this, &frmFacturaFamilii::cmdAddArticol_Click);
    connect(lvwArticole, &ListView::dblClick, this, &frmFacturaFamilii::cmdAddArticol_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmFacturaFamilii::cmdDelete_Click);
    connect(lvwArticolADD, &ListView::dblClick, this, &frmFacturaFamilii::cmdDelete_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &QDialog::close);

    // The lists are filled during construction, before the dialog is shown.
    Form_Load();
}

void frmFacturaFamilii::Form_Load()
{
    try {
        // Family keys are "K" plus the id from column 0; columns 1 and 2 are the names with and
        // without VAT.
        for (Recordset rs = cBLLFacturaFamilii::Familii(); !rs.eof(); rs.moveNext())
            lvwFamilii->addItem(QStringLiteral("K") + rs.value(0).toString(), {text(rs, 1), text(rs, 2)});
        pFillArticole();
        noFamily();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, 0);
    }
}

void frmFacturaFamilii::pFillArticole()
{
    try {
        lvwArticole->clearAll();
        for (Recordset rs = cBLLFacturaFamilii::ArticoleNeasociate(); !rs.eof(); rs.moveNext()) {
            // Column 0 chooses the key prefix: "K" for a fixed article, "N" for any other,
            // followed by the id from column 1, so a row ("True", 17, name) gets the key "K17".
            // The family's list uses the same prefix rule, so a moved article keeps its kind.
            const bool fix = rs.value(0).toString() == kTrue;
            lvwArticole->addItem((fix ? QStringLiteral("K") : QStringLiteral("N")) + rs.value(1).toString(),
                                 {rs.value(0).toString(), text(rs, 2)});
        }
        // No row is preselected, so ">" with nothing chosen moves nothing picked by accident.
        lvwArticole->clearSelection();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("pFillArticole"), kWhere, 0);
    }
}

// Goes back to no family selected: id 0, no current row, the family label and its article list
// emptied; the edit boxes are left to the caller.
void frmFacturaFamilii::noFamily()
{
    m_idFamilie = 0;
    lvwFamilii->clearSelection();
    lvwFamilii->setCurrentItem(nullptr);
    lblFamilia->clear();
    lvwArticolADD->clearAll();
}

void frmFacturaFamilii::lvwFamilii_ItemClick()
{
    try {
        QTreeWidgetItem *item = lvwFamilii->currentItem();
        if (!item)
            return;
        lvwArticolADD->clearAll();
        // Strips the "K" prefix, so the key "K42" gives family 42.
        m_idFamilie = ListView::keyOf(item).mid(1).toInt();
        txtFamilie->setText(item->text(0));
        txtFamiliaFaraTVA->setText(item->text(1));
        lblFamilia->setText(item->text(0));
        // In these rows column 0 is the item key's id, column 1 the fixed flag, and columns 2 and
        // 3 the name and the article's id; the third shown column keeps that article id so
        // cmdDelete_Click can put the article back under it.
        for (Recordset rs = cBLLFacturaFamilii::ArticoleFamilie(m_idFamilie); !rs.eof(); rs.moveNext()) {
            const bool fix = rs.value(1).toString() == kTrue;
            lvwArticolADD->addItem((fix ? QStringLiteral("K") : QStringLiteral("N")) + rs.value(0).toString(),
                                   {rs.value(1).toString(), text(rs, 2), text(rs, 3)});
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("lvwFamilii_ItemClick"), kWhere, 0);
    }
}

void frmFacturaFamilii::refuse(const BllResult &r)
{
    // A refusal without a message is not shown at all.
    if (r.message.isEmpty())
        return;
    MsgBoxEx(r.message, r.style, r.title);
    // The refusal is recognised by comparing its text with refuzModificata; such a refusal reloads
    // both lists instead of moving the focus.
    if (r.message == cBLLFacturaFamilii::refuzModificata()) {
        reincarca();
        return;
    }
    // r.field names a widget by object name, such as "txtFamilie", so the focus lands on the
    // refused box; an unknown name moves nothing.
    if (QWidget *w = findChild<QWidget *>(r.field))
        w->setFocus();
}

// Gives the business layer what the window currently shows: the id, the family's names as listed
// (not as typed in the boxes), and the keys of its articles with their K/N prefix, so it can
// compare them with what is stored.
cBLLFacturaFamilii::FamilieAratata frmFacturaFamilii::aratata() const
{
    cBLLFacturaFamilii::FamilieAratata f;
    f.id = m_idFamilie;
    // With no family selected, only id 0 is sent.
    if (m_idFamilie == 0)
        return f;
    if (QTreeWidgetItem *item = lvwFamilii->findItem(QStringLiteral("K") + QString::number(m_idFamilie))) {
        f.denumire = item->text(0);
        f.denumireFaraTva = item->text(1);
    }
    QTreeWidget *tree = lvwArticolADD;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        f.asocieri.append(ListView::keyOf(tree->topLevelItem(i)));
    return f;
}

void frmFacturaFamilii::reincarca()
{
    // The id is kept here because noFamily() below resets m_idFamilie to 0.
    const qint32 id = m_idFamilie;
    lvwFamilii->clearAll();
    txtFamilie->clear();
    txtFamiliaFaraTVA->clear();
    noFamily();
    try {
        for (Recordset rs = cBLLFacturaFamilii::Familii(); !rs.eof(); rs.moveNext())
            lvwFamilii->addItem(QStringLiteral("K") + rs.value(0).toString(), {text(rs, 1), text(rs, 2)});
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("reincarca"), kWhere, 0);
    }
    pFillArticole();
    // The family shown before, as it is stored now, when it still is.
    if (id != 0 && lvwFamilii->findItem(QStringLiteral("K") + QString::number(id))) {
        lvwFamilii->selectKey(QStringLiteral("K") + QString::number(id));
        // Calls the click handler directly to fill the boxes, the label and the article list for
        // the family selected again.
        lvwFamilii_ItemClick();
    }
}

bool frmFacturaFamilii::salveaza(const QString &proc)
{
    try {
        qint32 id = 0;
        bool saved = false;
        // Salveaza gets the shown family and the typed names, and returns through the pointers the
        // family's id and whether anything was written.
        const BllResult r = cBLLFacturaFamilii::Salveaza(aratata(), txtFamilie->text(), txtFamiliaFaraTVA->text(), &id, &saved);
        if (!r) {
            refuse(r);
            return false;
        }
        // Accepted with nothing written: the list needs no change.
        if (!saved)
            return true;
        const QStringList names{txtFamilie->text(), txtFamiliaFaraTVA->text()};
        // Id 0 means a new family, which is appended under the id just returned; otherwise the
        // listed row and the bold label take the new names.
        if (m_idFamilie == 0) {
            lvwFamilii->addItem(QStringLiteral("K") + QString::number(id), names);
        } else if (QTreeWidgetItem *item = lvwFamilii->findItem(QStringLiteral("K") + QString::number(id))) {
            item->setText(0, names[0]);
            item->setText(1, names[1]);
            lblFamilia->setText(names[0]);
        }
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, proc, kWhere, 0);
        return false;
    }
}

void frmFacturaFamilii::cmdModificare_Click()
{
    salveaza(QStringLiteral("cmdModificare_Click"));
}

// The boxes and the selection are cleared afterwards whatever salveaza returned, so the next
// family starts from empty boxes.
void frmFacturaFamilii::cmdAdd_Click()
{
    salveaza(QStringLiteral("cmdAdd_Click"));
    txtFamilie->clear();
    txtFamiliaFaraTVA->clear();
    noFamily();
    txtFamilie->setFocus();
}

void frmFacturaFamilii::cmdStergere_Click()
{
    try {
        // With no family selected there is nothing to delete and nothing is asked.
        if (m_idFamilie == 0)
            return;
        const BllResult r = cBLLFacturaFamilii::Sterge(aratata());
        if (!r) {
            refuse(r);
            return;
        }
        // The deleted family's row is removed by its key; the free-article list is then read again
        // from the database rather than patched by hand.
        lvwFamilii->removeItem(QStringLiteral("K") + QString::number(m_idFamilie));
        txtFamilie->clear();
        txtFamiliaFaraTVA->clear();
        noFamily();
        pFillArticole();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdStergere_Click"), kWhere, 0);
    }
}

void frmFacturaFamilii::cmdAddArticol_Click()
{
    try {
        // Only the first selected row moves. With nothing selected, the request still goes to
        // Asociaza with an empty key and as not fixed, and its answer decides.
        const QList<QTreeWidgetItem *> sel = lvwArticole->selectedItems();
        QTreeWidgetItem *item = sel.isEmpty() ? nullptr : sel.first();
        const bool fix = item && item->text(0) == kTrue;
        const QString cheie = item ? ListView::keyOf(item).mid(1) : QString();
        qint32 idAsoc = 0;
        const BllResult r = cBLLFacturaFamilii::Asociaza(aratata(), fix, cheie, &idAsoc);
        if (!r) {
            refuse(r);
            return;
        }
        // The new row's key is the id Asociaza returned, with the article's K/N prefix; its third
        // column keeps the article's own id without prefix.
        lvwArticolADD->addItem((fix ? QStringLiteral("K") : QStringLiteral("N")) + QString::number(idAsoc),
                               {item->text(0), item->text(1), cheie});
        // Deleting a QTreeWidgetItem also removes it from its tree.
        delete item;
        // Qt would select the next row; a second click must not move an item nobody chose.
        lvwArticole->clearSelection();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdAddArticol_Click"), kWhere, 0);
    }
}

void frmFacturaFamilii::cmdDelete_Click()
{
    try {
        const QList<QTreeWidgetItem *> sel = lvwArticolADD->selectedItems();
        if (sel.isEmpty()) {
            MsgBoxEx(QStringLiteral("Va rog selectati un articol"), vbInformation);
            lvwArticolADD->setFocus();
            return;
        }
        QTreeWidgetItem *item = sel.first();
        const bool fix = item->text(0) == kTrue;
        // The assignment goes first: a failed delete leaves both lists as the tables are.
        if (const BllResult r = cBLLFacturaFamilii::Scoate(m_idFamilie, fix, ListView::keyOf(item).mid(1).toInt()); !r) {
            refuse(r);
            return;
        }
        // The article goes back to the free list under the article id kept in the third column,
        // with the same K/N prefix.
        lvwArticole->addItem((fix ? QStringLiteral("K") : QStringLiteral("N")) + item->text(2), {item->text(0), item->text(1)});
        delete item;
        lvwArticolADD->clearSelection();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdDelete_Click"), kWhere, 0);
    }
}
