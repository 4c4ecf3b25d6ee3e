#pragma once

#include "frmRapBase.h"

class QComboBox;
class QDateEdit;
class QRadioButton;

// The client statistics: the invoices of a period for a range of clients by name, by client name
// or by turnover ("StaCl.lst").
class frmRapStaCl : public frmRapBase {
    Q_OBJECT
public:
    explicit frmRapStaCl(QWidget *parent = nullptr);

protected:
    bool citesteDate(bool design) override;
    void adaugaParametri(clsListLabel &ll, bool design) override;
    // The order chosen in words for the subtitle: OrdonatDupa.
    void pregatesteListarea(clsListLabel &ll) override;

private:
    QComboBox *cboClientiDela = nullptr;
    QComboBox *cboClientiLa = nullptr;
    QDateEdit *DTPickerdela = nullptr;
    QDateEdit *DTPickerla = nullptr;
    QRadioButton *optSortNume = nullptr;
    QRadioButton *optSortCADescr = nullptr;
};
