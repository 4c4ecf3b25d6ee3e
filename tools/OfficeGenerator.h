#pragma once

#include <QString>
#include <functional>

// Builds a company database of a chosen size through the business objects, as an office would
// fill it over a year: partners, article families and articles, tariffs with their fixed items,
// transfer requests and the import orders made from their lines, import orders typed directly,
// priced calculation notes with declarations and articles, invoices gathering the notes, posted,
// and some of them stornoed. The same seed gives the same office.
namespace OfficeGenerator {

struct Options {
    int invoices = 1000;
    quint32 seed = 2026;
    bool post = true;        // false: the invoices stay unposted (for measuring the posting)
    int stornoEvery = 20;    // every n-th posted invoice is stornoed; 0: none
};

// Called after each invoice with the number done and the total.
using Progress = std::function<void(int done, int total)>;

// Writes the office into a new database at path (which must not exist) and leaves the session
// (gConnectionString and the company parameters) on it. Throws TvError on failure.
void genereaza(const QString &path, const Options &options, const Progress &progress = {});

// The session values of a company database as a login loads them (connection, user, parameters).
void sesiune(const QString &path);

}
