#pragma once

#include <QString>

class QSaveFile;

// The files and folders the program makes beside the companies (backups, exports, work files, new
// companies, the company list, locks and marks) belong to every user of the office, not to the one
// who happened to make them first: each takes the group of the folder it is made in and lets write
// it whoever may write that folder (its group, or everyone), whatever this user's umask; a folder
// keeps its parent's setgid bit, so what is made in it later takes that group too. Nothing is ever
// narrowed, and a file or folder of another user is left as it is. Failures are ignored: the file
// is then as the umask made it, which is what it was before.
namespace SharedFolder {

// Makes the folder and the missing folders above it, each as its parent has it. A folder that
// exists and is this user's is given what its parent gives (a folder an older version made with
// its maker's umask). False when it cannot be made.
bool makePath(const QString &folder);

// A file or folder this user has just made, as the folder it lies in has it; fd when open.
void adopt(const QString &path);
void adopt(int fd, const QString &folder);

// FileUtil::commit of a file written whole beside the companies, which the new file replaces: the
// text of what failed, or empty. Another user's file that a sticky folder keeps its owner's is
// told as such (othersFile).
QString commit(QSaveFile &file);
// Why a file written whole beside the companies could not be opened for it, told the same way.
QString openFailure(const QSaveFile &file);

// How a databases folder lets several system users work in it. Only a folder of a group with
// setgid and without the sticky bit lets each of them take over what another left: in a sticky
// folder only a file's owner replaces or removes it, and without setgid the journal a stopped
// save leaves is of its maker's own group, which the others may not write.
enum class Setup {
    OneUser,  // no one but its owner writes it, or a share whose mount sets every mode
    Group,    // a group (or everyone) writes it, setgid, no sticky bit
    Sticky,   // others write it, sticky bit
    NoSetgid, // others write it, neither setgid nor sticky bit
};
Setup setupOf(const QString &folder);

// The sentence for the administrator about a folder of a set-up the program cannot serve (what
// fails in it and the set-up that works); empty for the set-ups it serves.
QString setupText(const QString &folder);

// The system user's name, or its number where the system knows no name for it.
QString userName(unsigned uid);

// The user whose file at path this one may not replace, rename or remove because its folder's
// sticky bit keeps it that user's; empty when that is not so.
QString keptBy(const QString &path);

// Why this user cannot replace, rename or remove the file at path: the file is another user's and
// its folder's sticky bit keeps it that user's (the reason and what to do, to follow "... nu poate
// fi scris: "); empty when that is not so.
QString othersFile(const QString &path);

// The user whose stopped save left the journal of the database at path, when this user may not
// take that journal over (write it to roll the save back, and remove it); empty when there is no
// such journal or this user may.
QString leftJournalUser(const QString &databasePath);

// What the administrator does to serve the folder: make it a group's folder with setgid.
QString remedy(const QString &folder);

}
