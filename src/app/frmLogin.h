#pragma once

#include "Value.h"

#include <QDialog>
#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordsetModel;

// The login window: the databases folder, the company list of that folder, and the user's name
// and password checked against the chosen company's database.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // True only after a successful login.
    bool OK() const { return m_ok; }
    // True once the update button or the key left of "1" asked for the upgrade question.
    bool Forteaza() const { return m_forteaza; }
    // Browses for the databases folder (also the Click of cmdCauta).
    void opdialog();

    // The open-file dialog: returns the chosen file's full path, "" when it was cancelled.
    // Tests replace it; an empty function restores the real dialog.
    using FileDialog = std::function<QString(QWidget *parent, const QString &title, const QString &folder,
                                             const QString &filter)>;
    static void setFileDialog(FileDialog dialog);
    // The dialog's one filter, "ZELMAR.MDB", whose pattern takes ".mdb" in any letter case.
    static QString fileFilter();
    // True for the key with virtual-key code 192 (the key left of "1", whatever the layout).
    static bool isKey192(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void formLoad();
    void path(const QString &folder);
    void SetCaleBazaDate(const QString &folder);
    void IncarcaSocietati(const QString &folder);
    // Tells the administrator's sentence of a folder set-up that several users cannot share.
    static void tellSetup(const QString &folder);
    void createCompany01(const QString &folder);
    void cmdOK_Click();
    void cmdActualizare_Click();
    void cmdIesire_Click();
    void currentRowChanged();
    QString currentText(const QString &field) const;
    // The login's refusal, as a sentence, of an error met while opening the company (in use at
    // another workstation, deleted since the list was read); "" for any other error.
    QString refuzDeschidere(const std::exception &e);

    QLabel *Label1 = nullptr;
    QPushButton *cmdCauta = nullptr;
    QTableView *TDBGrid1 = nullptr;
    RecordsetModel *m_model = nullptr;
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdActualizare = nullptr;
    QPushButton *cmdIesire = nullptr;
    // What the window waits for, while it waits for another workstation.
    QLabel *lblStare = nullptr;
    bool m_ok = false;
    bool m_forteaza = false;
};
