#pragma once

#include <QByteArrayView>
#include <vector>

// One device entry of an information file, as the bytes of the file: pairs of a key name, "=", a
// value and a terminator ("|" or ";"). The entry is indexed once, so that a lookup reads at most a
// few dozen pairs or searches them sorted, and a damaged entry with thousands of bindings stays
// n log n in its length. The entry's bytes must outlive it.
class DeviceEntry
{
public:
    explicit DeviceEntry(QByteArrayView entry);
    // Of no entry until index().
    DeviceEntry() = default;
    DeviceEntry(const DeviceEntry&) = delete;
    DeviceEntry& operator=(const DeviceEntry&) = delete;

    // Indexes `entry` in place of the entry before, keeping the room of its index: a file's many
    // entries allocate once.
    void index(QByteArrayView entry);

    // The value of `key` up to the first `terminator` after its "="; empty when the entry lacks the
    // key or no terminator follows. A key counts where a pair starts (at the start of the entry or
    // after a terminator), and its first occurrence wins.
    QByteArrayView value(QByteArrayView key, char terminator) const;
    // The indexes i of the protocol bindings the entry names ("PR" followed by i in decimal digits),
    // ascending.
    const std::vector<int>& bindings() const { return m_bindings; }

private:
    struct Pair
    {
        QByteArrayView name;
        qsizetype valueStart = 0;
        qsizetype bar = -1;       // first "|" after the "=", or -1
        qsizetype semicolon = -1; // first ";" after the "=", or -1
    };

    // The pair of `key`'s first occurrence, or null.
    const Pair* find(QByteArrayView key) const;

    QByteArrayView m_entry;
    // In the order they stand; or, past a few dozen, sorted in text::lookupLess order of names with
    // the first occurrence of each.
    std::vector<Pair> m_pairs;
    bool m_sorted = false;
    std::vector<int> m_bindings;
};
