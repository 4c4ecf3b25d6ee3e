#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "cBLLComandaImport.h"

#include <QWidget>
#include <memory>

class DbGrid;
class LeaveValidator;
class NullableDateEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class WhereBuilder;
class cBoundForm;
class extTDBGrid;

// The import orders: a filtered list, and an editor in which the order's declarant enters, saves
// and deletes an order and generates its calculation note. Every rule and write is the order
// record's; the window fills and reads its controls.
class frmComandaImport : public QWidget {
    Q_OBJECT
public:
    explicit frmComandaImport(QWidget *parent = nullptr);
    ~frmComandaImport() override;

    // Selects the order in the list and shows it in the editor.
    void LoadComanda(qint32 ComandaID);

private:
    void buildControls();
    QWidget *buildListTab();
    QWidget *buildOrderTab();
    void Form_Load();
    void LoadListe();
    void LoadComandaByCriteria(const QString &sCriteria, const QList<Value> &params);
    void RefreshLista(bool bFind);
    QString listQuery() const;
    void grdListaComenzi_SelChange();
    void selectCurrentRow();
    // The order shown, read again as stored with the list, or the first order (a new one when
    // none is left) once it is gone: after a refused save.
    void reincarcaComanda();
    void arataPrimaComanda();
    void SSTab_Click();
    void cBound_AfterBound();
    void cmdAdauga_Click();
    void cmdModifica_Click();
    bool saveOrder();
    bool ValidareSalvare();
    // Whether the editor shows a stored order, which print acts on; says so when not.
    bool orderShown() const;
    // Empties the editor, nothing of the last order left in it.
    void clearShown();
    void cmdSterge_Click();
    void cmdGenNT_Click();
    bool ValidareNotaCalculatie();
    void cmdPrint_Click();
    void cmdTiparire_Click();
    void cmdCauta_Click();
    void chkDeviza_Click();
    void chkDevizaIntermediar_Click();
    void cboTipIntrare_Click();
    void watchValues();
    void closeWindow();
    Value listValue(const QString &column) const;

    cBLLComandaImport m_comanda;
    std::unique_ptr<cBoundForm> cBound;
    Recordset m_boundRs;
    Connection m_filterConnection;
    bool m_nou = false;
    bool m_loadingRow = false;

    QTabWidget *SSTab = nullptr;
    WhereBuilder *whereBuilder = nullptr;
    DbGrid *grdListaComenzi = nullptr;
    extTDBGrid *sortControl = nullptr;

    QLabel *lblClose = nullptr;
    QGroupBox *frmComanda = nullptr;
    QGroupBox *frmInchideComanda = nullptr;
    QGroupBox *frmGenNC = nullptr;
    QLineEdit *bNr = nullptr;
    QLineEdit *txtNrCerereTransfer = nullptr;
    QLineEdit *txtPozitie = nullptr;
    QDateEdit *bDataIntrare = nullptr;
    QComboBox *bID_Beneficiar = nullptr;
    QLineEdit *bNrColete = nullptr;
    QLineEdit *bAgent = nullptr;
    QComboBox *cboTipIntrare = nullptr;
    QLineEdit *bIntrareDirecta = nullptr;
    QLineEdit *bGreutate = nullptr;
    QLineEdit *bExpeditor = nullptr;
    QComboBox *bID_TipMarfa = nullptr;
    QLineEdit *bValoare = nullptr;
    QCheckBox *chkDeviza = nullptr;
    QComboBox *bID_Deviza = nullptr;
    QLineEdit *bUserName = nullptr;
    QLineEdit *bDataValidare = nullptr;
    QLineEdit *bNrDVI = nullptr;
    NullableDateEdit *bDataDVI = nullptr;
    QLineEdit *bValoareIntermediar = nullptr;
    QComboBox *bID_Agent = nullptr;
    QCheckBox *chkDevizaIntermediar = nullptr;
    QLineEdit *bID_DevizaIntermediar = nullptr;
    QDateEdit *dtDataNC = nullptr;
    QComboBox *cboIDTarif = nullptr;
    QPushButton *cmdGenNT = nullptr;

    QLabel *lblSortare = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdTiparire = nullptr;
    QPushButton *cmdCauta = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdAdauga = nullptr;
    QPushButton *cmdModifica = nullptr;
    QPushButton *cmdIesire = nullptr;
    LeaveValidator *m_checks = nullptr;
};
