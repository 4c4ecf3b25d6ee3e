/*
 * Maps a column's declared SQL type to the ADO code and size of the old field type, keyed on the
 * declared type's first word and an optional size in parentheses. Columns without a declared type
 * fall back on SQLite's storage class. affinity applies SQLite's substring rules in their order of
 * precedence.
 */
#include "DeclType.h"

#include <QRegularExpression>
#include <sqlite3.h>

DeclType DeclType::parse(const QString &declared)
{
    // Captures the leading word and the first number of "(n)" or "(n, m)": "TEXT(35)" gives TEXT
    // and 35; "DECIMAL(18,4)" keeps 18, though Numeric returns size 0.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z_]+)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?)"));
    const auto m = re.match(declared);
    const QString base = m.hasMatch() ? m.captured(1).toUpper() : QString();
    const int size = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;

    if (base == u"BOOLEAN" || base == u"BIT" || base == u"YESNO")
        return {AdoType::Boolean, 0};
    if (base == u"BYTE" || base == u"TINYINT")
        return {AdoType::UnsignedTinyInt, 0};
    if (base == u"SMALLINT" || base == u"SHORT")
        return {AdoType::SmallInt, 0};
    if (base == u"INTEGER" || base == u"INT" || base == u"LONG" || base == u"COUNTER")
        return {AdoType::Integer, 0};
    if (base == u"BIGINT")
        return {AdoType::BigInt, 0};
    if (base == u"SINGLE" || base == u"FLOAT4")
        return {AdoType::Single, 0};
    if (base == u"DOUBLE" || base == u"REAL" || base == u"FLOAT" || base == u"NUMBER")
        return {AdoType::Double, 0};
    if (base == u"CURRENCY" || base == u"MONEY")
        return {AdoType::Currency, 0};
    if (base == u"NUMERIC" || base == u"DECIMAL")
        return {AdoType::Numeric, 0};
    if (base == u"DATE" || base == u"DATETIME" || base == u"TIMESTAMP")
        return {AdoType::Date, 0};
    if (base == u"LONGTEXT" || base == u"MEMO" || base == u"CLOB")
        return {AdoType::LongVarWChar, 0};
    if (base == u"BLOB" || base == u"LONGBINARY")
        return {AdoType::LongVarBinary, 0};
    if (base == u"TEXT" || base == u"VARCHAR" || base == u"CHAR" || base == u"NVARCHAR")
        return {AdoType::VarWChar, size > 0 ? size : 255};
    // Any other word, or a declaration the pattern does not match, is read as text: "GUID" gives
    // VarWChar of 255.
    return {AdoType::VarWChar, size > 0 ? size : 255};
}

DeclType DeclType::fromStorageClass(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER: return {AdoType::Integer, 0};
    case SQLITE_FLOAT: return {AdoType::Double, 0};
    case SQLITE_BLOB: return {AdoType::LongVarBinary, 0};
    // SQLITE_TEXT and SQLITE_NULL both land here as text of 255.
    default: return {AdoType::VarWChar, 255};
    }
}

QString DeclType::affinity(const QString &declared)
{
    const QString type = declared.toUpper();
    // The order is SQLite's: "INT" wins first, so "FLOATING POINT" is INTEGER and "DATETIME" or
    // "CURRENCY", matching none, is NUMERIC.
    if (type.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (type.contains(QLatin1String("BLOB")) || type.trimmed().isEmpty())
        return QStringLiteral("BLOB");
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}
