/*
 * Attaches a limiter to a line edit as the edit's child and event filter. While the box lacks
 * focus its limit is the toolkit default. On focus-in, and on each text change while focused, the
 * limit becomes the larger of the wanted length and the current text length. ensure creates a
 * limiter only for a box that still has the default limit and no limiter yet.
 */
#include "TypingLimit.h"

#include <QEvent>
#include <QLineEdit>

namespace {
// QLineEdit's own default: no limit in practice, so the program's texts are never cut.
constexpr int kUnlimited = 32767;
}

TypingLimit::TypingLimit(QLineEdit *edit, int maxLength) : QObject(edit), m_edit(edit), m_max(maxLength)
{
    edit->setMaxLength(kUnlimited);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (m_edit->hasFocus())
            fit();
    });
}

void TypingLimit::fit()
{
    // Example: a limit of 10 and a loaded text of 14 characters give 14 on entry. Deleting down to
    // 12 lowers the limit to 12, so the text cannot grow back past 12, and below 10 the limit
    // stays 10.
    m_edit->setMaxLength(qMax(m_max, int(m_edit->text().size())));
}

bool TypingLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            fit();
        else if (event->type() == QEvent::FocusOut)
            m_edit->setMaxLength(kUnlimited);
    }
    return QObject::eventFilter(watched, event);
}

void TypingLimit::ensure(QLineEdit *edit, int maxLength)
{
    // A box whose limit differs from the default is treated as limited already.
    if (!edit || maxLength <= 0 || edit->maxLength() != kUnlimited
        || edit->findChild<TypingLimit *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new TypingLimit(edit, maxLength);
}
