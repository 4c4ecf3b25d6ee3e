/*
 * Message boxes all pass through one replaceable presenter. MsgBox and MsgBoxEx fill a
 * MessageRequest, give an empty title the product name, and pass it to Messages::presenter(). That
 * returns the installed presenter, or else a fallback that prints to stderr and answers without
 * asking anyone.
 */
#include "MessagePresenter.h"

#include <cstdio>

namespace {

class FallbackPresenter final : public MessagePresenter {
public:
    int present(const MessageRequest &r) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(r.title), qPrintable(r.prompt));
        // Only the low three bits choose the button set, so the icon bits do not matter. For
        // example, 0x21 (OKCancel with the question icon) masks to 1 and answers Cancel.
        switch (r.buttons & 7) {
        case vbOKOnly: return vbOK;
        case vbOKCancel: case vbYesNoCancel: case vbRetryCancel: case 7: return vbCancel;
        case vbAbortRetryIgnore: case 6: return vbAbort;
        default: return vbNo;
        }
    }
};

FallbackPresenter gFallback;
MessagePresenter *gPresenter = nullptr;

}

namespace Messages {

QString productName()
{
    return QStringLiteral("Tolvanix");
}

void setPresenter(MessagePresenter *presenter)
{
    gPresenter = presenter;
}

MessagePresenter *presenter()
{
    return gPresenter ? gPresenter : &gFallback;
}

}

int MsgBox(const QString &prompt, int buttons, const QString &title)
{
    MessageRequest r;
    r.prompt = prompt;
    r.buttons = buttons;
    r.title = title.isEmpty() ? Messages::productName() : title;
    return Messages::presenter()->present(r);
}

int MsgBoxEx(const QString &prompt, int buttons, const QString &title, int helpContext,
             const QString &caption1, const QString &caption2, const QString &caption3,
             const QString &caption4)
{
    MessageRequest r;
    r.prompt = prompt;
    r.buttons = buttons;
    r.title = title.isEmpty() ? Messages::productName() : title;
    r.helpContext = helpContext;
    r.captions = {caption1, caption2, caption3, caption4};
    r.extended = true;
    return Messages::presenter()->present(r);
}
