#include "StoredStamps.h"

#include "Database.h"
#include "ImportRows.h"
#include "Text.h"

#include <QDate>
#include <cstdio>

namespace {

// The computer name as SQLite's NOCASE compares it: ASCII letters in one case, other bytes as they are.
QByteArray nocaseKey(QByteArrayView utf8)
{
    QByteArray key = utf8.toByteArray();
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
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

// Stamps as the import writes them, all digits where numbers stand, are read from their bytes: a run
// over many unchanged files reads one per file.
std::optional<qint64> stampSeconds(const Statement& row, int dateColumn)
{
    const QByteArrayView date = row.textUtf8(dateColumn);
    const QByteArrayView time = row.textUtf8(dateColumn + 1);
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
        if (stampDay.isValid())
            return (stampDay.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hours * 3600 + minutes * 60 +
                   seconds;
    }
    return stampSeconds(row.value(dateColumn), row.value(dateColumn + 1));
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

void StoredStamps::load(DatabaseConnection& db)
{
    m_stamps.clear();
    Statement select(db, QStringLiteral("SELECT COMPUTERNAME, %1, %2, %3, %4 FROM Net")
                             .arg(QLatin1StringView(kStampColumns[0][0]), QLatin1StringView(kStampColumns[0][1]),
                                  QLatin1StringView(kStampColumns[1][0]), QLatin1StringView(kStampColumns[1][1])));
    while (select.step()) {
        Stamps& stamps = m_stamps[nocaseKey(select.textUtf8(0))];
        for (int confId = 0; confId < 2; ++confId)
            stamps.stamp[confId] = stampSeconds(select, 1 + 2 * confId);
    }
}

bool StoredStamps::isChanged(QByteArrayView computerUtf8, int confId, qint64 file, ImportTimeFrame timeFrame) const
{
    const auto found = m_stamps.constFind(nocaseKey(computerUtf8));
    return found == m_stamps.constEnd() || isChangedSince(found->stamp[confId], file, timeFrame);
}
