#pragma once

#include "frmLstBase.h"

// Prints one calculation note through "NotaCalculatie.lst": its header, its lines (services,
// then declarations), its total per currency (Totaluri) and the company; a note without lines has
// nothing to print.
class frmLstNotaCalculatie : public frmLstBase {
    Q_OBJECT
public:
    explicit frmLstNotaCalculatie(QWidget *parent = nullptr);

protected:
    QString templatePath() const override;
    bool addVariables(clsListLabel &ll, bool design) override;
};
