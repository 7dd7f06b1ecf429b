#include "StoredStamps.h"

#include "Database.h"
#include "ImportRows.h"
#include "LargeAllocator.h"
#include "Text.h"

#include <QDate>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Writes the computer name as SQLite's NOCASE compares it to `key`: ASCII letters in one case, other
// bytes as they are.
void writeNocaseKey(QByteArrayView utf8, char* key)
{
    for (const char c : utf8)
        *key++ = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

QByteArray nocaseKey(QByteArrayView utf8)
{
    QByteArray key(utf8.size(), Qt::Uninitialized);
    writeNocaseKey(utf8, key.data());
    return key;
}

// Seeded as Qt's own tables are: names that collectors write cannot be chosen to collide.
quint32 keyHash(QByteArrayView key)
{
    return quint32(qHash(key, QHashSeed::globalSeed()));
}

} // namespace

qint64 ImportTimeFrame::seconds() const
{
    static constexpr qint64 unitSeconds[] = {1, 60, 3600, 86400};
    if (unit < 0 || unit > 3 || amount < 0)
        return 0;
    return unitSeconds[unit] * amount;
}

std::optional<qint64> stampSeconds(const QVariant& storedDate, const QVariant& storedTime)
{
    const QString date = storedDate.toString();
    const QString time = storedTime.toString();
    if (storedDate.isNull() || storedTime.isNull() || date.isEmpty() || time.isEmpty())
        return std::nullopt;
    const QDate day = dateWithCarry(date);
    if (!day.isValid())
        return std::nullopt;
    const qint64 secondsOfDay = qint64(text::leadingNumber(QStringView(time).mid(0, 2))) * 3600 +
                                qint64(text::leadingNumber(QStringView(time).mid(3, 2))) * 60 +
                                qint64(text::leadingNumber(QStringView(time).mid(6, 2)));
    return (day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + secondsOfDay;
}

namespace {

// Stamps as the import writes them, all digits where numbers stand, are read from their bytes: a run
// over many computers reads thousands of them.
bool digitStampSeconds(QByteArrayView date, QByteArrayView time, qint64& stamp)
{
    auto digits = [](QByteArrayView text, qsizetype from, qsizetype count, int& number) {
        number = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            number = number * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    if (date.size() >= 8 && time.size() >= 8 && digits(date, 0, 4, year) && digits(date, 4, 2, month) &&
        digits(date, 6, 2, day) && digits(time, 0, 2, hours) && digits(time, 3, 2, minutes) &&
        digits(time, 6, 2, seconds)) {
        // A month or day out of its range carries into the next; a valid date, as most are, is one step.
        const QDate stampDay = QDate::isValid(year, month, day)
                                   ? QDate(year, month, day)
                                   : QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
        if (stampDay.isValid()) {
            stamp = (stampDay.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hours * 3600 + minutes * 60 +
                    seconds;
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<qint64> stampSeconds(const Statement& row, int dateColumn)
{
    qint64 stamp = 0;
    if (digitStampSeconds(row.textUtf8(dateColumn), row.textUtf8(dateColumn + 1), stamp))
        return stamp;
    return stampSeconds(row.value(dateColumn), row.value(dateColumn + 1));
}

std::optional<qint64> stampSeconds(QByteArrayView date, QByteArrayView time)
{
    qint64 stamp = 0;
    if (digitStampSeconds(date, time, stamp))
        return stamp;
    return stampSeconds(QVariant(QString::fromUtf8(date)), QVariant(QString::fromUtf8(time)));
}

// Both are wall-clock times: compared as such, a daylight-saving change between midnight and the stamp
// cannot move either by an hour.
bool isChangedSince(std::optional<qint64> stamp, qint64 file, ImportTimeFrame timeFrame)
{
    // A file older than its stamp (restored from a backup) is a different file: import it.
    return !stamp || file >= *stamp + timeFrame.seconds() || file < *stamp;
}

QByteArray stampDate(const std::tm& time)
{
    char text[32];
    const int size =
        std::snprintf(text, sizeof(text), "%04d%02d%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday);
    return QByteArray(text, size);
}

QByteArray stampTime(const std::tm& time)
{
    char text[32];
    const int size = std::snprintf(text, sizeof(text), "%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
    return QByteArray(text, size);
}

QString StoredStamps::select()
{
    QStringList columns{QStringLiteral("rowid"), QStringLiteral("COMPUTERNAME")};
    for (const Configuration configuration : kConfigurations)
        columns << QLatin1StringView(stampColumns(configuration).date)
                << QLatin1StringView(stampColumns(configuration).time);
    return QStringLiteral("SELECT %1 FROM Net").arg(columns.join(u','));
}

StoredStamps::NetRow StoredStamps::netRowOf(const Statement& select)
{
    NetRow row;
    row.rowId = select.value(0).toLongLong();
    int dateColumn = 2;
    for (const Configuration configuration : kConfigurations) {
        // Its type before reading it converts it.
        row.stamped[configuration] = select.storage(dateColumn) != Statement::Storage::Null;
        row.stamp[configuration] = stampSeconds(select, dateColumn);
        dateColumn += 2;
    }
    return row;
}

void StoredStamps::load(DatabaseConnection& db)
{
    clear();
    // Room for about as many rows as Net has had, made at once: the first writes to thousands of rows'
    // fresh memory would otherwise cost a page fault per 4 KB, more than reading the rows.
    Statement last(db, QStringLiteral("SELECT max(rowid) FROM Net"));
    if (last.step()) {
        const auto rows = size_t(std::clamp<qlonglong>(last.value(0).toLongLong(), 0, kRowsReservedAtMost));
        m_rows.reserve(rows);
        largememory::populate(m_rows.data(), rows * sizeof(KeyedRow));
        m_keys.reserve(qsizetype(rows) * kKeyBytesReserved);
        m_byKey.reserve(rows);
    }
    Statement rows(db, select());
    QVarLengthArray<char, 128> key;
    while (rows.step()) {
        const QByteArrayView name = rows.textUtf8(1);
        key.resize(name.size());
        writeNocaseKey(name, key.data());
        rowFor(key) = netRowOf(rows);
    }
}

void StoredStamps::clear()
{
    m_rows.clear();
    m_keys.clear();
    m_byKey.clear();
}

bool StoredStamps::hasKey(quint32 row, QByteArrayView key) const
{
    return QByteArrayView(m_keys.constData() + m_rows[row].keyOffset, m_rows[row].keySize) == key;
}

StoredStamps::NetRow& StoredStamps::rowFor(QByteArrayView key)
{
    m_byKey.reserve(m_rows.size() + 1);
    const quint32 hash = keyHash(key);
    HashSlots::Slot& slot = m_byKey.find(hash, [&](quint32 row) { return hasKey(row, key); });
    if (slot.item != 0)
        return m_rows[slot.item - 1].row;
    m_rows.push_back(KeyedRow{{}, quint32(m_keys.size()), quint32(key.size())});
    m_keys.append(key);
    slot = HashSlots::Slot{hash, quint32(m_rows.size())};
    return m_rows.back().row;
}

const StoredStamps::NetRow* StoredStamps::find(QByteArrayView computerUtf8, size_t likelyPlace) const
{
    // Looked up for every file of a run: a name of usual length is keyed without an allocation.
    QVarLengthArray<char, 128> key(computerUtf8.size());
    writeNocaseKey(computerUtf8, key.data());
    // Beside the row found before, where the hash's table would be another place in memory to fetch.
    if (likelyPlace < m_rows.size() && hasKey(quint32(likelyPlace), key))
        return &m_rows[likelyPlace].row;
    const HashSlots::Slot& slot = m_byKey.find(keyHash(key), [&](quint32 row) { return hasKey(row, key); });
    return slot.item == 0 ? nullptr : &m_rows[slot.item - 1].row;
}

void StoredStamps::keep(QByteArrayView computerUtf8, qlonglong rowId, Configuration configuration,
                        std::optional<qint64> stamp)
{
    NetRow& row = rowFor(nocaseKey(computerUtf8));
    row.rowId = rowId;
    row.stamp[configuration] = stamp;
    row.stamped[configuration] = true;
}

bool StoredStamps::isChanged(QByteArrayView computerUtf8, Configuration configuration, qint64 file,
                             ImportTimeFrame timeFrame, size_t likelyPlace) const
{
    const NetRow* row = find(computerUtf8, likelyPlace);
    return !row || isChangedSince(row->stamp[configuration], file, timeFrame);
}
