#pragma once

#include <QString>

// The answer of a business operation to its window: done, or refused with the message the window
// shows (text, style bits, title) and the field the user is sent back to. A refusal with no text
// has already been told to the user by a lookup (MaximCod, Exista).
struct BllResult {
    bool ok = true;
    QString message;
    int style = 0;
    QString title;
    QString field;

    static BllResult done() { return {}; }
    static BllResult refused(const QString &message, int style = 0, const QString &title = QString(),
                             const QString &field = QString())
    {
        return {false, message, style, title, field};
    }
    explicit operator bool() const { return ok; }
};
