#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>

// Text conversions shared with the Windows collectors and the value rules of the inventory.
namespace text {

// Windows-1252, the code page of every file shared with the collectors. Undefined bytes map to
// their C1 control characters, so a decode and encode round trip keeps every byte.
QString fromCp1252(QByteArrayView bytes);
QByteArray toCp1252(QStringView text);
// Writes UTF-8 text to `out` as the bytes toCp1252 gives for it (at most utf8.size() of them) and
// returns their end; nullptr, with `out` undefined, for text that is not plain UTF-8 of characters up
// to U+FFFF, which only a decode to QString judges as Qt does.
char* utf8ToCp1252(QByteArrayView utf8, char* out);
// Writes Windows-1252 bytes to `out` as UTF-8, the same characters fromCp1252 gives, and returns their
// end: at most 3 * bytes.size() of them, no character of the page taking more.
char* cp1252ToUtf8(QByteArrayView bytes, char* out);

// The number a text begins with: leading blanks skipped, an optional sign, digits, one decimal
// point and an optional exponent; 0 when the text does not begin with a number.
double leadingNumber(QStringView text);

// Rounds half to even into a 16-bit signed integer; false when the value does not fit.
bool toInt16(double value, int16_t& result);

// The 16-bit integer a text begins with, capped to the 16-bit range instead of failing.
int16_t leadingInt16Capped(QStringView text);

// An order of names for finding them again, not for showing: shorter first, then by their bytes.
// Cheaper than the order of the bytes alone, the thousands of keys of every imported file being
// compared and sorted by it.
// Negative, zero or positive as `a` comes before, with or after `b`.
inline int lookupCompare(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.size() > 0 ? std::memcmp(a.data(), b.data(), size_t(a.size())) : 0;
}
inline bool lookupLess(QByteArrayView a, QByteArrayView b)
{
    return lookupCompare(a, b) < 0;
}

// Text form of a number as the inventory shows it: whole numbers without ".0", at most 15 digits.
QString formatNumber(double value);

} // namespace text
