#include "TestFolder.h"
#include "cINIReader.h"
#include "cQelImport.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {
struct LookupCase
{
    const char* name;
    QByteArray text;
    const char* section;
    const char* key;
    const char* expected; // nullptr: the default
};
} // namespace

TEST(Reader, GetValueEdgeCases)
{
    const LookupCase cases[] = {
        {"plain", "[NET]\r\nINFO0=a|b|\r\n", "NET", "INFO0", "a|b|"},
        {"value holds =", "[S]\r\nK=x=y\r\n", "S", "K", "x=y"},
        {"header case differs", "[Net]\r\nINFO0=a\r\n", "NET", "INFO0", nullptr},
        {"first of two headers", "[S]\r\nK=1\r\n[S]\r\nK=2\r\n", "S", "K", "1"},
        {"key only in second header", "[S]\r\nA=1\r\n[S]\r\nK=2\r\n", "S", "K", nullptr},
        {"blank after header", "[S] \r\nK=1\r\n", "S", "K", nullptr},
        {"value ending in ] keeps the section", "[S]\r\nA=[x]\r\nK=1\r\n", "S", "K", "1"},
        {"key of next section", "[S]\r\nA=1\r\n[T]\r\nK=2\r\n", "S", "K", nullptr},
        {"key in last section", "[S]\r\nA=1\r\n[T]\r\nX=0\r\nK=2\r\n", "T", "K", "2"},
        {"last line without CR LF", "[S]\r\nK=tail", "S", "K", "tail"},
        {"empty value at end", "[S]\r\nK=", "S", "K", ""},
        {"longer key does not match", "[S]\r\nXINFO1=bad\r\n", "S", "INFO1", nullptr},
        {"key text inside a value does not match", "[S]\r\nA=INFO1=bad\r\n", "S", "INFO1", nullptr},
        {"key case differs", "[S]\r\ninfo0=1\r\n", "S", "INFO0", nullptr},
        {"first of two keys", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "1"},
        {"Windows-1252 text", "[S]\r\nK=Caf\xe9 \x80\r\n", "S", "K", "Caf\u00e9 \u20ac"},
        {"bare LF lines", "[S]\nK=1\n", "S", "K", "1"},
        {"empty file", "", "S", "K", nullptr},
    };
    cINIReader reader;
    for (const LookupCase& c : cases) {
        reader.loadText(c.text);
        const QString value = reader.GetValue(c.section, c.key, QStringLiteral("<default>"));
        EXPECT_EQ(value, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<default>")) << c.name;
    }
}

TEST(Reader, FileLifecycle)
{
    TestFolder folder;
    const QString path = folder.write("PC1.org", "[NET]\r\nINFO0=PC1|\r\n");
    cINIReader reader;
    reader.setINIFilename(path);
    EXPECT_EQ(reader.INIFilename(), path);
    EXPECT_EQ(reader.GetValue("NET", "INFO0", ""), "PC1|");
    reader.CloseINI();
    EXPECT_EQ(reader.INIFilename(), "");
    EXPECT_EQ(reader.GetValue("NET", "INFO0", "d"), "d");
    reader.setINIFilename(folder.path("missing.org"));
    EXPECT_EQ(reader.GetValue("NET", "INFO0", "d"), "d");
}

TEST(Reader, GetField)
{
    const struct
    {
        const char* record;
        int n;
        const char* expected;
    } cases[] = {
        {"A|B|", 1, "A"}, {"A|B|", 2, "B"}, {"A|B|", 3, ""},  {"A|B|", 9, ""}, {"A|B|C", 3, ""},
        {"|B|", 1, ""},   {"|B|", 2, "B"},  {"A||C|", 2, ""}, {"", 1, ""},     {"A|B|", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cQelImport::GetField(c.record, c.n), c.expected) << c.record << " " << c.n;
    EXPECT_EQ(cQelImport::Fields("A||C|tail"), QStringList({"A", "", "C"}));
}

TEST(Reader, GetKeyValue)
{
    const QString entry = QStringLiteral("Cat=Modem|Prob=00 00 00 00 |PCount=1;PR0=TCP/IP;");
    EXPECT_EQ(cQelImport::GetKeyValue(entry, "Prob", u'|'), "00 00 00 00 ");
    EXPECT_EQ(cQelImport::GetKeyValue(entry, "Cat", u'|'), "Modem");
    EXPECT_EQ(cQelImport::GetKeyValue(entry, "PR0", u';'), "TCP/IP");
    EXPECT_EQ(cQelImport::GetKeyValue(entry, "DevName", u'|'), "");
    EXPECT_EQ(cQelImport::GetKeyValue(QStringLiteral("Cat=x|"), "Cat", u';'), "");
    EXPECT_EQ(cQelImport::GetKeyValue(QStringLiteral("Cat=|"), "Cat", u'|'), "");
}

TEST(Reader, GetFileLength)
{
    TestFolder folder;
    EXPECT_EQ(cQelImport::GetFileLength(folder.write("empty.pnf", "")), 0);
    EXPECT_EQ(cQelImport::GetFileLength(folder.write("five.pnf", "12345")), 5);
    EXPECT_EQ(cQelImport::GetFileLength(folder.path("missing.pnf")), 0);
}

TEST(Reader, DeviceDate)
{
    const struct
    {
        const char* value;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"6/15/1999", "19990615"},
        {"19990101", "19990101"},
        {"1998-07-31", "19980731"},
        {"not a date", "19800101"},
        {"13/45/1999", "19800101"},
        {"15.6.1999", "19990615"},
        {"2/29/2001", "19800101"},
        {"6/15/1999x", "19800101"},
        {"1999-6/15", "19800101"},
        {"123456789012", "19800101"},
        {" 6-15-1999 ", "19990615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cQelImport::DeviceDate(c.value), c.expected) << c.value;
}
