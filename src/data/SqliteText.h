#pragma once

#include <QString>

struct sqlite3;

// SQLite tells its failures in English; a clerk reads them in these words instead. The names a
// message carries (a table, a column, a rule) are kept; the words around them are the program's.
namespace SqliteText {

// The Romanian text of a failure, from its extended result code and SQLite's own message.
QString of(int extendedCode, const QString &sqliteMessage);
// The same for the last failure on db; rc alone when there is no db.
QString of(sqlite3 *db, int rc);

// Whether a text is the one `of` gives for a unique index's (or the key's) refusal.
bool isUnique(const QString &text);

}
