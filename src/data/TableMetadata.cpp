#include "TableMetadata.h"

#include "DeclType.h"
#include "RecordsetData.h"
#include "TvError.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr long kDbError = -2147467259;

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

// One prepared statement, released when it goes out of scope.
class Statement {
public:
    // A failed prepare throws from the constructor, so no Statement exists without a prepared
    // statement.
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            raise();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // Copies are deleted because two owners would both finalize the same handle.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, const QString &value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because bytes is freed as
        // soon as bind returns.
        const QByteArray bytes = value.toUtf8();
        sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    // Returns true for each row and false once the statement is done, and throws on any other
    // code. A loop over next() therefore ends only at SQLITE_DONE or by an exception.
    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            raise();
        return false;
    }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    QString text(int column) const
    {
        // A NULL value gives a null QString. The byte count is asked for after the text, so it
        // measures the converted UTF-8.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    int integer(int column) const { return sqlite3_column_int(m_stmt, column); }

private:
    // Builds its message from the connection's latest error code, so it must run right after the
    // failing call.
    [[noreturn]] void raise() const
    {
        throw TvError(kDbError, QStringLiteral("Structura bazei de date nu poate fi citita: ")
                                    + sqliteErrorMessage(m_db, sqlite3_errcode(m_db)));
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

struct Rule {
    bool required = false;
    bool allowZeroLength = false;
};

// The newline separates the names, so table "A" with column "BC" and table "AB" with column "C"
// give different keys.
QString ruleKey(const QString &table, const QString &column)
{
    return table.toLower() + QLatin1Char('\n') + column.toLower();
}

// Without a SYS_ColumnRules table (matched in any case) the map stays empty, and only NOT NULL
// then makes a column required. A later row for the same table and column replaces an earlier one.
QHash<QString, Rule> readRules(sqlite3 *db)
{
    QHash<QString, Rule> rules;
    Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'SYS_ColumnRules' COLLATE NOCASE");
    if (!exists.next())
        return rules;
    Statement st(db, "SELECT TableName, ColumnName, Required, AllowZeroLength FROM SYS_ColumnRules");
    while (st.next())
        rules.insert(ruleKey(st.text(0), st.text(1)), Rule{st.integer(2) != 0, st.integer(3) != 0});
    return rules;
}

QList<ColumnInfo> readColumns(sqlite3 *db, const QString &owner, bool isTable, const QHash<QString, Rule> &rules)
{
    QList<ColumnInfo> columns;
    Statement st(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
    st.bind(1, owner);
    const QByteArray ownerUtf8 = owner.toUtf8();
    while (st.next()) {
        ColumnInfo c;
        c.name = st.text(0);
        c.declaredType = st.text(1);
        const DeclType type = DeclType::parse(c.declaredType);
        c.adoType = type.adoType;
        // Only text columns keep the parsed size; every other type stores 0.
        c.size = type.adoType == AdoType::VarWChar ? type.size : 0;
        c.notNull = st.integer(2) != 0;
        c.hasDefault = !st.isNull(3);
        c.defaultValue = st.text(3);
        c.primaryKeyPosition = st.integer(4);
        if (isTable) {
            const char *collation = nullptr;
            int autoInc = 0;
            // Collation and autoincrement are asked of the main schema. When the call fails, the
            // column keeps an empty collation and autoIncrement stays false.
            if (sqlite3_table_column_metadata(db, "main", ownerUtf8.constData(), c.name.toUtf8().constData(), nullptr,
                                              &collation, nullptr, nullptr, &autoInc) == SQLITE_OK) {
                c.collation = QString::fromUtf8(collation);
                c.autoIncrement = autoInc != 0;
            }
            const auto rule = rules.constFind(ruleKey(owner, c.name));
            // For example, a nullable column with Required = 1 in its rule is required. A column
            // without a rule is required only if NOT NULL, and it never allows zero length.
            c.required = c.notNull || (rule != rules.cend() && rule->required);
            c.allowZeroLength = rule != rules.cend() && rule->allowZeroLength;
        } else {
            c.required = c.notNull;
        }
        columns.append(c);
    }
    return columns;
}

QList<IndexInfo> readIndexes(sqlite3 *db, const QString &table, const QHash<QString, QString> &indexSql)
{
    QList<IndexInfo> indexes;
    Statement list(db, "SELECT name, \"unique\", partial FROM pragma_index_list(?1) ORDER BY name");
    list.bind(1, table);
    while (list.next()) {
        IndexInfo ix;
        ix.name = list.text(0);
        ix.tableName = table;
        ix.unique = list.integer(1) != 0;
        ix.partial = list.integer(2) != 0;
        // Automatic indexes have no SQL in sqlite_master, so this lookup gives an empty string and
        // isAutomatic() turns true.
        ix.sql = indexSql.value(ix.name.toLower());
        // A separate statement per index lists its columns in key order. An expression part comes
        // back as NULL, which text() turns into an empty name.
        Statement cols(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
        cols.bind(1, ix.name);
        while (cols.next())
            ix.columns.append(cols.text(0));
        indexes.append(ix);
    }
    return indexes;
}

// A linear search that returns a pointer into items, valid only while the list stays unchanged.
template <typename T>
const T *findByName(const QList<T> &items, const QString &name)
{
    for (const T &item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

template <typename T>
QStringList namesOf(const QList<T> &items)
{
    QStringList names;
    for (const T &item : items)
        names.append(item.name);
    return names;
}

}

const ColumnInfo *TableInfo::column(const QString &columnName) const
{
    return findByName(columns, columnName);
}

const IndexInfo *TableInfo::index(const QString &indexName) const
{
    return findByName(indexes, indexName);
}

QStringList TableInfo::columnNames() const
{
    return namesOf(columns);
}

// Sorting by the 1-based position gives key order. For PRIMARY KEY(b, a) the result is b, a,
// whatever the table order.
QStringList TableInfo::primaryKey() const
{
    QList<const ColumnInfo *> keyColumns;
    for (const ColumnInfo &c : columns)
        if (c.isPrimaryKey())
            keyColumns.append(&c);
    std::sort(keyColumns.begin(), keyColumns.end(),
              [](const ColumnInfo *a, const ColumnInfo *b) { return a->primaryKeyPosition < b->primaryKeyPosition; });
    QStringList names;
    for (const ColumnInfo *c : keyColumns)
        names.append(c->name);
    return names;
}

const ColumnInfo *ViewInfo::column(const QString &columnName) const
{
    return findByName(columns, columnName);
}

QStringList ViewInfo::columnNames() const
{
    return namesOf(columns);
}

const TableInfo *DatabaseSchema::table(const QString &name) const
{
    return findByName(tables, name);
}

const ViewInfo *DatabaseSchema::view(const QString &name) const
{
    return findByName(views, name);
}

const TriggerInfo *DatabaseSchema::trigger(const QString &name) const
{
    return findByName(triggers, name);
}

QStringList DatabaseSchema::tableNames() const
{
    return namesOf(tables);
}

QStringList DatabaseSchema::viewNames() const
{
    return namesOf(views);
}

namespace TableMetadata {

// The prefixes match in any case, so "SQLITE_sequence" and "sys_rules" both count as internal.
bool isInternalTable(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
           || name.startsWith(QLatin1String("SYS_"), Qt::CaseInsensitive);
}

bool sameDefinition(const QString &a, const QString &b)
{
    // For example, CREATE INDEX "Ix" ON t ( a , b ) becomes create index ix on t(a,b). Whitespace
    // is collapsed, double quotes are dropped, the text is lower-cased and spaces around ( ) , are
    // removed.
    static const QRegularExpression aroundPunctuation(QStringLiteral(R"(\s*([(),])\s*)"));
    const auto plain = [](const QString &sql) {
        QString text = sql.simplified().remove(QLatin1Char('"')).toLower();
        return text.replace(aroundPunctuation, QStringLiteral("\\1"));
    };
    return plain(a) == plain(b);
}

DatabaseSchema read(sqlite3 *db)
{
    const QHash<QString, Rule> rules = readRules(db);

    QStringList tableNames;
    QList<ViewInfo> views;
    QList<TriggerInfo> triggers;
    QHash<QString, QString> indexSql;
    {
        // The block finalizes this scan before any per-table statement runs. Indexes without SQL
        // are not kept, and index SQL is keyed by lower-cased name for readIndexes.
        Statement st(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
        while (st.next()) {
            const QString type = st.text(0);
            const QString name = st.text(1);
            if (type == u"table") {
                if (!isInternalTable(name))
                    tableNames.append(name);
            } else if (type == u"view") {
                views.append(ViewInfo{name, st.text(3), {}});
            } else if (type == u"trigger") {
                triggers.append(TriggerInfo{name, st.text(2), st.text(3)});
            } else if (type == u"index" && !st.isNull(3)) {
                indexSql.insert(name.toLower(), st.text(3));
            }
        }
    }

    DatabaseSchema schema;
    schema.triggers = triggers;
    for (const QString &name : std::as_const(tableNames)) {
        TableInfo t;
        t.name = name;
        {
            Statement st(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
            st.bind(1, name);
            if (st.next())
                t.sql = st.text(0);
        }
        t.columns = readColumns(db, name, true, rules);
        t.indexes = readIndexes(db, name, indexSql);
        // Triggers are matched to their table in any case. schema.triggers still holds every one
        // of them.
        for (const TriggerInfo &tr : std::as_const(triggers))
            if (tr.tableName.compare(name, Qt::CaseInsensitive) == 0)
                t.triggers.append(tr);
        schema.tables.append(t);
    }
    for (ViewInfo &v : views)
        v.columns = readColumns(db, v.name, false, rules);
    schema.views = views;
    return schema;
}

DatabaseSchema read(const QString &path)
{
    sqlite3 *raw = nullptr;
    // The handle goes into the unique_ptr before rc is checked, because SQLite may return a handle
    // even when opening fails, and that handle must still be closed.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK)
        throw TvError(kDbError, QStringLiteral("Baza de date nu poate fi deschisa: ") + path + QStringLiteral(": ")
                                    + sqliteErrorMessage(raw, rc));
    return read(db.get());
}

}
