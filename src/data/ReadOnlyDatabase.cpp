/*
 * Opens one SQLite file on a handle of its own, read-only unless a journal is to be rolled back,
 * and on destruction removes the WAL side files that opening left behind. The constructor notes
 * which side files already existed, hotJournal, scalar and schema all use the one handle, and the
 * destructor closes it before it removes files.
 */
#include "ReadOnlyDatabase.h"

#include "RecordsetData.h"
#include "SqlFunctions.h"
#include "TvError.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

void ReadOnlyDatabase::Closer::operator()(sqlite3 *db) const
{
    sqlite3_close_v2(db);
}

ReadOnlyDatabase::ReadOnlyDatabase(const QString &path, Journal journal)
    : m_path(QFileInfo(path).absoluteFilePath())
{
    // A file in WAL mode gets its index files made beside it even when read: they go with it.
    m_walBefore = QFileInfo::exists(m_path + QStringLiteral("-wal"));
    m_shmBefore = QFileInfo::exists(m_path + QStringLiteral("-shm"));
    // Rolling a journal back needs write access, so a file this user cannot write is opened
    // read-only even when RollBack is asked.
    const bool rollBack = journal == Journal::RollBack && QFileInfo(m_path).isWritable();
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &raw, rollBack ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                                   nullptr);
    // The handle is owned before rc is checked, so a failed open is still closed as the throw
    // unwinds.
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        throwSqliteError(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    // Waits up to five seconds for another connection's lock before a statement reports busy.
    sqlite3_busy_timeout(raw, 5000);
    SqlFunctions::disableQuotedStrings(raw);
    // The rollback of a journal is SQLite's own, at the first read; no statement writes.
    if (rollBack)
        sqlite3_exec(raw, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
}

ReadOnlyDatabase::~ReadOnlyDatabase()
{
    // Closed first, so that SQLite no longer holds the side files when they are removed.
    m_db.reset();
    if (!m_shmBefore)
        QFile::remove(m_path + QStringLiteral("-shm"));
    // A wal file that existed already is kept, and one this open made is removed only when it is
    // empty.
    if (!m_walBefore && QFileInfo(m_path + QStringLiteral("-wal")).size() == 0)
        QFile::remove(m_path + QStringLiteral("-wal"));
}

bool ReadOnlyDatabase::hotJournal()
{
    const int rc = sqlite3_exec(m_db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // A read-only open answers SQLITE_READONLY_ROLLBACK to any read while a hot journal stands
    // beside the file; any other result, success included, means there is none.
    return rc == SQLITE_READONLY_ROLLBACK;
}

Value ReadOnlyDatabase::scalar(const QString &sql, const QList<Value> &params)
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db.get(), text.constData(), int(text.size()), &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, sqlite3_finalize);
    if (rc != SQLITE_OK)
        throwSqliteError(m_db.get(), rc);
    for (int i = 0; i < params.size(); ++i)
        sqliteBindValue(raw, i + 1, params.at(i));
    rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE)
        return Value::null();
    if (rc != SQLITE_ROW)
        throwSqliteError(m_db.get(), rc);
    return sqliteColumnValue(raw, 0, 0);
}

DatabaseSchema ReadOnlyDatabase::schema()
{
    return TableMetadata::read(m_db.get());
}
