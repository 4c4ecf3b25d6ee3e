#include "Clock.h"

#include <ctime>

namespace {
QDateTime gFixed;
}

QDateTime Clock::now()
{
    return gFixed.isValid() ? gFixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &moment)
{
    gFixed = moment;
}

void Clock::reset()
{
    gFixed = QDateTime();
}

void Clock::readZoneOnce()
{
    // With TZ unset the C library checks /etc/localtime on every conversion; naming the file
    // keeps the zone it read first.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    tzset();
}
