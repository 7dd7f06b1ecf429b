#include "SqliteMemory.h"
#include "Database.h"
#include "TestFolder.h"
#include "ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Their code runs threads of its own: the ThreadSanitizer stage runs them.
THREADED_SUITE(SqliteMemory);

// The slots of SQLite's cache lines: tested here, in the import's program, so that the run under
// ThreadSanitizer takes them too.

namespace {
// The size of a cache line of 4 KB pages, near enough.
constexpr std::size_t LineBytes = 4096 + 272;

std::size_t residentPages(const void* from, const void* to)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
    if (end <= start)
        return 0;
    std::vector<unsigned char> resident((end - start) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void*>(start), end - start, resident.data()), 0);
    return std::size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char p) { return p & 1; }));
}
} // namespace

TEST(SqliteMemory, SlotsAreHandedOutOnceAndReusedOnceFree)
{
    constexpr std::size_t Count = 3000;
    sqlitememory::Slots lines(LineBytes, Count);
    std::vector<char*> taken;
    for (std::size_t i = 0; i < Count; ++i) {
        auto* slot = static_cast<char*>(lines.allocate());
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_TRUE(lines.holds(slot));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 8, 0u);
        std::memset(slot, int(i % 251), LineBytes);
        taken.push_back(slot);
    }
    EXPECT_EQ(std::set<char*>(taken.begin(), taken.end()).size(), Count);
    EXPECT_EQ(lines.allocate(), nullptr) << "the range is full";
    EXPECT_EQ(lines.inUse(), Count);
    int local = 0;
    EXPECT_FALSE(lines.holds(&local));

    // Each slot kept what was written into it: none overlaps another.
    for (std::size_t i = 0; i < Count; ++i)
        ASSERT_TRUE(std::all_of(taken[i], taken[i] + LineBytes, [&](char c) { return c == char(i % 251); })) << i;

    std::set<char*> freed;
    for (std::size_t i = 0; i < Count; i += 3) {
        lines.release(taken[i]);
        freed.insert(taken[i]);
    }
    EXPECT_EQ(lines.inUse(), Count - freed.size());
    std::set<char*> again;
    for (std::size_t i = 0; i < freed.size(); ++i)
        again.insert(static_cast<char*>(lines.allocate()));
    EXPECT_EQ(again, freed);
    EXPECT_EQ(lines.allocate(), nullptr);
}

TEST(SqliteMemory, FreedSlotsGiveTheirPagesBack)
{
    constexpr std::size_t Count = 2000;
    sqlitememory::Slots lines(LineBytes, Count);
    std::vector<char*> taken;
    for (std::size_t i = 0; i < Count; ++i) {
        taken.push_back(static_cast<char*>(lines.allocate()));
        std::memset(taken.back(), 'x', LineBytes);
    }
    const char* first = taken.front();
    const char* end = taken.back() + LineBytes;
    const std::size_t pages = residentPages(first, end);
    EXPECT_GE(pages, Count * LineBytes / std::size_t(sysconf(_SC_PAGESIZE)) - 1);

    // Every slot but the first, the last and one in the middle: the pages between them go back, but
    // for those of the lowest free slots kept.
    for (std::size_t i = 1; i + 1 < Count; ++i)
        if (i != Count / 2)
            lines.release(taken[i]);
    constexpr std::size_t Kept = 400;
    lines.giveBackFree(Kept);
    const std::size_t keptPages = Kept * LineBytes / std::size_t(sysconf(_SC_PAGESIZE));
    EXPECT_GE(residentPages(first, end), keptPages);
    EXPECT_LE(residentPages(first, end), keptPages + 8) << "of " << pages;
    EXPECT_TRUE(std::all_of(taken[Kept], taken[Kept] + LineBytes, [](char c) { return c == 'x'; }));
    lines.giveBackFree(0);
    EXPECT_LE(residentPages(first, end), 8u) << "of " << pages;
    EXPECT_EQ(lines.inUse(), 3u);
    for (const std::size_t kept : {std::size_t(0), Count / 2, Count - 1})
        EXPECT_TRUE(std::all_of(taken[kept], taken[kept] + LineBytes, [](char c) { return c == 'x'; })) << kept;

    // The slots given back serve again, lowest first.
    auto* reused = static_cast<char*>(lines.allocate());
    EXPECT_EQ(reused, taken[1]);
    std::memset(reused, 'y', LineBytes);
    EXPECT_EQ(reused[LineBytes - 1], 'y');

    // Freed at the end of those handed out, slots are handed out again in order: all but the three
    // still in use serve once more.
    lines.release(taken[Count - 1]);
    lines.giveBackFree(0);
    for (std::size_t i = 0; i + 3 < Count; ++i) {
        ASSERT_NE(lines.allocate(), nullptr) << i;
    }
    EXPECT_EQ(lines.allocate(), nullptr);
}

TEST(SqliteMemory, ThreadsNeverShareASlot)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 20000;
    sqlitememory::Slots lines(LineBytes, 64);
    std::atomic<bool> shared{false};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<char*> mine;
            for (int round = 0; round < Rounds; ++round) {
                if (mine.size() < 8) {
                    if (auto* slot = static_cast<char*>(lines.allocate())) {
                        std::memset(slot, 'a' + t, 64);
                        mine.push_back(slot);
                    }
                } else {
                    const std::size_t which = std::size_t(round) % mine.size();
                    char* slot = mine[which];
                    if (slot[0] != 'a' + t || slot[63] != 'a' + t)
                        shared = true;
                    mine[which] = mine.back();
                    mine.pop_back();
                    lines.release(slot);
                }
            }
            for (char* slot : mine)
                lines.release(slot);
        });
    }
    std::thread givingBack([&] {
        while (!done)
            lines.giveBackFree(0);
    });
    for (std::thread& thread : threads)
        thread.join();
    done = true;
    givingBack.join();
    EXPECT_FALSE(shared);
    EXPECT_EQ(lines.inUse(), 0u);
}

// A database's cache lives in the slots while it is open, and goes with it.
TEST(SqliteMemory, SqliteCacheLinesComeFromTheSlots)
{
    if (!sqlitememory::install())
        GTEST_SKIP() << "SQLite keeps its own allocator in this build";
    const std::size_t before = sqlitememory::cacheLinesInUse();
    TestFolder folder;
    Database db;
    db.create(folder.path("cache.mdb"));
    db.execute("CREATE TABLE t(a TEXT)");
    db.execute("BEGIN");
    for (int i = 0; i < 2000; ++i)
        db.execute(QStringLiteral("INSERT INTO t VALUES (printf('%.1000c', 'x'))"));
    db.execute("COMMIT");
    EXPECT_GE(sqlitememory::cacheLinesInUse(), before + 400);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE length(a) = 1000").toInt(), 2000);
    db.close();
    EXPECT_EQ(sqlitememory::cacheLinesInUse(), before);
}
