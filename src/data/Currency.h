#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

// Money: a 64-bit count of ten-thousandths. Conversions from double and text round halves to even
// on the decimal value, so 0.00015 becomes 0.0002 and 0.00005 becomes 0.
class Currency {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static Currency fromDouble(double value);
    // Whether fromDouble takes the value: finite and within the range of the type.
    static bool canHold(double value);
    // "1234.5678", "-0.5" (point as decimal separator, no grouping); throws TvError 13 on bad text.
    static Currency fromString(const QString &text);
    // Text in the default locale ("1.234,56" or "1234,56"); throws TvError 13 on bad text.
    static Currency fromLocaleString(const QString &text);
    // Beyond the range of the type throws TvError 6 (overflow), as fromDouble does.
    static Currency fromInt(qint64 units);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    // Shortest text with a point: "12.5", "-3", "0.0002".
    QString toString() const;

    // Rounds to n decimals (0..4), halves to even.
    Currency rounded(int decimals) const;

    // A result out of the range of the type throws TvError 6 (overflow).
    Currency operator-() const;
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator*(Currency o) const;   // rounded halves to even
    Currency operator*(double f) const;     // rounded halves to even
    Currency operator/(double d) const;     // rounded halves to even; throws TvError 11 on zero
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }

    constexpr bool operator==(const Currency &) const = default;
    constexpr auto operator<=>(const Currency &) const = default;

private:
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
