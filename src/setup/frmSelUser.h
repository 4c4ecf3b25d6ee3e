#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// The modal user picker: offers the users of the company database and hands back the chosen
// name. Only a name from the list can be chosen.
class frmSelUser : public QDialog {
    Q_OBJECT
public:
    explicit frmSelUser(QWidget *parent = nullptr);

    // True only after OK with a chosen user; UserName is then that user's name, else "".
    bool OkPressed() const { return m_okPressed; }
    QString UserName() const { return m_userName; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void incarcaUtilizatori();
    void cmdOk_Click();

    QComboBox *cboUsername = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    bool m_okPressed = false;
    QString m_userName;
};
