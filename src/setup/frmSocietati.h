#pragma once

#include "GrilaSocietati.h"
#include "ListaSocietati.h"
#include "UpdatableRecordset.h"

#include <QHash>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

class DbGrid;
class QCloseEvent;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The company list window: creates a company from the template database, deletes a company with
// its database. Every change reaches "Societat.xml" at once, merged with the changes that other
// workstations made to the file meanwhile.
class frmSocietati : public QWidget {
    Q_OBJECT
public:
    explicit frmSocietati(QWidget *parent = nullptr);
    ~frmSocietati() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void formLoad();
    void requery(const QString &codToShow = QString());
    bool finishGridEdit();

    void cmdAdauga_Click();
    void cmdSterge_Click();
    // Whether the code is in the list; nothing when the search failed (the user has been told).
    std::optional<bool> ExistaCodSocietate(const QString &cod);
    // Creates the database and adds the row (the user is told of a failure or a refusal); false
    // when it was not added, so the typed code and name are kept.
    bool AdaugaSocietate(const QString &cod, const QString &denumire);
    // Shows the list as the file now holds it, with each company's file as it is now: what the
    // writes compare with the stored list.
    void showList(const Recordset &lista, const QString &codToShow = QString());
    // After a failed write: the list as stored, when it can be read.
    void reload();
    // Writes the names changed in the grid into the list file; false after a failure (reported
    // as coming from proc).
    bool saveNames(const QString &proc);

    DbGrid *TDBGrid1 = nullptr;
    QGroupBox *fraInput = nullptr;
    QLineEdit *txtCod = nullptr;
    QLineEdit *txtDenumire = nullptr;
    QPushButton *cmdAdauga = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdIesire = nullptr;

    // The list lives in a scratch database while the window is open, so the grid can edit the
    // names in place; m_rows holds each code's row as the list file last had it, with its file.
    QTemporaryDir m_scratch;
    GrilaSocietati m_list;
    UpdatableRecordset m_rs;
    QHash<QString, ListaSocietati::Rand> m_rows;
    bool m_loaded = false;
};
