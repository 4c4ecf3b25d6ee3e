#pragma once

#include "frmLstFacturaBase.h"

#include <QVariantMap>

class QCheckBox;
class QDateEdit;
class QLineEdit;

// Prints a client invoice with the delegate's data: on the pre-printed form ("FacturiCLI.lst",
// the default) or whole on plain paper ("FacturiCLIFull.lst"). Gone after one command.
class frmLstFC : public frmLstFacturaBase {
    Q_OBJECT
public:
    explicit frmLstFC(QWidget *parent = nullptr);

    // A dialog on the invoice of the opener's ID_FacturaImport: its client, rate and customs
    // declaration numbers are the stored invoice's.
    static frmLstFC *fromArgs(const QVariantMap &args);

    // True: the whole invoice on plain paper ("Listare pe formular tipizat" unchecked).
    bool TiparireIntegrala() const;
    static QString templateFor(bool tiparireIntegrala);

protected:
    QString templatePath() const override;
    bool addVariables(clsListLabel &ll, bool design) override;

private:
    QLineEdit *txtNume = nullptr;
    QLineEdit *txtBI = nullptr;
    QLineEdit *txtAuto = nullptr;
    QDateEdit *DataExp = nullptr;
    QLineEdit *txtAE = nullptr;
    QCheckBox *chkTiparire = nullptr;
    QCheckBox *CheckFara = nullptr;
};
