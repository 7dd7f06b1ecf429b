#include "Clock.h"

namespace {
QDateTime fixedTime;
} // namespace

QDateTime Clock::now()
{
    return fixedTime.isValid() ? fixedTime : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& time)
{
    fixedTime = time;
}
