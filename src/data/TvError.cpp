/*
 * TvError keeps a number and a Qt description, and passes the description to runtime_error as
 * well. ErrorReport turns any std::exception into the number, description and texts the windows
 * show. numberOf and descriptionOf are the base: a TvError gives its own values, while any other
 * exception gets -1 and a Romanian text chosen by its type. shortText, isUniqueViolation and
 * report are built on those two.
 */
#include "TvError.h"

#include "DataError.h"
#include "FileUtil.h"
#include "MessagePresenter.h"
#include "SqliteText.h"

#include <QDir>
#include <filesystem>
#include <new>
#include <system_error>

// what() carries the description as UTF-8, so code that catches only std::exception still sees it.
TvError::TvError(long number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

namespace ErrorReport {

QString text(long number, const QString &description, const QString &proc, const QString &where, int line)
{
    // The multi-argument arg fills %1 to %5 in one pass, so a % inside the description is never
    // substituted. For example, 19, "x", "Salveaza", "Module Module1", 12 gives "Eroare 19 - x in
    // procedura Salveaza din Module Module1 Linia: 12".
    return QStringLiteral("Eroare %1 - %2 in procedura %3 din %4 Linia: %5")
        .arg(QString::number(number), description, proc, where, QString::number(line));
}

long numberOf(const std::exception &e)
{
    if (auto *t = dynamic_cast<const TvError *>(&e))
        return t->number();
    return -1;
}

QString descriptionOf(const std::exception &e)
{
    if (auto *t = dynamic_cast<const TvError *>(&e))
        return t->description();
    // The C++ library's own texts are English and speak of its insides: the clerk is told what
    // befell the program, a file's failure by its reason.
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("Memorie insuficienta");
    // Tested before system_error, from which filesystem_error derives; in the other order the path
    // would be lost.
    if (auto *f = dynamic_cast<const std::filesystem::filesystem_error *>(&e)) {
        const QString path = QDir::toNativeSeparators(QString::fromStdString(f->path1().string()));
        return FileUtil::errnoText(f->code().value()) + (path.isEmpty() ? QString() : QStringLiteral(": ") + path);
    }
    if (auto *s = dynamic_cast<const std::system_error *>(&e))
        return FileUtil::errnoText(s->code().value());
    return QStringLiteral("Eroare interna a programului");
}

QString shortText(const std::exception &e)
{
    // A bad_alloc, for example, gives "-1 - Memorie insuficienta".
    return QStringLiteral("%1 - %2").arg(numberOf(e)).arg(descriptionOf(e));
}

bool isUniqueViolation(long number, const QString &description)
{
    // Both are needed: the number DataError::Constraint and a description SqliteText recognizes as
    // a UNIQUE refusal.
    return number == DataError::Constraint && SqliteText::isUnique(description);
}

bool isUniqueViolation(const std::exception &e)
{
    return isUniqueViolation(numberOf(e), descriptionOf(e));
}

QString uniqueViolationText(const std::exception &e, const QString &message)
{
    return isUniqueViolation(e) ? message : shortText(e);
}

void report(const std::exception &e, const QString &proc, const QString &where, int line)
{
    MsgBoxEx(text(numberOf(e), descriptionOf(e), proc, where, line), vbOKOnly);
}

}
