#pragma once

#include <QString>

// Copies a database file through SQLite's backup API, so a source that another connection has
// open is copied consistently, and the copy appears whole or not at all.
class DatabaseCopy {
public:
    // Copies source to target. The target must not exist (an existing database is never
    // replaced: TvError 58). Throws TvError when the source cannot be read as a database or the
    // target cannot be written; a failed copy leaves no file behind.
    static void copy(const QString &source, const QString &target);
};
