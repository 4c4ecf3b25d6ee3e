#pragma once

#include "FisierIE.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;

// The import of an exchange file from another office: choose the file, see whom it comes from
// and which interval it covers, then merge its partners and accounts.
class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);

    // The open-file dialog (parent, folder, filter) -> the chosen path or "" when cancelled; tests
    // replace it. An empty function restores the real dialog.
    using FileDialog = std::function<QString(QWidget *parent, const QString &folder, const QString &filter)>;
    static void setFileDialog(FileDialog dialog);

private:
    void cmdSelFile_Click();
    void cmdImport_Click();
    void golesteAntet();

    QLineEdit *txtFileName = nullptr;
    QPushButton *cmdSelFile = nullptr;
    QLineEdit *txtCodSocietate = nullptr;
    QLineEdit *txtDeLa = nullptr;
    QLineEdit *txtPanaLa = nullptr;
    QProgressBar *prgImport = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdIesire = nullptr;
    FisierIE::Continut m_continut;
};
