#pragma once

#include "frmRapBase.h"

class QCheckBox;
class QDateEdit;
class QPushButton;

// The sales report: the invoices of a period, with or without detail ("RapVanzari.lst").
class frmRapVanzari : public frmRapBase {
    Q_OBJECT
public:
    explicit frmRapVanzari(QWidget *parent = nullptr);

protected:
    bool citesteDate(bool design) override;
    void adaugaParametri(clsListLabel &ll, bool design) override;

private:
    QDateEdit *DTPickerdela = nullptr;
    QDateEdit *DTPickerla = nullptr;
    QCheckBox *ChkDetaliu = nullptr;
    QPushButton *cmdGrafic = nullptr;
};
