#pragma once

#include "Recordset.h"
#include "cBLLTarif.h"

#include <QWidget>

class DbGrid;
class NullableDateEdit;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class cBoundForm;
struct DbGridStyle;

// The tariffs: the list, the header of the chosen tariff, its fixed fee items and its article
// prices in two grids that write every change at once, and the commands to add, save, delete and
// print. The tariff object decides and writes; the window fills and reads the controls.
class frmTarife : public QWidget {
    Q_OBJECT
public:
    explicit frmTarife(QWidget *parent = nullptr);
    ~frmTarife() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void chkToate_Click();
    void grdTarife_SelChange();
    void cmdNou_Click();
    void cmdSalvare_Click();
    // The header's save; false when it failed (the user has been told).
    bool saveHeader();
    void cmdSterge_Click();
    void cmdTiparire_Click();
    void cmdSincronizare_Click();
    void grdLinii_BeforeColUpdate(DbGrid *grid, int col, int &cancel);
    void grdLinii_FetchRowStyle(DbGrid *grid, int bookmark, DbGridStyle &style);

    // Binds the list to the tariffs (the closed ones too with showAll); nothing is loaded.
    void reloadList(bool showAll);
    // Puts the list on the tariff; false when it is not in the list.
    bool selectTariff(qint32 id);
    // Shows the list's current tariff: header, fixed items, article lines, edit lock.
    void loadCurrent();
    // An empty header dated today, for a tariff not saved yet.
    void showEmptyHeader();
    // After a write refused because the tariff changed, was deleted or locked elsewhere: pending
    // line edits dropped, the list read again and the tariff shown again as stored (or none).
    void reincarcaTarif();
    // The tariff of the list's row is gone: said, the list read again, nothing shown.
    void tarifSters();
    void setLocked(bool locked);
    void bindLines();
    // Writes the line being typed in either grid (wrote: there was one); false when a grid keeps
    // it, refused.
    bool commitLineEdits(bool *wrote = nullptr);
    QWidget *buildLegend();

    cBLLTarif m_tarif;
    cBoundForm *m_bound = nullptr;
    Recordset m_list;
    // The header row of the tariff shown, as the tariff object loaded it.
    Recordset m_antet;
    bool m_newMode = true;
    bool m_quietMove = false;

    QGroupBox *fraTarife;
    DbGrid *grdTarife;
    QCheckBox *chkToate;
    QGroupBox *frmTarifAntet;
    NullableDateEdit *bDataInceput;
    QCheckBox *chkInchis;
    QLineEdit *bObservatii;
    QCheckBox *chkPublic;
    QLineEdit *bID_Deviza;
    QPushButton *cmdNou;
    QPushButton *cmdSalvare;
    QPushButton *cmdTiparire;
    QPushButton *cmdSterge;
    QPushButton *cmdClose;
    QPushButton *cmdSincronizare;
    DbGrid *grdArticoleFixe;
    DbGrid *grdArticole;
};
