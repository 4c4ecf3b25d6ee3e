#pragma once

#include "frmRapBase.h"

class QDateEdit;
class QRadioButton;

// The transfer-request report: the requests of a period, all or only the closed ones, each with
// its consignment lines ("RapCereriTR.lst").
class frmRapcereriTR : public frmRapBase {
    Q_OBJECT
public:
    explicit frmRapcereriTR(QWidget *parent = nullptr);

protected:
    bool citesteDate(bool design) override;
    void adaugaParametri(clsListLabel &ll, bool design) override;
    void pregatesteListarea(clsListLabel &ll) override;

private:
    QDateEdit *dtDela = nullptr;
    QDateEdit *DTPickerPanala = nullptr;
    QRadioButton *optToate = nullptr;
    QRadioButton *optInchise = nullptr;
};
