#include "Database.h"
#include "FileChange.h"
#include "InfoFileBuilder.h"
#include "ScriptedUi.h"
#include "StoredStamps.h"
#include "TestFolder.h"
#include "cQelImport.h"

#include <ctime>
#include <gtest/gtest.h>

// A stamp read back from a database file may hold anything; one that is no date never hides a file.
TEST(StoredStamp, StampThatIsNoDateCountsAsChanged)
{
    const QDateTime fileTime(QDate(2026, 12, 14), QTime(10, 30));
    const ImportTimeFrame frame{1, 5};
    for (const char* date : {"1e99", "9e99", "-1e9", "1e10", "0000", "abcd"})
        EXPECT_TRUE(isFileChanged(QString::fromLatin1(date), QStringLiteral("10:28:00"), fileTime, frame)) << date;
    // Within the frame after a real stamp the file counts as unchanged.
    EXPECT_FALSE(isFileChanged(QStringLiteral("20261214"), QStringLiteral("10:28:00"), fileTime, frame));
}

// Stamps are read from their digits where they are all digits, and a month or day out of its range
// carries into the next as it does when the stamp is read as text.
TEST(StoredStamp, DigitStampsReadAsTheirText)
{
    for (const char* date : {"20261214", "20240229", "20250229", "20261301", "20261232", "20260000", "20269999",
                             "00000101", "99991231", "99991301"}) {
        const std::optional<qint64> fromText =
            stampSeconds(QVariant(QString::fromLatin1(date)), QVariant(QStringLiteral("23:59:59")));
        EXPECT_EQ(stampSeconds(QByteArrayView(date), QByteArrayView("23:59:59")), fromText) << date;
    }
    EXPECT_EQ(stampSeconds(QByteArrayView("20261301"), QByteArrayView("00:00:00")),
              stampSeconds(QByteArrayView("20270101"), QByteArrayView("00:00:00")));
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
        EXPECT_FALSE(isFileChanged(date, time, fileTime, frame)) << c.name;
        EXPECT_FALSE(isFileChanged(date, time, fileTime.addSecs(29 * 60), frame)) << c.name;
        EXPECT_TRUE(isFileChanged(date, time, fileTime.addSecs(30 * 60), frame)) << c.name;
        EXPECT_TRUE(isFileChanged(date, time, fileTime.addSecs(-1), frame)) << c.name;
    }
}

// The import writes each file's time as the local clock showed it, on either side of a change of the
// clocks, and finds the file unchanged by that stamp in the next run.
TEST(StoredStamp, ImportWritesTheLocalTimeOfEachFile)
{
    const LocalZone zone("Europe/Berlin");
    const struct
    {
        const char* computer;
        QDateTime modified;
        const char* stamp;
    } cases[] = {
        {"SUMMER", QDateTime(QDate(2026, 6, 1), QTime(10, 0, 5)), "20260601 10:00:05"},
        {"WINTER", QDateTime(QDate(2026, 12, 1), QTime(23, 59, 59)), "20261201 23:59:59"},
        {"FORWARD", QDateTime(QDate(2026, 3, 29), QTime(3, 30)), "20260329 03:30:00"},
    };
    TestFolder folder;
    for (const auto& c : cases)
        folder.write(QStringLiteral("inf/%1.org").arg(c.computer),
                     InfoFileBuilder::completeComputer(c.computer).bytes(), c.modified);
    Database db;
    folder.createDatabase(db);
    for (const int run : {1, 2}) {
        cQelImport engine(db, {1, 30});
        int imported = 0;
        QObject::connect(&engine, &cQelImport::DoneSoFarUser, [&](const QString& text, double) {
            if (text == QLatin1String("Finished.."))
                ++imported;
        });
        bool cancel = false;
        ASSERT_TRUE(engine.ImportInfData(folder.path("inf"), {}, cancel));
        EXPECT_EQ(imported, run == 1 ? 6 : 0) << "run " << run;
    }
    for (const auto& c : cases)
        EXPECT_EQ(db.scalar("SELECT ORGFileDate || ' ' || ORGFileTime FROM Net WHERE COMPUTERNAME = ?", {c.computer})
                      .toString(),
                  c.stamp)
            << c.computer;
}
