#include "Text.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(Text, Cp1252RoundTripKeepsEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString decoded = text::fromCp1252(all);
    EXPECT_EQ(decoded[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(decoded[0xE9], QChar(0xE9));
    EXPECT_EQ(text::toCp1252(decoded), all);
    EXPECT_EQ(text::toCp1252(u"\u4E2D"), QByteArray("?")); // not in the code page

    // Straight to UTF-8, every byte gives the character the decoding gives; what was there stays.
    QByteArray utf8("x");
    text::appendCp1252AsUtf8(all, utf8);
    EXPECT_EQ(utf8, "x" + decoded.toUtf8());
}

TEST(Text, LeadingNumber)
{
    const struct
    {
        const char16_t* text;
        double expected;
    } cases[] = {
        {u"", 0},
        {u"abc", 0},
        {u"12abc", 12},
        {u"  -3.5e2x", -350},
        {u"-1", -1},
        {u"1.5", 1.5},
        {u"+7", 7},
        {u".5", 0.5},
        {u"1e", 1},
        {u"-", 0},
        {u"261616", 261616},
        {u"3 4", 3},
        {u"1e999", 0},
        // whole numbers up to 15 digits are read directly, longer ones and any with a point or an
        // exponent as before
        {u"007", 7},
        {u"12.", 12},
        {u"12e3", 12000},
        {u"-0", 0},
        {u"999999999999999", 999999999999999.0},
        {u"1234567890123456", 1234567890123456.0},
        {u"99999999999999999999x", 1e20},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(text::leadingNumber(c.text), c.expected) << QString::fromUtf16(c.text).toStdString();
}

TEST(Text, Int16RoundsHalfToEvenAndCaps)
{
    int16_t v = 0;
    EXPECT_TRUE(text::toInt16(2.5, v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(text::toInt16(3.5, v));
    EXPECT_EQ(v, 4);
    EXPECT_TRUE(text::toInt16(-2.5, v));
    EXPECT_EQ(v, -2);
    EXPECT_FALSE(text::toInt16(32768, v));
    EXPECT_EQ(text::leadingInt16Capped(u"99999"), 32767);
    EXPECT_EQ(text::leadingInt16Capped(u"-99999"), -32768);
    EXPECT_EQ(text::leadingInt16Capped(u"12"), 12);
}

TEST(Text, FormatNumber)
{
    EXPECT_EQ(text::formatNumber(261616.0), "261616");
    EXPECT_EQ(text::formatNumber(1.5), "1.5");
    EXPECT_EQ(text::formatNumber(-3), "-3");
    EXPECT_EQ(text::formatNumber(53687091200.0), "53687091200");
}
