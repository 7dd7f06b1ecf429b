#include "cQelImport.h"

#include <ctime>
#include <gtest/gtest.h>

// A stamp read back from a database file may hold anything; one that is no date never hides a file.
TEST(StoredStamp, StampThatIsNoDateCountsAsChanged)
{
    const QDateTime fileTime(QDate(2026, 12, 14), QTime(10, 30));
    const ImportTimeFrame frame{1, 5};
    for (const char* date : {"1e99", "9e99", "-1e9", "1e10", "0000", "abcd"})
        EXPECT_TRUE(cQelImport::IsFileChanged(QString::fromLatin1(date), QStringLiteral("10:28:00"), fileTime, frame))
            << date;
    // Within the frame after a real stamp the file counts as unchanged.
    EXPECT_FALSE(cQelImport::IsFileChanged(QStringLiteral("20261214"), QStringLiteral("10:28:00"), fileTime, frame));
}

namespace {
// Runs with the local time zone set to `zone` and puts the previous one back.
class LocalZone
{
public:
    explicit LocalZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};
} // namespace

// The stamp is the file's wall-clock time as it was stored; on a day when the clocks change it must
// not come back an hour off, or the file is imported again at every run.
TEST(StoredStamp, DaylightSavingDayKeepsTheStamp)
{
    const LocalZone zone("Europe/Berlin");
    const ImportTimeFrame frame{1, 30};
    const struct
    {
        const char* name;
        QDate day;
        QTime time;
    } cases[] = {
        {"clocks go forward", QDate(2026, 3, 29), QTime(10, 0)},
        {"clocks go back", QDate(2026, 10, 25), QTime(10, 0)},
        {"ordinary day", QDate(2026, 6, 1), QTime(10, 0)},
    };
    for (const auto& c : cases) {
        const QDateTime fileTime(c.day, c.time);
        const QString date = fileTime.toString(QStringLiteral("yyyyMMdd"));
        const QString time = fileTime.toString(QStringLiteral("hh:mm:ss"));
        EXPECT_FALSE(cQelImport::IsFileChanged(date, time, fileTime, frame)) << c.name;
        EXPECT_FALSE(cQelImport::IsFileChanged(date, time, fileTime.addSecs(29 * 60), frame)) << c.name;
        EXPECT_TRUE(cQelImport::IsFileChanged(date, time, fileTime.addSecs(30 * 60), frame)) << c.name;
        EXPECT_TRUE(cQelImport::IsFileChanged(date, time, fileTime.addSecs(-1), frame)) << c.name;
    }
}
