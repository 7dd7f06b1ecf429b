/*
 * Turns the date text of a device entry into the database's "yyyymmdd" form. The text variant
 * converts to the code page, calls the byte variant and converts the result back. The byte variant
 * trims blanks and reads up to three digit groups joined by one repeated separator. It picks year,
 * month and day by the group count, the digit widths and the separator, checks the date with QDate
 * and writes its digits into the caller's buffer, which the returned view points into.
 */
#include "DeviceDate.h"

#include "Text.h"

#include <QDate>

QString deviceDate(const QString& value)
{
    // The buffer has to outlive the returned view, and fromLatin1 builds its own string from it
    // before the function returns.
    std::array<char, 8> date{};
    return QString::fromLatin1(deviceDate(text::toCp1252(value), date));
}

QByteArrayView deviceDate(QByteArrayView value, std::array<char, 8>& date)
{
    // Blanks as QString::trimmed() sees them, in the code page: tab to carriage return, space, no-break space.
    auto isBlank = [](char c) { return (c >= '\t' && c <= '\r') || c == ' ' || c == '\xA0'; };
    while (!value.isEmpty() && isBlank(value.front()))
        value = value.sliced(1);
    while (!value.isEmpty() && isBlank(value.back()))
        value.chop(1);
    // Blank-only input gives an empty view, which callers can tell apart from the no-date value.
    if (value.isEmpty())
        return {};
    static constexpr char noDate[] = "19800101";
    // The collectors write "yyyymmdd", "yyyy-mm-dd", "m/d/yyyy", "d.m.yyyy", and BIOS dates as "m/d/yy".
    int numbers[3] = {};
    int digits[3] = {};
    int count = 0;
    char separator = 0;
    for (const char c : value) {
        if (c >= '0' && c <= '9') {
            if (count == 0)
                count = 1;
            // A group of more than eight digits is no date, and stopping here also keeps each
            // group's number within int.
            if (digits[count - 1] == 8)
                return QByteArrayView(noDate, 8);
            numbers[count - 1] = numbers[count - 1] * 10 + (c - '0');
            ++digits[count - 1];
        } else if ((c == '/' || c == '-' || c == '.') && count > 0 && count < 3 && digits[count - 1] > 0 &&
                   (separator == 0 || separator == c)) {
            // A separator counts only after a digit, at most twice, and only when it matches the
            // first one, so "1/2-3" is no date.
            separator = c;
            ++count;
        } else {
            return QByteArrayView(noDate, 8);
        }
    }
    int year = 0, month = 0, day = 0;
    // Eight digits in one group split by position: 12345678 gives year 1234, month 56 and day 78,
    // which QDate then rejects.
    if (count == 1 && digits[0] == 8) {
        year = numbers[0] / 10000;
        month = numbers[0] / 100 % 100;
        day = numbers[0] % 100;
    } else if (count == 3 && digits[0] == 4 && separator != '.') {
        year = numbers[0], month = numbers[1], day = numbers[2];
    } else if (count == 3 && digits[2] == 4 && separator == '.') {
        year = numbers[2], month = numbers[1], day = numbers[0];
    } else if (count == 3 && digits[2] == 4) {
        year = numbers[2], month = numbers[0], day = numbers[1];
    } else if (count == 3 && digits[2] == 2 && separator != '.') {
        // Two-digit years below 30 fall in the 2000s and the rest in the 1900s: 29 becomes 2029
        // and 30 becomes 1930.
        year = numbers[2] < 30 ? 2000 + numbers[2] : 1900 + numbers[2], month = numbers[0], day = numbers[1];
    }
    // Every other shape, such as "d.m.yy", leaves year 0, which QDate::isValid rejects, so it
    // falls to the no-date value.
    if (!QDate::isValid(year, month, day))
        return QByteArrayView(noDate, 8);
    // Years of at most four digits: "yyyyMMdd" with leading zeros.
    const int number = year * 10000 + month * 100 + day;
    // Digits are written from the right, so a year below 1000 comes out padded with zeros.
    for (int i = 7, rest = number; i >= 0; --i, rest /= 10)
        date[size_t(i)] = char('0' + rest % 10);
    return QByteArrayView(date.data(), 8);
}
