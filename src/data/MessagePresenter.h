#pragma once

#include <QString>
#include <QStringList>

// Everything the program shows in a message box goes through one presenter; tests replace it
// to read the text, icon and title and to give the answer.
struct MessageRequest {
    QString prompt;           // always shown as plain text
    int buttons = 0;          // standard style bits (button set, icon, default button, help)
    QString title;            // already defaulted to the product name when it was empty
    int helpContext = 0;
    QStringList captions;     // MsgBoxEx only: up to four captions, "" = default caption
    bool extended = false;    // true: the program's own dialog (MsgBoxEx); false: the plain box
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Returns the standard result code (1 OK ... 7 No), or 0 when the box could not be shown.
    virtual int present(const MessageRequest &request) = 0;
};

namespace Messages {

// The product name, the title of a box whose title is empty.
QString productName();

// Installs the presenter (not owned); nullptr restores the fallback, which writes the message to
// stderr and answers 1 for a box with an OK button, 2 when it has Cancel, else 7 (No).
void setPresenter(MessagePresenter *presenter);
MessagePresenter *presenter();

}

// The standard result codes.
enum MsgResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The standard style bits.
enum MsgStyle {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4,
    vbRetryCancel = 5, vbCritical = 0x10, vbQuestion = 0x20, vbExclamation = 0x30,
    vbInformation = 0x40, vbDefaultButton2 = 0x100, vbDefaultButton3 = 0x200,
    vbDefaultButton4 = 0x300, vbMsgBoxHelpButton = 0x4000
};

// The plain system message box.
int MsgBox(const QString &prompt, int buttons = vbOKOnly, const QString &title = QString());

// The program's own message box; returns 0 when its dialog cannot be built.
int MsgBoxEx(const QString &prompt, int buttons = vbOKOnly, const QString &title = QString(),
             int helpContext = 0, const QString &caption1 = QString(), const QString &caption2 = QString(),
             const QString &caption3 = QString(), const QString &caption4 = QString());
