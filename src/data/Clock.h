#pragma once

#include <QDate>
#include <QDateTime>

// The program's "now": the system clock, or a fixed moment that tests set.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Fixes the clock at a moment until reset() (tests only).
    static void setFixed(const QDateTime &moment);
    static void reset();
};
