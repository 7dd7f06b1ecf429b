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

    // Straight to UTF-8, every byte gives the character the decoding gives, in at most three bytes: a
    // run of ASCII as it stands, whatever byte ends it and wherever.
    for (const QByteArray& bytes : {all, QByteArray("abcdefg\xE9hijklmnopqrstuvw\x80xyz"), QByteArray()}) {
        QByteArray utf8(3 * bytes.size(), '\0');
        const char* end = text::cp1252ToUtf8(bytes, utf8.data());
        EXPECT_EQ(QByteArray(utf8.constData(), end - utf8.constData()), text::fromCp1252(bytes).toUtf8());
    }
}

// UTF-8 straight to the code page gives what the decoding to QString gives, or declines.
TEST(Text, Utf8ToCp1252AgreesWithTheDecodingOrDeclines)
{
    // Every character up to U+FFFF but the surrogates: each is converted, not declined.
    QString every;
    for (char32_t code = 1; code <= 0xFFFF; ++code) {
        if (code < 0xD800 || code > 0xDFFF)
            every.append(QChar(char16_t(code)));
    }
    const QByteArray utf8 = every.toUtf8();
    QByteArray out(utf8.size(), '\0');
    const char* end = text::utf8ToCp1252(utf8, out.data());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(QByteArray(out.constData(), end - out.constData()), text::toCp1252(every));

    // Bytes that are not plain UTF-8, or a character beyond U+FFFF, are left to the decoding.
    for (const QByteArray& odd :
         {QByteArray("a\x80"), QByteArray("\xC3"), QByteArray("\xC0\xAF"), QByteArray("\xE0\x80\xAF"),
          QByteArray("\xED\xA0\x80"), QByteArray("\xE2\x82"), QByteArray("\xC3x"), QByteArray("\xF0\x9F\x98\x80")}) {
        QByteArray scratch(odd.size(), '\0');
        EXPECT_EQ(text::utf8ToCp1252(odd, scratch.data()), nullptr) << odd.toHex().constData();
    }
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
