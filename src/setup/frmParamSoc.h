#pragma once

#include "ParamSoc.h"
#include "UpdatableRecordset.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class DbGrid;
class LeaveValidator;
class NullableDateEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The administrator's window of the logged-in company's parameters: identity, financial years,
// accounts, journals, currency and fixed articles, each tab saved on its own; every save and every
// close reloads the session's company parameters.
class frmParamSoc : public QWidget {
    Q_OBJECT
public:
    explicit frmParamSoc(QWidget *parent = nullptr);
    ~frmParamSoc() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum Tab { TabSocietate, TabExercitiu, TabConturi, TabJurnale, TabComisionari };

    QWidget *buildSocietate();
    QWidget *buildExercitiu();
    QWidget *buildConturi();
    QWidget *buildJurnale();
    QWidget *buildComisionari();
    QLineEdit *boundEdit(const QString &column, int maxLength);
    NullableDateEdit *boundDate(const QString &column);
    QComboBox *codeCombo(const QString &column);

    void Form_Load();
    // Reads every tab again as stored, staying on the tab shown (after a refused save).
    void reincarca();
    void fillCodeCombo(QComboBox *combo, bool journal);
    void showCode(QComboBox *combo, const Value &code, bool journal);
    void accountPicked(QComboBox *combo, const QStringList &columns);
    void journalPicked(QComboBox *combo, const QString &column);
    void devizaPicked();
    void stornarePicked();

    bool checkNumeric(QLineEdit *box, const QString &message) const;
    bool checkPlatitorTva() const;
    bool checkDateLeft(NullableDateEdit *picker);
    ParamSoc::Exercitiu exercitiu() const;
    bool checkDatesAtSave();
    bool saveNumberRanges();

    // Writes the row of a tab (ParamSoc::scrie) and makes the parameters stored the session's.
    void scrie(UpdatableRecordset &rand);
    void cmdSalvare_Click();
    void saveSocietate();

    static void putControls(const QList<QWidget *> &pages, Recordset &source);
    static Value fieldValue(const Recordset &source, const QString &column);

    QTabWidget *m_tabs = nullptr;
    QList<QWidget *> m_pages;
    QPushButton *m_cmdSalvare = nullptr;
    QPushButton *m_cmdIesire = nullptr;
    LeaveValidator *m_leave = nullptr;

    QLineEdit *m_denumire = nullptr;
    QLineEdit *m_capsoc = nullptr;
    QLineEdit *m_fp = nullptr;
    QLineEdit *m_ramura = nullptr;
    QLineEdit *m_platitva = nullptr;
    NullableDateEdit *m_dataIN = nullptr;
    NullableDateEdit *m_dataSN = nullptr;
    NullableDateEdit *m_dataIN1 = nullptr;
    NullableDateEdit *m_dataSN1 = nullptr;
    NullableDateEdit *m_dataIC = nullptr;
    NullableDateEdit *m_dataSC = nullptr;
    QList<QComboBox *> m_accountCombos;
    QList<QComboBox *> m_journalCombos;
    QComboBox *m_deviza = nullptr;
    QRadioButton *m_optNegru = nullptr;
    QRadioButton *m_optRosu = nullptr;
    QGroupBox *m_fraPlaja = nullptr;
    DbGrid *m_grdConturi = nullptr;

    UpdatableRecordset m_infoSoc;
    UpdatableRecordset m_exercitiu;
    UpdatableRecordset m_configurari;
    UpdatableRecordset m_docJurnal;
    QString m_tcost;
    // False once the rows could not be read (the company's file replaced under the session): the
    // window closes after its message, with nothing to save and no parameters to read again.
    bool m_loaded = true;
};
