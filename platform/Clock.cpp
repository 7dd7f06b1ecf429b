#include "Clock.h"

#include <atomic>
#include <limits>

namespace {
QDateTime fixedTime;
constexpr qint64 NotFixed = std::numeric_limits<qint64>::min();
// The fixed time as read by threads of their own, which must not convert local times: the C library
// rereads the time zone there on every conversion.
std::atomic<qint64> fixedMSecs{NotFixed};
} // namespace

QDateTime Clock::now()
{
    return fixedTime.isValid() ? fixedTime : QDateTime::currentDateTime();
}

qint64 Clock::msecsSinceEpoch()
{
    const qint64 fixed = fixedMSecs.load(std::memory_order_relaxed);
    return fixed != NotFixed ? fixed : QDateTime::currentMSecsSinceEpoch();
}

void Clock::setFixed(const QDateTime& time)
{
    fixedTime = time;
    fixedMSecs.store(time.isValid() ? time.toMSecsSinceEpoch() : NotFixed, std::memory_order_relaxed);
}
