#pragma once

#include "CursValutar.h"
#include "Recordset.h"
#include "TabelSetup.h"
#include "UpdatableRecordset.h"
#include "Value.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class DbGrid;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The company's currencies and their daily exchange rates: one rate per currency and day.
class frmValute : public QWidget {
    Q_OBJECT
public:
    explicit frmValute(QWidget *parent = nullptr);
    ~frmValute() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void Form_Load();
    void loadCurrencies(const QString &current);
    void currencyChanged();
    void IncarcaCursuri();
    void showRates(const QString &sql, const QList<Value> &params);
    void refreshRates();
    void cmdAdauga_Click();
    void addRate();
    void addCurrency();
    void cmdCautaCurs_Click();
    // Lists the rates of the selected currency on that day.
    void arataZiua(const QDate &day);
    bool AdaugaCurs(const QString &cod, const QDate &day, double curs);
    bool AdaugaValuta(const QString &cod, const QString &titlu);
    void confirmDelete(int &cancel);
    void closeWindow();

    DbGrid *grdCursValuta = nullptr;
    DbGrid *grdValute = nullptr;
    QGroupBox *fraCurs = nullptr;
    QGroupBox *fraValuta = nullptr;
    QLabel *lblValuta = nullptr;
    QLineEdit *txtCurs = nullptr;
    QDateEdit *dteDataCurs = nullptr;
    QLineEdit *txtCodValuta = nullptr;
    QLineEdit *txtDenumireValuta = nullptr;
    QWidget *picBar = nullptr;
    QComboBox *cboNumarCursuri = nullptr;
    QRadioButton *optCurs = nullptr;
    QRadioButton *optValuta = nullptr;
    QPushButton *cmdAdauga = nullptr;
    QPushButton *cmdCautaCurs = nullptr;
    QPushButton *cmdIesire = nullptr;

    UpdatableRecordset adoValute;
    Recordset adoCursValute;
    // The selected currency; empty until a currency row is current.
    QString m_codValuta;
    // The query the rates grid shows, run again after a rate is added.
    QString m_ratesSql;
    QList<Value> m_ratesParams;
    // The days whose every rate the rates grid shows, and the most rows its query takes (0: all).
    CursValutar::Acoperire m_acoperire;
    int m_limitaCursuri = 0;
    TabelSetup::Valute m_tabel;
};
