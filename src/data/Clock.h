#pragma once

#include <QDate>
#include <QDateTime>

// The program's "now": the system clock, or a fixed moment that tests set.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Reads the local time zone once for the whole run. Dates are local wall-clock times, and
    // without it the C library reads the zone file again for every local time it converts.
    // Call at start, before any thread.
    static void readZoneOnce();

    // Fixes the clock at a moment until reset() (tests only).
    static void setFixed(const QDateTime &moment);
    static void reset();
};
