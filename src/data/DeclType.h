#pragma once

#include <QString>

// The old field type of a column, read from its declared type in the schema script
// ("TEXT(35)", "SMALLINT", "CURRENCY", ...). adoType uses the ADO data-type codes.
struct DeclType {
    int adoType = 202;   // adVarWChar
    int size = 0;        // characters for text; 0 when not applicable

    static DeclType parse(const QString &declared);
    // For expression columns without a declared type: from SQLite's storage class
    // (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL).
    static DeclType fromStorageClass(int sqliteType);
    // SQLite's affinity of a declared type, by its own rules: "INTEGER", "TEXT", "BLOB", "REAL" or
    // "NUMERIC". Spellings of one kind ("TEXT(35)", "VARCHAR", "LONGTEXT") have the same.
    static QString affinity(const QString &declared);
};

namespace AdoType {
enum : int {
    SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7, Boolean = 11,
    Decimal = 14, TinyInt = 16, UnsignedTinyInt = 17, BigInt = 20, Binary = 128, Char = 129,
    WChar = 130, Numeric = 131, DBDate = 133, DBTime = 134, DBTimeStamp = 135, VarChar = 200,
    LongVarChar = 201, VarWChar = 202, LongVarWChar = 203, LongVarBinary = 205
};
}
