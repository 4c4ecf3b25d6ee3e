#pragma once

#include "Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// A variant that keeps Null (no value, as read from an empty column) and Empty (never assigned)
// apart from real values. The conversions follow the old runtime: converting Null throws
// TvError 94 ("Invalid use of Null"); Empty converts to 0, "" or the zero date.
class Value {
public:
    enum class Kind : quint8 { Empty, Null, Bool, Int, Long, Double, Currency, Date, DateTime, String, Bytes };

    Value() = default;   // Empty
    Value(bool v) : m_kind(Kind::Bool), m_v(v) {}
    Value(int v) : m_kind(Kind::Int), m_v(v) {}
    Value(qint64 v) : m_kind(Kind::Long), m_v(v) {}
    Value(long v) : Value(qint64(v)) {}
    Value(double v) : m_kind(Kind::Double), m_v(v) {}
    Value(Currency v) : m_kind(Kind::Currency), m_v(QVariant::fromValue(v)) {}
    Value(const QDate &v);       // an invalid date is Null
    Value(const QDateTime &v);   // an invalid date-time is Null
    Value(const QString &v) : m_kind(Kind::String), m_v(v) {}
    Value(const char *v) : Value(QString::fromUtf8(v)) {}
    Value(const QByteArray &v) : m_kind(Kind::Bytes), m_v(v) {}

    static Value null() { Value v; v.m_kind = Kind::Null; return v; }
    static Value empty() { return Value(); }
    // A 16-bit integer (the old Integer type), as Nz gives for Null.
    static Value int16(qint16 v) { Value r{int(v)}; r.m_short = true; return r; }
    // From a QVariant: invalid or null -> Null; QDate/QDateTime/Currency/numbers/text keep their kind.
    static Value fromVariant(const QVariant &v);
    // A number typed by a user, read in the program's locale only ("1.234,5" in ro_RO, where "1.5"
    // is no number): a Double, Empty for blank text; text that is no number throws TvError 13.
    static Value fromTypedNumber(const QString &text);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNumeric() const;       // Bool, Int, Long, Double, Currency
    bool isDate() const { return m_kind == Kind::Date || m_kind == Kind::DateTime; }
    bool isString() const { return m_kind == Kind::String; }
    bool isInt16() const { return m_short; }
    // A plain number that money cannot hold: what a money column beyond the range reads as, shown
    // as nothing and refused by whoever needs it as money.
    bool isMoneyOutOfRange() const;

    // Text: numbers with a point and no grouping, dates as ISO text, Booleans "True"/"False"
    // (as the runtime wrote them), Empty "". Null throws.
    QString toString() const;
    // Text for display in the locale (numbers with the locale's separators, dates in the short
    // format); Null and Empty give "".
    QString toDisplayString() const;
    // Text is read in the fixed format the program, its files and its database write ("1234.5":
    // a point, no grouping); bad text throws TvError 13. Typed text goes through fromTypedNumber.
    double toDouble() const;
    qint64 toLongLong() const;        // halves to even
    int toInt() const;                // halves to even; beyond 32 bits throws TvError 6
    bool toBool() const;              // numbers: not zero; text "True"/"False"/"Da"/"Nu"/numbers
    QDate toDate() const;             // ISO or locale text, day numbers; bad text throws TvError 13
    QDateTime toDateTime() const;
    Currency toCurrency() const;
    // For binding and models: Null and Empty -> a null QVariant; dates -> QDate/QDateTime;
    // Currency -> the Currency metatype (use toBindVariant for a plain double).
    QVariant toVariant() const;
    // As toVariant, but Currency becomes a double.
    QVariant toBindVariant() const;
    const QVariant &raw() const { return m_v; }

    // Same kind family and value: numbers compare by value across kinds, text exactly,
    // Null equals Null and Empty equals Empty (this is identity, not SQL's three-valued logic).
    bool operator==(const Value &o) const;
    bool operator!=(const Value &o) const { return !(*this == o); }
    // Ordering for sorts: Null and Empty first, then numbers, dates, then text (case-blind).
    static int compare(const Value &a, const Value &b);

private:
    Kind m_kind = Kind::Empty;
    bool m_short = false;
    QVariant m_v;
};

Q_DECLARE_METATYPE(Value)

// Nz: Null becomes the default (a 16-bit 0 when none is given); everything else, Empty too, stays.
Value Nz(const Value &v);
Value Nz(const Value &v, const Value &defaultValue);
// NzEmpty: Empty or a value whose text is "" becomes the default (0 when none is given);
// everything else, Null too, stays.
Value NzEmpty(const Value &v);
Value NzEmpty(const Value &v, const Value &defaultValue);
