#pragma once

#include <QString>
#include <QStringList>

#include "TableMetadata.h"

struct sqlite3;

// Builds a company database from the schema script: the template "Zelmar.mdb" at build time,
// the fixture databases of the tests, the reference structure of the upgrade.
class TemplateDb {
public:
    // The file name of the template in the databases folder.
    static QString fileName() { return QStringLiteral("Zelmar.mdb"); }

    // The schema script compiled into the program.
    static QString schemaSql();

    // Writes a new database at path: the whole script and the user "admin" (type 0) with the
    // hash of adminPassword, in one transaction. The file appears complete or not at all.
    // Throws TvError when path already exists or the database cannot be written.
    static void create(const QString &path,
                       const QString &adminPassword = QStringLiteral(TOLVANIX_ADMIN_PASSWORD));

    // "table NAME" and "view NAME" (upper case) of every table and view the script makes, SQLite's own
    // tables aside: what a whole company file holds.
    static const QStringList &objectNames();

    // The tables of the script with their columns, indexes and triggers, read once.
    static const DatabaseSchema &schema();

    // Each object the script makes, as SQLite keeps it ("table", "index", "view" or "trigger",
    // its name and the SQL that makes it), in the order the script makes them; automatic
    // indexes and SQLite's own tables aside.
    struct Object {
        QString type;
        QString name;
        QString sql;
    };
    static const QList<Object> &objects();

    // The script alone (no user) into an open, empty database, inside the caller's transaction.
    static void runScript(sqlite3 *db);

    // The same into an open, empty database (an in-memory reference, for instance).
    static void build(sqlite3 *db, const QString &adminPassword = QStringLiteral(TOLVANIX_ADMIN_PASSWORD));
};
