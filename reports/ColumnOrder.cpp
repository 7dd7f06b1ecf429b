#include "ColumnOrder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// The classes of value in SQLite's order; each key starts with its class.
enum Class : char { kNull = 0, kNumber = 1, kText = 2, kBlob = 3 };
// How a number is held in a key after its class.
constexpr char kWhole = 'i', kFraction = 'r';

// A number as SQLite holds it: a 64-bit integer or a double.
struct Number
{
    bool whole = true;
    qint64 integer = 0;
    double real = 0;
};

template <typename T> int sign(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// An integer against a real, exactly, as SQLite compares them.
int compareWholeWithReal(qint64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto truncated = qint64(r);
    if (i != truncated)
        return i < truncated ? -1 : 1;
    return sign(double(i), r);
}

int compareNumbers(const Number& a, const Number& b)
{
    if (a.whole && b.whole)
        return sign(a.integer, b.integer);
    if (!a.whole && !b.whole)
        return sign(a.real, b.real);
    return a.whole ? compareWholeWithReal(a.integer, b.real) : -compareWholeWithReal(b.integer, a.real);
}

qint64 wholeIn(std::string_view digits)
{
    qint64 value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number a text reads as wholly, blanks around it aside: an optional sign, digits with an optional decimal
// point, an optional exponent.
std::optional<Number> numberIn(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
        body.remove_prefix(1);
    size_t i = 0, digits = 0;
    bool whole = true;
    const auto skipDigits = [&] {
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            ++i;
            ++digits;
        }
    };
    skipDigits();
    if (i < body.size() && body[i] == '.') {
        whole = false;
        ++i;
        skipDigits();
    }
    if (digits == 0)
        return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        whole = false;
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        const size_t exponent = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9')
            ++i;
        if (i == exponent)
            return std::nullopt;
    }
    if (i != body.size())
        return std::nullopt;
    // from_chars takes a minus sign but no plus sign.
    const std::string_view signedBody = text.front() == '+' ? body : text;
    Number number;
    if (whole) {
        const auto result = std::from_chars(signedBody.data(), signedBody.data() + signedBody.size(), number.integer);
        if (result.ec == std::errc())
            return number;
    }
    number.whole = false;
    const auto result = std::from_chars(signedBody.data(), signedBody.data() + signedBody.size(), number.real);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a double, as SQLite reads it: infinite, or zero for a tiny one.
        const size_t e = body.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        number.real = text.front() == '-' ? -magnitude : magnitude;
    }
    return number;
}

unsigned char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : static_cast<unsigned char>(c);
}

std::string_view withoutTrailingBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

int compareBytes(std::string_view a, std::string_view b)
{
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

Class classOf(const SqlValue& value, ColumnOrder::TextNumbers textNumbers, Number& number)
{
    switch (value.kind) {
    case SqlValue::Kind::Null:
        return kNull;
    case SqlValue::Kind::Integer:
        number = {true, wholeIn(value.bytes), 0};
        return kNumber;
    case SqlValue::Kind::Real:
        number = {false, 0, value.real()};
        return kNumber;
    case SqlValue::Kind::Text:
        if (textNumbers == ColumnOrder::TextNumbers::AsNumbers) {
            if (const std::optional<Number> read = numberIn(value.bytes)) {
                number = *read;
                return kNumber;
            }
        }
        return kText;
    case SqlValue::Kind::Blob:
        return kBlob;
    }
    return kNull;
}

Number numberOfKey(std::string_view key)
{
    Number number;
    number.whole = key[1] == kWhole;
    if (number.whole)
        std::memcpy(&number.integer, key.data() + 2, sizeof number.integer);
    else
        std::memcpy(&number.real, key.data() + 2, sizeof number.real);
    return number;
}

} // namespace

double SqlValue::real() const
{
    double value = 0;
    if (bytes.size() == sizeof value)
        std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

ColumnOrder::Collation ColumnOrder::collationNamed(QByteArrayView name)
{
    if (name.compare("NOCASE", Qt::CaseInsensitive) == 0)
        return Collation::NoCase;
    if (name.compare("RTRIM", Qt::CaseInsensitive) == 0)
        return Collation::RTrim;
    return Collation::Binary;
}

int ColumnOrder::compare(const SqlValue& a, const SqlValue& b) const
{
    Number x, y;
    const Class classA = classOf(a, m_textNumbers, x);
    const Class classB = classOf(b, m_textNumbers, y);
    if (classA != classB)
        return classA < classB ? -1 : 1;
    switch (classA) {
    case kNull:
        return 0;
    case kNumber:
        return compareNumbers(x, y);
    case kBlob:
        return compareBytes(a.bytes, b.bytes);
    case kText:
        break;
    }
    if (m_collation == Collation::RTrim)
        return compareBytes(withoutTrailingBlanks(a.bytes), withoutTrailingBlanks(b.bytes));
    if (m_collation == Collation::Binary)
        return compareBytes(a.bytes, b.bytes);
    // As SQLite's NOCASE: letters folded, and the bytes after a NUL they both hold at one place not compared.
    const size_t common = std::min(a.bytes.size(), b.bytes.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char p = folded(a.bytes[i]), q = folded(b.bytes[i]);
        if (p != q)
            return p < q ? -1 : 1;
        if (p == 0)
            break;
    }
    return sign(a.bytes.size(), b.bytes.size());
}

void ColumnOrder::key(const SqlValue& value, std::string& key) const
{
    Number number;
    const Class kind = classOf(value, m_textNumbers, number);
    key.assign(1, kind);
    if (kind == kNumber) {
        // An integer and a real of the same value are equal: a whole real gets the key of the integer.
        if (!number.whole && number.real >= -9223372036854775808.0 && number.real < 9223372036854775808.0 &&
            number.real == double(qint64(number.real)))
            number = {true, qint64(number.real), 0};
        key.push_back(number.whole ? kWhole : kFraction);
        if (number.whole)
            key.append(reinterpret_cast<const char*>(&number.integer), sizeof number.integer);
        else
            key.append(reinterpret_cast<const char*>(&number.real), sizeof number.real);
        return;
    }
    if (kind == kBlob || (kind == kText && m_collation == Collation::Binary)) {
        key.append(value.bytes);
    } else if (kind == kText && m_collation == Collation::RTrim) {
        key.append(withoutTrailingBlanks(value.bytes));
    } else if (kind == kText) {
        // Up to the first NUL, and from there the length, which alone still tells two such texts apart.
        const size_t nul = value.bytes.find('\0');
        const std::string_view compared = value.bytes.substr(0, nul == std::string_view::npos ? nul : nul + 1);
        for (const char c : compared)
            key.push_back(char(folded(c)));
        if (nul != std::string_view::npos) {
            const quint64 length = value.bytes.size();
            for (int shift = 56; shift >= 0; shift -= 8)
                key.push_back(char((length >> shift) & 0xFF));
        }
    }
}

int ColumnOrder::compareKeys(std::string_view a, std::string_view b)
{
    if (a.front() != b.front())
        return a.front() < b.front() ? -1 : 1;
    if (a.front() == kNumber)
        return compareNumbers(numberOfKey(a), numberOfKey(b));
    return compareBytes(a.substr(1), b.substr(1));
}

quint64 ColumnOrder::prefix(const SqlValue& value) const
{
    // The class in the top two bits, then 62 bits of the value.
    Number number;
    const Class kind = classOf(value, m_textNumbers, number);
    const quint64 top = quint64(kind) << 62;
    if (kind == kNull)
        return top;
    if (kind == kNumber) {
        // The double's bits made to sort as unsigned numbers; an integer rounds to its nearest double, which
        // keeps the order of any two.
        // -0 and 0 are one value.
        const double real = number.whole ? double(number.integer) : number.real == 0 ? 0.0 : number.real;
        quint64 bits = 0;
        std::memcpy(&bits, &real, sizeof bits);
        bits = (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
        return top | (bits >> 2);
    }
    std::string_view bytes = value.bytes;
    if (kind == kText && m_collation == Collation::RTrim)
        bytes = withoutTrailingBlanks(bytes);
    quint64 head = 0;
    bool stopped = false;
    for (size_t i = 0; i < 7; ++i) {
        unsigned char c = i < bytes.size() && !stopped ? static_cast<unsigned char>(bytes[i]) : 0;
        if (kind == kText && m_collation == Collation::NoCase) {
            c = folded(char(c));
            stopped = c == 0;
        }
        head = (head << 8) | c;
    }
    return top | (head << 6);
}
