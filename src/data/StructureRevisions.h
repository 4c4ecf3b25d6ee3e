#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What each structure revision of the company database added, oldest first. The structure upgrade
// brings a file of any older revision to the template; what every file of an older revision holds
// is the template less what the later revisions added. A new revision that adds a table or a
// column adds its line to `all()`.
namespace StructureRevisions {

struct Revision {
    int number;
    // "TABLE" for a table (its columns with it), "TABLE.COLUMN" for a column. A column whose kind
    // a revision changed is listed there too: an older file is not asked its new kind.
    QStringList added;
};

const QList<Revision> &all();

// Whether every file stamped `version` holds the table, or the table's column when one is named;
// names without regard to case. No version: an unstamped file, older than every revision.
bool alwaysHad(std::optional<int> version, const QString &table, const QString &column = QString());

}
