#pragma once

#include "Configuration.h"
#include "HashSlots.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <ctime>
#include <optional>
#include <vector>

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

// The stamp columns of Net of a configuration's file.
struct StampColumns
{
    const char* date;
    const char* time;
};
constexpr StampColumns stampColumns(Configuration configuration)
{
    constexpr StampColumns columns[] = {
        {"ORGFileDate", "ORGFileTime"}, {"INFFileDate", "INFFileTime"}, {"PNFFileDate", "PNFFileTime"}};
    return columns[storedId(configuration)];
}
inline constexpr Configuration kConfigurations[] = {Configuration::Original, Configuration::Current,
                                                    Configuration::Personal};

// A stored stamp as wall-clock seconds (counted as if local time were UTC); none when it is empty or
// no date, which never hides a file.
std::optional<qint64> stampSeconds(const QVariant& storedDate, const QVariant& storedTime);
// The same for the stamp in columns `dateColumn` and `dateColumn` + 1 of a row.
std::optional<qint64> stampSeconds(const Statement& row, int dateColumn);
// The same for a stamp as written, in UTF-8.
std::optional<qint64> stampSeconds(QByteArrayView date, QByteArrayView time);

// Whether a file of wall-clock time `file` lies outside the time frame after its stamp.
bool isChangedSince(std::optional<qint64> stamp, qint64 file, ImportTimeFrame timeFrame);

// A file time as a stamp column holds it: "yyyymmdd" for the date, "hh:mm:ss" for the time.
QByteArray stampDate(const std::tm& time);
QByteArray stampTime(const std::tm& time);

// The stamps that the files of every computer left in Net, with the row that holds them: read once
// per run, so that the run judges an unchanged file without asking the database for it.
class StoredStamps
{
public:
    // A computer's row of Net and the stamps of its configurations' files.
    struct NetRow
    {
        qlonglong rowId = 0;
        ByConfiguration<std::optional<qint64>> stamp;
        // Whether the configuration's stamp column holds anything: written by an import.
        ByConfiguration<bool> stamped;
    };

    // The select of the rows: rowid, COMPUTERNAME, then each configuration's stamp, date and time.
    static QString select();
    // The row that select() stepped to.
    static NetRow netRowOf(const Statement& select);

    // Reads the rows of every computer.
    void load(DatabaseConnection& db);
    void clear();
    bool isEmpty() const { return m_rows.empty(); }
    // The row of the computer `computerUtf8`, as SQLite's NOCASE compares names; nullptr when Net holds none.
    // The row at `likelyPlace` in the order read is looked at first: Net's rows mostly stand in the
    // order of the files that made them, which a run goes through in the same order.
    const NetRow* find(QByteArrayView computerUtf8, size_t likelyPlace = NoLikelyPlace) const;
    // Keeps what writing a configuration's stamp into the computer's row (made or found) left.
    void keep(QByteArrayView computerUtf8, qlonglong rowId, Configuration configuration, std::optional<qint64> stamp);
    // Whether a configuration file of the computer, of wall-clock time `file`, is to be imported.
    bool isChanged(QByteArrayView computerUtf8, Configuration configuration, qint64 file, ImportTimeFrame timeFrame,
                   size_t likelyPlace = NoLikelyPlace) const;
    static constexpr size_t NoLikelyPlace = SIZE_MAX;

private:
    // A computer's row and its name in m_keys: in UTF-8, ASCII letters lower case.
    struct KeyedRow
    {
        NetRow row;
        quint32 keyOffset = 0;
        quint32 keySize = 0;
    };
    // Whether the row at `row` is keyed `key`.
    bool hasKey(quint32 row, QByteArrayView key) const;
    // The row keyed `key`, made when it is not held yet.
    NetRow& rowFor(QByteArrayView key);

    // The rows a load makes room for at most, however large Net's last row id: more grow as usual.
    static constexpr qlonglong kRowsReservedAtMost = 1 << 16;
    // The bytes of a name a load reserves for each row: computer names are short.
    static constexpr qsizetype kKeyBytesReserved = 16;

    // Thousands of computers are held in three arrays, not an allocation each.
    std::vector<KeyedRow> m_rows;
    QByteArray m_keys;
    HashSlots m_byKey;
};
