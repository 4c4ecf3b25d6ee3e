#include "Connection.h"

#include "ConnectionData.h"
#include "DataError.h"
#include "FileUtil.h"
#include "Module1.h"
#include "RecordsetData.h"
#include "SessionDatabase.h"
#include "SqlFunctions.h"
#include "SqliteText.h"
#include "Statement.h"
#include "TvError.h"
#include "UpdatableRecordset.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Shared connections of this thread by the canonical path of their file, and by the very text
// (a path or a connection string) that found them, so a later call finds its connection without
// touching the file system.
thread_local QHash<QString, std::shared_ptr<ConnectionData>> tCache;
thread_local QHash<QString, std::shared_ptr<ConnectionData>> tByText;
// Every connection this thread opened that may still live, cached or not, by file.
thread_local QMultiHash<QString, std::weak_ptr<ConnectionData>> tOpened;

QString cacheKey(const QString &path)
{
    return ConnectionData::keyOf(path);
}

void forgetText(const std::shared_ptr<ConnectionData> &data)
{
    for (auto it = tByText.begin(); it != tByText.end();)
        it = it.value() == data ? tByText.erase(it) : std::next(it);
}

std::shared_ptr<ConnectionData> openShared(const QString &path)
{
    const QString found = FileUtil::resolvePath(path);
    if (found.isEmpty())
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: %1").arg(path));
    const QString key = cacheKey(found);
    if (auto it = tCache.find(key); it != tCache.end()) {
        // An open transaction keeps its connection; otherwise a replaced file gets a new one.
        if ((*it)->transactionDepth > 0 || !(*it)->fileReplaced())
            return *it;
        forgetText(*it);
        tCache.erase(it);
    }
    auto data = std::make_shared<ConnectionData>();
    data->path = found;
    data->key = key;
    data->db = ConnectionData::openHandle(found);
    data->watchCommits();
    tCache.insert(key, data);
    for (auto it = tOpened.find(key); it != tOpened.end() && it.key() == key;)
        it = it->expired() ? tOpened.erase(it) : std::next(it);
    tOpened.insert(key, data);
    return data;
}

}

void throwSqliteError(sqlite3 *db, int rc)
{
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString file = QString::fromUtf8(name ? name : "");
    // The file was deleted, moved or replaced under the open connection: SQLite writes nothing to it.
    if (db && sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED)
        throw TvError(DataError::ofSqlite(rc), ConnectionData::goneText(file));
    throw TvError(DataError::ofSqlite(rc), sqliteErrorMessage(db, rc));
}

namespace {

// The table whose key counter has reached SQLite's end, where SQLite answers as for a full disk.
QString fullKeyCounter(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    QString table;
    if (sqlite3_prepare_v2(db, "SELECT name FROM main.sqlite_sequence WHERE seq >= 9223372036854775807 LIMIT 1", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return table;
}

}

QString sqliteErrorMessage(sqlite3 *db, int rc)
{
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString file = QString::fromUtf8(name ? name : "");
    const QString sqliteText = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // A schema SQLite cannot read is a damaged file, whatever code it came with; the extended code
    // tells a read-only connection's refusal for a journal apart.
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const int kind = sqliteText.startsWith(QLatin1String("malformed database schema")) ? SQLITE_CORRUPT
                     : (extended & 0xff) == (rc & 0xff)                                ? extended
                                                                                        : rc;
    const QString company = file.isEmpty() ? QString() : SessionDatabase::company(ConnectionData::keyOf(file));
    if (db && (rc & 0xff) == SQLITE_FULL) {
        if (const QString table = fullKeyCounter(db); !table.isEmpty())
            return FileUtil::keyCounterText(table, file, company);
    }
    const QString message = FileUtil::databaseErrorText(kind, file, company);
    return message.isEmpty() ? SqliteText::of(db ? sqlite3_extended_errcode(db) : rc, sqliteText) : message;
}

Connection Connection::open(const QString &path)
{
    if (const auto it = tByText.constFind(path); it != tByText.constEnd()) {
        // A path named outright is checked against the disk (one stat): a file replaced since
        // gets a new connection, unless a transaction is open on the old one.
        const std::shared_ptr<ConnectionData> &data = *it;
        if (data->transactionDepth > 0 || !data->fileReplaced())
            return Connection(data);
    }
    std::shared_ptr<ConnectionData> data = openShared(path);
    tByText.insert(path, data);
    return Connection(std::move(data));
}

Connection Connection::openConnectionString(const QString &connectionString)
{
    if (const auto it = tByText.constFind(connectionString); it != tByText.constEnd())
        return Connection(*it);
    const QString path = Module1::getDataSource(connectionString);
    if (path.isEmpty())
        throw TvError(DataError::CantOpen, QStringLiteral("Sirul de conectare nu numeste baza de date (Data Source)"));
    std::shared_ptr<ConnectionData> data = openShared(path);
    tByText.insert(connectionString, data);
    return Connection(std::move(data));
}

QString Connection::makeConnectionString(const QString &path, const QString &password)
{
    // The string ends its Data Source at the first ';', so such a path would name another file.
    if (path.contains(QLatin1Char(';')))
        throw TvError(DataError::CantOpen,
                      QStringLiteral("Calea bazei de date contine caracterul ';', care nu este permis: %1. "
                                     "Mutati bazele de date intr-un folder fara ';' in nume.")
                          .arg(QDir::toNativeSeparators(path)));
    return QStringLiteral("Provider=SQLite;Data Source=%1;Mode=ReadWrite|Share Deny None;Persist Security Info=False; Database Password=%2")
        .arg(path, password.isNull() ? databasePassword() : password);
}

const char *Connection::settingsSql()
{
    // Long lists sort in memory only while the sort fits the page cache; the cache grows only as
    // far as a query needs it.
    return "PRAGMA journal_mode=DELETE; PRAGMA foreign_keys=ON; PRAGMA cache_size=-65536;";
}

QString Connection::databasePassword()
{
    return QSettings(QStringLiteral("ZELMAR"), QStringLiteral("Setari"))
        .value(QStringLiteral("DatabasePassword"), QStringLiteral("QTR2047"))
        .toString();
}

void Connection::closeAll()
{
    tByText.clear();
    tCache.clear();
}

void Connection::closeFile(const QString &path)
{
    const QString found = FileUtil::resolvePath(path);
    const auto it = tCache.find(cacheKey(found.isEmpty() ? path : found));
    if (it == tCache.end())
        return;
    forgetText(*it);
    tCache.erase(it);
}

bool Connection::inUse(const QString &path)
{
    const QString found = FileUtil::resolvePath(path);
    const QString key = cacheKey(found.isEmpty() ? path : found);
    const auto cached = tCache.constFind(key);
    bool used = false;
    for (auto it = tOpened.find(key); it != tOpened.end() && it.key() == key;) {
        const std::shared_ptr<ConnectionData> live = it->lock();
        if (!live) {
            it = tOpened.erase(it);
            continue;
        }
        // Besides `live` here, only the caches may hold it.
        long held = 1 + ((cached != tCache.constEnd() && *cached == live) ? 1 : 0);
        for (const auto &byText : std::as_const(tByText))
            held += byText == live ? 1 : 0;
        used = used || live.use_count() > held;
        ++it;
    }
    return used;
}

ConnectionData &Connection::data() const
{
    if (!d)
        throw TvError(DataError::ObjectNotSet, QStringLiteral("Conexiunea nu este deschisa"));
    return *d;
}

QString Connection::path() const
{
    return d ? d->path : QString();
}

sqlite3 *Connection::handle() const
{
    return data().db;
}

void Connection::beginWork() const
{
    // A read is checked here; a write is checked again as it commits, under its lock.
    ConnectionData &cd = data();
    if (cd.transactionDepth == 0) {
        cd.reopenIfReplaced();
        cd.checkIdentity();
    }
}

int Connection::execute(const QString &sql, const QList<Value> &params) const
{
    Statement st(*this, sql);
    st.bind(params);
    while (st.step()) {
    }
    return sqlite3_changes(handle());
}

void Connection::executeScript(const QString &sql) const
{
    beginWork();
    // A script changes the structure as a rule: no statement kept from before outlives it.
    data().dropStatements();
    char *err = nullptr;
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    data().dropStatements();
    if (rc != SQLITE_OK) {
        data().throwRefusedCommit();
        throwSqliteError(handle(), rc);
    }
}

Recordset Connection::query(const QString &sql, const QList<Value> &params) const
{
    return RecordsetLoader::makeRecordset(RecordsetLoader::load(*this, sql, params, false));
}

UpdatableRecordset Connection::queryUpdatable(const QString &sql, const QList<Value> &params) const
{
    return UpdatableRecordset(RecordsetLoader::makeRecordset(RecordsetLoader::load(*this, sql, params, true)));
}

Value Connection::scalar(const QString &sql, const QList<Value> &params) const
{
    // A read only reads: write SQL handed to it goes nowhere (Statement::Access::Read).
    Statement st(*this, sql, Statement::Reuse::Kept, Statement::Access::Read);
    st.bind(params);
    if (!st.step() || st.columnCount() == 0)
        return Value::null();
    return st.column(0);
}

int Connection::keptStatements() const
{
    return data().keptCount();
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(handle());
}

bool Connection::inTransaction() const
{
    return d && d->transactionDepth > 0;
}
