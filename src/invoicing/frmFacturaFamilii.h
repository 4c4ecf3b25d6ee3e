#pragma once

#include "BllResult.h"
#include "cBLLFacturaFamilii.h"

#include <QDialog>

class ListView;
class QLabel;
class QLineEdit;
class QPushButton;

// The invoice print families: creates, renames and deletes families and moves the fixed invoice
// articles and stock articles in and out of them. Every change is written at once.
class frmFacturaFamilii : public QDialog {
    Q_OBJECT
public:
    explicit frmFacturaFamilii(QWidget *parent = nullptr);

private:
    void Form_Load();
    void pFillArticole();
    void lvwFamilii_ItemClick();
    void cmdModificare_Click();
    void cmdAdd_Click();
    void cmdStergere_Click();
    void cmdAddArticol_Click();
    void cmdDelete_Click();
    // Saves the family in the boxes; false when refused or failed.
    bool salveaza(const QString &proc);
    // Shows a refusal; one because the family changed elsewhere reads the lists again.
    void refuse(const BllResult &r);
    // The family as the lists show it.
    cBLLFacturaFamilii::FamilieAratata aratata() const;
    // Reads the families and the free items again, the selected family shown as stored.
    void reincarca();
    void noFamily();

    ListView *lvwArticole;
    ListView *lvwFamilii;
    ListView *lvwArticolADD;
    QLineEdit *txtFamilie;
    QLineEdit *txtFamiliaFaraTVA;
    QLabel *lblFamilia;
    QPushButton *cmdAddArticol;
    QPushButton *cmdDelete;
    QPushButton *cmdAdd;
    QPushButton *cmdModificare;
    QPushButton *cmdStergere;
    QPushButton *cmdIesire;
    // The family being edited; 0 while a new one is typed.
    qint32 m_idFamilie = 0;
};
