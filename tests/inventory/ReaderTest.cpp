#include "DeviceDate.h"
#include "DeviceEntry.h"
#include "ImportRows.h"
#include "TestFolder.h"
#include "cINIReader.h"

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
        {"keys in the order collectors number them", "[S]\r\nINFO0=a\r\nINFO1=b\r\nINFO10=c\r\n", "S", "INFO10", "c"},
        {"first of two keys among keys in order", "[S]\r\nINFO0=a\r\nINFO1=b\r\nINFO1=c\r\nINFO2=d\r\n", "S", "INFO1",
         "b"},
        {"Windows-1252 text", "[S]\r\nK=Caf\xe9 \x80\r\n", "S", "K", "Caf\u00e9 \u20ac"},
        {"bare LF lines", "[S]\nK=1\n", "S", "K", "1"},
        {"bare LF lines, last key", "[S]\nA=0\nK=1", "S", "K", "1"},
        {"bare LF inside a CR LF value", "[S]\r\nK=a\nb|c|\r\nL=2\r\n", "S", "K", "a\nb|c|"},
        {"bare LF is no line end in a CR LF file", "[S]\r\nK=a\nL=1\r\n", "S", "L", nullptr},
        {"key after a value with a bare LF", "[S]\r\nK=a\nb\r\nL=2\r\n", "S", "L", "2"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[NET]\r\nINFO0=PC1|\r\n", "NET", "INFO0", "PC1|"},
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

TEST(Reader, FieldsOfARecord)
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
    // The "|"-terminated fields of a record, at most `limit` of them.
    const auto fields = [](const QByteArray& record, qsizetype limit = 1 << 20) {
        QStringList found;
        forEachField(record, limit, [&](qsizetype start, qsizetype length) {
            found << QString::fromLatin1(record.mid(start, length));
        });
        return found;
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.n < 1 ? QString() : fields(c.record).value(c.n - 1), c.expected) << c.record << " " << c.n;
    EXPECT_EQ(fields("A||C|tail"), QStringList({"A", "", "C"}));
    EXPECT_EQ(fields("A||C|tail", 2), QStringList({"A", ""}));
    EXPECT_EQ(fields(QByteArray(1000000, '|'), 5).size(), 5);
}

TEST(Reader, ValuesOfADeviceEntry)
{
    // A key counts where a pair starts, as a key of the file counts where its line starts: key text
    // inside another value, or at the end of a longer key, is not the key.
    const auto value = [](QByteArrayView entry, QByteArrayView key, char terminator) {
        return DeviceEntry(entry).value(key, terminator).toByteArray();
    };
    EXPECT_EQ(value("DevName=a IO=3|IO=0300|", "IO", '|'), "0300");
    EXPECT_EQ(value("XPR1=a;PR1=b;", "PR1", ';'), "b");
    EXPECT_EQ(value("Cat=a|Cat=b|", "Cat", '|'), "a");
    EXPECT_EQ(value("Cat=a=b|", "Cat", '|'), "a=b");
    EXPECT_EQ(value("PR0=TCP;IP|x;", "PR0", '|'), "TCP;IP");
    const QByteArray entry = "Cat=Modem|Prob=00 00 00 00 |PCount=1;PR0=TCP/IP;";
    EXPECT_EQ(value(entry, "Prob", '|'), "00 00 00 00 ");
    EXPECT_EQ(value(entry, "Cat", '|'), "Modem");
    EXPECT_EQ(value(entry, "PR0", ';'), "TCP/IP");
    EXPECT_EQ(value(entry, "DevName", '|'), "");
    EXPECT_EQ(value("Cat=x|", "Cat", ';'), "");
    EXPECT_EQ(value("Cat=|", "Cat", '|'), "");

    // Short entries are read pair by pair, long ones sorted first: both give the first occurrence.
    for (const int pairs : {4, 23, 24, 25, 100}) {
        QByteArray entry = "PR1=x;Cat=a|";
        for (int i = 0; i < pairs - 4; ++i)
            entry += "K" + QByteArray::number(i) + "=v|";
        entry += "Cat=b|PR1=y;";
        const DeviceEntry device(entry);
        EXPECT_EQ(device.value("Cat", '|'), "a") << pairs;
        EXPECT_EQ(device.value("PR1", ';'), "x") << pairs;
        EXPECT_EQ(device.value("K0", '|'), pairs > 4 ? "v" : "") << pairs; // K0 .. K(pairs - 5)
        EXPECT_EQ(device.value("Missing", '|'), "") << pairs;
        EXPECT_EQ(device.bindings(), std::vector<int>{1}) << pairs;
    }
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
        {"00000101", "19800101"}, // no year 0
        {"1999", "19800101"},
        {" 6-15-1999 ", "19990615"},
        // BIOS dates with two-digit years: 00 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999.
        {"08/16/01", "20010816"},
        {"3-15-01", "20010315"},
        {"12/31/99", "19991231"},
        {"1/1/29", "20290101"},
        {"1/1/30", "19300101"},
        {"2/29/00", "20000229"},
        {"2/29/01", "19800101"},
        {"13/01/01", "19800101"},
        {"1-2/03", "19800101"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceDate(c.value), c.expected) << c.value;
}

// The bindings of a network adapter come from the keys its entry holds, not from its count, so a
// damaged count costs nothing.
TEST(Reader, DeviceEntryBindings)
{
    const struct
    {
        const char* entry;
        std::vector<int> bindings;
    } cases[] = {
        {"Cat=Network adapters|PCount=1;PR0=TCP/IP;IP0=1;PR1=IPX;", {0, 1}},
        {"PR7=a;PR0=b;PR7=c;", {0, 7}},
        {"PR01=a;PR=b;PRx=c;XPR2=d;PR32768=e;PR32767=f;", {32767}},
        {"Cat=x|", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceEntry(c.entry).bindings(), c.bindings) << c.entry;

    QByteArray damaged = "Cat=Network adapters|PCount=32767;";
    for (int i = 0; i <= 32767; ++i)
        damaged += QStringLiteral("PR%1=P%1;IP%1=10.0.0.%1;").arg(i).toLatin1();
    const DeviceEntry entry(damaged);
    ASSERT_EQ(entry.bindings().size(), 32768u);
    EXPECT_EQ(entry.value("PR32767", ';'), "P32767");
    EXPECT_EQ(entry.value("IP12345", ';'), "10.0.0.12345");
    EXPECT_EQ(entry.value("IP12345", '|'), "");
}

// Files refused by type, size or access are named, not read.
TEST(Reader, FileThatIsNotReadSaysWhy)
{
    TestFolder folder;
    cINIReader reader;
    reader.setINIFilename(folder.path("missing.org"));
    EXPECT_TRUE(reader.loadError().startsWith("cannot be opened")) << reader.loadError().toStdString();
    EXPECT_EQ(reader.size(), 0);
    reader.setINIFilename(folder.write("ok.org", "[NET]\r\nINFO0=PC1|\r\n"));
    EXPECT_TRUE(reader.loadError().isEmpty());
    reader.CloseINI();
    EXPECT_TRUE(reader.loadError().isEmpty());
}

// A run over the whole folder reads an unchanged file only as far as its computer name. What that
// start gives for the name is what the whole file gives; where it cannot tell, the whole is read.
TEST(Reader, LoadUpToTheComputerName)
{
    const QByteArray padding = "[PAD]\r\n" + QByteArray("K=") + QByteArray(6000, 'p') + "\r\n";
    QByteArray straddling = "[PAD]\r\nK=" + QByteArray(cINIReader::kStartBytes - 30, 'p') + "\r\n[NET]\r\nINFO0=";
    straddling += QByteArray(100, 'n') + "|\r\n";
    const struct
    {
        const char* name;
        QByteArray text;
        bool partial;
    } cases[] = {
        {"name at the start of a large file", "[NET]\r\nINFO0=PC1|\r\n" + padding, true},
        {"small file", "[NET]\r\nINFO0=PC1|\r\n", false},
        {"name after the start", padding + "[NET]\r\nINFO0=PC1|\r\n", false},
        {"name line cut by the end of the start", straddling, false},
        {"name later in its section", "[NET]\r\nA=" + QByteArray(6000, 'a') + "\r\nINFO0=PC1|\r\n", false},
        {"section without the name, a second one with it", "[NET]\r\nA=1\r\n" + padding + "[NET]\r\nINFO0=PC1|\r\n",
         false},
        {"bare LF lines", "[NET]\nINFO0=PC1|\n[PAD]\nK=" + QByteArray(6000, 'p') + "\n", false},
        {"byte-order mark", "\xEF\xBB\xBF[NET]\r\nINFO0=PC1|\r\n" + padding, true},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        const QString path = folder.write("PC1.org", c.text);
        cINIReader whole;
        whole.setINIFilename(path);
        cINIReader start;
        start.loadUpTo(path, "NET", "INFO0");
        EXPECT_EQ(start.isPartial(), c.partial) << c.name;
        EXPECT_EQ(start.GetValue("NET", "INFO0", "<none>"), whole.GetValue("NET", "INFO0", "<none>")) << c.name;
        if (c.partial) {
            EXPECT_LE(start.size(), cINIReader::kStartBytes) << c.name;
        }
        // The rest comes from the file still open, or from the file opened again once it was closed.
        cINIReader closed;
        closed.loadUpTo(path, "NET", "INFO0");
        closed.closeFile();
        for (cINIReader* reader : {&start, &closed}) {
            reader->readRest();
            EXPECT_FALSE(reader->isPartial()) << c.name;
            EXPECT_EQ(reader->size(), c.text.size()) << c.name;
            EXPECT_EQ(reader->GetValue("PAD", "K", "<none>"), whole.GetValue("PAD", "K", "<none>")) << c.name;
        }
    }
    // A file rewritten between the start and the rest, even within the same second and to the same
    // size, is not read as the one whose name was taken, from the file kept open or opened again.
    const QDateTime first = QDateTime::currentDateTime().addSecs(-60);
    for (const bool closed : {false, true}) {
        const QString path = folder.write("PC2.org", "[NET]\r\nINFO0=PC2|\r\n" + padding, first);
        cINIReader rewritten;
        rewritten.loadUpTo(path, "NET", "INFO0");
        ASSERT_TRUE(rewritten.isPartial());
        if (closed)
            rewritten.closeFile();
        folder.write("PC2.org", "[NET]\r\nINFO0=PC3|\r\n" + padding, first);
        rewritten.readRest();
        EXPECT_EQ(rewritten.loadError(), "changed while it was read") << closed;
        EXPECT_EQ(rewritten.size(), 0) << closed;
    }

    // A file that cannot be read says why, as a whole load does.
    cINIReader missing;
    missing.loadUpTo(folder.path("missing.org"), "NET", "INFO0");
    EXPECT_TRUE(missing.loadError().startsWith("cannot be opened")) << missing.loadError().toStdString();
    EXPECT_FALSE(missing.isPartial());
}
