#include "LargeAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {
constexpr std::size_t HugePage = std::size_t(2) << 20;
// Below this the heap serves, which reuses freed room for small arrays.
constexpr std::size_t LargeFrom = 2 * HugePage;

std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + HugePage - 1) & ~(HugePage - 1);
}

// A mapping of `size` bytes that starts on a huge page, so that where the system gives huge pages
// unasked they are whole.
void* mapAligned(std::size_t size)
{
    // Map a huge page more than needed and give back what lies outside the aligned part.
    void* mapped = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t after = start + size + HugePage - (aligned + size); after > 0)
        munmap(reinterpret_cast<void*>(aligned + size), after);
    return reinterpret_cast<void*>(aligned);
}
} // namespace

namespace largememory {

void* allocate(std::size_t bytes)
{
    if (bytes < LargeFrom) {
        if (void* memory = std::malloc(bytes == 0 ? 1 : bytes))
            return memory;
        throw std::bad_alloc();
    }
    // One mapping with the same advice throughout: advice for part of it would split it in two, and a
    // range across two mappings cannot be remapped as it grows.
    return mapAligned(mappedSize(bytes));
}

void* reallocate(void* memory, std::size_t oldBytes, std::size_t newBytes, std::size_t usedBytes)
{
    if (!memory)
        return allocate(newBytes);
    if (newBytes < LargeFrom) {
        if (void* grown = std::realloc(memory, newBytes))
            return grown;
        throw std::bad_alloc();
    }
    if (oldBytes < LargeFrom) {
        void* grown = allocate(newBytes);
        // The copy fills these pages at once: mapped in one call, not a fault per page.
        populate(grown, usedBytes);
        std::memcpy(grown, memory, usedBytes);
        std::free(memory);
        return grown;
    }
    const std::size_t oldSize = mappedSize(oldBytes);
    const std::size_t newSize = mappedSize(newBytes);
    if (newSize == oldSize || mremap(memory, oldSize, newSize, 0) != MAP_FAILED)
        return memory;
    // The addresses after it are taken: its pages move to new aligned addresses, which keeps its
    // huge pages whole.
    void* target = mapAligned(newSize);
    if (mremap(memory, oldSize, newSize, MREMAP_MAYMOVE | MREMAP_FIXED, target) == MAP_FAILED) {
        std::memcpy(target, memory, usedBytes);
        munmap(memory, oldSize);
    }
    return target;
}

void deallocate(void* memory, std::size_t bytes) noexcept
{
    if (!memory)
        return;
    if (bytes < LargeFrom)
        std::free(memory);
    else
        munmap(memory, mappedSize(bytes));
}

bool isMapped(std::size_t bytes) noexcept
{
    return bytes >= LargeFrom;
}

void populate(void* memory, std::size_t bytes) noexcept
{
    static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(memory) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(pageSize - 1);
    // Only advice: an older kernel refuses it, and the pages then fault in as they are written.
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

} // namespace largememory
