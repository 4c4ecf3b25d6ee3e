/*
 * Rounds numbers to a fixed count of decimals on their decimal digits rather than in binary. round
 * (from a double's shortest scientific text) and roundText (from typed text) each reduce the
 * number to one digit string plus the position of its point. roundDigits then rounds that string
 * and splits it into integer and fraction.
 */
#include "DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Rounds the digits a, whose whole part is its first `point` digits, to `decimals` decimals.
DecimalText roundDigits(bool negative, std::string a, int point, int decimals, bool halfEven)
{
    DecimalText r;
    r.negative = negative;
    // keep counts the digits that survive. A shorter string is padded with zeros: "12" with point
    // 2 and 2 decimals becomes "1200".
    const int keep = point + decimals;
    if (int(a.size()) <= keep) {
        a.append(size_t(keep - int(a.size())), '0');
    } else {
        const char first = a[size_t(keep)];
        bool tail = false;
        for (size_t i = size_t(keep) + 1; i < a.size(); ++i)
            tail = tail || a[i] != '0';
        // Rounds up past a half; an exact half goes up, or with halfEven only when the last kept
        // digit is odd. "125" with point 1 and 1 decimal stays 1.2 with halfEven and becomes 1.3
        // otherwise.
        bool up = first > '5' || (first == '5' && tail);
        if (first == '5' && !tail)
            up = !halfEven || ((a[size_t(keep) - 1] - '0') % 2 == 1);
        a.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            // Carries through nines: 9.99 to 1 decimal turns "99" into "00", then a '1' is
            // prepended and the point moves, giving 10.0.
            while (i >= 0 && a[size_t(i)] == '9') {
                a[size_t(i)] = '0';
                --i;
            }
            if (i < 0) {
                a.insert(a.begin(), '1');
                ++point;
            } else {
                ++a[size_t(i)];
            }
        }
    }
    std::string in = a.substr(0, size_t(point));
    const auto nz = in.find_first_not_of('0');
    r.integer = nz == std::string::npos ? "0" : in.substr(nz);
    r.fraction = a.substr(size_t(point));
    // A negative value that rounds to zero (-0.001 to 2 decimals) loses its sign.
    if (r.isZero())
        r.negative = false;
    return r;
}

}

DecimalText DecimalText::round(double x, int decimals, bool halfEven)
{
    DecimalText r;
    r.integer = "0";
    r.fraction.assign(size_t(decimals), '0');
    // Infinity and NaN give the same zero as 0 itself.
    if (!std::isfinite(x) || x == 0)
        return r;
    r.negative = x < 0;

    char buf[64];
    // Shortest scientific text: 0.00015 is "1.5e-04", giving digits "15" and exponent -4.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    const int exp = std::atoi(text.c_str() + ePos + 1);

    std::string a;
    int point;
    if (exp >= 0) {
        a = digits;
        if (int(a.size()) < exp + 1)
            a.append(size_t(exp + 1 - int(a.size())), '0');
        point = exp + 1;
    } else {
        // 0.00015 becomes "000015" with the point after one digit: integer "0", fraction "00015".
        a = std::string(size_t(-exp), '0') + digits;
        point = 1;
    }

    return roundDigits(r.negative, std::move(a), point, decimals, halfEven);
}

bool DecimalText::isZero() const
{
    return integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
}

double DecimalText::toDouble() const
{
    std::string s = (negative ? "-" : "") + integer;
    if (!fraction.empty())
        s += "." + fraction;
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

bool DecimalText::roundText(const QString &text, int decimals, bool halfEven, DecimalText *out)
{
    const QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    std::string a;
    int point = -1;
    // Only an optional leading '-', digits, and one '.' after at least one digit are accepted:
    // "-.5", "+1" and "1,5" fail, and the check below rejects "5.".
    for (qsizetype i = negative ? 1 : 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && point < 0 && !a.empty()) {
            point = int(a.size());
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            a += char(c.unicode());
        } else {
            return false;
        }
    }
    if (a.empty() || (point >= 0 && point == int(a.size())))
        return false;
    if (point < 0)
        point = int(a.size());
    *out = roundDigits(negative, std::move(a), point, decimals, halfEven);
    return true;
}
