/*
 * Converts between Windows-1252 bytes and Qt strings or UTF-8, and reads and writes numbers as
 * text. Each byte maps to one character below U+10000, bytes 0x80 to 0x9F through kHighBlock and
 * the others to the same code point; the encoders search that table back and write '?' for a
 * character the page lacks.
 */
#include "Text.h"

#include <cmath>
#include <limits>

namespace text {

namespace {
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Code points of bytes 0x80 to 0x9F; the rest of the page equals Latin-1.
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString fromCp1252(QByteArrayView bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(kHighBlock[byte - 0x80]) : QChar(byte);
    }
    return result;
}

char* cp1252ToUtf8(QByteArrayView bytes, char* out)
{
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    // Most values are ASCII, the same in both: eight bytes at a time while they are.
    for (quint64 word; end - in >= 8; in += 8, out += 8) {
        std::memcpy(&word, in, sizeof word);
        if (word & 0x8080808080808080u)
            break;
        std::memcpy(out, &word, sizeof word);
    }
    for (; in < end; ++in) {
        const auto unit = static_cast<unsigned char>(*in);
        if (unit < 0x80) {
            *out++ = char(unit);
            continue;
        }
        const char16_t code = unit <= 0x9F ? kHighBlock[unit - 0x80] : char16_t(unit);
        // E.g. byte 0xE9 gives code 0xE9, below 0x800, so two bytes: 0xC0 | 0x03 = 0xC3 and 0x80 |
        // 0x29 = 0xA9.
        if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
        } else {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

namespace {
// The byte of one UTF-16 unit: '?' for a character the page lacks.
char cp1252Byte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int k = 0; k < 32; ++k) {
        if (kHighBlock[k] == unit)
            return static_cast<char>(0x80 + k);
    }
    return '?';
}
} // namespace

QByteArray toCp1252(QStringView text)
{
    // One byte per UTF-16 unit, so a character beyond U+FFFF, being two units, gives two bytes.
    QByteArray result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = cp1252Byte(text[i].unicode());
    return result;
}

char* utf8ToCp1252(QByteArrayView utf8, char* out)
{
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = at + utf8.size();
    // True when `bytes` bytes remain from `at` and each one after the lead has the continuation
    // form 10xxxxxx.
    const auto continues = [&](qsizetype bytes) {
        if (end - at < bytes)
            return false;
        for (qsizetype i = 1; i < bytes; ++i) {
            if ((at[i] & 0xC0) != 0x80)
                return false;
        }
        return true;
    };
    while (at < end) {
        const unsigned lead = *at;
        // Leads start at 0xC2, as 0xC0 and 0xC1 only begin overlong forms; after 0xE0 the second
        // byte must be at least 0xA0 for the same reason, and after 0xED below 0xA0, which keeps
        // out U+D800 to U+DFFF.
        if (lead < 0x80) {
            *out++ = char(lead);
            ++at;
        } else if (lead >= 0xC2 && lead <= 0xDF && continues(2)) {
            *out++ = cp1252Byte(char16_t(((lead & 0x1F) << 6) | (at[1] & 0x3F)));
            at += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && continues(3) && (lead != 0xE0 || at[1] >= 0xA0) &&
                   (lead != 0xED || at[1] < 0xA0)) {
            *out++ = cp1252Byte(char16_t(((lead & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F)));
            at += 3;
        } else {
            return nullptr;
        }
    }
    return out;
}

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    const bool negative = i < n && text[i] == u'-';
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    qint64 whole = 0;
    while (i < n && isAsciiDigit(text[i])) {
        // At most 15 digits are collected; longer runs go to the string conversion below, as whole
        // is used only for 15 digits or fewer.
        if (digits < 15)
            whole = whole * 10 + (text[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    // A whole number of up to 15 digits is exact as a double: no conversion through a string.
    if (digits > 0 && digits <= 15 && (i == n || (text[i] != u'.' && text[i] != u'e' && text[i] != u'E')))
        return negative ? -double(whole) : double(whole);
    // Fraction digits count toward digits too, so ".5" is a number while "." or "-" alone give 0.
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    // An exponent is kept only with at least one digit: "1e" parses as "1", "2.5E-3" whole.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype expStart = j;
        while (j < n && isAsciiDigit(text[j]))
            ++j;
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toString().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0.0;
    return value;
}

bool toInt16(double value, int16_t& result)
{
    if (!std::isfinite(value))
        return false;
    // E.g. 2.5 gives 2 and 3.5 gives 4; 32767.5 rounds to 32768 and fails the range check below.
    const double rounded = std::nearbyint(value); // default rounding mode: half to even
    if (rounded < std::numeric_limits<int16_t>::min() || rounded > std::numeric_limits<int16_t>::max())
        return false;
    result = static_cast<int16_t>(rounded);
    return true;
}

int16_t leadingInt16Capped(QStringView text)
{
    const double value = leadingNumber(text);
    int16_t result = 0;
    if (toInt16(value, result))
        return result;
    // E.g. "40000" gives 32767 and "-1e9" gives -32768; text that is no number gives 0, which
    // fits.
    return value < 0 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int16_t>::max();
}

QString formatNumber(double value)
{
    // Whole values below 10^15 print through qint64, so 3.0 gives "3"; others use 'g' with 15
    // significant digits.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

} // namespace text
