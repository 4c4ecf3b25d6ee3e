#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// A lock held through a file of its own (the company list's lock, a scratch file's owner). The file
// takes its name only once it already names its owner (process, program, computer) and holds the
// kernel's lock on its open file description: it is written under a name of its own and then linked
// or renamed to the lock's name, which is never replaced. The kernel lets go of that lock when its
// program ends, killed or not, so a lock file whose kernel lock is free is its owner's no longer; a
// program that stalls (a loaded computer, a share that answers late, a stopped process) holds its
// lock all the while, however long. Where the share keeps kernel locks to each computer, a lock
// another computer wrote is taken over only once it has not changed for a given time, never for
// being empty.
class OwnerLock {
public:
    ~OwnerLock();
    OwnerLock(const OwnerLock &) = delete;
    OwnerLock &operator=(const OwnerLock &) = delete;

    // The lock at path, or null: *held then tells a lock held elsewhere from a file that cannot be
    // made. A lock whose owner is gone is taken over; one of another computer only when
    // otherComputerStaleMsecs > 0 and it has not changed for that long. One whose owner is gone
    // but which this user may not remove (a folder where only a file's owner or the administrator
    // removes it) is held for good: *leftBy then names the system user who made it, else it is
    // empty.
    static std::unique_ptr<OwnerLock> tryTake(const QString &path, qint64 otherComputerStaleMsecs, bool *held = nullptr,
                                              QString *leftBy = nullptr);

    // Whether the name is the name a lock file has before it is published.
    static bool isUnpublished(const QString &fileName);
    // Removes such a file whose writer stopped before publishing it (nobody holds its lock). Never
    // throws.
    static void removeUnpublished(const QString &path);

private:
    OwnerLock(const QString &path, int fd) : m_path(path), m_fd(fd) {}

    QString m_path;
    int m_fd = -1;
};
