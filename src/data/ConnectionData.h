#pragma once

#include <QHash>
#include <QString>
#include <sqlite3.h>

// The open database of a Connection and the depth of the transaction guards on it.
struct ConnectionData {
    sqlite3 *db = nullptr;
    QString path;
    int transactionDepth = 0;
    // Statements prepared once and kept for reuse (Statement::Reuse), by their SQL text; reset and
    // without values while they rest here.
    QHash<QString, sqlite3_stmt *> statements;
    ~ConnectionData()
    {
        for (sqlite3_stmt *s : std::as_const(statements))
            sqlite3_finalize(s);
        if (db)
            sqlite3_close_v2(db);
    }
};
