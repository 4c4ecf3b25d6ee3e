#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// The old runtime's rounding and number formats. Whole-number conversions and Round round halves
// to even; the "Standard" and "Fixed" formats (and format patterns) round halves away from zero.
// Both work on the shortest decimal form of the double, so 0.125 is a true half.
namespace VbMath {

enum class RoundMode { HalfEven, HalfAwayFromZero };

// Rounds the decimal value of x to n decimals (n may be negative: tens, hundreds...).
double roundDecimal(double x, int decimals, RoundMode mode);

// Round(x, n): halves to even. Round(0.125, 2) = 0.12, Round(2.5) = 2, Round(3.5) = 4.
double Round(double x, int decimals = 0);

// Whole-number conversions, halves to even; out of range throws TvError 6 (overflow).
qint16 CInt(double x);
qint32 CLng(double x);
quint8 CByte(double x);

// Int: the largest whole number not above x (floor); Fix: the whole part (towards zero).
double Int(double x);
double Fix(double x);

// Format(x, "Standard"): grouping, two decimals (or the given count), halves away from zero.
QString formatStandard(double x, int decimals = 2, const QLocale &locale = QLocale());
// Format(x, "Fixed"): no grouping, at least one integer digit, two decimals by default.
QString formatFixed(double x, int decimals = 2, const QLocale &locale = QLocale());
// Either of them (grouping for Standard) on a decimal's own text ("-922337203685477.5807": point,
// no grouping): every digit kept, where a double holds only 15 of them. False when not such a text.
bool formatMoneyText(const QString &decimal, bool grouping, QString *out, int decimals = 2,
                     const QLocale &locale = QLocale());
// A number pattern of the "#,##0.00" kind: a ',' asks for grouping, the '0's before the point set
// the least number of integer digits, the characters after the point the decimals ('0' always
// shown, '#' only when not zero). Halves away from zero. Separators come from the locale.
QString formatPattern(double x, const QString &pattern, const QLocale &locale = QLocale());

// Parses a number typed in the locale ("1.234,5" or "1234,5" in ro_RO; an exponent may follow).
// Group separators must fall every three digits before the decimal separator: "4,9750" where ','
// groups, or "1.2.3", is not a number. Returns false when the text is not a number.
bool parseLocaleNumber(const QString &text, double *out, const QLocale &locale = QLocale());

// The C format without group separators: numbers the program wrote itself ("1234.5").
const QLocale &plainNumberLocale();

// IsNumeric with the old runtime's rules on text: blanks around, a sign before or after, parentheses
// for negatives, group and decimal separators of the locale, an exponent, &H / &O prefixes.
bool isNumericText(const QString &text, const QLocale &locale = QLocale());

}
