#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

// Limits what the user types into a text box to a length, without ever cutting a longer text
// put there by the program (a value loaded from the database is shown whole): while the box has
// the focus its own limit is the larger of the length and the text it holds, so typing can
// shorten an over-long text but never lengthen it. (A text set while the box has the focus is
// limited like typing, so the program fills boxes before the user enters them.)
class TypingLimit : public QObject {
    Q_OBJECT
public:
    TypingLimit(QLineEdit *edit, int maxLength);
    // Gives the box a limit unless it has one already (its own or a maximum length set on it).
    static void ensure(QLineEdit *edit, int maxLength);
    int maxLength() const { return m_max; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QPointer<QLineEdit> m_edit;
    int m_max;
};
