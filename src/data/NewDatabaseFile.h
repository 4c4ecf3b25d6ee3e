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

// Replaces the live database file target, which may be open elsewhere, by a file that fill builds
// under a scratch name beside it: the scratch file is made durable and renamed over target while
// an exclusive lock on target shows that no connection is in the middle of a transaction, so
// there is never a moment without a database file, and a failure leaves target as it was. While
// fill runs nobody else may commit to target (writers wait, readers go on); the rename happens
// only when nobody committed since fill began (fill runs again, up to three times, otherwise). The replaced file's header is then voided, so a
// connection that still has it open can read or write nothing more in it: it must reopen the
// name. Throws TvError 5 when this program still holds a connection to target or another one
// keeps it locked, and any error of fill.
void replace(const QString &target, const std::function<void(const QString &scratchPath)> &fill);

// Removes from the folder the scratch files (with their journals and lock files) whose writer no
// longer runs; the scratch files of running programs are kept. Never throws.
void removeLeftovers(const QString &folder);

}
