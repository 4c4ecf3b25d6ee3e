#pragma once

#include "MessagePresenter.h"

#include <QList>

// Records every message box and answers from a queue (then a default), so tests never wait.
class RecordingPresenter final : public MessagePresenter {
public:
    RecordingPresenter() { Messages::setPresenter(this); }
    ~RecordingPresenter() override { Messages::setPresenter(nullptr); }

    int present(const MessageRequest &r) override
    {
        shown.append(r);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultAnswer ? defaultAnswer : fallbackFor(r.buttons);
    }

    QString lastPrompt() const { return shown.isEmpty() ? QString() : shown.last().prompt; }
    void clear() { shown.clear(); answers.clear(); }

    QList<MessageRequest> shown;
    QList<int> answers;      // answers given in order
    int defaultAnswer = 0;   // 0: OK for an OK box, Cancel when there is one, else No

private:
    static int fallbackFor(int buttons)
    {
        switch (buttons & 7) {
        case vbOKOnly: return vbOK;
        case vbAbortRetryIgnore: case 6: return vbAbort;
        case vbYesNo: return vbNo;
        default: return vbCancel;
        }
    }
};
