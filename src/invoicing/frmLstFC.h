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

    // A dialog on the opener's arguments: ID_FacturaImport, CodClient, and Curs and DVIExplicatie
    // when the opener knows them.
    static frmLstFC *fromArgs(const QVariantMap &args);

    // The customs declaration numbers; the invoice's own when left empty.
    QString DVIExplicatie() const { return m_dvi; }
    void setDVIExplicatie(const QString &dvi) { m_dvi = dvi; }
    // The exchange rate, with every decimal it has; the invoice's stored rate when left 0.
    double Curs() const { return m_curs; }
    void setCurs(double curs) { m_curs = curs; }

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
    QString m_dvi;
    double m_curs = 0;
};
