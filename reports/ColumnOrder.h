#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <string>
#include <string_view>

// One value of a report's rows as SQLite holds it.
struct SqlValue
{
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    // Integer: its digits as SQLite writes them; Real: the 8 bytes of the double; Text: UTF-8; Blob: its bytes.
    std::string_view bytes;

    double real() const;
};

// How SQLite compares two values of one column, in ORDER BY, GROUP BY and "=": NULL first, then numbers by value
// (an integer and a real of one value are equal), then texts by the column's collation (BINARY byte by byte,
// NOCASE with the ASCII letters folded and nothing else, RTRIM without trailing blanks), then blobs byte by byte.
// Every order, group, subreport link and chart slice of a report follows it, so a report never holds two values
// apart that its query holds equal, nor the other way round.
class ColumnOrder
{
public:
    enum class Collation : quint8 { Binary, NoCase, RTrim };
    // Whether a text that reads wholly as a number ("10", " 2.5e3 ") counts as that number; SQLite's own order
    // counts it as a text.
    enum class TextNumbers : quint8 { AsText, AsNumbers };

    // A collation by SQLite's name for it; any other name compares as BINARY.
    static Collation collationNamed(QByteArrayView name);

    ColumnOrder() = default;
    explicit ColumnOrder(Collation collation, TextNumbers textNumbers = TextNumbers::AsText)
        : m_collation(collation), m_textNumbers(textNumbers)
    {
    }

    ColumnOrder withTextNumbers(TextNumbers textNumbers) const { return ColumnOrder(m_collation, textNumbers); }

    // Below 0, 0 or above 0 as `a` sorts before, with or after `b`.
    int compare(const SqlValue& a, const SqlValue& b) const;
    // Writes a key of the value into `key`: values that compare equal have the same key, and keys sort as their
    // values (compareKeys).
    void key(const SqlValue& value, std::string& key) const;
    static int compareKeys(std::string_view a, std::string_view b);
    // A number that sorts as the value does as far as its first bytes or its nearest double go: of two values
    // in order, the first's prefix is never the greater (equal prefixes say nothing).
    quint64 prefix(const SqlValue& value) const;

private:
    Collation m_collation = Collation::Binary;
    TextNumbers m_textNumbers = TextNumbers::AsText;
};
