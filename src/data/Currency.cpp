/*
 * Implements the money type's conversions and arithmetic on a signed 64-bit count of
 * ten-thousandths. Text and double inputs all pass through fromDouble, which checks the range
 * before rounding to four decimals. Products, quotients and rounding go through ExactDecimal,
 * halves to even. Sums, differences and negation detect overflow with compiler builtins and throw
 * TvError Overflow.
 */
#include "Currency.h"

#include "DataError.h"
#include "DecimalText.h"
#include "ExactDecimal.h"
#include "Rounding.h"
#include "TvError.h"

#include <QLocale>
#include <cmath>

namespace {

// Largest whole-unit magnitude whose raw count fits in qint64: 922337203685477 × 10000 =
// 9223372036854770000, below 2^63−1.
constexpr double MaxUnits = 922337203685477.0;

TvError overflow()
{
    return TvError(DataError::Overflow, QStringLiteral("Numarul este prea mare"));
}

}

bool Currency::canHold(double value)
{
    return std::isfinite(value) && std::fabs(value) <= MaxUnits;
}

Currency Currency::fromDouble(double value)
{
    if (!canHold(value))
        throw overflow();
    const double t = value * double(Scale);
    const double frac = std::fabs(t - std::trunc(t));
    // Fast path: llround is exact when t is small and not near a tie. For 1.23456, t is 12345.6,
    // which gives 12346. A tie such as 0.00015 (t ≈ 1.5) falls to decimal-text rounding, which
    // decides it on the decimal digits.
    if (std::fabs(t) < 1e14 && std::fabs(frac - 0.5) > 1e-6)
        return fromRaw(std::llround(t));
    const DecimalText d = DecimalText::round(value, 4, true);
    const qint64 units = std::stoll(d.integer);
    const qint64 raw = units * Scale + std::stoll(d.fraction);
    // The sign is applied after combining the parts, so the integer and fraction parts are both
    // treated as magnitudes.
    return fromRaw(d.negative ? -raw : raw);
}

Currency Currency::fromInt(qint64 units)
{
    qint64 raw = 0;
    if (__builtin_mul_overflow(units, Scale, &raw))
        throw overflow();
    return fromRaw(raw);
}

Currency Currency::fromString(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double v = VbMath::plainNumberLocale().toDouble(t, &ok);
    if (!ok)
        throw TvError(DataError::TypeMismatch, QStringLiteral("Valoare de alt tip decat cel cerut"));
    return fromDouble(v);
}

Currency Currency::fromLocaleString(const QString &text)
{
    double v = 0;
    if (!VbMath::parseLocaleNumber(text, &v))
        throw TvError(DataError::TypeMismatch, QStringLiteral("Valoare de alt tip decat cel cerut"));
    return fromDouble(v);
}

QString Currency::toString() const
{
    // The magnitude unsigned: the least amount has none as a signed count.
    const quint64 a = m_raw < 0 ? 0 - quint64(m_raw) : quint64(m_raw);
    QString s = QString::number(a / quint64(Scale));
    const quint64 frac = a % quint64(Scale);
    if (frac) {
        // Pads to four digits before trimming zeros: raw 120500 gives "0500", then "05", so
        // "12.05".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return m_raw < 0 ? QLatin1Char('-') + s : s;
}

Currency Currency::rounded(int decimals) const
{
    // Four decimals is already the stored precision, so nothing remains to round.
    return decimals >= 4 ? *this : ExactDecimal(*this).toCurrency(decimals, VbMath::RoundMode::HalfEven);
}

Currency Currency::operator-() const
{
    qint64 raw = 0;
    // Negating the smallest raw value has no positive counterpart and overflows.
    if (__builtin_sub_overflow(qint64(0), m_raw, &raw))
        throw overflow();
    return fromRaw(raw);
}

Currency Currency::operator+(Currency o) const
{
    qint64 raw = 0;
    if (__builtin_add_overflow(m_raw, o.m_raw, &raw))
        throw overflow();
    return fromRaw(raw);
}

Currency Currency::operator-(Currency o) const
{
    qint64 raw = 0;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &raw))
        throw overflow();
    return fromRaw(raw);
}

Currency Currency::operator*(Currency o) const
{
    return (ExactDecimal(*this) * ExactDecimal(o)).toCurrency(4, VbMath::RoundMode::HalfEven);
}

Currency Currency::operator*(double f) const
{
    return (ExactDecimal(*this) * ExactDecimal(f)).toCurrency(4, VbMath::RoundMode::HalfEven);
}

Currency Currency::operator/(double d) const
{
    return ExactDecimal::quotient(*this, d, 4, VbMath::RoundMode::HalfEven);
}
