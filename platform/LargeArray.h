#pragma once

#include "LargeAllocator.h"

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
          m_capacity(std::exchange(other.m_capacity, 0))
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
        if (m_size == m_capacity)
            grow(m_capacity == 0 ? 1 : 2 * m_capacity);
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
};
