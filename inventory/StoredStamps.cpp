#include "StoredStamps.h"

#include "Database.h"
#include "ImportRows.h"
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
        const QDate stampDay = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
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
    for (const auto& stamp : kStampColumns)
        columns << QLatin1StringView(stamp[0]) << QLatin1StringView(stamp[1]);
    return QStringLiteral("SELECT %1 FROM Net").arg(columns.join(u','));
}

StoredStamps::NetRow StoredStamps::netRowOf(const Statement& select)
{
    NetRow row;
    row.rowId = select.value(0).toLongLong();
    for (int confId = 0; confId < 3; ++confId)
        row.stamp[confId] = stampSeconds(select, 2 + 2 * confId);
    return row;
}

void StoredStamps::load(DatabaseConnection& db)
{
    clear();
    Statement rows(db, select());
    QVarLengthArray<char, 128> key;
    while (rows.step()) {
        const QByteArrayView name = rows.textUtf8(1);
        key.resize(name.size());
        writeNocaseKey(name, key.data());
        const quint32 hash = keyHash(key);
        Slot& slot = slotOf(key, hash);
        (slot.row == 0 ? add(slot, key, hash) : m_rows[slot.row - 1].row) = netRowOf(rows);
    }
}

void StoredStamps::clear()
{
    m_rows.clear();
    m_keys.clear();
    m_slots.clear();
}

const StoredStamps::Slot& StoredStamps::slotOf(QByteArrayView key, quint32 hash) const
{
    static const Slot none;
    if (m_slots.empty())
        return none;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.row == 0)
            return slot;
        const KeyedRow& row = m_rows[slot.row - 1];
        if (slot.hash == hash && QByteArrayView(m_keys.constData() + row.keyOffset, row.keySize) == key)
            return slot;
    }
}

StoredStamps::Slot& StoredStamps::slotOf(QByteArrayView key, quint32 hash)
{
    // Room for one more row: the table is made larger before it is two thirds full.
    if (3 * (m_rows.size() + 1) > 2 * m_slots.size()) {
        std::vector<Slot> grown(std::max<size_t>(64, 2 * m_slots.size()));
        const size_t mask = grown.size() - 1;
        for (const Slot& slot : m_slots) {
            if (slot.row == 0)
                continue;
            size_t i = slot.hash & mask;
            while (grown[i].row != 0)
                i = (i + 1) & mask;
            grown[i] = slot;
        }
        m_slots = std::move(grown);
    }
    return const_cast<Slot&>(std::as_const(*this).slotOf(key, hash));
}

StoredStamps::NetRow& StoredStamps::add(Slot& slot, QByteArrayView key, quint32 hash)
{
    m_rows.push_back(KeyedRow{{}, quint32(m_keys.size()), quint32(key.size())});
    m_keys.append(key);
    slot = Slot{hash, quint32(m_rows.size())};
    return m_rows.back().row;
}

const StoredStamps::NetRow* StoredStamps::find(QByteArrayView computerUtf8) const
{
    // Looked up for every file of a run: a name of usual length is keyed without an allocation.
    QVarLengthArray<char, 128> key(computerUtf8.size());
    writeNocaseKey(computerUtf8, key.data());
    const Slot& slot = slotOf(key, keyHash(key));
    return slot.row == 0 ? nullptr : &m_rows[slot.row - 1].row;
}

void StoredStamps::keep(QByteArrayView computerUtf8, qlonglong rowId, int confId, std::optional<qint64> stamp)
{
    const QByteArray key = nocaseKey(computerUtf8);
    const quint32 hash = keyHash(key);
    Slot& slot = slotOf(key, hash);
    NetRow& row = slot.row == 0 ? add(slot, key, hash) : m_rows[slot.row - 1].row;
    row.rowId = rowId;
    row.stamp[confId] = stamp;
}

bool StoredStamps::isChanged(QByteArrayView computerUtf8, int confId, qint64 file, ImportTimeFrame timeFrame) const
{
    const NetRow* row = find(computerUtf8);
    return !row || isChangedSince(row->stamp[confId], file, timeFrame);
}
