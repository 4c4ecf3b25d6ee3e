#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

// Limits what the user types into a text box to a length, without ever cutting a longer text
// put there by the program (a value loaded from the database is shown whole): an edit that makes
// the text longer than the limit and longer than it was is undone.
class TypingLimit : public QObject {
    Q_OBJECT
public:
    TypingLimit(QLineEdit *edit, int maxLength);
    int maxLength() const { return m_max; }

private:
    void edited(const QString &text);

    QPointer<QLineEdit> m_edit;
    int m_max;
    QString m_before;
};
