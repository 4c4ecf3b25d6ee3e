#pragma once

#include "frmRapBase.h"

class QDateEdit;
class QPushButton;
class QRadioButton;

// The import-order report: the orders entered up to a date, all, without a calculation note or not
// yet invoiced, by client or by kind of goods ("ComNelivCl.lst").
class frmRapComNelivCl : public frmRapBase {
    Q_OBJECT
public:
    explicit frmRapComNelivCl(QWidget *parent = nullptr);

protected:
    bool citesteDate(bool design) override;
    void adaugaParametri(clsListLabel &ll, bool design) override;
    // The options in words for the subtitle: ComenziAlese and GrupareDupa.
    void pregatesteListarea(clsListLabel &ll) override;

private:
    QDateEdit *DTPickerPanala = nullptr;
    QRadioButton *optClienti = nullptr;
    QRadioButton *optArticole = nullptr;
    QRadioButton *optToate = nullptr;
    QRadioButton *optNeinchise = nullptr;
    QRadioButton *optNefacturate = nullptr;
    QPushButton *cmdGrafic = nullptr;
};
