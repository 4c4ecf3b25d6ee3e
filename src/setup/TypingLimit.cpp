/*
 * Owned by the edit it watches: textChanged keeps m_before up to date, and textEdited lets edited
 * undo a user edit that would go past the limit.
 */
#include "TypingLimit.h"

#include <QLineEdit>

TypingLimit::TypingLimit(QLineEdit *edit, int maxLength) : QObject(edit), m_edit(edit), m_max(maxLength)
{
    m_before = edit->text();
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Text set by the program (not modified) is always kept, whatever its length.
        if (text.size() <= m_max || !m_edit->isModified())
            m_before = text;
    });
    connect(edit, &QLineEdit::textEdited, this, &TypingLimit::edited);
}

void TypingLimit::edited(const QString &text)
{
    if (text.size() <= m_max || text.size() <= m_before.size()) {
        m_before = text;
        return;
    }
    // For example, with "abc", a limit of 3 and "xy" pasted at position 1, the text is "axybc"
    // with the cursor at 3, and 3 - (5 - 3) puts it back at 1.
    const int cursor = m_edit->cursorPosition() - int(text.size() - m_before.size());
    const QString before = m_before;
    m_edit->setText(before);
    m_edit->setCursorPosition(qBound(0, cursor, int(before.size())));
}
