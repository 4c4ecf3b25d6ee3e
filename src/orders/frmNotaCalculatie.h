#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "cBLLNotaCalculatie.h"

#include <QWidget>
#include <memory>

class DbDropDown;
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
struct DbGridError;

// The calculation notes: a filtered list, one note with its fees, services and customs
// declarations, and the order it prices. Every rule and write is the note record's.
class frmNotaCalculatie : public QWidget {
    Q_OBJECT
public:
    explicit frmNotaCalculatie(QWidget *parent = nullptr);
    ~frmNotaCalculatie() override;

    // Positions the list on the note, loads it and shows its tab.
    void LoadNotaCalculatie(qint32 NotaID);

private:
    QWidget *buildListTab();
    QWidget *buildNoteTab();
    QWidget *buildOrderTab();
    void Form_Load();
    void InitGrid();
    void grdNoteCalculatie_SelChange();
    void selectCurrentRow();
    // The note in the editor, with its closed mark and price lock; none emptied.
    void arataNota(const Value &id);
    // The note shown, read again as stored with the list (emptied when it is gone), its grids'
    // pending rows given up: after a refused write.
    void reincarcaNota();
    void golesteNota();
    // Whether the note is stored as the window loaded it: not invoiced, changed or deleted since.
    bool notaCaIncarcata() const;
    void Init(qint32 Pk);
    // The declaration and service grids on the note's rows as stored.
    void bindGrids();
    void EmptyComanda();
    void LoadCombos();
    void setChecksFromFlags();
    void applyPriceLock();
    void SSTab_Click();
    void cmdSave_Click();
    void cmdSterge_Click();
    void cmdPrint_Click();
    void watchValues();
    // The service grid's row check: false (after saying why) when no note is loaded.
    bool articoleRowCheck();
    void cboArt_RowPicked(const Value &code, const Value &name);
    void grdArticole_BeforeColUpdate(int col, const Value &oldValue, int &cancel);
    void grdArticole_BeforeUpdate(int &cancel);
    void grdArticole_Error(DbGridError &error);
    // A row write of either grid refused because the note is no longer as shown (invoiced,
    // changed or deleted elsewhere): said, and the note shown as stored once the grid is done.
    bool randRefuzat(DbGridError &error);
    void grdArticole_PostEvent(int msgId);
    void grdDVI_BeforeColUpdate(int col, const Value &oldValue, int &cancel);
    void cmdGenDVI_Click();
    void closeWindow();

    cBLLNotaCalculatie m_nota;
    std::unique_ptr<cBoundForm> cBound;
    Recordset m_noteRow;
    Recordset m_list;
    UpdatableRecordset m_dvi;
    UpdatableRecordset m_articole;
    Connection m_filterConnection;
    bool m_loadingRow = false;

    QTabWidget *SSTab = nullptr;
    WhereBuilder *whereBuilder = nullptr;
    DbGrid *grdNoteCalculatie = nullptr;
    extTDBGrid *sortControl = nullptr;

    QComboBox *cboIDTarif = nullptr;
    QComboBox *bID_Deviza = nullptr;
    QLabel *lblNota = nullptr;
    QGroupBox *frmNota = nullptr;
    QComboBox *bID_Beneficiar = nullptr;
    QLineEdit *txtNrComanda = nullptr;
    QLineEdit *bID_Comanda = nullptr;
    QLineEdit *bNr = nullptr;
    QDateEdit *bData = nullptr;
    QLineEdit *bNrArticoleDVI = nullptr;
    QLineEdit *bManipulare = nullptr;
    QLineEdit *bDepozitare = nullptr;
    QLineEdit *bValoriPlatite = nullptr;
    QLineEdit *bAsistenta = nullptr;
    QLineEdit *bComision = nullptr;
    QCheckBox *chkHDManipulare = nullptr;
    QCheckBox *chkHDDepozitare = nullptr;
    QCheckBox *chkHDValoriPlatite = nullptr;
    QCheckBox *chkAsistenta = nullptr;
    QCheckBox *chkHDComision = nullptr;
    QLineEdit *bHDManipulare = nullptr;
    QLineEdit *bHDDepozitare = nullptr;
    QLineEdit *bHDValoriPlatite = nullptr;
    QLineEdit *bHDComision = nullptr;
    QPushButton *cmdGenDVI = nullptr;
    DbGrid *grdDVI = nullptr;
    DbGrid *grdArticole = nullptr;
    DbDropDown *cboArt = nullptr;

    QLineEdit *txtNrComandaV = nullptr;
    QDateEdit *dtpDataIntrare = nullptr;
    QComboBox *txtID_Beneficiar = nullptr;
    QLineEdit *txtAgent = nullptr;
    QComboBox *cboTipIntrare = nullptr;
    QLineEdit *txtExpeditor = nullptr;
    QLineEdit *txtNrColete = nullptr;
    QLineEdit *txtGreutate = nullptr;
    QComboBox *cboID_TipMarfa = nullptr;
    QLineEdit *txtValoare = nullptr;
    QCheckBox *chkDeviza = nullptr;
    QComboBox *cboID_Deviza = nullptr;
    QLineEdit *txtNrDVI = nullptr;
    NullableDateEdit *dtpDataDVI = nullptr;
    QComboBox *txtID_Agent = nullptr;

    QLabel *lblSortare = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdCautare = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
    LeaveValidator *m_checks = nullptr;
};
