#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QVariant>
#include <ctime>
#include <optional>

class DatabaseConnection;
class Statement;

// Import time frame: a file is imported again only when its time lies outside the frame after the
// stamp its previous import left in Net.
struct ImportTimeFrame
{
    int unit = 1;   // ImportTime: 0 seconds, 1 minutes, 2 hours, 3 days
    int amount = 0; // ImportTimeNum

    // The frame's length; 0 for a unit outside seconds to days or a negative amount.
    qint64 seconds() const;
};

// The stamp columns of Net by configuration id: date, then time.
inline constexpr const char* kStampColumns[3][2] = {
    {"ORGFileDate", "ORGFileTime"},
    {"INFFileDate", "INFFileTime"},
    {"PNFFileDate", "PNFFileTime"},
};

// A stored stamp as wall-clock seconds (counted as if local time were UTC); none when it is empty or
// no date, which never hides a file.
std::optional<qint64> stampSeconds(const QVariant& storedDate, const QVariant& storedTime);
// The same for the stamp in columns `dateColumn` and `dateColumn` + 1 of a row.
std::optional<qint64> stampSeconds(const Statement& row, int dateColumn);

// Whether a file of wall-clock time `file` lies outside the time frame after its stamp.
bool isChangedSince(std::optional<qint64> stamp, qint64 file, ImportTimeFrame timeFrame);

// A file time as a stamp column holds it: "yyyymmdd" for the date, "hh:mm:ss" for the time.
QByteArray stampDate(const std::tm& time);
QByteArray stampTime(const std::tm& time);

// The stamps the configuration files of every computer left in Net as a run began, read once: so the
// run judges an unchanged file without asking the database.
class StoredStamps
{
public:
    // Reads the stamps of every computer.
    void load(DatabaseConnection& db);
    void clear() { m_stamps.clear(); }
    // Whether a configuration file of the computer `computerUtf8`, of wall-clock time `file`, is to be
    // imported by these stamps.
    bool isChanged(QByteArrayView computerUtf8, int confId, qint64 file, ImportTimeFrame timeFrame) const;

private:
    struct Stamps
    {
        std::optional<qint64> stamp[2]; // by configuration id
    };
    QHash<QByteArray, Stamps> m_stamps; // by the computer name in UTF-8, ASCII letters lower case
};
