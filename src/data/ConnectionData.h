#pragma once

#include <QString>
#include <sqlite3.h>

// The open database of a Connection and the depth of the transaction guards on it.
struct ConnectionData {
    sqlite3 *db = nullptr;
    QString path;
    int transactionDepth = 0;
    ~ConnectionData()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};
