#pragma once

#include "Currency.h"
#include "Rounding.h"

// A number worked as the decimal it was written as, for products and quotients of money. A double
// is read by its shortest text (the text that reads back as the same double), so a rate stored as
// 4.97654321 is 4.97654321 and a price of 2.01 is 2.01; money by its ten-thousandths. Sums and
// products are exact, and a result is rounded once, to the decimals and by the mode its caller
// asks: 4.5 x 2.01 is 9.045, a true half, where the double product holds 9.04499...
class ExactDecimal {
public:
    constexpr ExactDecimal() = default;
    // Not finite, or beyond 38 digits, throws TvError 6 (overflow).
    ExactDecimal(double value);   // NOLINT: a double or a whole number reads as its decimal
    // A single is no decimal anything was stored as (519.34 is 519.34002685...): a build error.
    ExactDecimal(float value) = delete;
    ExactDecimal(int value) : ExactDecimal(qint64(value)) {}
    ExactDecimal(qint64 value) : m_digits(value) {}
    ExactDecimal(Currency value) : m_digits(value.raw()), m_scale(4) {}

    // The double read through its shortest text, whatever its decimals: what the constructor
    // gives, without its shortcut for values of up to four decimals.
    static ExactDecimal fromShortestText(double value);

    ExactDecimal operator+(const ExactDecimal &o) const;
    ExactDecimal operator-(const ExactDecimal &o) const;
    ExactDecimal operator*(const ExactDecimal &o) const;
    bool isNegative() const { return m_digits < 0; }
    bool isZero() const { return m_digits == 0; }

    // Rounded once to 0..4 decimals; beyond the range of money throws TvError 6.
    Currency toCurrency(int decimals, VbMath::RoundMode mode) const;
    // a / b rounded once to 0..4 decimals; b zero throws TvError 11 ("Division by zero").
    static Currency quotient(const ExactDecimal &a, const ExactDecimal &b, int decimals, VbMath::RoundMode mode);

private:
    void readShortestText(double value);

    // The value is m_digits / 10^m_scale, m_scale >= 0.
    __int128 m_digits = 0;
    int m_scale = 0;
};
