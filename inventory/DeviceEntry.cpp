#include "DeviceEntry.h"

#include <algorithm>

namespace {
// No key the import asks for is longer; longer names are not worth a place in the index.
constexpr qsizetype kLongestKey = 32;

// The binding index of a key "PR" + decimal digits without leading zeros, or -1.
int bindingIndex(QStringView key)
{
    if (key.size() < 3 || key.size() > 7 || !key.startsWith(u"PR"))
        return -1;
    const QStringView digits = key.sliced(2);
    if (digits.size() > 1 && digits.front() == u'0')
        return -1;
    int index = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        index = index * 10 + (c.unicode() - u'0');
    }
    return index <= 32767 ? index : -1; // the loop bound is a 16-bit number
}
} // namespace

DeviceEntry::DeviceEntry(QString entry) : m_entry(std::move(entry))
{
    std::vector<qsizetype> awaitingBar;
    std::vector<qsizetype> awaitingSemicolon;
    const QChar* data = m_entry.constData();
    const qsizetype size = m_entry.size();
    qsizetype pairStart = 0;
    bool inKey = true;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'|' || c == u';') {
            for (const qsizetype pair : (c == u'|' ? awaitingBar : awaitingSemicolon))
                (c == u'|' ? m_pairs[pair].bar : m_pairs[pair].semicolon) = i;
            (c == u'|' ? awaitingBar : awaitingSemicolon).clear();
            pairStart = i + 1;
            inKey = true;
        } else if (c == u'=' && inKey) {
            inKey = false;
            const qsizetype length = i - pairStart;
            if (length == 0 || length > kLongestKey)
                continue;
            const QStringView key(data + pairStart, length);
            qsizetype& slot = m_byKey[key]; // one hash lookup per pair; 0 is a new key
            if (slot != 0)
                continue;
            const qsizetype pair = qsizetype(m_pairs.size());
            m_pairs.push_back(Pair{i + 1});
            slot = pair + 1;
            awaitingBar.push_back(pair);
            awaitingSemicolon.push_back(pair);
            if (const int binding = bindingIndex(key); binding >= 0)
                m_bindings.push_back(binding);
        }
    }
    std::sort(m_bindings.begin(), m_bindings.end());
}

QString DeviceEntry::value(QStringView key, QChar terminator) const
{
    const auto found = m_byKey.constFind(key);
    if (found == m_byKey.constEnd())
        return {};
    const Pair& pair = m_pairs[*found - 1];
    qsizetype end = -1;
    if (terminator == u'|')
        end = pair.bar;
    else if (terminator == u';')
        end = pair.semicolon;
    else
        end = m_entry.indexOf(terminator, pair.valueStart);
    if (end < 0)
        return {};
    return m_entry.mid(pair.valueStart, end - pair.valueStart);
}
