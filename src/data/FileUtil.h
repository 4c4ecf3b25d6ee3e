#pragma once

#include <QString>

class QFileDevice;
class QSaveFile;

// File names are matched without regard to letter case (files copied from another system keep
// whatever case they had); new files are created with the canonical spelling.
namespace FileUtil {

// The full path of the file named `name` in `folder`, whatever its letter case: the exact spelling
// when it exists, else the first entry that matches case-blind; "" when there is none.
QString findFile(const QString &folder, const QString &name);

// A full path whose last component may differ in case: the existing file's path, or "" when none.
QString resolvePath(const QString &path);

// The Romanian text of a file operation's failure: the system's text of an error number, in the
// C library's words or the system's language, or one of Qt's own texts, with the names they carry;
// any other text is kept as it is.
QString errorText(const QString &systemText);
// As above; a text Qt's file gives no Romanian for is told by the kind of its failure.
QString errorText(const QFileDevice &file);
// The Romanian text of a system error number (errno).
QString errnoText(int error);

// The Romanian text of a SQLite result code about a database file (cannot open, read-only, full
// disk, I/O, not a database, busy); "" for any other code.
QString sqliteErrorText(int resultCode);

// The sentence a user is shown for a SQLite result code about a database file: what befell the
// company (named when given, else the file) and what to do; "" for any other code. Given the
// extended code, a read refused for the journal of a write left unfinished is told as that, not
// as the user's rights.
QString databaseErrorText(int resultCode, const QString &path, const QString &company = QString());
// What a user is told when a table's key counter has reached its end (SQLite then answers as for
// a full disk): the company, the table, and that the disk is not the cause.
QString keyCounterText(const QString &table, const QString &path, const QString &company = QString());

// Whether a SQLite result code is a refusal of the file itself (cannot open, read-only, access,
// I/O), which a folder that keeps files for their owners may cause.
bool fileRefused(int resultCode);

// The sentence a user is shown when a save of another user stopped in the middle and left the
// journal of the database at path, which this user may not take over (SharedFolder::
// leftJournalUser): the company (named when given, else the file), that user and what to do; ""
// when no such journal is there.
QString leftJournalText(const QString &path, const QString &company = QString());

// Renames from to to unless a file holds that name: 0, or -1 with errno (EEXIST when the name is
// taken; a file system without such a rename answers as unsupportedCall tells).
int renameNoReplace(const char *from, const char *to);
// Whether a file call's error says the file system has no such call (a share: "Operation not
// permitted").
bool unsupportedCall(int error);

// Writes out what the file still holds and commits it: "" when it stands, else the reason in
// Romanian. QSaveFile::commit forgets why its last bytes could not be written (a full disk
// became "Unknown error"), so they are flushed first, while the reason can still be read.
QString commit(QSaveFile &file);

}
