#pragma once

#include "MasterdataWindow.h"
#include "Recordset.h"

#include <array>

class DbGrid;
class LeaveValidator;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class WhereBuilder;
class extTDBGrid;
struct TertDetaliu;

// The partners: a filtered list with the balances from the general ledger, and the detail of one
// partner that adds a new partner (two presses of "Adaugare") or saves the one shown.
class frmTerti : public MasterdataWindow {
    Q_OBJECT
public:
    explicit frmTerti(QWidget *parent = nullptr);

    // The partner kind an opener may ask for; the window does not read it.
    QString TipTert() const { return m_tipTert; }
    void setTipTert(const QString &tip) { m_tipTert = tip; }

private:
    void buildList(QWidget *tab);
    void buildDetail(QWidget *tab);
    void Form_Load();
    void bindList(const Recordset &rs, bool count);
    // Puts the list on the partner; false when it is not listed.
    bool selectCode(qint32 cod);
    void SSTab_Click();
    void TDBGrid1_RowColChange(int lastRow);
    void AfisareTert();
    void PozitionareButoane(bool forward);
    void cmdCauta_Click();
    void cmdAdauga_Click();
    void cmdModifica_Click();
    void cmdSterge_Click();
    void cmdSolduri_Click();
    void cmdListare_Click();
    void CurataCampuri();
    // The list read again under the filter, standing on the partner (shown again as stored), or
    // the detail emptied when the partner is gone.
    void reincarca(qint32 cod);
    TertDetaliu detaliu() const;

    QString m_tipTert;
    Recordset datPrimaryRS;
    // The list and its row the detail was filled from: a save writes only over the partner as shown.
    Recordset m_afisat;
    int m_randAfisat = -1;
    QTabWidget *SSTab;
    WhereBuilder *m_whereBuilder;
    DbGrid *TDBGrid1;
    extTDBGrid *m_sort;
    QLabel *lblRecCount;
    std::array<QLineEdit *, 18> txtFields{};
    QComboBox *cboTip;
    QComboBox *cboIDTarif;
    QLineEdit *txtCodTert;
    QLineEdit *txtCodTertAuxiliar;
    QLineEdit *TextCT;
    QLineEdit *txtRegComert;
    QLineEdit *txtJudet;
    QCheckBox *chkPlatesteTVA;
    QPushButton *cmdCauta, *cmdListare, *cmdSolduri, *cmdSterge, *cmdAdauga, *cmdModifica, *cmdIesire;
    QPushButton *cmdFirst, *cmdPrev, *cmdNext, *cmdLast;
    LeaveValidator *m_leave;
    bool m_binding = false;
};
