#pragma once

#include <QString>
#include <functional>

// Copies, compacts and restores database files that other workstations may have open. A copy is
// made consistently and appears whole or not at all (the file's bytes under a read transaction in
// the rollback journal mode, SQLite's backup API in any other). The company's file itself is
// never renamed, replaced or deleted: compaction and restore write into it through SQLite, under
// its locks and journal, so every connection sees the old content or the new one, whole, and a
// stop at any point leaves one of them.
class DatabaseCopy {
public:
    // Names tried in turn for a new file; an empty name ends the list.
    using Names = std::function<QString(int n)>;
    // Runs on the restore's own copy of the chosen file before the live database is locked: checks
    // it (throws to refuse), may bring it to the program's structure, and builds at `written` (a
    // work file not made yet) what the restore writes in its place.
    using Prepare = std::function<void(const QString &copy, const QString &written)>;

    // Copies source to target. The target must not exist (an existing database is never
    // replaced: TvError 58). Throws TvError when the source cannot be read as a database or the
    // target cannot be written; a failed copy leaves no file behind.
    static void copy(const QString &source, const QString &target);
    // The same under the first name of `names` that is free when the copy is published; returns it.
    static QString copyToFirstFree(const QString &source, const Names &names);

    // Rewrites the live database without its free pages, in place (VACUUM). TvError 5 when this
    // program still holds a connection to it, or another one keeps it locked through about ten
    // seconds of short attempts (between them the others' reads and writes go on).
    static void compact(const QString &path);

    // Writes the content of source into the live database (the backup API), from a copy of its
    // own that `prepare` has seen, or what `prepare` built from it: a source changed or emptied
    // meanwhile is never written, and a copy without a page never. When `before` is given, the live database is first copied under
    // the first free of those names, under the same lock, so the copy holds everything the
    // restore overwrites; returns that copy's name. Each table's key counter ends as the larger of
    // the live database's and the source's, so no key is handed out twice. The restored content
    // keeps the company's creation stamp and gets a new restore stamp (SessionDatabase): a
    // session logged into the old content is refused
    // from then on, the one restoring goes on with the new. TvError 5 as for
    // compact. Its work copies are made in workFolder (the live file's folder when empty) and
    // removed on every path.
    static QString restore(const QString &path, const QString &source, const Names &before = {}, const Prepare &prepare = {},
                           const QString &workFolder = {});

    // Whether the file's header lets SQLite read the database but not write it (a write version
    // above the two it knows, as a later format would have).
    static bool readOnlyHeader(const QString &path);

private:
    // The restore proper, from its own checked copy; scratchCurrent takes the live file's bytes
    // when no backup is made.
    static QString restoreFrom(const QString &own, const QString &live, const QString &source, const Names &before,
                               const QString &scratchCurrent);
    // The source as it stands into copy, in the rollback journal mode: through SQLite under its
    // read lock where it reads as a database, else its bytes and those of a journal beside it.
    static void ownCopy(const QString &source, const QString &copy);
    // The scratch file becomes target: failures to write it name target.
    static bool copyBytes(const QString &source, const QString &scratch, const QString &target);
    static void backupInto(const QString &source, const QString &scratch, const QString &target);
};
