#pragma once

#include "StoredStamps.h"

#include <QDateTime>
#include <QVariant>

// Whether a file last modified at local time `fileTime` is imported again after the stamp
// `storedDate`, `storedTime`: its time as the import counts it (wall-clock seconds as if local time
// were UTC) against the stamp read as the import reads Net.
inline bool isFileChanged(const QVariant& storedDate, const QVariant& storedTime, const QDateTime& fileTime,
                          ImportTimeFrame timeFrame)
{
    const qint64 wallClock = QDateTime(fileTime.date(), fileTime.time(), Qt::UTC).toSecsSinceEpoch();
    return isChangedSince(stampSeconds(storedDate, storedTime), wallClock, timeFrame);
}
