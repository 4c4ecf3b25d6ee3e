#pragma once

#include "TabelSetup.h"
#include "UpdatableRecordset.h"

#include <QWidget>

class DbGrid;
class QPushButton;

// The kinds of goods: CV_TipMarfa edited directly in a grid (new line, changes in place,
// deletion of the selected rows, except kinds that import orders use).
class frmTipMarfa : public QWidget {
    Q_OBJECT
public:
    explicit frmTipMarfa(QWidget *parent = nullptr);
    ~frmTipMarfa() override;

private:
    void Form_Load();
    void TDBGrid_BeforeDelete(int &cancel);
    void cmdEXit_Click();

    UpdatableRecordset m_rs;
    TabelSetup::TipuriMarfa m_tabel;
    DbGrid *TDBGrid;
    QWidget *pctForm;
    QPushButton *cmdEXit;
};
