#pragma once

#include <cstddef>

// Memory for arrays of many megabytes that are filled at once, as a list's million rows are. The
// first write to fresh memory costs a page fault per 4 KB page, which can outweigh the work that
// fills it; such arrays get a mapping of their own, whose pages are mapped ahead of the writes in
// one call (populate), and which grows by moving its pages, not its bytes. Smaller arrays come from
// the heap as usual.
namespace largememory {
void* allocate(std::size_t bytes);
// Room for `newBytes` (more than `oldBytes`) keeping the first `usedBytes` of `memory`. Large memory
// grows by remapping its pages, in place where the addresses after it are free: its bytes are not
// copied and need no fresh pages.
void* reallocate(void* memory, std::size_t oldBytes, std::size_t newBytes, std::size_t usedBytes);
void deallocate(void* memory, std::size_t bytes) noexcept;
// Whether memory of `bytes` is a mapping of its own rather than heap memory.
bool isMapped(std::size_t bytes) noexcept;
// Maps the whole pages within `bytes` from `memory` in one call, where the system can, instead of a
// page fault at the first write to each: memory about to be filled at once.
void populate(void* memory, std::size_t bytes) noexcept;
} // namespace largememory
