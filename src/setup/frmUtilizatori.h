#pragma once

#include "TabelSetup.h"
#include "UpdatableRecordset.h"

#include <QWidget>

class DbGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The users window of the company database: lists the users and their types, adds and deletes
// users, sets a user's password (never shows one) and lets the administrator rename users and
// change their types in the grid. The user "admin" keeps its name and type and cannot be deleted.
class frmUtilizatori : public QWidget {
    Q_OBJECT
public:
    explicit frmUtilizatori(QWidget *parent = nullptr);
    ~frmUtilizatori() override;

private:
    void buildUi();
    void formLoad();
    void requery(const QString &numeToShow = QString());
    bool finishGridEdit();
    bool currentRow() const;

    void cmdAdauga_Click();
    void cmdSterge_Click();
    void cmdParola_Click();
    void AdaugaUtilizator(const QString &nume, const QString &parola, int tip);
    void GolesteCampuri();
    // The typed password when it is not empty and both boxes agree; else the user has been told.
    bool parolaIntrodusa(QString &parola);
    void beforeColUpdate(int col, const Value &oldValue, int &cancel);

    DbGrid *grdDataGrid = nullptr;
    QGroupBox *fraInput = nullptr;
    QLineEdit *txtNume = nullptr;
    QLineEdit *txtParola = nullptr;
    QLineEdit *txtConfirmare = nullptr;
    QComboBox *cboTip = nullptr;
    QPushButton *cmdAdauga = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdParola = nullptr;
    QPushButton *cmdIesire = nullptr;

    UpdatableRecordset m_rs;
    TabelSetup::Utilizatori m_tabel;
};
