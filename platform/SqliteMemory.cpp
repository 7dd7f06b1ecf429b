#include "SqliteMemory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
std::size_t systemPage()
{
    static const auto bytes = std::size_t(sysconf(_SC_PAGESIZE));
    return bytes;
}

std::size_t pagesUp(std::size_t bytes)
{
    return (bytes + systemPage() - 1) & ~(systemPage() - 1);
}

std::size_t pagesDown(std::size_t bytes)
{
    return bytes & ~(systemPage() - 1);
}

void* reserve(std::size_t bytes, int protection)
{
    void* memory = mmap(nullptr, bytes, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

// The writable part of a range grows by this much at a time.
constexpr std::size_t GrowBytes = std::size_t(1) << 20;
} // namespace

namespace sqlitememory {

Slots::Slots(std::size_t slotBytes, std::size_t maxSlots) noexcept : m_slotBytes(slotBytes), m_maxSlots(maxSlots)
{
    // The range is reserved without access; only what is handed out becomes writable, so a system
    // that counts every writable page against its memory counts only those.
    m_base = static_cast<char*>(reserve(pagesUp(m_maxSlots * m_slotBytes), PROT_NONE));
    m_free = static_cast<std::uint32_t*>(reserve(pagesUp(m_maxSlots * sizeof(std::uint32_t)), PROT_READ | PROT_WRITE));
    if (!m_base || !m_free) {
        if (m_base)
            munmap(m_base, pagesUp(m_maxSlots * m_slotBytes));
        if (m_free)
            munmap(m_free, pagesUp(m_maxSlots * sizeof(std::uint32_t)));
        m_base = nullptr;
        m_free = nullptr;
    }
}

Slots::~Slots()
{
    if (!m_base)
        return;
    munmap(m_base, pagesUp(m_maxSlots * m_slotBytes));
    munmap(m_free, pagesUp(m_maxSlots * sizeof(std::uint32_t)));
}

void* Slots::allocate() noexcept
{
    if (!m_base)
        return nullptr;
    const std::lock_guard lock(m_mutex);
    if (m_freeCount > 0)
        return m_base + std::size_t(m_free[--m_freeCount]) * m_slotBytes;
    if (m_handedOut == m_maxSlots)
        return nullptr;
    const std::size_t end = (m_handedOut + 1) * m_slotBytes;
    if (end > m_writableBytes) {
        const std::size_t writable = std::min(pagesUp(end) + GrowBytes, pagesUp(m_maxSlots * m_slotBytes));
        if (mprotect(m_base + m_writableBytes, writable - m_writableBytes, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        m_writableBytes = writable;
    }
    return m_base + m_handedOut++ * m_slotBytes;
}

void Slots::release(void* slot) noexcept
{
    const auto offset = std::size_t(static_cast<char*>(slot) - m_base);
    const std::lock_guard lock(m_mutex);
    m_free[m_freeCount++] = std::uint32_t(offset / m_slotBytes);
}

std::size_t Slots::inUse() const noexcept
{
    const std::lock_guard lock(m_mutex);
    return m_handedOut - m_freeCount;
}

void Slots::giveBackFree(std::size_t keptSlots) noexcept
{
    const std::lock_guard lock(m_mutex);
    std::sort(m_free, m_free + m_freeCount);
    const std::size_t kept = std::min(keptSlots, m_freeCount);
    // Free slots at the end of those handed out are as good as never handed out.
    const std::size_t handedBefore = m_handedOut;
    while (m_freeCount > kept && m_free[m_freeCount - 1] + std::size_t(1) == m_handedOut) {
        --m_freeCount;
        --m_handedOut;
    }
    const auto giveBack = [this](std::size_t from, std::size_t to) {
        const std::size_t start = pagesUp(from);
        const std::size_t end = pagesDown(to);
        if (end > start)
            madvise(m_base + start, end - start, MADV_DONTNEED);
    };
    if (m_handedOut < handedBefore)
        giveBack(m_handedOut * m_slotBytes, pagesUp(handedBefore * m_slotBytes));
    // Then every run of free slots above those kept that covers whole pages.
    for (std::size_t first = kept; first < m_freeCount;) {
        std::size_t last = first;
        while (last + 1 < m_freeCount && m_free[last + 1] == m_free[last] + 1)
            ++last;
        giveBack(m_free[first] * m_slotBytes, (m_free[last] + std::size_t(1)) * m_slotBytes);
        first = last + 1;
    }
    // The lowest free slots go out first, which keeps the slots in use together.
    std::reverse(m_free, m_free + m_freeCount);
}

namespace {
// A cache line is a page of 512 bytes to 64 KB and a header of a size fixed for the library.
constexpr int PageSizes = 8;
constexpr std::size_t SmallestPage = 512;
// Address room for each page size: sixteen full caches of 64 MB.
constexpr std::size_t RangeBytes = std::size_t(1) << 30;
// Freed lines kept mapped, as many as one full cache: fresh memory costs more than the work that
// fills a cache (about 4 ms a MB on a virtual machine), so a database closed and opened again, or
// another one opened after it, takes them back at no cost.
constexpr std::size_t KeptFreeBytes = std::size_t(64) << 20;

std::array<std::atomic<Slots*>, PageSizes> cacheLines{};

// Builds with AddressSanitizer keep SQLite's own allocator, whose blocks the sanitizer watches.
#if !defined(__SANITIZE_ADDRESS__)
int lineHeaderBytes = -1;
std::mutex creating;
// Around every range of lines: most blocks SQLite frees lie outside, which two comparisons tell.
std::atomic<std::uintptr_t> linesBegin{UINTPTR_MAX};
std::atomic<std::uintptr_t> linesEnd{0};

// The slots for allocations of `bytes`, if that is the size of a cache line.
Slots* linesOfSize(std::size_t bytes)
{
    if (lineHeaderBytes < 0 || bytes <= std::size_t(lineHeaderBytes))
        return nullptr;
    const std::size_t page = bytes - std::size_t(lineHeaderBytes);
    if ((page & (page - 1)) != 0 || page < SmallestPage || page > (SmallestPage << (PageSizes - 1)))
        return nullptr;
    const int index = __builtin_ctzll(page / SmallestPage);
    Slots* slots = cacheLines[index].load(std::memory_order_acquire);
    if (!slots) {
        const std::lock_guard lock(creating);
        slots = cacheLines[index].load(std::memory_order_relaxed);
        if (!slots) {
            slots = new (std::nothrow) Slots(bytes, RangeBytes / bytes);
            if (slots && slots->rangeEnd() > 0) {
                linesBegin.store(std::min(linesBegin.load(std::memory_order_relaxed), slots->rangeBegin()),
                                 std::memory_order_relaxed);
                linesEnd.store(std::max(linesEnd.load(std::memory_order_relaxed), slots->rangeEnd()),
                               std::memory_order_relaxed);
            }
            cacheLines[index].store(slots, std::memory_order_release);
        }
    }
    return slots;
}

Slots* holderOf(const void* memory)
{
    // A line was handed out only after its range was counted here.
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    if (address < linesBegin.load(std::memory_order_relaxed) || address >= linesEnd.load(std::memory_order_relaxed))
        return nullptr;
    for (const auto& lines : cacheLines)
        if (Slots* slots = lines.load(std::memory_order_acquire); slots && slots->holds(memory))
            return slots;
    return nullptr;
}

void* allocate(int bytes)
{
    if (Slots* slots = linesOfSize(std::size_t(bytes)))
        if (void* line = slots->allocate())
            return line;
    return std::malloc(std::size_t(bytes));
}

void release(void* memory)
{
    if (Slots* slots = holderOf(memory))
        slots->release(memory);
    else
        std::free(memory);
}

int sizeOf(void* memory)
{
    if (const Slots* slots = holderOf(memory))
        return int(slots->slotBytes());
    return int(malloc_usable_size(memory));
}

void* reallocate(void* memory, int bytes)
{
    const Slots* from = holderOf(memory);
    if (!from && !linesOfSize(std::size_t(bytes)))
        return std::realloc(memory, std::size_t(bytes));
    if (from && from->slotBytes() == std::size_t(bytes))
        return memory;
    void* moved = allocate(bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, memory, std::size_t(std::min(sizeOf(memory), bytes)));
    release(memory);
    return moved;
}

int roundUp(int bytes)
{
    return (bytes + 7) & ~7;
}

int initialise(void*)
{
    return SQLITE_OK;
}

void shutDown(void*) {}
#endif

[[maybe_unused]] const bool installed = install();
} // namespace

bool install() noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    static const bool done = [] {
        int header = 0;
        if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK)
            return false;
        static const sqlite3_mem_methods methods = {allocate, release,    reallocate, sizeOf,
                                                    roundUp,  initialise, shutDown,   nullptr};
        if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK)
            return false;
        lineHeaderBytes = header;
        return true;
    }();
    return done;
#endif
}

std::size_t cacheLinesInUse() noexcept
{
    std::size_t lines = 0;
    for (const auto& slots : cacheLines)
        if (const Slots* some = slots.load(std::memory_order_acquire))
            lines += some->inUse();
    return lines;
}

void giveBackFreed() noexcept
{
    for (const auto& slots : cacheLines)
        if (Slots* some = slots.load(std::memory_order_acquire))
            some->giveBackFree(KeptFreeBytes / some->slotBytes());
}

} // namespace sqlitememory
