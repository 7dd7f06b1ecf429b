#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// SQLite's page cache takes its lines (a page with its header, up to 64 MB of them a connection) one
// at a time as a database grows. In the heap they end up between the short-lived blocks of the work
// that fills the database, and the room those leave freed cannot go back to the system while cache
// lines lie above it: on large files that was 15-20 MB kept for nothing. So the cache lines come from
// ranges of their own, one per page size, and everything else SQLite asks for from the heap.
namespace sqlitememory {

// Equal slots in one reserved range: handed out from its start as needed, so nothing is mapped
// before it is used; freed slots are reused first. Safe to use from any thread.
class Slots
{
public:
    Slots(std::size_t slotBytes, std::size_t maxSlots) noexcept;
    ~Slots();
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    // Null when the range is full or could not be reserved.
    void* allocate() noexcept;
    void release(void* slot) noexcept;
    bool holds(const void* memory) const noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t>(memory);
        return address >= rangeBegin() && address < rangeEnd();
    }
    // The reserved range; empty when it could not be reserved.
    std::uintptr_t rangeBegin() const noexcept { return reinterpret_cast<std::uintptr_t>(m_base); }
    std::uintptr_t rangeEnd() const noexcept { return m_base ? rangeBegin() + m_maxSlots * m_slotBytes : 0; }
    std::size_t slotBytes() const noexcept { return m_slotBytes; }
    std::size_t inUse() const noexcept;
    // Gives the system back the pages that only free slots cover, but for the lowest `keptSlots`
    // free slots.
    void giveBackFree(std::size_t keptSlots) noexcept;

private:
    const std::size_t m_slotBytes;
    const std::size_t m_maxSlots;
    char* m_base = nullptr;
    std::uint32_t* m_free = nullptr; // the numbers of the free slots below m_handedOut
    mutable std::mutex m_mutex;
    std::size_t m_freeCount = 0;
    std::size_t m_handedOut = 0;
    std::size_t m_writableBytes = 0;
};

// Makes SQLite take its memory as above. Runs before main, since SQLite takes an allocator only
// before its first use; false if it could not. Sanitizer builds keep SQLite's own allocator, where
// the slots would hide reads past a value that lies in a cache line.
bool install() noexcept;
// The cache lines in use, of every page size.
std::size_t cacheLinesInUse() noexcept;
// Gives back the pages of cache lines freed, once a connection closed or its cache shrank, beyond
// as many as one full cache takes.
void giveBackFreed() noexcept;

} // namespace sqlitememory
