#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

// A growable array of plain values in pages of its own, for the rows of a large report. It grows in place
// (the system moves its pages, never copies them), and once large it asks for huge pages: filling a hundred
// megabytes then takes a few dozen page faults instead of tens of thousands, which on a virtual machine
// cost as much as reading the rows. Given room beforehand, it stays at one address while it fills that room, so
// that another thread may fault in its next pages (AheadFaulter).
template <typename T> class PageArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PageArray() = default;
    ~PageArray() { release(); }
    PageArray(const PageArray& other) { append(other.data(), other.size()); }
    PageArray& operator=(const PageArray& other)
    {
        if (this != &other) {
            m_size = 0;
            append(other.data(), other.size());
        }
        return *this;
    }
    PageArray(PageArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_bytes(std::exchange(other.m_bytes, 0))
    {
    }
    PageArray& operator=(PageArray&& other) noexcept
    {
        if (this != &other) {
            release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_bytes = std::exchange(other.m_bytes, 0);
        }
        return *this;
    }

    qsizetype size() const { return m_size; }
    const T* data() const { return m_data; }
    // The bytes of values, and of the room they may fill without moving.
    size_t sizeBytes() const { return size_t(m_size) * sizeof(T); }
    size_t capacityBytes() const { return m_bytes; }
    // Where that room starts, for a thread that faults its pages in (it writes no value).
    char* roomBegin() { return reinterpret_cast<char*>(m_data); }
    const T& operator[](qsizetype index) const { return m_data[index]; }

    void append(const T* values, qsizetype count)
    {
        reserve(m_size + count);
        if (count > 0)
            std::memcpy(m_data + m_size, values, size_t(count) * sizeof(T));
        m_size += count;
    }
    void push_back(const T& value) { append(&value, 1); }
    void reserve(qsizetype count)
    {
        const size_t wanted = size_t(count) * sizeof(T);
        if (wanted > m_bytes)
            grow(std::max({wanted, 2 * m_bytes, kFirstBytes}));
    }
    // Takes `bytes` of addresses for an empty array, which then fills them in place; the system gives them pages
    // only where values are written (or faulted in). False, and nothing taken, where the system refuses.
    bool reserveAddresses(size_t bytes)
    {
        bytes = roundUp(bytes);
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pages == MAP_FAILED)
            return false;
        release();
        // Huge pages only beyond the first ones, as when it grows: a small array keeps small pages.
        if (bytes > kHugeBytes)
            madvise(static_cast<char*>(pages) + kHugeBytes, bytes - kHugeBytes, MADV_HUGEPAGE);
        m_data = static_cast<T*>(pages);
        m_bytes = bytes;
        return true;
    }
    // Gives back the pages beyond the values.
    void squeeze()
    {
        const size_t bytes = roundUp(std::max(size_t(m_size) * sizeof(T), size_t(1)));
        if (m_data && bytes < m_bytes) {
            void* moved = mremap(m_data, m_bytes, bytes, 0);
            if (moved != MAP_FAILED)
                m_bytes = bytes;
        }
    }

private:
    static constexpr size_t kPage = 4096;
    static constexpr size_t kFirstBytes = 16 * kPage;
    // From this size on the array asks for huge pages.
    static constexpr size_t kHugeBytes = size_t(4) << 20;

    static size_t roundUp(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

    void grow(size_t bytes)
    {
        bytes = roundUp(bytes);
        void* pages = m_data ? mremap(m_data, m_bytes, bytes, MREMAP_MAYMOVE)
                             : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        if (bytes >= kHugeBytes && m_bytes < kHugeBytes)
            madvise(pages, bytes, MADV_HUGEPAGE);
        m_data = static_cast<T*>(pages);
        m_bytes = bytes;
    }
    void release()
    {
        if (m_data)
            munmap(m_data, m_bytes);
        m_data = nullptr;
        m_size = 0;
        m_bytes = 0;
    }

    T* m_data = nullptr;
    qsizetype m_size = 0;
    size_t m_bytes = 0;
};
