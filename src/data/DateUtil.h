#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

class Value;

// Dates as the database stores them ('YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS') and as the old runtime
// counted them (days since the zero date 1899-12-30).
namespace DateUtil {

QDate zeroDate();   // 1899-12-30

QString toIso(const QDate &date);            // "2007-01-31"; "" for an invalid date
QString toIso(const QDateTime &dateTime);    // "2007-01-31 13:05:00"; "" for an invalid one
// The same text as Latin-1 into out (room for 19 characters) without a QString: its length, or -1
// for an invalid date or a year outside 0..9999 (toIso then gives what Qt writes).
int isoChars(const QDate &date, char *out);
int isoChars(const QDateTime &dateTime, char *out);
// Reads 'YYYY-MM-DD' (a time part is ignored); invalid QDate when the text is not of that shape.
QDate dateFromIso(QStringView text);
// Reads 'YYYY-MM-DD HH:MM:SS', 'YYYY-MM-DDTHH:MM:SS' or a bare date (midnight).
QDateTime dateTimeFromIso(QStringView text);
// True when the text is an ISO date with a time part that is not midnight.
bool isoHasTime(QStringView text);
// The date and the time of ISO text as wall-clock parts, without making a QDateTime (which looks
// the time zone up): false when the text is no date; the time is midnight without a time part
// and invalid when the time part is malformed.
bool isoParts(QStringView text, QDate &date, QTime &time);
// A bare "YYYY-MM-DD" read from its bytes (the way dates are stored); invalid for anything else.
QDate dateFromIso10(const char *text, int size);

// CLng of a date: whole days since the zero date (negative before it).
qint64 dayNumber(const QDate &date);
QDate fromDayNumber(qint64 days);
// A date-time as the old runtime's double: days plus the fraction of the day.
double toOleDate(const QDateTime &dateTime);
QDateTime fromOleDate(double value);
void oleDateParts(double value, QDate &date, QTime &time);

// Months added with end-of-month clamping: 2007-01-31 + 1 = 2007-02-28, 2008-01-31 + 1 = 2008-02-29.
QDate addMonths(const QDate &date, int months);

// A period of whole days on an ISO date column: "column >= ? AND column < ?", bound with its first
// day and the day after its last (periodValues). Every time of the last day is inside whatever form
// it is stored in (fractions of a second, a 'T'); after 31/12/9999 comes a text that sorts after
// every time of that day.
QString periodCondition(const QString &column);
QList<Value> periodValues(const QDate &first, const QDate &last);
// The bound of "column < ?" for a period ending on that day.
QString periodAfter(const QDate &last);

// The text of a date box in the locale (short format, four-digit year: "31.01.2007" in ro_RO),
// and the reverse; parseLocal also accepts ISO text and two-digit years. Invalid QDate on failure.
QString formatLocal(const QDate &date, const QLocale &locale = QLocale());
QString formatLocal(const QDateTime &dateTime, const QLocale &locale = QLocale());
QDate parseLocal(const QString &text, const QLocale &locale = QLocale());
// The year a two-digit year stands for in typed dates: 00-29 are 2000-2029, 30-99 are 1930-1999.
int fullYear(int twoDigitYear);

}
