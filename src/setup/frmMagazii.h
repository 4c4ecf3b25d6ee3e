#pragma once

#include "Recordset.h"
#include "TabelSetup.h"

#include <QWidget>

class DbGrid;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The warehouses (G_MULTIMAGAZIE): chosen in the grid, added, renamed and deleted by the buttons.
class frmMagazii : public QWidget {
    Q_OBJECT
public:
    explicit frmMagazii(QWidget *parent = nullptr);
    ~frmMagazii() override;

private:
    void Form_Load();
    void refresh();
    void grdDataGrid_RowChosen();
    void txtNume_Edited(const QString &text);
    void clearFields();
    void cmdAdauga_Click();
    void cmdSalvare_Click();
    void cmdSterge_Click();
    void cmdIesire_Click();

    // The list row of the warehouse chosen (Text1), -1 when none.
    int randAles() const;
    // Shows a refusal, then the list as stored.
    void refuza(const BllResult &r);

    Recordset datPrimaryRS;
    TabelSetup::Magazii m_tabel;
    DbGrid *grdDataGrid;
    QGroupBox *fraInput;
    QLineEdit *txtNume;
    QLineEdit *Text1;
    QWidget *picButtons;
    QPushButton *cmdAdauga;
    QPushButton *cmdSalvare;
    QPushButton *cmdSterge;
    QPushButton *cmdIesire;
};
