#pragma once

#include <QDateTime>

// Today's date and time; tests fix it so that dates in their results are repeatable.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // The same time in milliseconds since the epoch, without a time zone; for any thread.
    static qint64 msecsSinceEpoch();
    // A null time brings the real clock back.
    static void setFixed(const QDateTime& time);
};
