#pragma once

#include "Currency.h"
#include "DateUtil.h"
#include "DeclType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <climits>
#include <sqlite3.h>

// Reads one column of a statement's current row by its field type and hands what it found to a
// sink: one sink builds a Value, the recordset's stores the cell without one, and both read alike.
// A sink has null(), boolean(bool), int16(qint16), int32(int), int64(qint64), real(double),
// currency(Currency), date(QDate), dateTime(QDate, QTime), text(const char *, int) (UTF-8) and
// bytes(const char *, int). A date-time comes as its wall-clock parts: the recordset keeps them
// so, and no value looks the time zone up while a list loads.
template <class Sink>
void decodeSqliteColumn(sqlite3_stmt *stmt, int column, int adoType, Sink &sink)
{
    // One lookup of the column's value, then its parts: each sqlite3_column_* call would look the
    // column up again under the connection's lock. A connection is used by one thread at a time.
    sqlite3_value *value = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        sink.null();
        return;
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_value_int64(value);
        switch (adoType) {
        case AdoType::Boolean: sink.boolean(v != 0); return;
        case AdoType::SmallInt: case AdoType::TinyInt: case AdoType::UnsignedTinyInt:
            if (v >= -32768 && v <= 32767)
                sink.int16(qint16(v));
            else
                sink.int64(v);
            return;
        case AdoType::Currency:
            // An amount beyond the money range stays a plain number: the row still loads, and
            // whoever needs it as money refuses it.
            if (Currency::canHold(double(v)))
                sink.currency(Currency::fromInt(v));
            else
                sink.real(double(v));
            return;
        case AdoType::Single: case AdoType::Double: case AdoType::Numeric: case AdoType::Decimal:
            sink.real(double(v));
            return;
        case AdoType::Date: sink.date(DateUtil::fromDayNumber(v)); return;
        case AdoType::VarWChar: case AdoType::WChar: case AdoType::Char: case AdoType::VarChar:
        case AdoType::LongVarChar: case AdoType::LongVarWChar:
            if (sqlite3_column_decltype(stmt, column)) {
                const QByteArray digits = QByteArray::number(v);
                sink.text(digits.constData(), int(digits.size()));
                return;
            }
            break;
        default: break;
        }
        if (v >= INT_MIN && v <= INT_MAX)
            sink.int32(int(v));
        else
            sink.int64(v);
        return;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(value);
        switch (adoType) {
        case AdoType::Currency:
            if (Currency::canHold(v))
                sink.currency(Currency::fromDouble(v));
            else
                sink.real(v);
            return;
        case AdoType::Boolean: sink.boolean(v != 0); return;
        case AdoType::Date: {
            QDate date;
            QTime time;
            DateUtil::oleDateParts(v, date, time);
            sink.dateTime(date, time);
            return;
        }
        default: sink.real(v); return;
        }
    }
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int size = sqlite3_value_bytes(value);
        if (adoType == AdoType::Date || adoType == AdoType::DBDate || adoType == AdoType::DBTimeStamp) {
            // The common bare date straight from its bytes.
            if (size == 10) {
                const QDate date = DateUtil::dateFromIso10(text, size);
                if (date.isValid())
                    sink.date(date);
                else
                    sink.text(text, size);
                return;
            }
            // Dates are short ASCII text: read them in place, without a QString.
            char16_t wide[32];
            QString longer;
            QStringView s;
            bool ascii = size <= int(std::size(wide));
            for (int i = 0; ascii && i < size; ++i) {
                ascii = static_cast<unsigned char>(text[i]) < 0x80;
                wide[i] = char16_t(static_cast<unsigned char>(text[i]));
            }
            if (ascii) {
                s = QStringView(wide, size);
            } else {
                longer = QString::fromUtf8(text, size);
                s = longer;
            }
            QDate date;
            QTime time;
            if (DateUtil::isoParts(s, date, time)) {
                if (time.isValid() && time != QTime(0, 0))
                    sink.dateTime(date, time);
                else
                    sink.date(date);
                return;
            }
        }
        sink.text(text, size);
        return;
    }
    default:
        sink.bytes(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        return;
    }
}
