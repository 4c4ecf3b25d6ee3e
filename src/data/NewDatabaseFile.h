#pragma once

#include <QString>
#include <functional>

// Writes a new database file whole or not at all: fill builds it under a scratch name beside the
// target, which is then published by a rename that never replaces a file (another workstation
// may publish under the same name at the same moment). While it is being built the scratch file
// is owned through a lock file beside it, so a program that stops in the middle leaves a file
// that the next start can tell from one still in work.
namespace NewDatabaseFile {

// A target that exists already, or appears meanwhile, is kept and the call throws TvError 58; a
// failure leaves no scratch file.
void write(const QString &target, const std::function<void(const QString &scratchPath)> &fill);

// The same under the first free name of nameOf(1), nameOf(2), ... (an empty name ends the list:
// TvError 58); fill runs once. Returns the name taken.
QString writeFirstFree(const std::function<QString(int n)> &nameOf, const std::function<void(const QString &scratchPath)> &fill);

// Gives an existing file the name target unless a file holds that name, whatever its letter case:
// never replaces one. False when the name is taken; throws TvError on another failure.
bool publishNoReplace(const QString &file, const QString &target);

// Finishes a publish of file to target that stopped between reserving the name and renaming the
// file over that reservation (a share with neither a rename that refuses an existing name nor
// hard links): when target is the reservation made for file, or its claim still empty that
// file's private reservation names, file takes the name. False, with nothing changed, when
// target is any other file. The caller makes sure the publisher no longer runs.
bool finishReservedPublish(const QString &file, const QString &target);

// Removes the private reservation a stopped publish of file left, written or not (file is going
// away, or has its name).
void forgetReservation(const QString &file);

// Runs use on a file of work in folder: a scratch name made from name (a list of the folder's
// databases never shows it), owned through its lock file while use runs and removed with its
// journal afterwards on every path; a program that stops meanwhile leaves it to removeLeftovers.
void withWorkFile(const QString &folder, const QString &name, const std::function<void(const QString &path)> &use);

// Removes from the folder the scratch files (with their journals and lock files) whose writer no
// longer runs, the names they had reserved (a claim left empty among them, and a private
// reservation left before its text was written) and the lock files of its programs that ended
// before publishing them; the scratch files of running programs are kept. Never throws.
void removeLeftovers(const QString &folder);

// The file system's calls that publish a file without replacing one, each returning 0 or -1 with
// errno: a rename that refuses an existing name and a hard link. A test replaces them to play a
// share that has neither; an empty member is the system's own.
struct PublishCalls {
    std::function<int(const char *from, const char *to)> renameNoReplace;
    std::function<int(const char *from, const char *to)> link;
};
void setPublishCalls(PublishCalls calls);

}
