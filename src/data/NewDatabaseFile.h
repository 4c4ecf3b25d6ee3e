#pragma once

#include <QString>
#include <functional>

// Writes a new database file whole or not at all: fill builds it under a scratch name beside the
// target, which is then renamed without replacing anything. A target that exists already, or
// appears meanwhile, is kept and the call throws TvError 58; a failure leaves no scratch file.
// While it is being built the scratch file is owned through a lock file beside it, so a program
// that stops in the middle leaves a file that the next start can tell from one still in work.
namespace NewDatabaseFile {

void write(const QString &target, const std::function<void(const QString &scratchPath)> &fill);

// Removes from the folder the scratch files (with their journals and lock files) whose writer no
// longer runs; the scratch files of running programs are kept. Never throws.
void removeLeftovers(const QString &folder);

}
