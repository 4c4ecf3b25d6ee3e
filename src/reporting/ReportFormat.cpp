#include "ReportFormat.h"

#include "DateUtil.h"
#include "Rounding.h"

#include <QLocale>

namespace ReportFormat {

namespace {

bool isNumberPattern(const QString &format)
{
    if (format.isEmpty())
        return false;
    for (QChar c : format)
        if (c != QLatin1Char('#') && c != QLatin1Char('0') && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    return true;
}

bool is(const QString &format, const char *name)
{
    return format.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isNumberFormat(const QString &format)
{
    return is(format, "Standard") || is(format, "Fixed") || isNumberPattern(format);
}

}

bool readNumber(const QString &contents, double *out)
{
    const QString text = contents.trimmed();
    return !text.isEmpty() && VbMath::parseLocaleNumber(text, out);
}

QDateTime readDate(const QString &contents)
{
    const QString text = contents.trimmed();
    if (text.isEmpty())
        return {};
    const QDateTime iso = DateUtil::dateTimeFromIso(text);
    if (iso.isValid())
        return iso;
    const int space = text.indexOf(QLatin1Char(' '));
    const QDate date = DateUtil::parseLocal(space < 0 ? text : text.left(space));
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (space >= 0) {
        time = QTime::fromString(text.mid(space + 1).trimmed(), QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(text.mid(space + 1).trimmed(), QStringLiteral("HH:mm"));
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time);
}

QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

QString formatNumber(double value, const QString &format)
{
    if (is(format, "Standard"))
        return VbMath::formatStandard(value);
    if (is(format, "Fixed"))
        return VbMath::formatFixed(value);
    if (isNumberPattern(format))
        return VbMath::formatPattern(value, format);
    return numberText(value);
}

QString apply(const QString &contents, const QString &format)
{
    if (format.isEmpty())
        return contents;
    if (isNumberFormat(format)) {
        // The engine's own text of a number (no grouping) keeps every digit of a large amount.
        if (const bool standard = is(format, "Standard"); standard || is(format, "Fixed")) {
            const QLocale locale;
            QString text = contents.trimmed();
            QString shown;
            if (!text.contains(locale.groupSeparator())
                && VbMath::formatMoneyText(text.replace(locale.decimalPoint(), QStringLiteral(".")), standard, &shown))
                return shown;
        }
        double value = 0;
        return readNumber(contents, &value) ? formatNumber(value, format) : contents;
    }
    const QDateTime dt = readDate(contents);
    if (!dt.isValid())
        return contents;
    if (is(format, "Short Date"))
        return DateUtil::formatLocal(dt.date());
    return QLocale().toString(dt, format);
}

}
