#pragma once

#include <QString>

// A company database that takes another file's rows and nothing else of it: made from the
// template, every table of the template takes the rows of the same table of the other file, column
// by column, each value checked against the template's column. The other file's triggers, views,
// indexes, constraints, declarations and tables of its own never come with them, nor does any of
// them run while its rows are read (a backup is a file of unknown origin).
class TemplateCopy {
public:
    // Builds target (a new file) from source, which is only read. A table source lacks keeps the
    // template's first rows, a column it lacks the template's default; each table's key counter
    // is at least source's. A value its column does not take (text in a number column, anything
    // but a date in a date column, none in a column that needs one, rows a key or a unique index
    // of the template refuses) throws TvError DataError::TypeMismatch, InvalidUseOfNull or
    // Constraint, its text naming table and column; a key counter beyond what a key takes throws
    // DataError::Overflow naming the table; a source SQLite cannot read throws its TvError.
    static void build(const QString &source, const QString &target);

    // Removes from the database at path every trigger, view and index made by a statement, so that
    // nothing of its own runs while the structure upgrade writes into it (the upgrade makes the
    // template's again).
    static void keepOnlyTables(const QString &path);
};
