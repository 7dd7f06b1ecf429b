#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/mman.h>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <utility>

// A growable array of plain values in pages of its own, for the rows of a large report. It grows in place
// (the system moves its pages, never copies them), and once large it asks for huge pages: filling a hundred
// megabytes then takes a few dozen page faults instead of tens of thousands, which on a virtual machine
// cost as much as reading the rows. Given room beforehand, it stays at one address while it fills that room, so
// that another thread may fault in its next pages (AheadFaulter). Moved to disk, it keeps its values in a file
// of its own that no other process can open, mapped where they were: the system's file cache then holds
// them, and gives their pages back whenever memory is wanted.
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
          m_bytes(std::exchange(other.m_bytes, 0)), m_fd(std::exchange(other.m_fd, -1)),
          m_fileBytes(std::exchange(other.m_fileBytes, 0))
    {
    }
    PageArray& operator=(PageArray&& other) noexcept
    {
        if (this != &other) {
            release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_bytes = std::exchange(other.m_bytes, 0);
            m_fd = std::exchange(other.m_fd, -1);
            m_fileBytes = std::exchange(other.m_fileBytes, 0);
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
        if (m_fd >= 0 && wanted > m_fileBytes)
            extendFile(wanted);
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
    // Moves the values into a file made in `folder` without a name (or unlinked at once where the file system
    // cannot make one without), at the same addresses; the array then grows in that file. Throws
    // std::system_error, the array left as it was, where the file cannot be made or the disk has no room.
    void moveToDisk(const std::string& folder)
    {
        if (m_fd >= 0)
            return;
        int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            std::string name = folder + "/.report-rows-XXXXXX";
            fd = mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0)
                ::unlink(name.c_str());
        }
        if (fd < 0)
            throw std::system_error(errno, std::generic_category());
        try {
            m_fd = fd;
            extendFile(std::max(sizeBytes(), kFirstBytes));
            for (size_t done = 0; done < sizeBytes();) {
                const ssize_t wrote =
                    ::pwrite(fd, reinterpret_cast<const char*>(m_data) + done, sizeBytes() - done, off_t(done));
                if (wrote < 0 && errno != EINTR)
                    throw std::system_error(errno, std::generic_category());
                done += size_t(std::max<ssize_t>(wrote, 0));
            }
        } catch (...) {
            ::close(fd);
            m_fd = -1;
            m_fileBytes = 0;
            throw;
        }
        // The file's pages take the place of the memory's, the same values at the same addresses: a thread
        // reading them meanwhile reads the one or the other.
        const size_t bytes = m_data ? m_bytes : m_fileBytes;
        void* pages = ::mmap(m_data, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | (m_data ? MAP_FIXED : 0), fd, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<T*>(pages);
        m_bytes = bytes;
    }
    bool isOnDisk() const { return m_fd >= 0; }
    // Unmaps the file's pages of the values from the process: they stay in the file (and mostly in the system's
    // file cache) and are read again where they are used. The pages beyond the values, which may have been faulted
    // in for the next ones, stay; an array in memory keeps its pages.
    void dropResident() const
    {
        if (m_fd >= 0 && m_data)
            ::madvise(m_data, sizeBytes() / kPage * kPage, MADV_DONTNEED);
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

    // How much a file grows by at most at once.
    static constexpr size_t kFileStep = size_t(64) << 20;

    static size_t roundUp(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

    // Takes room on the disk for the file to hold `bytes`, so that a write to its pages never finds the disk full.
    void extendFile(size_t bytes)
    {
        const size_t wanted = roundUp(std::max(bytes, m_fileBytes + std::min(m_fileBytes, kFileStep)));
        const int error = ::posix_fallocate(m_fd, off_t(m_fileBytes), off_t(wanted - m_fileBytes));
        if (error != 0)
            throw std::system_error(error, std::generic_category());
        m_fileBytes = wanted;
    }

    void grow(size_t bytes)
    {
        bytes = roundUp(bytes);
        if (m_fd >= 0)
            extendFile(bytes);
        void* pages = m_data ? mremap(m_data, m_bytes, bytes, MREMAP_MAYMOVE)
                             : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        if (m_fd < 0 && bytes >= kHugeBytes && m_bytes < kHugeBytes)
            madvise(pages, bytes, MADV_HUGEPAGE);
        m_data = static_cast<T*>(pages);
        m_bytes = bytes;
    }
    void release()
    {
        if (m_data)
            munmap(m_data, m_bytes);
        if (m_fd >= 0)
            ::close(m_fd);
        m_data = nullptr;
        m_size = 0;
        m_bytes = 0;
        m_fd = -1;
        m_fileBytes = 0;
    }

    T* m_data = nullptr;
    qsizetype m_size = 0;
    size_t m_bytes = 0;
    // On disk: the file, and the bytes taken for it on the disk.
    int m_fd = -1;
    size_t m_fileBytes = 0;
};
