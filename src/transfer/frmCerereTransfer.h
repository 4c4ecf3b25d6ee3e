#pragma once

#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "Value.h"
#include "cBLLCerereTransfer.h"

#include <QWidget>

class DbDropDown;
class DbGrid;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The transfer-request editor: the open requests, the shown request's header and its open
// consignment lines, which become import orders one by one. The rules and writes are the request
// record's and the lines' rules.
class frmCerereTransfer : public QWidget {
    Q_OBJECT
public:
    explicit frmCerereTransfer(QWidget *parent = nullptr);
    ~frmCerereTransfer() override;

private:
    void buildLayout();
    void Form_Load();
    void RequeryAntet(qint32 keep = 0);
    void PopulateAntet();
    void PopulateCbos();
    void getCTDetalii();
    void showLinesColumns();
    qint32 currentKey() const;
    void grdListaCT_SelChange();
    // The request shown, read again as stored with the list and its lines (the list's first when
    // it is gone), a pending line given up: after a refused write.
    void reincarcaCererea();
    void cmdFacturaNoua_Click();
    void cmdSalvare_Click();
    void cmdSterge_Click();
    void cmdTiparire_Click();
    void optTransport_Click();
    void cmdGenComanda_Click();
    void grdDetalii_BeforeColEdit(int col, int &cancel);
    void grdDetalii_BeforeColUpdate(int col, const Value &oldValue, int &cancel);
    void grdDetalii_BeforeUpdate(int &cancel);
    void cboBeneficiar_RowPicked(const Value &code, const Value &name);
    void cboTipMarfa_RowPicked(const Value &code, const Value &name);
    void stampLine(bool newLine);

    cBLLCerereTransfer m_cerere;
    Recordset m_cereri;
    UpdatableRecordset m_linii;
    bool bNou = true;
    bool m_loading = false;

    DbGrid *grdListaCT = nullptr;
    QGroupBox *frmAntet = nullptr;
    QRadioButton *optAer = nullptr;
    QRadioButton *optAuto = nullptr;
    QLineEdit *txtNr = nullptr;
    QDateEdit *dtpData = nullptr;
    QLineEdit *txtNrJurnalVama = nullptr;
    QComboBox *cboIDIntermediar = nullptr;
    QLineEdit *txtAuto = nullptr;
    QComboBox *cboVama = nullptr;
    QComboBox *cboTaraTir = nullptr;
    QComboBox *cboTaraExp = nullptr;
    QLineEdit *txtNrTir = nullptr;
    QPushButton *cmdFacturaNoua = nullptr;
    QPushButton *cmdSalvare = nullptr;
    QPushButton *cmdTiparire = nullptr;
    QPushButton *cmdSterge = nullptr;
    DbGrid *grdDetalii = nullptr;
    QPushButton *cmdGenComanda = nullptr;
    QPushButton *cmdClose = nullptr;
    DbDropDown *cboBeneficiar = nullptr;
    DbDropDown *cboTipMarfa = nullptr;
    DbDropDown *cboDevizaBen = nullptr;
    DbDropDown *cboDevizaInt = nullptr;
};
