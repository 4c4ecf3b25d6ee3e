/*
 * Matches each result column of a prepared query to the table column it comes from, and copies
 * that column's required and allowZeroLength from a freshly read schema.
 */
#include "TableMetadata.h"

#include "Connection.h"
#include "Statement.h"

#include <sqlite3.h>

namespace TableMetadata {

QList<ResultColumn> resultColumns(const Connection &db, const QString &sql)
{
    const Statement st(db, sql);
    const DatabaseSchema schema = read(db.handle());
    QList<ResultColumn> columns;
    sqlite3_stmt *stmt = st.handle();
    for (int i = 0; i < st.columnCount(); ++i) {
        ResultColumn column;
        column.name = st.columnName(i);
        const char *table = sqlite3_column_table_name(stmt, i);
        const char *origin = sqlite3_column_origin_name(stmt, i);
        // An expression has no origin, and internal tables are not in the schema, so both leave
        // the flags false.
        const TableInfo *t = table && origin ? schema.table(QString::fromUtf8(table)) : nullptr;
        if (const ColumnInfo *c = t ? t->column(QString::fromUtf8(origin)) : nullptr) {
            column.required = c->required;
            column.allowZeroLength = c->allowZeroLength;
        }
        columns.append(column);
    }
    return columns;
}

}
