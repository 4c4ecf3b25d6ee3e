#pragma once

#include "MessagePresenter.h"

#include <QString>

// Shows the message boxes as windows: the program's own box (frmMsgBox) for MsgBoxEx and the
// plain system box (QMessageBox) for MsgBox.
class WidgetMessagePresenter final : public MessagePresenter {
public:
    int present(const MessageRequest &request) override;

    // The folder of the box's pictures; empty (the default) means "BMP" beside the program.
    static void setPicturesFolder(const QString &folder);
    static QString picturesFolder();

private:
    static int presentExtended(const MessageRequest &request);
    static int presentPlain(const MessageRequest &request);
};
