#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One column of a CREATE TABLE statement, kept as written so that a rebuilt table loses nothing
// of it (type, constraints, default, collation, checks).
struct ColumnDefinition {
    QString name;                 // unquoted
    QString text;                 // the whole definition, name included
    QString typeText;             // the declared type as written ("TEXT(35)"), "" when none
    bool inlinePrimaryKey = false;

    // The definition under another name (quoted), the rest unchanged.
    QString renamed(const QString &newName) const;
    // The definition with its PRIMARY KEY clause (and AUTOINCREMENT) removed.
    QString withoutPrimaryKey() const;
    // The PRIMARY KEY clause as written ("PRIMARY KEY AUTOINCREMENT"), "" when none.
    QString primaryKeyClause() const;
    bool isNotNull() const;
    bool hasNonNullDefault() const;
    bool hasUnique() const;
};

// A CREATE TABLE statement split into its columns, table constraints and options, so the structure
// upgrade can build the merged definition of a table that it rebuilds.
struct TableDefinition {
    QList<ColumnDefinition> columns;
    QStringList constraints;      // table constraints as written
    QString options;              // after the closing parenthesis ("WITHOUT ROWID"), trimmed

    // Throws TvError when the text is not a CREATE TABLE with a column list.
    static TableDefinition parse(const QString &createSql);

    const ColumnDefinition *column(const QString &name) const;   // case-blind
    int indexOf(const QString &name) const;                      // case-blind, -1 when absent
    bool hasTablePrimaryKey() const;
    bool withoutRowid() const;

    // CREATE TABLE "name" (columns, constraints) options
    QString toSql(const QString &tableName) const;
};

namespace SqlIdent {
// "name" with every " doubled: safe for any table, column, index or trigger name.
QString quote(const QString &identifier);
}
