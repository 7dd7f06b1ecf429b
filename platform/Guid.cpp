#include "Guid.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <pthread.h>
#include <sys/random.h>
#include <time.h>

namespace guid {

QString PadZeros(const QString& text, int width)
{
    if (text.size() >= width)
        return text.right(width);
    return QString(width - text.size(), u'0') + text;
}

namespace {
// Words from the system's cryptographic source, fetched in blocks: one system call per 85 GUIDs.
thread_local std::array<quint32, 255> pool{};
thread_local size_t used = pool.size();
// A forked process must not make the GUIDs that its parent makes from the same words.
[[maybe_unused]] const int forgetPoolInChild = pthread_atfork(nullptr, nullptr, [] { used = pool.size(); });

// Fills the pool from the kernel's source; the processor's own instruction, which Qt's system
// generator prefers, is several times slower on some virtual machines.
void refillPool()
{
    auto* bytes = reinterpret_cast<char*>(pool.data());
    size_t filled = 0;
    while (filled < sizeof pool) {
        const ssize_t got = getrandom(bytes + filled, sizeof pool - filled, 0);
        if (got > 0)
            filled += size_t(got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    if (filled < sizeof pool) // a kernel without it
        QRandomGenerator::system()->fillRange(pool.data(), pool.size());
    used = 0;
}

std::array<quint32, 3> randomWords()
{
    if (used == pool.size())
        refillPool();
    std::array<quint32, 3> words{};
    std::copy_n(pool.begin() + used, words.size(), words.begin());
    used += words.size();
    return words;
}
} // namespace

std::array<char, 36> newGuidText()
{
    // Laid out as a random (version 4) GUID, but its first 48 bits count the milliseconds of the
    // clock: keys made together sort together, so new rows land at the end of the key indexes
    // instead of in every page of them, which each commit would journal and write again. The other
    // 74 bits are random, so keys stay unique however many are made in one millisecond.
    const std::array<quint32, 3> words = randomWords();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const quint64 milliseconds = quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000;
    const quint32 data1 = quint32(milliseconds >> 16);
    const quint16 data2 = quint16(milliseconds);
    const quint16 data3 = quint16((words[0] & 0x0FFF) | 0x4000);
    std::array<quint8, 8> data4{};
    for (int i = 0; i < 8; ++i)
        data4[i] = quint8(words[1 + i / 4] >> (8 * (i % 4)));
    data4[0] = quint8((data4[0] & 0x3F) | 0x80);

    std::array<char, 36> text{};
    char* out = text.data();
    auto hex = [&out](quint64 value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            *out++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
    };
    hex(data1, 8);
    *out++ = '-';
    hex(data2, 4);
    *out++ = '-';
    hex(data3, 4);
    *out++ = '-';
    hex(data4[0], 2);
    hex(data4[1], 2);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        hex(data4[i], 2);
    return text;
}

QString CreateGUID(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        const std::array<char, 36> text = newGuidText();
        texts << QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    return texts.join(u';');
}

} // namespace guid
