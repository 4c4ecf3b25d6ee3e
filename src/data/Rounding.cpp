/*
 * Implements VbMath. Whole-number conversions round halves to even on the double itself and throw
 * an overflow TvError outside the target range. Decimal rounding and the formats go through
 * DecimalText, and all formats share compose, which lays out a DecimalText's sign, integer digits
 * and fraction digits with the locale's separators. parseLocaleNumber checks the shape of typed
 * text itself, rewrites it as plain C text and only then converts it; isNumericText applies looser
 * rules and converts nothing.
 */
#include "Rounding.h"

#include "DataError.h"
#include "DecimalText.h"
#include "TvError.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace VbMath {

namespace {

TvError overflow()
{
    return TvError(DataError::Overflow, QStringLiteral("Numarul este prea mare"));
}

double wholeHalfEven(double x)
{
    // Non-finite input throws here because NaN would pass both range comparisons in the callers.
    if (!std::isfinite(x))
        throw overflow();
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1;
    // An exact half goes to the even neighbour: 2.5 gives floor 2, which is even, so 2; 3.5 gives
    // 4; -2.5 has floor -3 with a remainder of 0.5, and fmod(-3, 2) is -1, so the result is -2.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

QString grouped(const std::string &digits, const QString &separator)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before each digit whose distance from the end is a multiple of three:
        // "1234567" gets separators before positions 1 and 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += QLatin1Char(digits[size_t(i)]);
    }
    return out;
}

QString compose(const DecimalText &t, bool grouping, int minInteger, int minFraction, const QLocale &locale)
{
    // A lone "0" integer part is dropped, so minInteger alone decides whether a leading zero
    // appears: with 0 there is none, and with 1 the "0" comes back.
    std::string integer = t.integer == "0" ? std::string() : t.integer;
    if (int(integer.size()) < minInteger)
        integer.insert(0, size_t(minInteger - int(integer.size())), '0');
    std::string fraction = t.fraction;
    // Trailing zeros are trimmed down to minFraction; when the fraction ends up empty, no decimal
    // point is written.
    while (int(fraction.size()) > minFraction && fraction.back() == '0')
        fraction.pop_back();
    QString out = grouping ? grouped(integer, locale.groupSeparator()) : QString::fromLatin1(integer.c_str());
    if (!fraction.empty())
        out += locale.decimalPoint() + QString::fromLatin1(fraction.c_str());
    if (t.negative)
        out.prepend(locale.negativeSign());
    return out;
}

}

double roundDecimal(double x, int decimals, RoundMode mode)
{
    // Non-finite values pass through unchanged here, unlike the whole-number conversions, which
    // throw.
    if (!std::isfinite(x))
        return x;
    if (decimals < 0) {
        // Negative decimals round at tens, hundreds and so on: for -2, 1250 becomes 12.5, which
        // rounds to 12 (half to even) or 13 (away from zero), giving 1200 or 1300.
        const double scale = std::pow(10.0, -decimals);
        return roundDecimal(x / scale, 0, mode) * scale;
    }
    return DecimalText::round(x, decimals, mode == RoundMode::HalfEven).toDouble();
}

double Round(double x, int decimals)
{
    return roundDecimal(x, decimals, RoundMode::HalfEven);
}

qint16 CInt(double x)
{
    // The range is checked after rounding: 32767.4 gives 32767, but 32767.5 rounds to the even
    // 32768 and throws, while -32768.5 rounds to -32768 and passes.
    const double r = wholeHalfEven(x);
    if (r < -32768 || r > 32767)
        throw overflow();
    return qint16(r);
}

qint32 CLng(double x)
{
    const double r = wholeHalfEven(x);
    if (r < -2147483648.0 || r > 2147483647.0)
        throw overflow();
    return qint32(r);
}

quint8 CByte(double x)
{
    const double r = wholeHalfEven(x);
    // -0.4 rounds to 0 and passes; -0.6 rounds to -1 and throws.
    if (r < 0 || r > 255)
        throw overflow();
    return quint8(r);
}

// For -2.5, Int gives -3 while Fix gives -2.
double Int(double x)
{
    return std::floor(x);
}

double Fix(double x)
{
    return std::trunc(x);
}

QString formatStandard(double x, int decimals, const QLocale &locale)
{
    // minFraction equals decimals, so none of the requested zeros is trimmed.
    return compose(DecimalText::round(x, decimals, false), true, 1, decimals, locale);
}

QString formatFixed(double x, int decimals, const QLocale &locale)
{
    return compose(DecimalText::round(x, decimals, false), false, 1, decimals, locale);
}

bool formatMoneyText(const QString &decimal, bool grouping, QString *out, int decimals, const QLocale &locale)
{
    DecimalText t;
    // When the text is rejected, *out is left as it was.
    if (!DecimalText::roundText(decimal, decimals, false, &t))
        return false;
    *out = compose(t, grouping, 1, decimals, locale);
    return true;
}

QString formatPattern(double x, const QString &pattern, const QLocale &locale)
{
    // Only the first ';' section is used. The span from the first digit mark to the last is the
    // number; text before and after it is copied as prefix and suffix. For "Total: #,##0.0# kg"
    // that gives grouping, minInteger 1, minFraction 1 and 2 decimals.
    const QString section = pattern.section(QLatin1Char(';'), 0, 0);
    const auto isDigitMark = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
    };
    int first = -1;
    for (int i = 0; i < section.size() && first < 0; ++i)
        if (isDigitMark(section[i]))
            first = i;
    if (first < 0)
        return section;
    int last = first;
    for (int i = first; i < section.size(); ++i)
        if (isDigitMark(section[i]))
            last = i;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString body = section.mid(first, last - first + 1);
    // Pattern marks are always ',' and '.'; the locale is used only for the output.
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInteger = int(intPart.count(QLatin1Char('0')));
    const int minFraction = int(fracPart.count(QLatin1Char('0')));
    const int decimals = minFraction + int(fracPart.count(QLatin1Char('#')));
    return prefix + compose(DecimalText::round(x, decimals, false), grouping, minInteger, minFraction, locale) + suffix;
}

const QLocale &plainNumberLocale()
{
    static const QLocale plain = [] {
        // Built once. Group separators are left out when writing and refused when reading, so
        // "1,234.5" fails to parse.
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    return plain;
}

bool parseLocaleNumber(const QString &input, double *out, const QLocale &locale)
{
    QString text = input.trimmed();
    const QString dec = locale.decimalPoint();
    QString grp = locale.groupSeparator();
    // A locale that groups with a no-break space is typed with a plain one.
    if (grp == QStringLiteral("\u00A0") || grp == QStringLiteral("\u202F")) {
        // The replace also turns a typed no-break space into a plain one, so both forms are
        // accepted.
        text.replace(grp, QStringLiteral(" "));
        grp = QStringLiteral(" ");
    }
    QString sign;
    // Only one leading sign is taken; a second one, as in "--5", remains in the integer part and
    // fails the digit check.
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        sign = text.left(1);
        text.remove(0, 1);
    }
    // The exponent is set aside before splitting and added back to the plain text: in ro_RO,
    // "1,5e3" becomes "1.5e3", which gives 1500.
    static const QRegularExpression exponentRe(QStringLiteral("[eE][+-]?[0-9]+$"));
    const QRegularExpressionMatch exponent = exponentRe.match(text);
    if (exponent.hasMatch())
        text.chop(exponent.capturedLength());
    // A second decimal separator stays in the fraction and fails the digit check.
    const qsizetype point = text.indexOf(dec);
    QString integer = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + dec.size());
    // Group separators must fall every three digits of the whole part: "4,9750" where ',' groups
    // is not a number, rather than 49750.
    if (!grp.isEmpty() && integer.contains(grp)) {
        // "1,234,567" matches; "4,9750" and "12,34" do not. Separators after the decimal point
        // fail later, in the digit check.
        const QRegularExpression groupedRe(QStringLiteral("^[0-9]{1,3}(%1[0-9]{3})+$").arg(QRegularExpression::escape(grp)));
        if (!groupedRe.match(integer).hasMatch())
            return false;
        integer.remove(grp);
    }
    static const QRegularExpression digitsRe(QStringLiteral("^[0-9]*$"));
    // A text with no digits on either side, such as the separator alone, is refused; ".5" becomes
    // "0.5" and "5." becomes "5".
    if ((integer.isEmpty() && fraction.isEmpty()) || !digitsRe.match(integer).hasMatch()
        || !digitsRe.match(fraction).hasMatch())
        return false;
    QString plain = sign + (integer.isEmpty() ? QStringLiteral("0") : integer);
    if (!fraction.isEmpty())
        plain += QLatin1Char('.') + fraction;
    plain += exponent.captured();
    bool ok = false;
    const double v = plainNumberLocale().toDouble(plain, &ok);
    if (ok && out)
        *out = v;
    return ok;
}

// Looser than parseLocaleNumber: group separators may fall anywhere before the decimal one, so
// "4,9750" counts as numeric here.
bool isNumericText(const QString &input, const QLocale &locale)
{
    QString t = input.trimmed();
    if (t.isEmpty())
        return false;
    // Up to 16 hex or 22 octal digits, with an optional closing '&'; the O is optional, so "&17"
    // passes as octal.
    static const QRegularExpression hexRe(QStringLiteral("^&[Hh][0-9A-Fa-f]{1,16}&?$"));
    static const QRegularExpression octRe(QStringLiteral("^&[Oo]?[0-7]{1,22}&?$"));
    if (hexRe.match(t).hasMatch() || octRe.match(t).hasMatch())
        return true;
    // Parentheses are removed before the sign, so "(-5)" also passes; a trailing sign is looked
    // for only when there is no leading one.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        t = t.mid(1, t.size() - 2).trimmed();
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t = t.mid(1).trimmed();
    else if (t.endsWith(QLatin1Char('+')) || t.endsWith(QLatin1Char('-')))
        t.chop(1);
    const QString dec = locale.decimalPoint();
    const QString grp = locale.groupSeparator();
    int i = 0;
    int digits = 0;
    bool seenDecimal = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // Only ASCII digits count; any other digit ends the scan.
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (QString(c) == dec && !seenDecimal)
            seenDecimal = true;
        else if (QString(c) == grp && !seenDecimal)
            continue;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i == t.size())
        return true;
    // After the digits, only an exponent may follow: e or d, an optional sign, then at least one
    // digit reaching the end. "1.5D+3" passes, while "1e" and "1e5x" fail.
    const QChar e = t[i].toLower();
    if (e != QLatin1Char('e') && e != QLatin1Char('d'))
        return false;
    ++i;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int expDigits = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i)
        ++expDigits;
    return expDigits > 0 && i == t.size();
}

}
