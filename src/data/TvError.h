#pragma once

#include <QString>
#include <stdexcept>

// The error that the data layer and the business objects throw: a number and a description,
// as the error reports show them.
class TvError : public std::runtime_error {
public:
    TvError(long number, const QString &description);
    long number() const { return m_number; }
    QString description() const { return m_description; }

private:
    long m_number;
    QString m_description;
};

namespace ErrorReport {

// "Eroare " n " - " desc " in procedura " proc " din " where " Linia: " line
// where is the kind and name of the window, class or module, e.g. "Module Module1".
QString text(long number, const QString &description, const QString &proc, const QString &where, int line);

// The number and description of any exception (a TvError keeps its own; others get number -1).
long numberOf(const std::exception &e);
QString descriptionOf(const std::exception &e);

// The short text windows show for an error: "n - desc".
QString shortText(const std::exception &e);

// True for a row that a unique index (or the primary key) refused: TvError 19 naming UNIQUE.
bool isUniqueViolation(const std::exception &e);
bool isUniqueViolation(long number, const QString &description);
// The window's own message for a row its unique index refused ("Exista deja ..."); the short
// text for any other error.
QString uniqueViolationText(const std::exception &e, const QString &message);

// Shows the standard report through MsgBoxEx (style 0, product title).
void report(const std::exception &e, const QString &proc, const QString &where, int line);

}
