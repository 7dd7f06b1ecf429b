#include "cQelImport.h"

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
