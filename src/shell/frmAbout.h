#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: product title, version and description over the start-up picture.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // The texts that Label2 shows: the maker's notice, the authors' line (after a click) and the
    // notice in its second wording (after a double-click).
    static QString makerNotice();
    static QString authorsLine();
    static QString makerNoticeAlt();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeNotice();

    QLabel *Label1 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *Label2 = nullptr;
    bool m_doubleClicked = false;   // the release that ends a double-click changes nothing
    QPushButton *cmdOK = nullptr;
};
