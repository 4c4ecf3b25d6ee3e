#pragma once

#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "cBLLFacturaImport.h"

#include <QWidget>
#include <memory>

class DbDropDown;
class DbGrid;
class LeaveValidator;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class cBoundForm;
struct DbGridError;

// The client invoice: the open invoices, the client's calculation notes, the header, the
// generated and typed lines. Every write is the invoice record's.
class frmFacturaImport : public QWidget {
    Q_OBJECT
public:
    explicit frmFacturaImport(QWidget *parent = nullptr);
    ~frmFacturaImport() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void Form_Load();
    void PopulateLists();
    void cmdFacturaNoua_Click();
    void cmdSalvare_Click();
    void cmdTiparire_Click();
    void cmdValidare_Click();
    void cmdSterge_Click();
    void grdAntet_SelChange();
    // dinNou: read again also when it is the invoice shown.
    void arataFactura(const Value &id, bool dinNou = false);
    // The invoice shown, read again as it is stored (or a new one when it is gone), the lines'
    // pending change given up: after a write refused because it changed elsewhere, and after a
    // refused header save.
    void reincarcaFactura();
    // Shows the record's refusal of the header save and the invoice again as stored.
    void refuza(const BllResult &r);
    // The rate of the box, or its refusal (shown) with the invoice's stored rate shown again.
    bool cotaAleasa(int &cota);
    void grdNoteCalculatie_SelChange();
    void bID_Client_Click();
    void bID_Deviza_Click();
    void arataCotaFacturii(int cota);
    void chkDeviza_Click();
    void bData_Validate();
    void optExport_Click();
    void optImport_Click();
    bool Validate();
    void bindFacturi();
    void bindNote(qint32 idNota = 0);
    void setGridsEnabled(bool notes, bool fixe, bool detalii);
    bool lunaInchisa(const QDate &d);
    // Before a command that takes the invoice as stored (inainteDe: "validare", "listare"): the
    // header shown must be the one stored, else the command is refused (told, nothing written);
    // then the line still in its cell is the grid's to write, as the command reads the lines
    // stored. False when refused or the line was not written.
    bool caStocata(const QString &inainteDe);
    // Switches the kind through the record; a failure leaves kind and rate as they were.
    void schimbaTip(bool import);

    // The line grids, in frmFacturaImportLinii.cpp.
    void buildLinii(QBoxLayout *layout);
    void bindLinii();
    void unbindLinii();
    void scaleGrids();
    // Opens or closes the typing of the lines' currency price with the invoice's currency box.
    void liniiInValuta(bool on);
    void GetTotalFactura();
    // The line the grid stands on came from a note: only the note's regeneration changes it.
    bool linieDinNota() const;
    void grdDetalii_BeforeColEdit(int col, int &cancel);
    void grdDetalii_BeforeColUpdate(int col, const Value &oldValue, int &cancel);
    void grdDetalii_AfterColUpdate(int col);
    void grdDetalii_BeforeUpdate(int &cancel);
    void grdDetalii_BeforeDelete(int &cancel);
    void grdDetalii_Error(DbGridError &error);
    void grdDetalii_PostEvent(int msgId);
    void cboID_Articol_RowPicked(const Value &code, const Value &name);

    cBLLFacturaImport oFactura;
    std::unique_ptr<cBoundForm> cBound;
    Recordset m_antet;
    Recordset m_facturi;
    Recordset m_note;
    Recordset m_fixe;
    UpdatableRecordset rsDetalii;
    bool bFacturaNoua = true;
    bool m_quiet = false;
    bool m_fitting = false;   // the window sets the widths, not the clerk
    std::pair<Value, Value> m_articolInainte;   // code and name before the article cell was written

    DbGrid *grdAntet = nullptr;
    DbGrid *grdNoteCalculatie = nullptr;
    DbGrid *grdDetaliiFixe = nullptr;
    DbGrid *grdDetalii = nullptr;
    DbDropDown *cboID_Articol = nullptr;
    QRadioButton *optImport = nullptr;
    QRadioButton *optExport = nullptr;
    QLineEdit *bNr = nullptr;
    QDateEdit *bData = nullptr;
    QDateEdit *bDataScadenta = nullptr;
    QComboBox *bCotaTVA = nullptr;
    QCheckBox *CheckTAROM = nullptr;
    QComboBox *bID_Client = nullptr;
    QCheckBox *chkDeviza = nullptr;
    QComboBox *bID_Deviza = nullptr;
    QLineEdit *bCurs = nullptr;
    QLineEdit *bObservatii = nullptr;
    QComboBox *bID_Tarif = nullptr;
    QPushButton *cmdFacturaNoua = nullptr;
    QPushButton *cmdSalvare = nullptr;
    QPushButton *cmdTiparire = nullptr;
    QPushButton *cmdValidare = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdClose = nullptr;
    LeaveValidator *m_checks = nullptr;
};
