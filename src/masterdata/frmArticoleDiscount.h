#pragma once

#include "MasterdataWindow.h"

#include <memory>

class LeaveValidator;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class cBLLDiscounturi;

// The quantity-discount tiers of the article families and of single articles: a tree of
// families with their articles, the chain of tiers of the node chosen, and the copy of a
// family's tiers onto its articles.
class frmArticoleDiscount : public MasterdataWindow {
    Q_OBJECT
public:
    explicit frmArticoleDiscount(QWidget *parent = nullptr);
    ~frmArticoleDiscount() override;

    // Saves the tier being edited; true when it did.
    bool Salveaza();

private:
    void PopulateTree();
    void treeArticole_NodeClick(QTreeWidgetItem *node);
    void lvwDiscounts_ItemClick();
    void cmdAdaugare_Click();
    void cmdSterge_Click();
    void cmdAplica_Click();
    // The chosen node's tiers read again as stored, after a write refused because they changed.
    void reincarca();
    QTreeWidgetItem *selectedRow() const;
    void selectRow(QTreeWidgetItem *row);
    void showRow(QTreeWidgetItem *row, const QString &id, const QString &min, const QString &max, const QString &discount);
    bool familyChosen() const;

    QTreeWidget *treeArticole;
    QGroupBox *frmDiscounturi;
    QTreeWidget *lvwDiscounts;
    QLineEdit *txtCantMin;
    QLineEdit *txtCantMax;
    QLineEdit *txtDiscount;
    QPushButton *cmdAdaugare, *cmdSalvare, *cmdSterge, *cmdAplica;
    LeaveValidator *m_leave;
    QString m_key;   // the chosen node: "F" + family code or "K" + article code
    std::unique_ptr<cBLLDiscounturi> m_tiers;
};
