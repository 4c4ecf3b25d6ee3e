#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "cBLLFacturaImport.h"

#include <QWidget>

class DbGrid;
class QPrinter;
class QPushButton;
class WhereBuilder;
class extTDBGrid;

// The client invoices matching the user's filter, the selected invoice's lines and totals, and the
// commands on a saved invoice: un-post, storno, delete (storno invoices only), print, list print.
class frmSearchForFacturi : public QWidget {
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
    void grdAntete_SelChange();
    void cmdDeValidare_Click();
    void cmdStornare_Click();
    void cmdSterge_Click();
    void cmdTiparire_Click();
    void cmdListare_Click();
    Value currentValue(const QString &field) const;
    qint32 currentKey() const;
    void report(const std::exception &e, const QString &procedure, int line) const;

    cBLLFacturaImport m_factura;
    Connection m_filterConnection;
    Recordset m_antete;
    Recordset m_detalii;
    bool m_loading = false;
    bool m_scalePending = false;

    WhereBuilder *wb = nullptr;
    DbGrid *grdAntete = nullptr;
    DbGrid *grdDetalii = nullptr;
    extTDBGrid *sortControl = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdTiparire = nullptr;
    QPushButton *cmdListare = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdStornare = nullptr;
    QPushButton *cmdDeValidare = nullptr;
    QPushButton *cmdIesire = nullptr;
};
