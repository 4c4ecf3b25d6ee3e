/*
 * Turns the engine's texts of numbers, amounts and dates into values and shows them in a
 * template's formats. apply is the entry point: an empty format passes the text through, Standard,
 * Fixed and digit patterns take the number path, and any other format is tried as a date pattern.
 * For Standard and Fixed the text is first handed to VbMath::formatMoneyText with '.' as its
 * point, so no digit is lost to a double. Only when that declines does the value go through
 * readNumber and formatNumber. Amounts held as ten-thousandths take the same route through
 * formatAmount.
 */
#include "ReportFormat.h"

#include "Currency.h"
#include "DateUtil.h"
#include "Rounding.h"

#include <QLocale>

namespace ReportFormat {

namespace {

// True only for a non-empty run of '#', '0', ',' and '.', such as "#,##0.00"; a single letter or
// space makes apply treat the format as a date pattern instead.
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

// Standard and Fixed on a decimal's own text (point, no grouping), every digit kept.
bool moneyText(const QString &decimal, const QString &format, QString *out)
{
    const bool standard = is(format, "Standard");
    return (standard || is(format, "Fixed")) && VbMath::formatMoneyText(decimal, standard, out);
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
    // ISO text wins. Otherwise the part before the first space is a local date, and the rest must
    // read as HH:mm:ss or HH:mm. So "01.07.2005 13:05" keeps its time, while "01.07.2005 1pm"
    // gives an invalid QDateTime rather than midnight.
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
    // 'g' with 15 significant digits and no grouping, so 1234.5 gives "1234,5" in a comma-point
    // locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

bool readAmount(const QString &contents, qint64 *tenThousandths)
{
    const QLocale locale;
    const QString text = contents.trimmed();
    const QString point = locale.decimalPoint();
    const bool negative = text.startsWith(locale.negativeSign());
    // Digits before the point build units, with overflow checks; after it, at most four decimals
    // build fraction. For "-1234,5" in a comma locale: units 1234, fraction 5 with one decimal,
    // padded to 5000, giving -12345000. These fail: a point with no digit before or after it, a
    // second point, a group separator, or any other character.
    qint64 units = 0, fraction = 0;
    int whole = 0, decimals = 0;
    bool inFraction = false;
    for (qsizetype i = negative ? locale.negativeSign().size() : 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (inFraction) {
                if (++decimals > 4)
                    return false;
                fraction = fraction * 10 + (c - u'0');
            } else if (__builtin_mul_overflow(units, 10, &units) || __builtin_add_overflow(units, c - u'0', &units)) {
                return false;
            } else {
                ++whole;
            }
        } else if (!inFraction && whole > 0 && QStringView(text).mid(i).startsWith(point)) {
            inFraction = true;
            i += point.size() - 1;
        } else {
            return false;
        }
    }
    if (whole == 0 || (inFraction && decimals == 0))
        return false;
    for (; decimals < 4; ++decimals)
        fraction *= 10;
    qint64 raw = 0;
    // Scaling by 10000 can overflow even when units did not, so it is checked on its own.
    if (__builtin_mul_overflow(units, qint64(10000), &raw) || __builtin_add_overflow(raw, fraction, &raw))
        return false;
    *tenThousandths = negative ? -raw : raw;
    return true;
}

QString formatAmount(qint64 tenThousandths, const QString &format)
{
    // With an empty format, the currency's own text is shown with '.' swapped for the locale's
    // point. Standard and Fixed go through moneyText on that same text, and only digit patterns
    // pass through a double.
    const QString text = Currency::fromRaw(tenThousandths).toString();
    if (format.isEmpty())
        return QString(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
    QString shown;
    if (moneyText(text, format, &shown))
        return shown;
    return formatNumber(double(tenThousandths) / 10000.0, format);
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
        const QLocale locale;
        QString text = contents.trimmed();
        QString shown;
        // Grouped text is left to readNumber, since formatMoneyText gets the text with only the
        // locale point swapped for '.'. replace changes text itself, which is why the later
        // fallback reads contents.
        if (!text.contains(locale.groupSeparator())
            && moneyText(text.replace(locale.decimalPoint(), QStringLiteral(".")), format, &shown))
            return shown;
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
