/*
 * Value is a tagged variant: m_kind names the kind and m_v holds the payload. Where a value is
 * required, conversions throw InvalidUseOfNull for Null, while Empty converts to zero, empty text,
 * false or the zero date. Text is parsed, and a failed parse throws TypeMismatch. rank sorts the
 * kinds into five groups, and both compare and operator== order first by group, then within it.
 */
#include "Value.h"

#include "DataError.h"
#include "DateUtil.h"
#include "Rounding.h"
#include "TvError.h"

#include <QLocale>
#include <cmath>

namespace {

TvError invalidNull()
{
    return TvError(DataError::InvalidUseOfNull, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
}

TvError typeMismatch()
{
    return TvError(DataError::TypeMismatch, QStringLiteral("Valoare de alt tip decat cel cerut"));
}

QString numberText(double d)
{
    // d == 0 also holds for -0.0, which would otherwise print as "-0".
    if (d == 0)
        return QStringLiteral("0");
    // Fifteen significant digits. The exponent uses E with no leading zero: 1e-05 becomes "1E-5"
    // and 1.5e+20 becomes "1.5E+20".
    QString s = QString::number(d, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        s.replace(QLatin1Char('e'), QLatin1Char('E'));
        s.replace(QStringLiteral("E+0"), QStringLiteral("E+"));
        s.replace(QStringLiteral("E-0"), QStringLiteral("E-"));
    }
    return s;
}

int rank(const Value &v)
{
    // Null and Empty share group 0, so compare finds them equal; operator== tells them apart by
    // kind.
    if (v.isNull() || v.isEmpty())
        return 0;
    if (v.isNumeric())
        return 1;
    if (v.isDate())
        return 2;
    if (v.isString())
        return 3;
    return 4;
}

}

Value::Value(const QDate &v)
{
    // An invalid date gives Null rather than a date.
    if (v.isValid()) {
        m_kind = Kind::Date;
        m_v = v;
    } else {
        m_kind = Kind::Null;
    }
}

Value::Value(const QDateTime &v)
{
    if (v.isValid()) {
        m_kind = Kind::DateTime;
        m_v = v;
    } else {
        m_kind = Kind::Null;
    }
}

Value Value::fromVariant(const QVariant &v)
{
    // An invalid or null variant gives Null.
    if (!v.isValid() || v.isNull())
        return null();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::SChar: case QMetaType::UChar:
        // Short and char types become 16-bit integers; the unsigned and 64-bit types go through
        // toLongLong.
        return int16(qint16(v.toInt()));
    case QMetaType::Int: return Value(v.toInt());
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long:
    case QMetaType::ULong:
        return Value(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QDate: return Value(v.toDate());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    case QMetaType::QString: return Value(v.toString());
    case QMetaType::QByteArray: return Value(v.toByteArray());
    default: break;
    }
    if (v.metaType() == QMetaType::fromType<Currency>())
        return Value(v.value<Currency>());
    if (v.metaType() == QMetaType::fromType<Value>())
        return v.value<Value>();
    // Any other type is kept as its toString text.
    return Value(v.toString());
}

Value Value::fromTypedNumber(const QString &text)
{
    const QString t = text.trimmed();
    // Blank text gives a default Value rather than TypeMismatch.
    if (t.isEmpty())
        return Value();
    double d = 0;
    if (!VbMath::parseLocaleNumber(t, &d))
        throw typeMismatch();
    return Value(d);
}

bool Value::isMoneyOutOfRange() const
{
    // Only the Double kind is tested; every other kind gives false.
    return m_kind == Kind::Double && !Currency::canHold(m_v.toDouble());
}

bool Value::isNumeric() const
{
    switch (m_kind) {
    case Kind::Bool: case Kind::Int: case Kind::Long: case Kind::Double: case Kind::Currency: return true;
    default: return false;
    }
}

QString Value::toString() const
{
    switch (m_kind) {
    case Kind::Empty: return QString();
    case Kind::Null: throw invalidNull();
    // toString gives "True"/"False", while toDisplayString gives "Da"/"Nu".
    case Kind::Bool: return m_v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int: case Kind::Long: return QString::number(m_v.toLongLong());
    case Kind::Double: return numberText(m_v.toDouble());
    case Kind::Currency: return m_v.value<Currency>().toString();
    case Kind::Date: return DateUtil::toIso(m_v.toDate());
    case Kind::DateTime: return DateUtil::toIso(m_v.toDateTime());
    case Kind::String: return m_v.toString();
    case Kind::Bytes: return QString::fromUtf8(m_v.toByteArray());
    }
    return QString();
}

QString Value::toDisplayString() const
{
    // This is the default locale with grouping off, so 12345 shows as "12345", and 2.5 shows as
    // "2,5" where the decimal point is a comma.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (m_kind) {
    case Kind::Empty: case Kind::Null: return QString();
    case Kind::Bool: return m_v.toBool() ? QStringLiteral("Da") : QStringLiteral("Nu");
    case Kind::Int: case Kind::Long: return locale.toString(m_v.toLongLong());
    case Kind::Double: return numberText(m_v.toDouble()).replace(QLatin1Char('.'), locale.decimalPoint());
    case Kind::Currency: return m_v.value<Currency>().toString().replace(QLatin1Char('.'), locale.decimalPoint());
    case Kind::Date: return DateUtil::formatLocal(m_v.toDate());
    case Kind::DateTime: return DateUtil::formatLocal(m_v.toDateTime());
    default: return toString();
    }
}

double Value::toDouble() const
{
    switch (m_kind) {
    case Kind::Empty: return 0;
    case Kind::Null: throw invalidNull();
    // True converts to -1, false to 0.
    case Kind::Bool: return m_v.toBool() ? -1 : 0;
    case Kind::Int: case Kind::Long: return double(m_v.toLongLong());
    case Kind::Double: return m_v.toDouble();
    case Kind::Currency: return m_v.value<Currency>().toDouble();
    case Kind::Date: return double(DateUtil::dayNumber(m_v.toDate()));
    case Kind::DateTime: return DateUtil::toOleDate(m_v.toDateTime());
    case Kind::String: {
        bool ok = false;
        const QString t = m_v.toString().trimmed();
        // Text is read with plainNumberLocale, not with the typed-number parse used by
        // fromTypedNumber.
        const double d = VbMath::plainNumberLocale().toDouble(t, &ok);
        if (!ok)
            throw typeMismatch();
        return d;
    }
    case Kind::Bytes: break;
    }
    // Bytes reach this point and throw TypeMismatch.
    throw typeMismatch();
}

qint64 Value::toLongLong() const
{
    if (m_kind == Kind::Int || m_kind == Kind::Long)
        return m_v.toLongLong();
    const double d = toDouble();
    // The bound sits just under the qint64 maximum. NaN, infinities and anything larger throw
    // Overflow rather than wrap.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw TvError(DataError::Overflow, QStringLiteral("Numarul este prea mare"));
    const double f = std::floor(d);
    const double diff = d - f;
    // Ties round to even: 2.5 has floor 2, which is even, giving 2; 3.5 gives 4; -2.5 has floor
    // -3, which is odd, giving -2.
    double r = diff < 0.5 ? f : diff > 0.5 ? f + 1 : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    return qint64(r);
}

int Value::toInt() const
{
    if (m_kind == Kind::Int)
        return m_v.toInt();
    // Long goes through double to CLng, so its range is CLng's.
    return VbMath::CLng(m_kind == Kind::Long ? double(m_v.toLongLong()) : toDouble());
}

bool Value::toBool() const
{
    switch (m_kind) {
    case Kind::Empty: return false;
    case Kind::Null: throw invalidNull();
    case Kind::Bool: return m_v.toBool();
    case Kind::String: {
        const QString t = m_v.toString().trimmed();
        // Case is ignored. Any other text is read as a number, so "0" is false and "abc" throws
        // TypeMismatch.
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || t.compare(QStringLiteral("da"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || t.compare(QStringLiteral("nu"), Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0;
    }
    default: return toDouble() != 0;
    }
}

QDate Value::toDate() const
{
    return toDateTime().date();
}

QDateTime Value::toDateTime() const
{
    switch (m_kind) {
    // Empty gives the zero date at midnight.
    case Kind::Empty: return QDateTime(DateUtil::zeroDate(), QTime(0, 0));
    case Kind::Null: throw invalidNull();
    case Kind::Date: return QDateTime(m_v.toDate(), QTime(0, 0));
    case Kind::DateTime: return m_v.toDateTime();
    case Kind::String: {
        const QString t = m_v.toString().trimmed();
        QDateTime dt = DateUtil::dateTimeFromIso(t);
        if (dt.isValid())
            return dt;
        const QDate d = DateUtil::parseLocal(t);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
        throw typeMismatch();
    }
    case Kind::Bytes: throw typeMismatch();
    default: return DateUtil::fromOleDate(toDouble());
    }
}

Currency Value::toCurrency() const
{
    switch (m_kind) {
    case Kind::Currency: return m_v.value<Currency>();
    // Integers go straight to Currency, never through double.
    case Kind::Int: case Kind::Long: return Currency::fromInt(m_v.toLongLong());
    default: return Currency::fromDouble(toDouble());
    }
}

QVariant Value::toVariant() const
{
    if (m_kind == Kind::Null || m_kind == Kind::Empty)
        return QVariant();
    return m_v;
}

QVariant Value::toBindVariant() const
{
    // Currency is bound as a double, since the QVariant holds a custom type.
    if (m_kind == Kind::Currency)
        return m_v.value<Currency>().toDouble();
    return toVariant();
}

bool Value::operator==(const Value &o) const
{
    const int ra = rank(*this), rb = rank(o);
    if (ra != rb)
        return false;
    // Null equals only Null, and Empty equals only Empty.
    if (ra == 0)
        return m_kind == o.m_kind;
    // Text compares case-insensitively, but equality also needs identical text, so "abc" and "ABC"
    // compare as 0 yet are not equal.
    return compare(*this, o) == 0 && (ra != 3 || m_v.toString() == o.m_v.toString());
}

int Value::compare(const Value &a, const Value &b)
{
    const int ra = rank(a), rb = rank(b);
    // Group order runs Empty/Null, numbers, dates, text, bytes.
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1: {
        // Two Currency values are compared exactly, and two integers as qint64, which keeps
        // precision past 2^53; mixed numeric kinds are compared as doubles.
        if (a.m_kind == Kind::Currency && b.m_kind == Kind::Currency) {
            const auto x = a.m_v.value<Currency>(), y = b.m_v.value<Currency>();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        if ((a.m_kind == Kind::Int || a.m_kind == Kind::Long) && (b.m_kind == Kind::Int || b.m_kind == Kind::Long)) {
            const qint64 x = a.m_v.toLongLong(), y = b.m_v.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 3: {
        const int c = QString::compare(a.m_v.toString(), b.m_v.toString(), Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: {
        const QByteArray x = a.m_v.toByteArray(), y = b.m_v.toByteArray();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    }
}

Value Nz(const Value &v)
{
    // Null becomes a 16-bit zero; Empty passes through unchanged.
    return v.isNull() ? Value::int16(0) : v;
}

Value Nz(const Value &v, const Value &defaultValue)
{
    return v.isNull() ? defaultValue : v;
}

Value NzEmpty(const Value &v)
{
    return NzEmpty(v, Value(0));
}

Value NzEmpty(const Value &v, const Value &defaultValue)
{
    // Empty and empty text both take the default, while Null is returned as it is.
    if (v.isEmpty())
        return defaultValue;
    if (v.isNull())
        return v;
    if (v.isString() && v.raw().toString().isEmpty())
        return defaultValue;
    return v;
}
