#include "ExactDecimal.h"

#include "DataError.h"
#include "TvError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Past this many decimals a digit stands only for "something more": far below any money or rate.
constexpr int kMaxScale = 30;

TvError overflow()
{
    return TvError(DataError::Overflow, QStringLiteral("Numarul este prea mare"));
}

__int128 pow10(int n)
{
    if (n > 38)
        throw overflow();
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

__int128 times(__int128 a, __int128 b)
{
    __int128 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        throw overflow();
    return r;
}

// num / den to a whole number, rounded by mode; den > 0.
__int128 divideRounded(__int128 num, __int128 den, VbMath::RoundMode mode)
{
    __int128 q = num / den;
    const __int128 rem = num % den;
    if (rem == 0)
        return q;
    const __int128 r = rem < 0 ? -rem : rem;
    const __int128 rest = den - r;
    const bool up = r > rest || (r == rest && (mode == VbMath::RoundMode::HalfAwayFromZero || q % 2 != 0));
    if (up)
        q += num < 0 ? -1 : 1;
    return q;
}

// Drops trailing zeros of the decimals, and decimals past kMaxScale: those are cut, and a cut that
// lost something leaves a last digit that is neither 0 nor 5, so no later rounding takes it for an
// exact value or a true half.
void normalise(__int128 &digits, int &scale)
{
    if (scale > kMaxScale) {
        const int cut = scale - kMaxScale;
        __int128 q = 0;
        __int128 rem = digits;
        if (cut <= 38) {
            const __int128 p = pow10(cut);
            q = digits / p;
            rem = digits % p;
        }
        if (rem != 0 && q % 5 == 0)
            q += digits < 0 ? -1 : 1;
        digits = q;
        scale = kMaxScale;
    }
    while (scale > 0 && digits % 10 == 0) {
        digits /= 10;
        --scale;
    }
}

qint64 toRaw(__int128 units, int decimals)
{
    const __int128 raw = times(units, pow10(4 - decimals));
    if (raw > std::numeric_limits<qint64>::max() || raw < std::numeric_limits<qint64>::min())
        throw overflow();
    return qint64(raw);
}

}

ExactDecimal::ExactDecimal(double value)
{
    // Money, quantities and most rates have at most four decimals. When the value at four decimals
    // reads back as the same double, that decimal is its shortest text: two decimals of four places
    // lie 0,0001 apart, far wider than a double's step below 10^11, so no shorter one reads the same.
    if (std::fabs(value) < 1e11) {
        const double units = std::nearbyint(value * 10000.0);
        if (units / 10000.0 == value) {
            qint64 digits = qint64(units);
            int scale = 4;
            while (scale > 0 && digits % 10 == 0) {
                digits /= 10;
                --scale;
            }
            m_digits = digits;
            m_scale = scale;
            return;
        }
    }
    readShortestText(value);
}

ExactDecimal ExactDecimal::fromShortestText(double value)
{
    ExactDecimal r;
    r.readShortestText(value);
    return r;
}

void ExactDecimal::readShortestText(double value)
{
    if (!std::isfinite(value))
        throw overflow();
    if (value == 0)
        return;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char *e = std::find(buf, res.ptr, 'e');
    __int128 digits = 0;
    int count = 0;
    for (const char *p = buf; p < e; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            ++count;
        }
    }
    // to_chars writes no terminating zero: the exponent is read within what it wrote.
    int exponent = 0;
    std::from_chars(e + 1 + (e + 1 < res.ptr && e[1] == '+' ? 1 : 0), res.ptr, exponent);
    const int shift = exponent - (count - 1);   // value = digits x 10^shift
    if (value < 0)
        digits = -digits;
    if (shift >= 0) {
        if (shift > 38)
            throw overflow();
        m_digits = times(digits, pow10(shift));
    } else {
        m_digits = digits;
        m_scale = -shift;
        normalise(m_digits, m_scale);
    }
}

ExactDecimal ExactDecimal::operator+(const ExactDecimal &o) const
{
    ExactDecimal r;
    r.m_scale = std::max(m_scale, o.m_scale);
    const __int128 a = times(m_digits, pow10(r.m_scale - m_scale));
    const __int128 b = times(o.m_digits, pow10(r.m_scale - o.m_scale));
    if (__builtin_add_overflow(a, b, &r.m_digits))
        throw overflow();
    normalise(r.m_digits, r.m_scale);
    return r;
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal &o) const
{
    ExactDecimal negated = o;
    negated.m_digits = times(o.m_digits, -1);
    return *this + negated;
}

ExactDecimal ExactDecimal::operator*(const ExactDecimal &o) const
{
    ExactDecimal r;
    r.m_digits = times(m_digits, o.m_digits);
    r.m_scale = m_scale + o.m_scale;
    normalise(r.m_digits, r.m_scale);
    return r;
}

Currency ExactDecimal::toCurrency(int decimals, VbMath::RoundMode mode) const
{
    decimals = std::clamp(decimals, 0, 4);
    if (m_scale <= decimals)
        return Currency::fromRaw(toRaw(times(m_digits, pow10(decimals - m_scale)), decimals));
    return Currency::fromRaw(toRaw(divideRounded(m_digits, pow10(m_scale - decimals), mode), decimals));
}

Currency ExactDecimal::quotient(const ExactDecimal &a, const ExactDecimal &b, int decimals, VbMath::RoundMode mode)
{
    if (b.m_digits == 0)
        throw TvError(DataError::DivisionByZero, QStringLiteral("Impartire la zero"));
    decimals = std::clamp(decimals, 0, 4);
    // a / b x 10^decimals = a.digits x 10^(b.scale - a.scale + decimals) / b.digits
    const int shift = b.m_scale - a.m_scale + decimals;
    __int128 num = a.m_digits;
    __int128 den = b.m_digits;
    if (shift >= 0)
        num = times(num, pow10(shift));
    else
        den = times(den, pow10(-shift));
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return Currency::fromRaw(toRaw(divideRounded(num, den, mode), decimals));
}
