#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;
class Connection;

// One column of a table or view as the structure upgrade and the required-field check see it.
struct ColumnInfo {
    QString name;
    QString declaredType;          // as written in the schema, e.g. "TEXT(35)", "BOOLEAN"
    int adoType = 0;               // the old field type read from declaredType (DeclType)
    int size = 0;                  // characters of a text column, else 0
    bool notNull = false;          // declared NOT NULL
    bool required = false;         // NOT NULL, or marked Required in SYS_ColumnRules
    bool allowZeroLength = false;  // from SYS_ColumnRules; false for a column without a row
    bool hasDefault = false;
    QString defaultValue;          // the DEFAULT as SQL text ("'MP'", "0"); empty without one
    int primaryKeyPosition = 0;    // 1-based position in the primary key, 0 when not part of it
    QString collation;             // "BINARY", "NOCASE", ...; empty for view columns
    bool autoIncrement = false;

    bool isPrimaryKey() const { return primaryKeyPosition > 0; }
};

// An index; automatic ones (from a PRIMARY KEY or UNIQUE clause) have no SQL.
struct IndexInfo {
    QString name;
    QString tableName;
    bool unique = false;
    bool partial = false;
    QStringList columns;           // an expression part is listed as an empty name
    QString sql;

    bool isAutomatic() const { return sql.isEmpty(); }
};

struct TriggerInfo {
    QString name;
    QString tableName;
    QString sql;
};

struct TableInfo {
    QString name;
    QString sql;
    QList<ColumnInfo> columns;     // in table order
    QList<IndexInfo> indexes;
    QList<TriggerInfo> triggers;

    const ColumnInfo *column(const QString &columnName) const;
    const IndexInfo *index(const QString &indexName) const;
    QStringList columnNames() const;
    QStringList primaryKey() const; // key columns in key order
};

struct ViewInfo {
    QString name;
    QString sql;
    QList<ColumnInfo> columns;

    const ColumnInfo *column(const QString &columnName) const;
    QStringList columnNames() const;
};

// Tables, views and triggers of one database. Names are found without regard to case.
struct DatabaseSchema {
    QList<TableInfo> tables;       // in name order, without sqlite_ and SYS_ tables
    QList<ViewInfo> views;
    QList<TriggerInfo> triggers;   // every trigger, also those listed under their table

    const TableInfo *table(const QString &name) const;
    const ViewInfo *view(const QString &name) const;
    const TriggerInfo *trigger(const QString &name) const;
    QStringList tableNames() const;
    QStringList viewNames() const;
};

// Reads the structure of a database file or of an open connection. Throws TvError when the
// database cannot be read.
namespace TableMetadata {

DatabaseSchema read(const QString &path);
DatabaseSchema read(sqlite3 *db);

// One column of a query's result and what its table's column requires of it (nothing for an
// expression).
struct ResultColumn {
    QString name;
    bool required = false;
    bool allowZeroLength = false;
};
// The result columns of the query, from the statement only prepared: no row is read.
QList<ResultColumn> resultColumns(const Connection &db, const QString &sql);

// Tables whose names start with these prefixes are the program's own bookkeeping or SQLite's.
bool isInternalTable(const QString &name);

// Whether two CREATE statements (of an index, a trigger) as SQLite keeps them define the same,
// read without regard to spacing, double quotes or letter case.
bool sameDefinition(const QString &a, const QString &b);

}
