#pragma once

#include "frmLstFacturaBase.h"

#include <QVariantMap>

// Prints a storno invoice whole on plain paper ("FacturiCLIFull_STORNO.lst"), without the
// delegate's data. Gone after one command.
class frmLstStorno : public frmLstFacturaBase {
    Q_OBJECT
public:
    explicit frmLstStorno(QWidget *parent = nullptr);

    // A dialog on the stored invoice of the opener's ID_FacturaImport.
    static frmLstStorno *fromArgs(const QVariantMap &args);

protected:
    QString templatePath() const override;
    bool addVariables(clsListLabel &ll, bool design) override;
};
