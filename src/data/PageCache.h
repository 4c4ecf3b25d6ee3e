#pragma once

class Connection;

// The pages SQLite keeps in a connection's cache. A long read (a year's report) fills it up to its
// limit, and the rows are in memory by then: what follows needs few of those pages.
namespace PageCache {

// Gives the cache's unused pages back to the program's memory.
void release(const Connection &connection);
// The bytes the cache holds now.
int used(const Connection &connection);

}
