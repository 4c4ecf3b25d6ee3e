#pragma once

#include "TabelSetup.h"
#include "UpdatableRecordset.h"

#include <QWidget>

class DbGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The VAT rates: each pairs a VAT account of the chart of accounts with a percentage.
class frmCoteTVA : public QWidget {
    Q_OBJECT
public:
    explicit frmCoteTVA(QWidget *parent = nullptr);
    ~frmCoteTVA() override;

    // The accounts offered: those beginning with one of the two VAT accounts of the company
    // parameters (every account when both are empty), as "CONT-TITLU" in account order.
    static QString accountListSql();
    static QList<Value> accountListParams(const QString &tvaCumparare, const QString &tvaVanzare);

private:
    void buildUi();
    void Form_Load();
    void loadRates(qint64 currentCod);
    void cmdAdauga_Click();
    void cmdSterge_Click();
    void closeWindow();

    DbGrid *grdDataGrid = nullptr;
    QGroupBox *fraInput = nullptr;
    QComboBox *cboCont = nullptr;
    QLineEdit *txtProcent = nullptr;
    QWidget *picButtons = nullptr;
    QPushButton *cmdAdauga = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdIesire = nullptr;

    UpdatableRecordset datPrimaryRS;
    TabelSetup::CoteTVA m_tabel;
};
