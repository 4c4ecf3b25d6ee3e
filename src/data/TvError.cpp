#include "TvError.h"

#include "DataError.h"
#include "MessagePresenter.h"

TvError::TvError(long number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

namespace ErrorReport {

QString text(long number, const QString &description, const QString &proc, const QString &where, int line)
{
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
    return QString::fromUtf8(e.what());
}

QString shortText(const std::exception &e)
{
    return QStringLiteral("%1 - %2").arg(numberOf(e)).arg(descriptionOf(e));
}

bool isUniqueViolation(long number, const QString &description)
{
    // SQLite names the kind of constraint in its message: "UNIQUE constraint failed: ...".
    return number == DataError::Constraint && description.contains(QLatin1String("UNIQUE constraint"), Qt::CaseInsensitive);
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
