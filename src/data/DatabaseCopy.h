#pragma once

#include <QString>
#include <functional>

// Copies a database file consistently while other connections may have it open, and the copy
// appears whole or not at all: the file's bytes under a read transaction in the rollback journal
// mode, SQLite's backup API in any other.
class DatabaseCopy {
public:
    // Copies source to target. The target must not exist (an existing database is never
    // replaced: TvError 58). Throws TvError when the source cannot be read as a database or the
    // target cannot be written; a failed copy leaves no file behind.
    static void copy(const QString &source, const QString &target);

    // Rewrites the live database without its free pages (VACUUM INTO a scratch file, then an
    // atomic swap: see NewDatabaseFile::replace, whose refusals it shares).
    static void compact(const QString &path);

    // Replaces the live database by a copy of source, atomically (NewDatabaseFile::replace).
    // beforeCopy runs first on each attempt, while nobody can commit unseen, so a copy of the old
    // file that it makes holds everything the swap throws away.
    static void replaceWith(const QString &path, const QString &source, const std::function<void()> &beforeCopy = {});

private:
    // The scratch file becomes target: failures to write it name target.
    static bool copyBytes(const QString &source, const QString &scratch, const QString &target);
    static void backupInto(const QString &source, const QString &scratch, const QString &target);
};
