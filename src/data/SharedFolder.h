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
// text of what failed, or empty.
QString commit(QSaveFile &file);

}
