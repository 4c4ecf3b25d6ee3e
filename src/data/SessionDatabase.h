#pragma once

#include <QString>
#include <optional>

struct sqlite3;

// The company database the session logged into, told from any other file under its name by its
// identity: the stamp written into it when the company was created (the header's application id)
// and the one each restore writes (the header's user version). While the session is bound, every
// connection to that file reads the identity before its work outside a transaction, and inside
// each transaction once its lock is held: a file of another identity (the company deleted and
// created again under its code, or restored at another workstation) is neither read nor written,
// and the user is told to log in again.
namespace SessionDatabase {

// The identity of an open database, in one read: SQL giving it as one 64-bit number.
const char *identitySql();
// The identity of the database at path, read now from its file. Throws TvError.
qint64 identityOf(const QString &path);
// The identity in the header of db's file as it is on the disk now, not as the connection's
// cache holds it: a file copied in place with the same change counter keeps the cache. Read
// under the connection's lock when it holds one. Throws TvError.
qint64 identityInFile(sqlite3 *db);
// Whether the database has no creation stamp yet (one made by an earlier version, or copied
// from the template by hand), as its file holds it now.
bool unstamped(sqlite3 *db);
// Gives a database file nobody else has open (a new company's, or one held alone through its
// mark) a creation stamp of its own, unless onlyUnstamped and it has one already; decided and
// written under the file's lock. True when it was stamped. Throws TvError.
bool stampCreation(const QString &path, bool onlyUnstamped = false);

// Binds the session to the file at path as it is now, under the company's name for the
// refusal. Throws TvError when it cannot be read.
void bind(const QString &path, const QString &company);
// No file is the session's any more (a logout, the tests between cases).
void unbind();

// What a connection to the file of that key (ConnectionData::keyOf) must find; none when it is
// not the session's file.
struct Expected {
    qint64 identity = 0;
    QString refusal;
};
std::optional<Expected> expected(const QString &key);

// The company's name when the file of that key is the session's, else "" (for messages).
QString company(const QString &key);

// What a read or write of the session is told when its file is another company's database now.
QString refusal(const QString &company);

// Gives the restore's own copy the identity it takes in the live database, whose lock the restore
// holds: the company's creation stamp, read from live, and a restore stamp of its own, so the
// restored content is another file for every workstation that read the old one.
void stampRestore(sqlite3 *copy, sqlite3 *live);
// This program restored the session's own file (path): the session goes on with the restored
// content, of the identity db now holds. Never throws.
void restoredHere(const QString &path, sqlite3 *db);

}
