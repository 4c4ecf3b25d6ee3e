#pragma once

#include "MasterdataWindow.h"
#include "Recordset.h"
#include "Value.h"

class DbGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The article families: a list of G_FAMART and an edit area that adds a new family or, once a
// row was selected, updates that family (name, revenue account, sales journal).
class frmFamArticole : public MasterdataWindow {
    Q_OBJECT
public:
    explicit frmFamArticole(QWidget *parent = nullptr);

private:
    void Form_Load();
    void reload();
    void grdDataGrid_SelChange();
    void cmdAdauga_Click();
    void cmdSterge_Click();
    void clearEdit();
    // The edit area filled from the family as stored; emptied when it is gone.
    void afiseazaFamilia(qint32 cod);
    // After a refusal: the list read again and the family shown read again as stored.
    void reincarca();

    Recordset datPrimaryRS;
    DbGrid *grdDataGrid;
    QGroupBox *Frame1;
    QLineEdit *txtDenumire;
    QComboBox *cboCont;
    QComboBox *cboJurnal;
    QPushButton *cmdAdauga;
    QPushButton *cmdSterge;
    QPushButton *cmdIesire;
    // The hidden fields of the edit area: the family shown (empty: a new one) and what is saved.
    QString txtCod;
    QString txtCont2;
    QString TextCodJurnal;
    // The family's row the edit area was filled from: a save writes only over the family as shown.
    Recordset m_afisata;
    bool m_loading = false;
};
