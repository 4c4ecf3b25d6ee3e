#pragma once

#include "frmLstBase.h"

// Prints one tariff on Tarif.lst: its header as variables, its article lines and fixed items as
// fields, under the company's identity. The opener sets rs and rs_child and shows it modally.
class frmLstTarife : public frmLstBase {
    Q_OBJECT
public:
    explicit frmLstTarife(QWidget *parent = nullptr);

protected:
    QString templatePath() const override;
    bool addVariables(clsListLabel &ll, bool design) override;
};
