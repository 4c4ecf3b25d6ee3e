#pragma once

#include "ListGrids.h"
#include "Recordset.h"

class QPushButton;

// The requests under way or finished (at least one line made into an import order), filtered by
// the user, with the selected request's lines marked open or consumed, and its print. Reads only.
class frmListaCereriTransfer : public ListGrids::SearchWindow {
    Q_OBJECT
public:
    explicit frmListaCereriTransfer(QWidget *parent = nullptr);
    ~frmListaCereriTransfer() override;

private:
    void Form_Load();
    void cmdSearch_Click();
    void grdAntete_SelChange() override;
    void showLines(qint32 key);
    void cmdListare_Click();

    Recordset m_linii;
    qint32 m_liniiKey = 0;

    QPushButton *cmdListare = nullptr;
    QPushButton *cmdSearch = nullptr;
};
