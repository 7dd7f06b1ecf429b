#include "HashSlots.h"

#include <gtest/gtest.h>

#include <vector>

// Items placed one by one, through the table's growth, are each found at their place, whether their
// hashes differ, all collide, or crowd the end of the table where probing wraps around.
TEST(HashSlots, FindsEveryItemThroughGrowthAndCollisions)
{
    const std::vector<quint32 (*)(quint32)> hashings = {
        [](quint32 key) { return key * 2654435761u; },
        [](quint32) { return quint32(7); },
        [](quint32 key) { return quint32(0xFFFFFFF0u + key % 16); },
    };
    for (size_t h = 0; h < hashings.size(); ++h) {
        const auto hashOf = hashings[h];
        std::vector<quint32> keys; // the items: their keys at their places
        HashSlots slots;
        for (quint32 key = 100; key < 400; ++key) {
            slots.reserve(keys.size() + 1);
            HashSlots::Slot& slot = slots.find(hashOf(key), [&](quint32 item) { return keys[item] == key; });
            ASSERT_EQ(slot.item, 0u) << h << " " << key;
            keys.push_back(key);
            slot = HashSlots::Slot{hashOf(key), quint32(keys.size())};
        }
        const HashSlots& held = slots;
        for (quint32 key = 0; key < 500; ++key) {
            const HashSlots::Slot& slot = held.find(hashOf(key), [&](quint32 item) { return keys[item] == key; });
            const bool placed = key >= 100 && key < 400;
            ASSERT_EQ(slot.item, placed ? key - 100 + 1 : 0u) << h << " " << key;
        }
        slots.removeAll();
        EXPECT_EQ(held.find(hashOf(100), [](quint32) { return true; }).item, 0u) << h;
    }
    EXPECT_EQ(HashSlots().find(1, [](quint32) { return true; }).item, 0u);
}
