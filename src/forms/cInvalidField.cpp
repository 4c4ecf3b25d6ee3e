/*
 * Decides whether one required-field rule holds by checking, in turn, the empty or Null case, the
 * empty text and the numeric zero; any exception is reported through ErrorReport with the step
 * reached and counts as broken.
 */
#include "cInvalidField.h"

#include "TvError.h"

#include <QLocale>

namespace {

// Whether the value reads as a number (the locale's or with a point) equal to 0.
bool readsAsZero(const Value &v)
{
    if (v.isNumeric())
        return v.toDouble() == 0;
    if (!v.isString())
        return false;
    const QString t = v.toString().trimmed();
    bool ok = false;
    // The default locale is tried first and then the C locale, so " 0.0 " reads as 0 even where
    // the locale wants a comma.
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    return ok && d == 0;
}

}

bool cInvalidField::IsValid() const
{
    int line = 10;
    try {
        if ((m_value.isEmpty() || m_value.isNull()) && !m_allowNull)
            return false;
        line = 20;
        // A Null let through by AllowNull still fails here without AllowZeroLenght, because its
        // text is empty.
        const QString text = m_value.isNull() ? QString() : m_value.toString();
        if (text.isEmpty() && !m_allowZeroLength)
            return false;
        line = 30;
        if (!m_allowZero && readsAsZero(m_value))
            return false;
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("IsValid"), QStringLiteral("Class Module cInvalidField"), line);
        return false;
    }
}
