#include "LargeAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

// Arrays small and large (mapped on their own, aligned to huge pages) keep their values as they
// double and give their room back.
TEST(LargeAllocator, ArraysKeepTheirValuesThroughGrowth)
{
    for (const std::size_t count : {std::size_t(0), std::size_t(1000), std::size_t(3) << 20}) {
        std::vector<std::uint64_t, LargeAllocator<std::uint64_t>> values;
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(i * 3);
        std::vector<std::uint64_t, LargeAllocator<std::uint64_t>> expected(count);
        for (std::size_t i = 0; i < count; ++i)
            expected[i] = i * 3;
        EXPECT_EQ(values, expected) << count;
        if (values.capacity() * sizeof(std::uint64_t) >= (std::size_t(4) << 20)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::size_t(2) << 20), 0u) << count;
        }
        values = decltype(values)();
        EXPECT_EQ(values.capacity(), 0u);
    }
}
