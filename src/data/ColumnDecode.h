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
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        sink.null();
        return;
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, column);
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
        const double v = sqlite3_column_double(stmt, column);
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
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        if (adoType == AdoType::Date || adoType == AdoType::DBDate || adoType == AdoType::DBTimeStamp) {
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
        sink.bytes(static_cast<const char *>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
        return;
    }
}
