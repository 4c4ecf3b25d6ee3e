#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The modal restore window: the user picks a backup of the company database and puts it in the
// database's place; the current database is backed up first.
class frmRestaurare : public QDialog {
    Q_OBJECT
public:
    explicit frmRestaurare(QWidget *parent = nullptr);

    // The open-file dialog (title, starting folder, filter -> chosen path, "" when cancelled); tests
    // replace it, an empty function restores Qt's own.
    using FileDialog = std::function<QString(QWidget *parent, const QString &title, const QString &folder, const QString &filter)>;
    static void setFileDialog(FileDialog dialog);
    // "[Baza de date].mdb (...)": the names that hold the database's name less ".mdb" and end in
    // ".mdb", whatever their letter case.
    static QString fileFilter(const QString &numeBD);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdGetSourceSpec1_Click();
    void cmdOK_Click();

    QLineEdit *txtDirector = nullptr;
    QLineEdit *txtSourceSpec1 = nullptr;
    QPushButton *cmdGetSourceSpec1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdIesire = nullptr;
    QLabel *lblProgressMsg = nullptr;
    QString m_filter;
};
