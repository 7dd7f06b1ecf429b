#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

// One device entry of an information file: pairs of a key name, "=", a value and a terminator ("|"
// or ";"). The entry is indexed once, so that each lookup costs the same whatever the entry's size
// and a damaged entry with thousands of bindings stays linear in its length.
class DeviceEntry
{
public:
    explicit DeviceEntry(QString entry);
    DeviceEntry(const DeviceEntry&) = delete;
    DeviceEntry& operator=(const DeviceEntry&) = delete;

    // The value of `key` up to the first `terminator` after its "="; empty when the entry lacks the
    // key or no terminator follows. A key counts where a pair starts (at the start of the entry or
    // after a terminator), and its first occurrence wins.
    QString value(QStringView key, QChar terminator) const;
    // The indexes i of the protocol bindings the entry names ("PR" followed by i in decimal digits),
    // ascending.
    const std::vector<int>& bindings() const { return m_bindings; }

private:
    struct Pair
    {
        qsizetype valueStart = 0;
        qsizetype bar = -1;       // first "|" after the "=", or -1
        qsizetype semicolon = -1; // first ";" after the "=", or -1
    };

    QString m_entry;
    std::vector<Pair> m_pairs;
    QHash<QStringView, qsizetype> m_byKey; // views into m_entry, to the pair's position + 1
    std::vector<int> m_bindings;
};
