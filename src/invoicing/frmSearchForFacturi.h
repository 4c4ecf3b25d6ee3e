#pragma once

#include "ListGrids.h"
#include "Recordset.h"
#include "cBLLFacturaImport.h"

class QPushButton;

// The client invoices matching the user's filter, the selected invoice's lines and totals, and the
// commands on a saved invoice: un-post, storno, delete (storno invoices only), print, list print.
class frmSearchForFacturi : public ListGrids::SearchWindow {
    Q_OBJECT
public:
    explicit frmSearchForFacturi(QWidget *parent = nullptr);
    ~frmSearchForFacturi() override;

    // The list print's page setup on the invoice grid; cmdListare then prints it.
    void pregatesteListare();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Form_Load();
    void Form_Resize();
    void SetGrdAntet();
    void grdAntete_SelChange() override;
    void cmdDeValidare_Click();
    void cmdStornare_Click();
    void cmdSterge_Click();
    void cmdTiparire_Click();
    void cmdListare_Click();

    cBLLFacturaImport m_factura;
    Recordset m_detalii;
    bool m_scalePending = false;

    QPushButton *cmdTiparire = nullptr;
    QPushButton *cmdListare = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdStornare = nullptr;
    QPushButton *cmdDeValidare = nullptr;
};
