#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The configurations a computer's files give: its original one (the .org file), its current one (the
// .inf, or the .org again) and its user's personal details (the .pnf). The first two are the ConfID of
// every inventory row; each has its stamp columns in Net.
enum class Configuration : std::int8_t {
    Original = 0,
    Current = 1,
    Personal = 2,
};

// The integer a configuration is stored and queried as: the ConfID column, and its place among the
// stamp columns. The one place that turns one into the other.
constexpr int storedId(Configuration configuration)
{
    return int(configuration);
}

// A value for each of the three configurations.
template <typename T> class ByConfiguration
{
public:
    T& operator[](Configuration configuration) { return m_values[std::size_t(storedId(configuration))]; }
    const T& operator[](Configuration configuration) const { return m_values[std::size_t(storedId(configuration))]; }

private:
    std::array<T, 3> m_values{};
};
