#pragma once

#include <QDialog>

class QDateEdit;
class QProgressBar;
class QPushButton;

// The export of the exchange file: partners, accounts, cost centres, journals and the ledger lines
// of the interval chosen here. Stays open so that several exports can be made in a row.
class frmExport : public QDialog {
    Q_OBJECT
public:
    explicit frmExport(QWidget *parent = nullptr);

private:
    void Form_Load();
    void cmdExport_Click();

    QDateEdit *dtDataDeLa = nullptr;
    QDateEdit *dtPanaLa = nullptr;
    QProgressBar *prgExport = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdIesire = nullptr;
};
