/*
 * Registers on one connection VB-style scalar SQL functions, a money-summing aggregate and a
 * case-insensitive Unicode collation, and can turn off double-quoted string literals. Each
 * function reads text numbers with Qt's parsing and then locale parsing, and gives its result back
 * as an integer, a double or UTF-8 text; NULL input gives NULL for most of them. The aggregate
 * keeps a 64-bit fixed-point total in SQLite's per-group context and reports overflow as an SQL
 * error. registerAll has to run on each connection before its SQL uses these names.
 */
#include "SqlFunctions.h"

#include "Currency.h"
#include "DateUtil.h"
#include "Rounding.h"

#include <QString>
#include <cmath>
#include <sqlite3.h>

namespace SqlFunctions {

namespace {

QString argText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT has SQLite copy the bytes before b is destroyed on return.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

double argNumber(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        double d = 0;
        const QString t = argText(v).trimmed();
        bool ok = false;
        d = t.toDouble(&ok);
        if (ok || VbMath::parseLocaleNumber(t, &d))
            return d;
    }
    return sqlite3_value_double(v);
}

void wholeResult(sqlite3_context *ctx, double r)
{
    // Magnitudes under 9.2e18 fit qint64 and come back as integers; larger ones stay doubles, so
    // the cast cannot overflow.
    if (std::fabs(r) < 9.2e18)
        sqlite3_result_int64(ctx, sqlite3_int64(r));
    else
        sqlite3_result_double(ctx, r);
}

void roundFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    int n = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    // Digits are clamped to 0 to 30, so ROUND(x, -2) rounds to a whole number.
    n = qBound(0, n, 30);
    sqlite3_result_double(ctx, VbMath::Round(argNumber(argv[0]), n));
}

void intFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Integers pass through unchanged, keeping exactness above 2^53 that a double would lose.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    // floor rounds toward minus infinity: INT(-2.5) gives -3, while FIX(-2.5) below gives -2.
    wholeResult(ctx, std::floor(argNumber(argv[0])));
}

void fixFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    wholeResult(ctx, std::trunc(argNumber(argv[0])));
}

void isNumericFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: case SQLITE_FLOAT: return sqlite3_result_int(ctx, 1);
    // Text counts as numeric by VbMath::isNumericText; blobs and NULL give 0.
    case SQLITE_TEXT: return sqlite3_result_int(ctx, VbMath::isNumericText(argText(argv[0])) ? 1 : 0);
    default: return sqlite3_result_int(ctx, 0);
    }
}

void addMonthsFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const int months = sqlite3_value_int(argv[1]);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const QString t = argText(argv[0]).trimmed();
        const QDate d = DateUtil::dateFromIso(t);
        if (!d.isValid())
            return sqlite3_result_null(ctx);
        // mid(10) keeps whatever follows the ten-character date, such as a time, unchanged.
        return resultText(ctx, DateUtil::toIso(DateUtil::addMonths(d, months)) + t.mid(10));
    }
    // A number is taken as an OLE date. A result at midnight is returned as date-only ISO text,
    // others with their time.
    const QDateTime dt = DateUtil::fromOleDate(sqlite3_value_double(argv[0]));
    const QDateTime moved(DateUtil::addMonths(dt.date(), months), dt.time());
    resultText(ctx, moved.time() == QTime(0, 0) ? DateUtil::toIso(moved.date()) : DateUtil::toIso(moved));
}

void upperFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toUpper());
}

void lowerFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toLower());
}

void nzFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The chosen value passes through with its own type, so NZ(NULL, 0) gives integer 0.
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

// MONEYSUM: each value taken as money (ten-thousandths, halves to even), added in 64 bits.
struct MoneySum {
    qint64 raw = 0;
    bool any = false;
    bool overflow = false;
};

void moneySumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite zero-fills the context on its first allocation, so raw, any and overflow start at 0
    // and false. It is null only when allocation fails.
    auto *s = static_cast<MoneySum *>(sqlite3_aggregate_context(ctx, sizeof(MoneySum)));
    // Once overflow is set, later rows are skipped; the final step reports the error.
    if (!s || isNull(argv[0]) || s->overflow)
        return;
    s->any = true;
    qint64 raw = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        // Integers are scaled exactly by Currency::Scale, with an overflow check instead of a trip
        // through double.
        s->overflow = __builtin_mul_overflow(sqlite3_value_int64(argv[0]), Currency::Scale, &raw);
    } else {
        const double v = argNumber(argv[0]);
        try {
            raw = Currency::fromDouble(v).raw();
        } catch (...) {   // beyond the range: nothing may be thrown through SQLite
            s->overflow = true;
        }
    }
    s->overflow = s->overflow || __builtin_add_overflow(s->raw, raw, &s->raw);
}

void moneySumFinal(sqlite3_context *ctx)
{
    const auto *s = static_cast<MoneySum *>(sqlite3_aggregate_context(ctx, 0));
    // With no non-NULL row, or no row at all (size 0 then gives no context), the result is NULL,
    // as SUM gives.
    if (!s || !s->any)
        return sqlite3_result_null(ctx);
    if (s->overflow)
        return sqlite3_result_error(ctx, "Numarul este prea mare", -1);
    sqlite3_result_double(ctx, Currency::fromRaw(s->raw).toDouble());
}

int unicodeNoCase(void *, int n1, const void *s1, int n2, const void *s2)
{
    const QString a = QString::fromUtf8(static_cast<const char *>(s1), n1);
    const QString b = QString::fromUtf8(static_cast<const char *>(s2), n2);
    // Decoding to QString lets case folding cover non-ASCII letters, which SQLite's built-in
    // NOCASE leaves as they are.
    return QString::compare(a, b, Qt::CaseInsensitive);
}

void add(sqlite3 *db, const char *name, int args, void (*fn)(sqlite3_context *, int, sqlite3_value **))
{
    // DETERMINISTIC lets SQLite use these functions in indexes and evaluate constant calls once.
    sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fn, nullptr, nullptr, nullptr);
}

}

void disableQuotedStrings(sqlite3 *db)
{
    // With both off, a double-quoted token is only ever an identifier, in queries and in schema
    // statements. A misspelt column then fails instead of becoming a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

void registerAll(sqlite3 *db)
{
    add(db, "ROUND", 1, roundFn);
    // One callback serves both arities; argc tells them apart.
    add(db, "ROUND", 2, roundFn);
    add(db, "INT", 1, intFn);
    add(db, "FIX", 1, fixFn);
    add(db, "ISNUMERIC", 1, isNumericFn);
    add(db, "ADDMONTHS", 2, addMonthsFn);
    add(db, "DATEADDM", 2, addMonthsFn);
    add(db, "UCASE", 1, upperFn);
    add(db, "UPPER", 1, upperFn);
    add(db, "LCASE", 1, lowerFn);
    add(db, "LOWER", 1, lowerFn);
    add(db, "NZ", 2, nzFn);
    // An aggregate: no scalar callback, only step and final.
    sqlite3_create_function_v2(db, "MONEYSUM", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, moneySumStep,
                               moneySumFinal, nullptr);
    sqlite3_create_collation_v2(db, "UNICODE_NOCASE", SQLITE_UTF8, nullptr, unicodeNoCase, nullptr);
}

}
