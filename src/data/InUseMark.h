#pragma once

#include <QString>
#include <memory>

// A company's database in use: each workstation logged into the company holds a shared lock on a
// small file beside the database (".<file>.folosit") for as long as it is logged in, and a step that
// removes or replaces the database (a delete, a restore) or renames the company first takes that
// lock alone. The lock is the kernel's, on the open file description (not a POSIX lock of the
// database file, which SQLite's own closes of that file would drop), so it ends with the program
// that held it, also when it is killed.
//
// The mark file takes the database's own permissions (and, made by the administrator, its owner),
// so every user who may open the company may mark it; a user who may only read the mark holds it
// shared through a descriptor opened for reading. A mark that cannot be made or locked throws a
// TvError numbered kErrorNumber whose text says, in the user's words, which file, why and what
// to do.
class InUseMark {
public:
    ~InUseMark();
    InUseMark(const InUseMark &) = delete;
    InUseMark &operator=(const InUseMark &) = delete;

    // The mark file of a database (its name as found on the disk, whatever the letter case).
    static QString markPath(const QString &databasePath);

    static constexpr long kErrorNumber = 75;
    // How long a login or a step waits for another's brief hold: every wait for a company's
    // database alone (its mark, SQLite's lock on it) is this long.
    static constexpr int kWaitMs = 3000;

    // This workstation's mark while it is logged in; a previous one goes. False when the company
    // is being deleted, restored or renamed at another workstation (after a short wait). In a
    // folder the user may not write, where no mark can be made, the session goes on unmarked, as
    // it read such a company before marks. Throws TvError when the mark cannot be opened or locked.
    static bool holdForSession(const QString &databasePath);
    // Ends the session's mark, and removes the mark file when nobody else holds it. A program
    // that ends normally does it too.
    static void releaseSession();

    // The database to this step alone: null when another workstation holds its mark (after a
    // short wait: a start's clean-up or another step holds it alone for a moment). The session's
    // own mark counts as another's unless sessionIsOwner (a restore or a rename done from the
    // session logged into the company). While held, nobody logs into the company; when it ends
    // the mark file goes (the session's own mark is shared again instead). Throws TvError when
    // the mark cannot be made or locked alone (no right to write it or its folder).
    static std::unique_ptr<InUseMark> takeAlone(const QString &databasePath, bool sessionIsOwner, int waitMs = kWaitMs);

    // Removes a mark file that nobody holds (one a killed program left). Never throws.
    static void removeUnused(const QString &markFile);
    // Whether the name is the name of a mark file.
    static bool isMarkFile(const QString &fileName);

private:
    InUseMark() = default;
    // Opens the mark file and locks it, shared or alone; the file that still bears the name.
    // -1 when the lock is held elsewhere; -2 when, shared, no mark can be made in the folder.
    // opened tells whether the descriptor may write.
    static int lockAt(const QString &path, bool alone, bool *opened = nullptr);

    QString m_path;
    int m_fd = -1;
    // The session's descriptor, locked alone for this step and shared again afterwards.
    bool m_sessions = false;
};
