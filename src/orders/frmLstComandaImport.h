#pragma once

#include "frmLstBase.h"

// Prints one import order through "ComandaCV.lbl": the order's print record and the company.
class frmLstComandaImport : public frmLstBase {
    Q_OBJECT
public:
    explicit frmLstComandaImport(QWidget *parent = nullptr);

protected:
    QString templatePath() const override;
    bool addVariables(clsListLabel &ll, bool design) override;
};
