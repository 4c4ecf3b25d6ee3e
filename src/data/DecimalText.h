#pragma once

#include <QString>
#include <string>

// The decimal digits of a double rounded to a number of decimals, worked on its shortest decimal
// form (the text that reads back as the same double), so 0.125 and 0.00015 are exact halves.
struct DecimalText {
    bool negative = false;
    std::string integer;    // no leading zeros, at least "0"
    std::string fraction;   // exactly the asked number of digits

    // decimals >= 0; halfEven false rounds halves away from zero.
    static DecimalText round(double x, int decimals, bool halfEven);
    // The same on a decimal's own digits ("-922337203685477.5807": point, no grouping, no exponent),
    // exact where a double would lose the last ones; false when the text is not such a number.
    static bool roundText(const QString &text, int decimals, bool halfEven, DecimalText *out);
    bool isZero() const;
    double toDouble() const;
};
