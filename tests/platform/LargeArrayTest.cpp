#include "LargeArray.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/mman.h>

namespace {

// The value at `index` in the tests' arrays.
std::uint64_t valueAt(std::size_t index)
{
    return index * 3 + 1;
}

void expectValues(const LargeArray<std::uint64_t>& values, std::size_t count)
{
    ASSERT_EQ(values.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        if (values[i] != valueAt(i))
            FAIL() << "value " << i << " of " << count << ": " << values[i];
}

// Whether one line of the process's memory map holds all of [start, start + bytes).
bool isOneMapping(const void* start, std::size_t bytes)
{
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &from, &to) == 2 && from <= first && first < to)
            return first + bytes <= to;
    }
    return false;
}

} // namespace

// Arrays small and large (mapped on their own, aligned to huge pages, remapped as they grow) keep
// their values through many doublings and give their room back.
TEST(LargeArray, KeepsItsValuesThroughGrowth)
{
    for (const std::size_t count : {std::size_t(0), std::size_t(1000), std::size_t(3) << 20}) {
        LargeArray<std::uint64_t> values;
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(valueAt(i));
        expectValues(values, count);
        if (values.capacity() * sizeof(std::uint64_t) >= (std::size_t(4) << 20)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::size_t(2) << 20), 0u) << count;
        }
        values = LargeArray<std::uint64_t>();
        EXPECT_EQ(values.capacity(), 0u);
    }
}

// A large array's memory is one mapping from the moment it leaves the heap: the system remaps a
// range only within one mapping, so a split one would be copied as it grows.
TEST(LargeArray, IsOneMappingAsItGrows)
{
    LargeArray<std::uint64_t> values;
    const std::size_t large = (std::size_t(4) << 20) / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < 4 * large; ++i) {
        values.push_back(valueAt(i));
        if (values.size() == values.capacity() && values.capacity() >= large) {
            ASSERT_TRUE(isOneMapping(values.data(), values.capacity() * sizeof(std::uint64_t))) << values.size();
        }
    }
    expectValues(values, 4 * large);
}

// A large array whose following addresses are taken moves its pages elsewhere as it grows, aligned
// as before, and keeps every value.
TEST(LargeArray, KeepsItsValuesWhenItsPagesMove)
{
    LargeArray<std::uint64_t> values;
    const std::size_t large = (std::size_t(4) << 20) / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < large; ++i)
        values.push_back(valueAt(i));
    const auto end = reinterpret_cast<std::uintptr_t>(values.data()) + values.capacity() * sizeof(std::uint64_t);
    // Take the addresses right after the array.
    void* blocker =
        mmap(reinterpret_cast<void*>(end), 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    const bool blocked = blocker == reinterpret_cast<void*>(end);
    const std::uint64_t* before = values.data();
    for (std::size_t i = large; i < 3 * large; ++i)
        values.push_back(valueAt(i));
    if (blocked) {
        EXPECT_NE(values.data(), before);
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::size_t(2) << 20), 0u);
    expectValues(values, 3 * large);
    if (blocker != MAP_FAILED)
        munmap(blocker, 4096);
}

// Reserving, resizing and appending after a resize keep the values and fill the new ones.
TEST(LargeArray, ResizeAndReserveKeepTheValues)
{
    LargeArray<std::uint64_t> values(3);
    EXPECT_EQ(values[0] + values[1] + values[2], 0u);
    for (std::size_t i = 0; i < 3; ++i)
        values[i] = valueAt(i);
    values.reserve(std::size_t(1) << 20);
    EXPECT_EQ(values.capacity(), std::size_t(1) << 20);
    values.resize(std::size_t(3) << 20, 7);
    EXPECT_EQ(values[2], valueAt(2));
    EXPECT_EQ(values[3], 7u);
    EXPECT_EQ(values[(std::size_t(3) << 20) - 1], 7u);
    values.resize(2);
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1], valueAt(1));
    // Appending goes on after a resize, through room mapped ahead of it.
    for (std::size_t i = 2; i < (std::size_t(1) << 20); ++i)
        values.push_back(valueAt(i));
    expectValues(values, std::size_t(1) << 20);
}
