#include "DeviceEntry.h"

#include "Text.h"

#include <algorithm>
#include <array>

namespace {
// No key the import asks for is longer; longer names are not worth a place in the index.
constexpr qsizetype kLongestKey = 32;
// Up to this many pairs, as collectors write them, a lookup reads the pairs in turn: cheaper than
// sorting them for the dozen lookups an entry gets. More, as in a damaged entry, are sorted.
constexpr size_t kPairsReadInTurn = 24;

// The bytes that index() looks at; the others are passed over with one test each.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    stops['|'] = stops[';'] = stops['='] = true;
    return stops;
}();

// The binding index of a key "PR" + decimal digits without leading zeros, or -1.
int bindingIndex(QByteArrayView key)
{
    if (key.size() < 3 || key.size() > 7 || !key.startsWith("PR"))
        return -1;
    const QByteArrayView digits = key.sliced(2);
    if (digits.size() > 1 && digits.front() == '0')
        return -1;
    int index = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        index = index * 10 + (c - '0');
    }
    return index <= 32767 ? index : -1; // the loop bound is a 16-bit number
}
} // namespace

DeviceEntry::DeviceEntry(QByteArrayView entry)
{
    index(entry);
}

void DeviceEntry::index(QByteArrayView entry)
{
    m_entry = entry;
    m_pairs.clear();
    m_bindings.clear();
    // Pairs in the order they stand; each terminator ends the values of every pair still open for it.
    size_t awaitingBar = 0;
    size_t awaitingSemicolon = 0;
    const char* data = m_entry.data();
    const qsizetype size = m_entry.size();
    qsizetype pairStart = 0;
    bool inKey = true;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (!kStops[static_cast<unsigned char>(c)])
            continue;
        if (c == '|') {
            for (; awaitingBar < m_pairs.size(); ++awaitingBar)
                m_pairs[awaitingBar].bar = i;
        } else if (c == ';') {
            for (; awaitingSemicolon < m_pairs.size(); ++awaitingSemicolon)
                m_pairs[awaitingSemicolon].semicolon = i;
        } else if (c == '=' && inKey) {
            inKey = false;
            const qsizetype length = i - pairStart;
            if (length > 0 && length <= kLongestKey)
                m_pairs.push_back(Pair{QByteArrayView(data + pairStart, length), i + 1});
            continue;
        } else {
            continue;
        }
        pairStart = i + 1;
        inKey = true;
    }
    m_sorted = m_pairs.size() > kPairsReadInTurn;
    if (m_sorted) {
        // The first occurrence of a name before the others.
        std::sort(m_pairs.begin(), m_pairs.end(), [](const Pair& a, const Pair& b) {
            const int order = text::lookupCompare(a.name, b.name);
            return order == 0 ? a.valueStart < b.valueStart : order < 0;
        });
        m_pairs.erase(
            std::unique(m_pairs.begin(), m_pairs.end(),
                        [](const Pair& a, const Pair& b) { return text::lookupCompare(a.name, b.name) == 0; }),
            m_pairs.end());
    }
    for (const Pair& pair : m_pairs) {
        if (const int binding = bindingIndex(pair.name); binding >= 0)
            m_bindings.push_back(binding);
    }
    // A name repeated among pairs read in turn gives its binding twice.
    std::sort(m_bindings.begin(), m_bindings.end());
    m_bindings.erase(std::unique(m_bindings.begin(), m_bindings.end()), m_bindings.end());
}

const DeviceEntry::Pair* DeviceEntry::find(QByteArrayView key) const
{
    if (!m_sorted) {
        const auto found = std::find_if(m_pairs.begin(), m_pairs.end(),
                                        [&](const Pair& pair) { return text::lookupCompare(pair.name, key) == 0; });
        return found == m_pairs.end() ? nullptr : &*found;
    }
    const auto found =
        std::lower_bound(m_pairs.begin(), m_pairs.end(), key,
                         [](const Pair& pair, QByteArrayView wanted) { return text::lookupLess(pair.name, wanted); });
    return found == m_pairs.end() || text::lookupCompare(found->name, key) != 0 ? nullptr : &*found;
}

QByteArrayView DeviceEntry::value(QByteArrayView key, char terminator) const
{
    const Pair* found = find(key);
    if (!found)
        return {};
    qsizetype end = -1;
    if (terminator == '|')
        end = found->bar;
    else if (terminator == ';')
        end = found->semicolon;
    else
        end = m_entry.indexOf(terminator, found->valueStart);
    if (end < 0)
        return {};
    return m_entry.sliced(found->valueStart, end - found->valueStart);
}
