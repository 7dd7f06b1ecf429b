#include "AheadFaulter.h"
#include "OneCpu.h"
#include "PageArray.h"
#include "TestFolder.h"

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Room for a few of the faulter's steps, filled in part, so that it faults ahead of the values and beyond them.
constexpr size_t kRoom = size_t(32) << 20;

TEST(AheadFaulter, ValuesWrittenWhilePagesAreFaultedInAheadStayAsWritten)
{
    PageArray<quint32> values;
    ASSERT_TRUE(values.reserveAddresses(kRoom));
    const quint32* room = values.data();
    constexpr quint32 kCount = (20u << 20) / sizeof(quint32);
    {
        AheadFaulter ahead({{values.roomBegin(), values.capacityBytes()}});
        EXPECT_EQ(ahead.isRunning(), QThread::idealThreadCount() >= 2);
        for (quint32 i = 0; i < kCount; ++i) {
            if (i % 1024 == 0)
                ahead.filled(0, values.sizeBytes());
            values.push_back(i * 2654435761u);
        }
    }
    EXPECT_EQ(values.data(), room) << "filled in place";
    for (quint32 i = 0; i < kCount; ++i)
        ASSERT_EQ(values[i], i * 2654435761u) << i;
}

// The array moved to a file part way: the pages ahead are the file's, some beyond its end until it grows. Every
// value stays as written, and the faulter stops when asked.
TEST(AheadFaulter, ValuesWrittenToAFileWhilePagesAreFaultedInAheadStayAsWritten)
{
    const TestFolder folder;
    PageArray<quint32> values;
    ASSERT_TRUE(values.reserveAddresses(kRoom));
    constexpr quint32 kCount = (20u << 20) / sizeof(quint32);
    {
        AheadFaulter ahead({{values.roomBegin(), values.capacityBytes()}});
        for (quint32 i = 0; i < kCount; ++i) {
            if (i == kCount / 8)
                values.moveToDisk(folder.path().toStdString());
            if (i % 1024 == 0)
                ahead.filled(0, values.sizeBytes());
            values.push_back(i * 2654435761u);
        }
    }
    EXPECT_TRUE(values.isOnDisk());
    for (quint32 i = 0; i < kCount; ++i)
        ASSERT_EQ(values[i], i * 2654435761u) << i;
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(AheadFaulter, StopsAtOnceWhereNothingIsFilled)
{
    PageArray<char> text;
    ASSERT_TRUE(text.reserveAddresses(kRoom));
    AheadFaulter ahead({{text.roomBegin(), text.capacityBytes()}});
}

TEST(AheadFaulter, StartsNoThreadWhereTheProcessMayUseOneCore)
{
    bool running = true;
    // This thread's own affinity, which the threads of the other tests keep.
    std::thread oneCore([&] {
        ASSERT_TRUE(runOnOneCpu());
        PageArray<char> text;
        ASSERT_TRUE(text.reserveAddresses(kRoom));
        running = AheadFaulter({{text.roomBegin(), text.capacityBytes()}}).isRunning();
    });
    oneCore.join();
    EXPECT_FALSE(running);
}

} // namespace
