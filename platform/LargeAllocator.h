#pragma once

#include <cstddef>
#include <new>

// Memory for arrays of many megabytes that are filled at once, as a list's million rows are. The
// first write to fresh memory costs a page fault per 4 KB page, which can outweigh the work that
// fills it; such arrays get memory aligned to the 2 MB pages of the kernel's transparent huge pages
// and ask for them in the first half, which an array filled in order or grown by doubling has
// written soon, so a fault there maps 2 MB. Smaller arrays come from the heap as usual.
namespace largememory {
void* allocate(std::size_t bytes);
void deallocate(void* memory, std::size_t bytes) noexcept;
// Maps the whole pages within `bytes` from `memory` in one call, where the system can, instead of a
// page fault at the first write to each: memory about to be filled at once.
void populate(void* memory, std::size_t bytes) noexcept;
} // namespace largememory

template <typename T> struct LargeAllocator
{
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(largememory::allocate(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { largememory::deallocate(memory, count * sizeof(T)); }

    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};
