#pragma once

#include <QByteArrayView>
#include <QString>
#include <array>

// The dates of the collectors' device entries (driver and system board dates), as the database holds
// them: "yyyymmdd".

// A device date as "yyyymmdd", written into `date`: empty for an empty value, "19800101" for one that
// is no date.
QByteArrayView deviceDate(QByteArrayView value, std::array<char, 8>& date);
// The same on a text.
QString deviceDate(const QString& value);
