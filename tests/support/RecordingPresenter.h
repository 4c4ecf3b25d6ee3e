#pragma once

#include "MessagePresenter.h"
#include "Transaction.h"

#include <QList>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Records every message box and answers from a queue (then a default), so tests never wait.
// A box shown while a transaction is open anywhere in the process fails the test case: the
// write's lock would stay held for as long as the box is up.
class RecordingPresenter final : public MessagePresenter {
public:
    RecordingPresenter() { Messages::setPresenter(this); }
    ~RecordingPresenter() override { Messages::setPresenter(nullptr); }

    int present(const MessageRequest &r) override
    {
        shown.append(r);
        if (Transaction::openInProcess() > 0)
            lockedBox(r.prompt);
        if (onShow)
            onShow(r);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultAnswer ? defaultAnswer : fallbackFor(r.buttons);
    }

    QString lastPrompt() const { return shown.isEmpty() ? QString() : shown.last().prompt; }
    void clear() { shown.clear(); answers.clear(); onShow = nullptr; }

    QList<MessageRequest> shown;
    QList<int> answers;      // answers given in order
    int defaultAnswer = 0;   // 0: OK for an OK box, Cancel when there is one, else No
    // Runs as each box comes up: a test looks at the files at that moment.
    std::function<void(const MessageRequest &)> onShow;

private:
    static void lockedBox(const QString &prompt)
    {
        const QByteArray what = "Message box shown while a transaction is open: \"" + prompt.toUtf8() + '"';
        if (QTest::currentTestFunction()) {
            QTest::qFail(what.constData(), __FILE__, __LINE__);
            return;
        }
        // A workstation process plays no test case of its own: it dies, and its test sees the crash.
        std::fprintf(stderr, "%s\n", what.constData());
        std::abort();
    }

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
