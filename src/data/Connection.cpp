#include "Connection.h"

#include "ConnectionData.h"
#include "DataError.h"
#include "FileUtil.h"
#include "Module1.h"
#include "RecordsetData.h"
#include "SqlFunctions.h"
#include "Statement.h"
#include "TvError.h"
#include "UpdatableRecordset.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

thread_local QHash<QString, std::shared_ptr<ConnectionData>> tCache;
// Every connection this thread opened that may still live, cached or not, by file.
thread_local QMultiHash<QString, std::weak_ptr<ConnectionData>> tOpened;

QString cacheKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// True when the file the connection has open was deleted, or replaced by another file under its
// name, since it was opened (a restored or re-created database).
bool fileReplaced(sqlite3 *db)
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

}

void throwSqliteError(sqlite3 *db, int rc)
{
    const int code = rc & 0xff;
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        message = QStringLiteral("Baza de date este folosita de alt utilizator; incercati din nou peste cateva momente (%1)").arg(message);
    else if (code == SQLITE_NOTADB && db && fileReplaced(db))
        message = QStringLiteral("Baza de date a fost inlocuita intre timp (restaurata sau compactata); incercati din nou");
    throw TvError(code, message);
}

Connection Connection::open(const QString &path)
{
    const QString found = FileUtil::resolvePath(path);
    if (found.isEmpty())
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul bazei de date nu exista: %1").arg(path));
    const QString key = cacheKey(found);
    if (auto it = tCache.find(key); it != tCache.end()) {
        // An open transaction keeps its connection; otherwise a replaced file gets a new one.
        if ((*it)->transactionDepth > 0 || !fileReplaced((*it)->db))
            return Connection(*it);
        tCache.erase(it);
    }

    auto data = std::make_shared<ConnectionData>();
    data->path = found;
    const int rc = sqlite3_open_v2(found.toUtf8().constData(), &data->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = data->db ? QString::fromUtf8(sqlite3_errmsg(data->db)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw TvError(rc & 0xff, message + QStringLiteral(": ") + found);
    }
    sqlite3_busy_timeout(data->db, 5000);
    SqlFunctions::disableQuotedStrings(data->db);
    char *err = nullptr;
    const int prc = sqlite3_exec(data->db, "PRAGMA journal_mode=DELETE; PRAGMA foreign_keys=ON;", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (prc != SQLITE_OK)
        throwSqliteError(data->db, prc);
    SqlFunctions::registerAll(data->db);
    tCache.insert(key, data);
    for (auto it = tOpened.find(key); it != tOpened.end() && it.key() == key;)
        it = it->expired() ? tOpened.erase(it) : std::next(it);
    tOpened.insert(key, data);
    return Connection(data);
}

Connection Connection::openConnectionString(const QString &connectionString)
{
    const QString path = Module1::getDataSource(connectionString);
    if (path.isEmpty())
        throw TvError(DataError::CantOpen, QStringLiteral("Sirul de conectare nu numeste baza de date (Data Source)"));
    return open(path);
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

QString Connection::databasePassword()
{
    return QSettings(QStringLiteral("ZELMAR"), QStringLiteral("Setari"))
        .value(QStringLiteral("DatabasePassword"), QStringLiteral("QTR2047"))
        .toString();
}

void Connection::closeAll()
{
    tCache.clear();
}

void Connection::closeFile(const QString &path)
{
    const QString found = FileUtil::resolvePath(path);
    tCache.remove(cacheKey(found.isEmpty() ? path : found));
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
        // Besides `live` here, only the cache may hold it.
        const bool inCache = cached != tCache.constEnd() && *cached == live;
        used = used || live.use_count() > (inCache ? 2 : 1);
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
    char *err = nullptr;
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        throwSqliteError(handle(), rc);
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
    Statement st(*this, sql);
    st.bind(params);
    if (!st.step() || st.columnCount() == 0)
        return Value::null();
    return st.column(0);
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(handle());
}

bool Connection::inTransaction() const
{
    return d && d->transactionDepth > 0;
}
