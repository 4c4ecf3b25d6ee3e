#pragma once

#include "TabelSetup.h"
#include "UpdatableRecordset.h"

#include <QDialog>

class DbGrid;
class QFrame;
class QLineEdit;
class QPushButton;
struct DbGridError;

// The customs offices: a grid of TM_STATIUNI whose names can be changed in place and a box to
// add one; the names are unique whatever their letter case.
class frmVama : public QDialog {
    Q_OBJECT
public:
    explicit frmVama(QWidget *parent = nullptr);
    ~frmVama() override;

    void done(int result) override;

private:
    void Form_Load();
    void refresh();
    void selectCode(const Value &code);
    // The code of another customs office of that name (any letter case); Null when none.
    Value otherWithName(const QString &name, const Value &exceptCode) const;
    void cmdAdauga_Click();
    void cmdSterge_Click();
    void cmdIesire_Click();
    void grdVama_BeforeColUpdate(int col, const Value &oldValue, int &cancel);
    void grdVama_Error(DbGridError &error);

    UpdatableRecordset m_rs;
    TabelSetup::Vame m_tabel;
    DbGrid *grdVama;
    QFrame *fraDenumire;
    QLineEdit *txtDenumire;
    QWidget *picButtons;
    QPushButton *cmdAdauga;
    QPushButton *cmdSterge;
    QPushButton *cmdIesire;
    bool m_closing = false;
};
