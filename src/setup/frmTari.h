#pragma once

#include "TabelSetup.h"
#include "UpdatableRecordset.h"

#include <QWidget>

class DbGrid;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The countries: a grid of TM_TARI whose names can be changed in place, and a box to add one.
// A write refused because the row changed elsewhere reads the grid again.
class frmTari : public QWidget {
    Q_OBJECT
public:
    explicit frmTari(QWidget *parent = nullptr);
    ~frmTari() override;

private:
    void Form_Load();
    void refresh();
    void selectCode(const Value &code);
    void cmdAdauga_Click();
    void cmdSterge_Click();
    void cmdIesire_Click();

    UpdatableRecordset datPrimaryRS;
    TabelSetup::Tari m_tabel;
    DbGrid *grdTari;
    QGroupBox *fraCC;
    QLineEdit *txtTitlu;
    QWidget *picButtons;
    QPushButton *cmdAdauga;
    QPushButton *cmdSterge;
    QPushButton *cmdIesire;
};
