#include "Clock.h"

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
