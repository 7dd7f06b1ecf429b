#pragma once

#include "LargeAllocator.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

// An array of plain values that grows by doubling, like std::vector, but whose memory, once large, is
// moved rather than copied as it grows (largememory::reallocate): growing to a million rows writes
// each value once, without a copy of the rows so far or fresh pages for one.
template <typename T> class LargeArray
{
    static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

public:
    LargeArray() = default;
    explicit LargeArray(std::size_t count) { resize(count); }
    LargeArray(LargeArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)), m_ready(std::exchange(other.m_ready, 0))
    {
    }
    LargeArray& operator=(LargeArray&& other) noexcept
    {
        LargeArray taken(std::move(other));
        swap(taken);
        return *this;
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;
    ~LargeArray() { largememory::deallocate(m_data, m_capacity * sizeof(T)); }

    void swap(LargeArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_ready, other.m_ready);
    }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](std::size_t index) { return m_data[index]; }
    const T& operator[](std::size_t index) const { return m_data[index]; }
    const T& at(std::size_t index) const
    {
        if (index >= m_size)
            throw std::out_of_range("LargeArray::at");
        return m_data[index];
    }

    void reserve(std::size_t count)
    {
        if (count > m_capacity)
            grow(count);
    }
    void push_back(T value)
    {
        if (m_size >= m_ready)
            prepare();
        m_data[m_size++] = value;
    }
    // New values are `value`; fewer values keep the room.
    void resize(std::size_t count, T value = T())
    {
        reserve(count);
        for (std::size_t index = m_size; index < count; ++index)
            m_data[index] = value;
        m_size = count;
    }

private:
    // Large memory is mapped a run of pages ahead of the values in one call, not a page fault at a
    // time as they reach each page.
    static constexpr std::size_t ReadyAhead = std::size_t(64) << 10;

    void prepare()
    {
        if (m_size == m_capacity)
            grow(m_capacity == 0 ? 1 : 2 * m_capacity);
        if (m_size < m_ready)
            return;
        if (!largememory::isMapped(m_capacity * sizeof(T))) {
            m_ready = m_capacity;
            return;
        }
        const std::size_t ahead = std::min(m_capacity - m_size, ReadyAhead / sizeof(T));
        largememory::populate(m_data + m_size, ahead * sizeof(T));
        m_ready = m_size + ahead;
    }

    void grow(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        m_data = static_cast<T*>(
            largememory::reallocate(m_data, m_capacity * sizeof(T), count * sizeof(T), m_size * sizeof(T)));
        m_capacity = count;
    }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_ready = 0; // values below this have their memory mapped
};
