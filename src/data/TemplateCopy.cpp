#include "TemplateCopy.h"

#include "DataError.h"
#include "DateUtil.h"
#include "DeclType.h"
#include "FileUtil.h"
#include "SqlFunctions.h"
#include "SqliteText.h"
#include "TableDefinition.h"
#include "TemplateDb.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace {

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

// A failure told in the user's words: what befell the file where it is one of the file (a schema
// SQLite cannot read is a damaged file, whatever its code), else what SQLite refused.
[[noreturn]] void fail(sqlite3 *db, int rc, const QString &path)
{
    const QString sqliteText = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    const int kind = sqliteText.startsWith(QLatin1String("malformed database schema")) ? SQLITE_CORRUPT : rc;
    const QString message = FileUtil::databaseErrorText(kind, path);
    throw TvError(DataError::ofSqlite(rc), message.isEmpty() ? SqliteText::of(db, rc) + QStringLiteral(": ") + QDir::toNativeSeparators(path) : message);
}

// SQLite's precautions for a file of unknown origin: no schema trick, and no function of ours
// called from its views or triggers.
DbPtr openGuarded(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK)
        fail(raw, rc, path);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(raw, 5000);
    SqlFunctions::disableQuotedStrings(raw);
    return db;
}

StmtPtr prepare(sqlite3 *db, const QString &sql, const QString &path)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
    StmtPtr owner(st, sqlite3_finalize);
    if (rc != SQLITE_OK)
        fail(db, rc, path);
    return owner;
}

void bindText(sqlite3_stmt *st, int i, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(st, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt *st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
}

void exec(sqlite3 *db, const QString &sql, const QString &path)
{
    const QByteArray text = sql.toUtf8();
    if (const int rc = sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(db, rc, path);
}

bool isNumber(const ColumnInfo &column)
{
    switch (DeclType::parse(column.declaredType).adoType) {
    case AdoType::SmallInt: case AdoType::Integer: case AdoType::Single: case AdoType::Double: case AdoType::Currency:
    case AdoType::Boolean: case AdoType::Decimal: case AdoType::TinyInt: case AdoType::UnsignedTinyInt:
    case AdoType::BigInt: case AdoType::Numeric:
        return true;
    default:
        return false;
    }
}

bool isDate(const ColumnInfo &column)
{
    const int type = DeclType::parse(column.declaredType).adoType;
    return type == AdoType::Date || type == AdoType::DBDate || type == AdoType::DBTimeStamp;
}

// Whether text is a date as the program writes it and reads it back: 'YYYY-MM-DD' of a day the
// calendar has, alone or with a time of day (' ' or 'T', "HH:MM", seconds, their fractions).
bool storedDate(const char *t, int n)
{
    if (n < 10 || !DateUtil::dateFromIso10(t, 10).isValid())
        return false;
    if (n == 10)
        return true;
    const auto number = [t](int at) { return t[at] >= '0' && t[at] <= '9' && t[at + 1] >= '0' && t[at + 1] <= '9' ? (t[at] - '0') * 10 + t[at + 1] - '0' : 99; };
    if (n < 16 || (t[10] != ' ' && t[10] != 'T') || t[13] != ':' || number(11) > 23 || number(14) > 59)
        return false;
    if (n == 16)
        return true;
    if (n < 19 || t[16] != ':' || number(17) > 59)
        return false;
    if (n == 19)
        return true;
    if (n == 20 || t[19] != '.')
        return false;
    return std::all_of(t + 20, t + n, [](char c) { return c >= '0' && c <= '9'; });
}

// notADate(value): 1 when the value is neither Null nor a date (storedDate). A number is none:
// every period and sort compares the column as text.
void notADate(sqlite3_context *context, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    const bool date = type == SQLITE_NULL
                      || (type == SQLITE_TEXT
                          && storedDate(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0])));
    sqlite3_result_int(context, date ? 0 : 1);
}

// What a value its column does not take is, as SQL over the column: stored after the template's
// column has converted it (a number written as text is a number by then). SQLite sorts numbers
// before text and text before blobs, so one comparison tells a value's kind: far cheaper than
// typeof(), over every value of the company.
QString unfit(const ColumnInfo &column)
{
    const QString c = SqlIdent::quote(column.name);
    if (isDate(column))
        return QStringLiteral("notADate(%1)").arg(c);
    return isNumber(column) ? QStringLiteral("%1 >= ''").arg(c)     // text, or a blob
                            : QStringLiteral("%1 >= x''").arg(c);   // a blob
}

// The tables and columns SQLite names in a constraint's message ("T.a, T.b"), as "a, b".
QString columnsNamed(const QString &message)
{
    QStringList out;
    for (const QString &part : message.section(QStringLiteral(": "), 1).split(QStringLiteral(", ")))
        out.append(part.section(QLatin1Char('.'), -1));
    return out.join(QStringLiteral(", "));
}

// A row the template's table refused while its rows came in, in the program's words.
[[noreturn]] void refusedRow(sqlite3 *db, int rc, const QString &table, const QString &path)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    switch (rc) {
    case SQLITE_CONSTRAINT_NOTNULL:
        throw TvError(DataError::InvalidUseOfNull, QStringLiteral("Tabela %1, coloana %2: randuri fara valoare, iar programul o cere completata.")
                                                      .arg(table, columnsNamed(message)));
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        throw TvError(DataError::Constraint, QStringLiteral("Tabela %1: randuri care se repeta in %2, pe care programul le cere unice.")
                                                .arg(table, columnsNamed(message)));
    case SQLITE_CONSTRAINT_CHECK:
        throw TvError(DataError::Constraint, QStringLiteral("Tabela %1: randuri pe care programul nu le primeste (%2).")
                                                .arg(table, message.section(QStringLiteral(": "), 1)));
    case SQLITE_MISMATCH:
        throw TvError(DataError::TypeMismatch, QStringLiteral("Tabela %1: o cheie care nu este un numar.").arg(table));
    default:
        fail(db, rc, path);
    }
}

// The first value of the table that its column does not take, named.
void checkValues(sqlite3 *db, const TableInfo &table, const QStringList &copied, const QString &path)
{
    QList<const ColumnInfo *> columns;
    QStringList tests;
    for (const ColumnInfo &column : table.columns) {
        if (!copied.contains(column.name, Qt::CaseInsensitive))
            continue;
        columns.append(&column);
        tests.append(unfit(column));
    }
    if (columns.isEmpty())
        return;
    // One pass over the rows finds whether any is wrong; only then is the column looked for.
    StmtPtr any = prepare(db, QStringLiteral("SELECT 1 FROM main.%1 WHERE %2 LIMIT 1").arg(SqlIdent::quote(table.name), tests.join(QStringLiteral(" OR "))),
                          path);
    const int rc = sqlite3_step(any.get());
    if (rc == SQLITE_DONE)
        return;
    if (rc != SQLITE_ROW)
        fail(db, rc, path);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        StmtPtr bad = prepare(db, QStringLiteral("SELECT CAST(%1 AS TEXT) FROM main.%2 WHERE %3 LIMIT 1")
                                      .arg(SqlIdent::quote(columns.at(i)->name), SqlIdent::quote(table.name), tests.at(i)),
                              path);
        if (sqlite3_step(bad.get()) != SQLITE_ROW)
            continue;
        if (isDate(*columns.at(i)))
            throw TvError(DataError::TypeMismatch, QStringLiteral("Tabela %1, coloana %2: valoarea \"%3\" nu este o data calendaristica.")
                                                      .arg(table.name, columns.at(i)->name, columnText(bad.get(), 0).left(40)));
        if (isNumber(*columns.at(i)))
            throw TvError(DataError::TypeMismatch, QStringLiteral("Tabela %1, coloana %2: valoarea \"%3\" nu este un numar.")
                                                      .arg(table.name, columns.at(i)->name, columnText(bad.get(), 0).left(40)));
        throw TvError(DataError::TypeMismatch, QStringLiteral("Tabela %1, coloana %2: o valoare binara, unde programul asteapta un text.")
                                                  .arg(table.name, columns.at(i)->name));
    }
}

// The columns of source's table, when source has it as a table (a view of the same name is
// never read: it would run).
QStringList sourceColumns(sqlite3 *db, const QString &table, const QString &path)
{
    StmtPtr kind = prepare(db, QStringLiteral("SELECT name FROM salvare.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"), path);
    bindText(kind.get(), 1, table);
    if (sqlite3_step(kind.get()) != SQLITE_ROW)
        return {};
    StmtPtr info = prepare(db, QStringLiteral("SELECT name FROM pragma_table_info(?1, 'salvare')"), path);
    bindText(info.get(), 1, columnText(kind.get(), 0));
    QStringList out;
    while (sqlite3_step(info.get()) == SQLITE_ROW)
        out.append(columnText(info.get(), 0));
    return out;
}

void copyTable(sqlite3 *db, const TableInfo &table, const QString &path)
{
    const QStringList has = sourceColumns(db, table.name, path);
    if (has.isEmpty())
        return;   // a table an older structure lacked: the template's first rows
    QStringList copied;
    QStringList quoted;
    for (const ColumnInfo &column : table.columns) {
        if (!has.contains(column.name, Qt::CaseInsensitive))
            continue;
        copied.append(column.name);
        quoted.append(SqlIdent::quote(column.name));
    }
    const QString name = SqlIdent::quote(table.name);
    exec(db, QStringLiteral("DELETE FROM main.%1").arg(name), path);
    const QString columns = quoted.join(QLatin1Char(','));
    StmtPtr insert = prepare(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM salvare.%1").arg(name, columns), path);
    if (const int rc = sqlite3_step(insert.get()); rc != SQLITE_DONE)
        refusedRow(db, rc, table.name, path);
    checkValues(db, table, copied, path);
}

// Each key counter at least the source's (keys it handed out and deleted since are never handed
// out again).
void carryKeyCounters(sqlite3 *db, const QString &path)
{
    StmtPtr counts = prepare(db, QStringLiteral("SELECT 1 FROM salvare.sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"), path);
    if (sqlite3_step(counts.get()) != SQLITE_ROW)
        return;
    for (const TableInfo &table : TemplateDb::schema().tables) {
        const bool counted = std::any_of(table.columns.cbegin(), table.columns.cend(), [](const ColumnInfo &c) { return c.autoIncrement; });
        if (!counted)
            continue;
        StmtPtr seen = prepare(db, QStringLiteral("SELECT max(seq) FROM salvare.sqlite_sequence WHERE name = ?1 COLLATE NOCASE "
                                                  "AND typeof(seq) = 'integer'"),
                               path);
        bindText(seen.get(), 1, table.name);
        if (sqlite3_step(seen.get()) != SQLITE_ROW || sqlite3_column_type(seen.get(), 0) == SQLITE_NULL)
            continue;
        const sqlite3_int64 seq = sqlite3_column_int64(seen.get(), 0);
        for (const char *sql : {"UPDATE main.sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2",
                                "INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 "
                                "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)"}) {
            StmtPtr raise = prepare(db, QString::fromLatin1(sql), path);
            bindText(raise.get(), 1, table.name);
            sqlite3_bind_int64(raise.get(), 2, seq);
            if (const int rc = sqlite3_step(raise.get()); rc != SQLITE_DONE)
                fail(db, rc, path);
        }
    }
}

// A key counter a key cannot follow: the program's keys are Longs, so a table whose counter (or
// largest key: the rows' own keys raised it as they came in) is beyond one would hand out no key
// a record can take, and at SQLite's own end none at all.
void refuseCountersBeyondAKey(sqlite3 *db, const QString &path)
{
    constexpr sqlite3_int64 kLargestKey = 2147483647;
    StmtPtr beyond = prepare(db, QStringLiteral("SELECT name, CAST(seq AS TEXT) FROM main.sqlite_sequence WHERE seq > ?1 LIMIT 1"), path);
    sqlite3_bind_int64(beyond.get(), 1, kLargestKey);
    if (sqlite3_step(beyond.get()) == SQLITE_ROW)
        throw TvError(DataError::Overflow, QStringLiteral("Tabela %1: contorul cheilor este %2, peste cea mai mare cheie pe care o primeste "
                                                          "programul (%3).")
                                               .arg(columnText(beyond.get(), 0), columnText(beyond.get(), 1))
                                               .arg(kLargestKey));
}

// The template's indexes, views and triggers, made once the rows are in: a unique index the
// rows break is named.
void makeTheRest(sqlite3 *db, const QString &path)
{
    for (const TemplateDb::Object &object : TemplateDb::objects()) {
        if (object.type == QLatin1String("table"))
            continue;
        const QByteArray sql = object.sql.toUtf8();
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            continue;
        if ((rc & 0xff) == SQLITE_CONSTRAINT && object.type == QLatin1String("index")) {
            for (const TableInfo &table : TemplateDb::schema().tables)
                if (const IndexInfo *index = table.index(object.name))
                    throw TvError(DataError::Constraint, QStringLiteral("Tabela %1: randuri care se repeta in %2, pe care programul le cere unice.")
                                                            .arg(table.name, index->columns.join(QStringLiteral(", "))));
        }
        fail(db, rc, path);
    }
}

}

void TemplateCopy::build(const QString &source, const QString &target)
{
    DbPtr db = openGuarded(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
    // A file of work: discarded when anything fails, made durable when it is published; built in
    // memory as far as it fits (its indexes sorted there too) and written once.
    exec(db.get(), QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA locking_mode=EXCLUSIVE; "
                                  "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY"),
         target);
    {
        // The source read-only, as a URI so that no character of its path means anything.
        QString uri = QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath()).toEncoded());
        uri += QStringLiteral("?mode=ro");
        StmtPtr attach = prepare(db.get(), QStringLiteral("ATTACH DATABASE ?1 AS salvare"), target);
        bindText(attach.get(), 1, uri);
        if (const int rc = sqlite3_step(attach.get()); rc != SQLITE_DONE)
            fail(db.get(), rc, source);
    }
    exec(db.get(), QStringLiteral("PRAGMA salvare.mmap_size=1073741824"), target);
    // The check's own function: for statements of ours only, never for a view or trigger.
    sqlite3_create_function_v2(db.get(), "notADate", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr, notADate, nullptr,
                               nullptr, nullptr);
    exec(db.get(), QStringLiteral("BEGIN"), target);
    try {
        TemplateDb::runScript(db.get());
        // The rows come into bare tables: nothing of the template runs on them, and its indexes
        // are made once, over all of them.
        QList<QPair<QString, QString>> made;
        for (const TemplateDb::Object &object : TemplateDb::objects())
            if (object.type != QLatin1String("table"))
                made.append({object.type, object.name});
        for (auto it = made.crbegin(); it != made.crend(); ++it)
            exec(db.get(), QStringLiteral("DROP %1 main.%2").arg(it->first.toUpper(), SqlIdent::quote(it->second)), target);
        for (const TableInfo &table : TemplateDb::schema().tables)
            copyTable(db.get(), table, source);
        carryKeyCounters(db.get(), source);
        refuseCountersBeyondAKey(db.get(), target);
        makeTheRest(db.get(), target);
        exec(db.get(), QStringLiteral("COMMIT"), target);
    } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec(db.get(), QStringLiteral("DETACH DATABASE salvare"), target);
}

void TemplateCopy::keepOnlyTables(const QString &path)
{
    DbPtr db = openGuarded(path, SQLITE_OPEN_READWRITE);
    QStringList drops;
    {
        StmtPtr objects = prepare(db.get(), QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                                                           "OR (type = 'index' AND sql IS NOT NULL)"),
                                  path);
        while (sqlite3_step(objects.get()) == SQLITE_ROW)
            drops.append(QStringLiteral("DROP %1 IF EXISTS %2").arg(columnText(objects.get(), 0).toUpper(), SqlIdent::quote(columnText(objects.get(), 1))));
    }
    if (drops.isEmpty())
        return;
    exec(db.get(), QStringLiteral("BEGIN IMMEDIATE"), path);
    try {
        for (const QString &drop : std::as_const(drops))
            exec(db.get(), drop, path);
        exec(db.get(), QStringLiteral("COMMIT"), path);
    } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
