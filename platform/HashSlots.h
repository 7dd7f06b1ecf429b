#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// The places of items held in an array of their own (names of a folder, rows of a table), found by
// a hash of their key: a power of two of 8-byte slots, at most two thirds full, probed in turn. Thousands
// of items cost no allocation each and no copy of their keys.
class HashSlots
{
public:
    struct Slot
    {
        quint32 hash = 0;
        quint32 item = 0; // the item's place plus one; 0 where none stands
    };

    // The slot of the item of hash `hash` for whose place `matches` holds, or the empty slot where it
    // would stand.
    template <typename Matches> const Slot& find(quint32 hash, Matches matches) const
    {
        static const Slot none;
        if (m_slots.empty())
            return none;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.item == 0 || (slot.hash == hash && matches(slot.item - 1)))
                return slot;
        }
    }
    // The same, to fill: room for the item is made first (reserve), so that an empty slot is found.
    template <typename Matches> Slot& find(quint32 hash, Matches matches)
    {
        return const_cast<Slot&>(std::as_const(*this).find(hash, matches));
    }
    // Makes room for `items` at most two thirds full, keeping those held.
    void reserve(size_t items)
    {
        if (!m_slots.empty() && 3 * items <= 2 * m_slots.size())
            return;
        size_t size = std::max<size_t>(16, m_slots.size());
        while (3 * items > 2 * size)
            size *= 2;
        std::vector<Slot> grown(size);
        const size_t mask = size - 1;
        for (const Slot& slot : m_slots) {
            if (slot.item == 0)
                continue;
            size_t i = slot.hash & mask;
            while (grown[i].item != 0)
                i = (i + 1) & mask;
            grown[i] = slot;
        }
        m_slots = std::move(grown);
    }
    // Removes every item, keeping the room of the slots.
    void removeAll() { std::fill(m_slots.begin(), m_slots.end(), Slot{}); }
    // Removes every item and gives the room back.
    void clear() { m_slots.clear(); }

private:
    std::vector<Slot> m_slots;
};
