/*
 * Keeps, under one mutex, the key, expected identity and company name of the file the session is
 * bound to. It also reads and writes that file's 64-bit identity: the header's application id in
 * the high 32 bits and its user version in the low 32. bind reads the identity from disk and
 * stores it with the refusal text; expected and company answer connections only for the bound key.
 * stampCreation and stampRestore write new stamps, and restoredHere moves the stored identity to
 * what a restore in this program wrote.
 */
#include "SessionDatabase.h"

#include "Connection.h"
#include "ConnectionData.h"
#include "FileUtil.h"
#include "DataError.h"
#include "RecordsetData.h"
#include "SqliteText.h"
#include "Transaction.h"
#include "TvError.h"

#include <QRandomGenerator>

#include <limits>
#include <mutex>
#include <sqlite3.h>

namespace {

// Bound by the login on the main thread, read by the connections of every thread.
std::mutex gMutex;
// Empty while unbound; expected, company and restoredHere test for that before comparing keys.
QString gKey;
SessionDatabase::Expected gExpected;
QString gCompany;

// Falls back to path itself when FileUtil::resolvePath gives empty, so bind and restoredHere
// derive the same key from the same path.
QString keyOfPath(const QString &path)
{
    const QString found = FileUtil::resolvePath(path);
    return ConnectionData::keyOf(found.isEmpty() ? path : found);
}

// Unlike identityInFile, goes through SQL on db's connection. owner finalizes the statement on
// every path, including the throw.
qint64 readIdentity(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, SessionDatabase::identitySql(), -1, &st, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(st, sqlite3_finalize);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    if (rc != SQLITE_ROW)
        throwSqliteError(db, rc);
    return sqlite3_column_int64(st, 0);
}

}

namespace SessionDatabase {

const char *identitySql()
{
    // For example, application id 7 and user version 3 give 7 * 4294967296 + 3 = 30064771075. The
    // mask keeps a negative user version unsigned in the low half.
    return "SELECT (SELECT application_id FROM pragma_application_id) * 4294967296 "
           "+ ((SELECT user_version FROM pragma_user_version) & 4294967295)";
}

qint64 identityOf(const QString &path)
{
    return identityInFile(Connection::open(path).handle());
}

qint64 identityInFile(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    // Without an open main file with methods there is no header to read, and the error is
    // CantOpen.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        throw TvError(DataError::CantOpen, QStringLiteral("Antetul bazei de date nu poate fi citit"));
    // Through SQLite's own file: its locks stay as they are.
    unsigned char header[100] = {};
    const int rc = file->pMethods->xRead(file, header, int(sizeof header), 0);
    // A short read still counts: the header bytes not filled stay zero.
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        throw TvError(DataError::ofSqlite(rc), QStringLiteral("Antetul bazei de date nu poate fi citit: %1").arg(SqliteText::of(nullptr, rc)));
    const auto at = [&](int offset) {
        // Big-endian: bytes 00 00 01 02 at offset give 258.
        return quint32(header[offset]) << 24 | quint32(header[offset + 1]) << 16 | quint32(header[offset + 2]) << 8
               | quint32(header[offset + 3]);
    };
    // As identitySql gives it: the application id (signed) above the user version.
    return qint64(qint32(at(68))) * 4294967296LL + qint64(at(60));
}

bool unstamped(sqlite3 *db)
{
    // Only an application id of zero shifts to 0; a negative id shifts to -1 and counts as
    // stamped.
    return (identityInFile(db) >> 32) == 0;
}

bool stampCreation(const QString &path, bool onlyUnstamped)
{
    const Connection c = Connection::open(path);
    Transaction t(c);
    if (onlyUnstamped && !unstamped(c.handle()))
        return false;
    // bounded(1, max) gives 1 to 2147483646, never 0, so a stamped file never reads as unstamped
    // afterwards.
    const QByteArray sql = "PRAGMA application_id = "
                           + QByteArray::number(QRandomGenerator::global()->bounded(1, std::numeric_limits<qint32>::max()));
    if (const int rc = sqlite3_exec(c.handle(), sql.constData(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        throwSqliteError(c.handle(), rc);
    t.commit();
    return true;
}

void bind(const QString &path, const QString &company)
{
    // Unbinding first means a failing identityOf leaves the session unbound rather than bound to
    // the previous file. The file read runs outside the mutex.
    unbind();
    const qint64 identity = identityOf(path);
    const std::lock_guard lock(gMutex);
    gKey = keyOfPath(path);
    // The refusal text is built once here, not at each refused access.
    gExpected = {identity, refusal(company)};
    gCompany = company;
}

void unbind()
{
    const std::lock_guard lock(gMutex);
    gKey.clear();
    gExpected = {};
    gCompany.clear();
}

std::optional<Expected> expected(const QString &key)
{
    const std::lock_guard lock(gMutex);
    if (gKey.isEmpty() || key != gKey)
        return std::nullopt;
    return gExpected;
}

QString company(const QString &key)
{
    const std::lock_guard lock(gMutex);
    return !gKey.isEmpty() && key == gKey ? gCompany : QString();
}

QString refusal(const QString &company)
{
    return QStringLiteral("Societatea %1 a fost inlocuita la alta statie de lucru (stearsa si creata din nou sau restaurata) "
                          "de cand ati intrat in ea !\r\nNu s-a citit si nu s-a salvat nimic. "
                          "Iesiti din program si intrati din nou in societate.")
        .arg(company);
}

void stampRestore(sqlite3 *copy, sqlite3 *live)
{
    const qint64 now = identityInFile(live);
    // Only the low half of the copy is kept: the restore stamp the backup carried.
    const qint64 old = readIdentity(copy) & 0xffffffffLL;
    qint64 stamp = old;
    // Redrawn until it differs from both the backup's stamp and the live file's current one. A
    // workstation that read either sees the identity change.
    while (stamp == old || stamp == (now & 0xffffffffLL))
        stamp = QRandomGenerator::global()->bounded(1, std::numeric_limits<qint32>::max());
    // The file stays the company's: its creation stamp goes with the content, whatever the backup held.
    const QByteArray sql = "PRAGMA application_id = " + QByteArray::number(now >> 32) + "; PRAGMA user_version = " + QByteArray::number(stamp);
    if (const int rc = sqlite3_exec(copy, sql.constData(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        throwSqliteError(copy, rc);
}

void restoredHere(const QString &path, sqlite3 *db)
{
    const QString key = keyOfPath(path);
    {
        const std::lock_guard lock(gMutex);
        // The mutex is released before the query so no lock is held during SQLite work.
        if (gKey.isEmpty() || key != gKey)
            return;
    }
    // Unread, the session keeps the old identity and is told to log in again: never the reverse.
    qint64 identity = 0;
    try {
        identity = readIdentity(db);
    } catch (const std::exception &) {
        // Any read failure leaves gExpected as it was.
        return;
    }
    const std::lock_guard lock(gMutex);
    // Compared again: a bind or unbind made while reading keeps its own binding.
    if (key == gKey)
        gExpected.identity = identity;
}

}
