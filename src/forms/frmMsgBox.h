#pragma once

#include "MsgBoxLayout.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QVariant>

class QLabel;
class QPushButton;
class QScrollArea;

// The program's own message box: a white window with an icon, the prompt and a row of buttons
// with pictures; MsgBoxEx builds one for each call.
class frmMsgBox : public QDialog {
    Q_OBJECT

public:
    explicit frmMsgBox(QWidget *parent = nullptr);

    // The number of buttons; growing copies button 0 as it stands (hidden, last in the tab order),
    // shrinking destroys the buttons from n on. Button 0 always stays.
    int nButtons() const;
    void setNButtons(int n);

    // The code of the button that closed the box; empty until then.
    QVariant BtnPressed() const;

    QVariant ProgID() const;
    void setProgID(const QVariant &id);

    // When set, the close box, Alt+F4 and Escape press the Cancel button, or are refused without one.
    bool bMessageBoxExt() const;
    void setBMessageBoxExt(bool on);

    int helpContext() const;
    void setHelpContext(int context);

    QLabel *imgMsg() const;
    QLabel *lblMsg() const;
    QPushButton *cmdBtn(int index) const;
    int buttonCode(int index) const;
    void setButtonCode(int index, int code);
    void setButtonCaption(int index, const QString &caption);
    int cancelIndex() const;

    // Places the icon, the prompt and the buttons by a worked-out layout and the loaded pictures.
    void applyLayout(const MsgBoxLayout &layout, const QHash<QString, QPixmap> &pictures);

    void reject() override;

signals:
    void helpRequested(int context);

private:
    QPushButton *newButton();
    void cmdBtn_Click(QPushButton *button);

    QLabel *m_imgMsg = nullptr;
    QLabel *m_lblMsg = nullptr;          // a MessageText
    QScrollArea *m_scroll = nullptr;     // made only for a prompt taller than the screen's room
    QList<QPushButton *> m_cmdBtn;
    QVariant m_btnPressed;
    QVariant m_progId;
    bool m_bMessageBoxExt = false;
    int m_helpContext = 0;
};
