/*
 * Both calls skip a closed connection, so used reports zero for it.
 */
#include "PageCache.h"

#include "Connection.h"

#include <sqlite3.h>

namespace PageCache {

void release(const Connection &connection)
{
    if (connection.isOpen())
        sqlite3_db_release_memory(connection.handle());
}

int used(const Connection &connection)
{
    // The highest figure is read but only the current one is returned.
    int now = 0, highest = 0;
    if (connection.isOpen())
        sqlite3_db_status(connection.handle(), SQLITE_DBSTATUS_CACHE_USED, &now, &highest, 0);
    return now;
}

}
