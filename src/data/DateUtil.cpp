/*
 * Converts dates between QDate/QDateTime and three outside forms: the ISO text the database
 * stores, the day count and double counted from 1899-12-30, and the locale text of date boxes. ISO
 * text is read by checking characters at fixed positions with digits() and timeFromIso(). It is
 * written character by character into a caller's buffer by isoChars, which toIso wraps, falling
 * back to Qt's own formatting when the year lies outside 0..9999. periodCondition and periodValues
 * are used together: a ">= ? AND < ?" condition bound with the first day and the day after the
 * last.
 */
#include "DateUtil.h"

#include "Value.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <ctime>

namespace DateUtil {

namespace {

// Reads count characters from pos as a decimal number ("2007" at 0 with 4 gives 2007), or -1 at
// the first non-digit; callers check the text is long enough first.
int digits(QStringView t, int pos, int count)
{
    int v = 0;
    for (int i = pos; i < pos + count; ++i) {
        const QChar c = t[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// Midnight when the text has no time part (shorter than 16, or no ' '/'T' at 10 or ':' at 13);
// invalid when the hour or minute is not digits, or QTime rejects the values (hour 25). Seconds
// are read only when a ':' stands at 16.
QTime timeFromIso(QStringView t)
{
    if (t.size() < 16 || (t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T')) || t[13] != QLatin1Char(':'))
        return QTime(0, 0);
    const int h = digits(t, 11, 2);
    const int m = digits(t, 14, 2);
    int s = 0;
    if (t.size() >= 19 && t[16] == QLatin1Char(':'))
        s = digits(t, 17, 2);
    if (h < 0 || m < 0 || s < 0)
        return QTime();
    return QTime(h, m, s);
}

}

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

namespace {

// v must be 0..99; a single digit gets a leading zero (7 gives "07").
void twoDigits(char *out, int v)
{
    out[0] = char('0' + v / 10);
    out[1] = char('0' + v % 10);
}

// "YYYY-MM-DD" from the date's parts; false for a year of other than four digits.
bool isoDateChars(const QDate &date, char *out)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 0 || y > 9999)
        return false;
    // Two pairs keep a year's leading zeros: 987 gives "09" and "87".
    twoDigits(out, y / 100);
    twoDigits(out + 2, y % 100);
    out[4] = '-';
    twoDigits(out + 5, m);
    out[7] = '-';
    twoDigits(out + 8, d);
    return true;
}

}

int isoChars(const QDate &date, char *out)
{
    return date.isValid() && isoDateChars(date, out) ? 10 : -1;
}

int isoChars(const QDateTime &dateTime, char *out)
{
    if (!dateTime.isValid() || !isoDateChars(dateTime.date(), out))
        return -1;
    const QTime t = dateTime.time();
    // Always a space, never 'T', and milliseconds are dropped, so the text is 19 characters.
    out[10] = ' ';
    twoDigits(out + 11, t.hour());
    out[13] = ':';
    twoDigits(out + 14, t.minute());
    out[16] = ':';
    twoDigits(out + 17, t.second());
    return 19;
}

QString toIso(const QDate &date)
{
    char text[10];
    if (isoChars(date, text) > 0)
        return QString::fromLatin1(text, 10);
    // Reached for years outside 0..9999, where isoChars refuses.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString toIso(const QDateTime &dateTime)
{
    char text[19];
    if (isoChars(dateTime, text) > 0)
        return QString::fromLatin1(text, 19);
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QDate dateFromIso(QStringView t)
{
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return QDate();
    // Only a bare date or a date followed by ' ' or 'T' passes; what follows is not checked here.
    // QDate rejects impossible parts, so "2007-02-30" gives an invalid date.
    if (t.size() > 10 && t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T'))
        return QDate();
    const int y = digits(t, 0, 4);
    const int m = digits(t, 5, 2);
    const int d = digits(t, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return QDate();
    return QDate(y, m, d);
}

QDateTime dateTimeFromIso(QStringView text)
{
    const QDate d = dateFromIso(text);
    if (!d.isValid())
        return QDateTime();
    const QTime t = timeFromIso(text);
    if (!t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

bool isoHasTime(QStringView text)
{
    if (text.size() < 16)
        return false;
    const QTime t = timeFromIso(text);
    // A stored midnight counts as no time: "2007-01-31 00:00:00" gives false.
    return t.isValid() && t != QTime(0, 0);
}

QDate dateFromIso10(const char *t, int size)
{
    // Exactly ten bytes: unlike dateFromIso, any time part rejects the text.
    if (size != 10 || t[4] != '-' || t[7] != '-')
        return QDate();
    const auto digitsAt = [t](int pos, int count) {
        int v = 0;
        for (int i = pos; i < pos + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const int y = digitsAt(0, 4);
    const int m = digitsAt(5, 2);
    const int d = digitsAt(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return QDate();
    return QDate(y, m, d);
}

bool isoParts(QStringView text, QDate &date, QTime &time)
{
    date = dateFromIso(text);
    if (!date.isValid())
        return false;
    // The date alone decides the result; time may come back invalid while this returns true.
    time = timeFromIso(text);
    return true;
}

qint64 dayNumber(const QDate &date)
{
    // 1900-01-01 gives 2, 1899-12-29 gives -1.
    return zeroDate().daysTo(date);
}

QDate fromDayNumber(qint64 days)
{
    return zeroDate().addDays(days);
}

double toOleDate(const QDateTime &dateTime)
{
    const double days = double(dayNumber(dateTime.date()));
    const double frac = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the zero date the fraction is subtracted, so the whole part keeps the sign:
    // 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? days + frac : days - frac;
}

void oleDateParts(double value, QDate &date, QTime &time)
{
    // Reverses toOleDate: -1.25 truncates to -1 with fraction 0.25, giving 1899-12-29 06:00. A
    // fraction that rounds to a full 86400000 ms carries one day into the date and leaves
    // midnight.
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    const qint64 msecs = std::llround(frac * 86400000.0);
    date = fromDayNumber(qint64(whole) + msecs / 86400000);
    time = QTime::fromMSecsSinceStartOfDay(int(msecs % 86400000));
}

QDateTime fromOleDate(double value)
{
    QDate date;
    QTime time;
    oleDateParts(value, date, time);
    return QDateTime(date, time);
}

QString periodCondition(const QString &column)
{
    return column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
}

QList<Value> periodValues(const QDate &first, const QDate &last)
{
    return {Value(toIso(first)), Value(periodAfter(last))};
}

QString periodAfter(const QDate &last)
{
    // No real day follows; "9999-12-32" still compares as text after every "9999-12-31..." value,
    // because its tenth character '2' is above '1'.
    if (last >= QDate(9999, 12, 31))
        return QStringLiteral("9999-12-32");
    return toIso(last.addDays(1));
}

QDate addMonths(const QDate &date, int months)
{
    return date.addMonths(months);
}

namespace {
QString fourDigitYear(QString format)
{
    // Widens "dd.MM.yy" to "dd.MM.yyyy"; a format that already has "yyyy" is left alone.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}
}

QString formatLocal(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return QString();
    return locale.toString(date, fourDigitYear(locale.dateFormat(QLocale::ShortFormat)));
}

QString formatLocal(const QDateTime &dateTime, const QLocale &locale)
{
    if (!dateTime.isValid())
        return QString();
    QString s = formatLocal(dateTime.date(), locale);
    // A midnight time shows as the date alone.
    if (dateTime.time() != QTime(0, 0))
        s += QLatin1Char(' ') + dateTime.time().toString(QStringLiteral("HH:mm:ss"));
    return s;
}

QDate parseLocal(const QString &input, const QLocale &locale)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return QDate();
    if (const QDate iso = dateFromIso(text); iso.isValid())
        return iso;
    // After ISO text, accepts three numbers split by '.', '/' or '-' with optional spaces.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,4})\s*[./\-]\s*(\d{1,2})\s*[./\-]\s*(\d{1,4})$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    // Lowercased so "MM" counts as 'm'. The typed fields are assigned in the order d, m and y
    // first appear: "dd.MM.yyyy" puts them at 0, 3 and 6, so "31/1/07" is day 31, month 1, year
    // 07.
    const QString format = locale.dateFormat(QLocale::ShortFormat).toLower();
    const int dPos = int(format.indexOf(QLatin1Char('d')));
    const int mPos = int(format.indexOf(QLatin1Char('m')));
    const int yPos = int(format.indexOf(QLatin1Char('y')));
    QList<QPair<int, QChar>> order{{dPos, QLatin1Char('d')}, {mPos, QLatin1Char('m')}, {yPos, QLatin1Char('y')}};
    std::sort(order.begin(), order.end());
    int d = 0, mo = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
        const int v = m.captured(i + 1).toInt();
        const QChar which = order[i].second;
        if (which == QLatin1Char('d'))
            d = v;
        else if (which == QLatin1Char('m'))
            mo = v;
        else
            y = v;
    }
    // Finds the year's group by its place in the sorted order; only a year typed with one or two
    // digits is widened ("07" gives 2007), so "0007" stays year 7.
    if (m.captured(order.indexOf(QPair<int, QChar>(yPos, QLatin1Char('y'))) + 1).size() <= 2)
        y = fullYear(y);
    return QDate(y, mo, d);
}

int fullYear(int twoDigitYear)
{
    return twoDigitYear + (twoDigitYear < 30 ? 2000 : 1900);
}

}
