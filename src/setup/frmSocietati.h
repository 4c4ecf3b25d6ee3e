#pragma once

#include "Connection.h"
#include "UpdatableRecordset.h"

#include <QTemporaryDir>
#include <QWidget>
#include <optional>

class DbGrid;
class QCloseEvent;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The company list window: creates a company from the template database, deletes a company with
// its database, and writes the whole list back to "Societat.xml" when it closes.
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
    // Copies the template and stamps the copy; returns the file name. Throws TvError.
    QString CreeazaBazaDate(const QString &cod);
    // Creates the database and adds the row; false after a failure (the user has been told).
    bool AdaugaSocietate(const QString &cod, const QString &denumire);
    bool saveList();

    DbGrid *TDBGrid1 = nullptr;
    QGroupBox *fraInput = nullptr;
    QLineEdit *txtCod = nullptr;
    QLineEdit *txtDenumire = nullptr;
    QPushButton *cmdAdauga = nullptr;
    QPushButton *cmdSterge = nullptr;
    QPushButton *cmdIesire = nullptr;

    // The list lives in a scratch database while the window is open, so the grid can edit the
    // names in place; the folder's list file is written only at closing.
    QTemporaryDir m_scratch;
    QString m_scratchPath;
    Connection m_list;
    UpdatableRecordset m_rs;
    bool m_loaded = false;
};
