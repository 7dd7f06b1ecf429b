/*
 * Tests the file-name layer. decodeName and encodeName turn any byte string into a QString and
 * back again unchanged. A folder index finds names without regard to case and gives paths that
 * reach each file by its bytes. shownName escapes control and line-break characters, writes and
 * replacements work on a 255-byte name, and matchesWildcard compares patterns without regard to
 * case.
 */
#include "FileNames.h"
#include "FileReplace.h"
#include "FolderIndex.h"
#include "RegularFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the file through files::readRegularFile; a failed read gives "<unread>", which no content
// written here equals.
QByteArray readAll(const QString& path)
{
    QByteArray bytes;
    return files::readRegularFile(path, 1024, bytes) ? bytes : QByteArray("<unread>");
}

// Creates a file under a name of raw bytes, which Qt's own names cannot give.
void writeRaw(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    // The name is joined to the encoded folder path as bytes and never passes through a QString.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    // The whole content must go in with one write.
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// Every byte string is a name: it decodes and encodes back to itself, and valid UTF-8 decodes as UTF-8.
TEST(FileNames, EveryNameRoundTripsAsBytes)
{
    // utf8 marks names that are valid UTF-8 and must decode exactly as QString::fromUtf8 does; the
    // others only need to come back as the same bytes.
    const struct
    {
        const char* label;
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"ASCII", "PC1.org", true},
        {"UTF-8", "caf\xC3\xA9.org", true},
        {"four bytes", "pc\xF0\x9F\x98\x80.org", true},
        {"low surrogate like an escape", "\xF0\x90\x82\x80", true}, // U+10080: D800 DC80
        {"Latin-1", "BAD\xE9.org", false},
        {"stray continuation", "\x80x", false},
        {"cut short", "a\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"encoded surrogate", "\xED\xB3\xA9", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"escape look-alike", "\xED\xB3\xA9\xE9", false},
    };
    for (const auto& c : cases) {
        const QString name = files::decodeName(c.bytes);
        EXPECT_EQ(files::encodeName(name), c.bytes) << c.label;
        if (c.utf8) {
            EXPECT_EQ(name, QString::fromUtf8(c.bytes)) << c.label;
        }
    }
}

// A name that is not UTF-8 is listed, read, replaced and removed as the bytes it is.
TEST(FileNames, ANameThatIsNotUtf8IsHandledAsItsBytes)
{
    TestFolder folder;
    writeRaw(folder.path(), "BAD\xE9.org", "raw");
    writeRaw(folder.path(), "caf\xC3\xA9.org", "utf8");
    const files::FolderIndex index(folder.path());
    ASSERT_EQ(index.entries().size(), 2u);
    // find matches without regard to case: the lower-case query finds "BAD\xE9.org", and the entry
    // keeps the name's bytes as stored.
    const files::FileEntry* bad = index.find(files::decodeName("bad\xE9.ORG"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(files::encodeName(bad->name), QByteArray("BAD\xE9.org"));
    EXPECT_EQ(readAll(index.pathOf(*bad)), "raw");
    EXPECT_EQ(readAll(index.pathOf(QString::fromUtf8("caf\u00e9.org"))), "utf8");

    // Paths built by the index reach the file by its raw bytes for writing, copying and removal
    // alike.
    ASSERT_TRUE(files::writeAtomically(index.pathOf(*bad), "new"));
    EXPECT_EQ(readAll(index.pathOf(*bad)), "new");
    // The copy goes to a name that differs only in case, so the folder holds both files until the
    // first is removed.
    ASSERT_TRUE(files::replaceWithCopy(index.pathOf(*bad), index.pathOf(files::decodeName("BAD\xE9.ORG"))));
    EXPECT_EQ(readAll(folder.path() + "/" + files::decodeName("BAD\xE9.ORG")), "new");
    EXPECT_TRUE(files::removeFile(index.pathOf(*bad)));
    QList<QByteArray> left;
    const files::FolderIndex after(folder.path());
    for (const files::FileEntry& entry : after.entries())
        left << files::encodeName(entry.name);
    // Only the copy and the UTF-8 file are left.
    EXPECT_EQ(left, (QList<QByteArray>{"BAD\xE9.ORG", "caf\xC3\xA9.org"}));
}

// A name in a notice stays on its one line and shows what it holds.
TEST(FileNames, AShownNameIsOneLine)
{
    const struct
    {
        QString name;
        QString shown;
    } cases[] = {
        {"PC1.org", "PC1.org"},
        {QString::fromUtf8("caf\u00e9 \U0001F600.org"), QString::fromUtf8("caf\u00e9 \U0001F600.org")},
        {"PC\nFAKE.org: ok", "PC\\nFAKE.org: ok"},
        {"a\r\tb", "a\\r\\tb"},
        {QString("esc\x1b[2J") + QChar(0x7F), "esc\\x1b[2J\\x7f"},
        {QString("next") + QChar(0x85) + "line", "next\\x85line"},
        {QString("para") + QChar(0x2028) + QChar(0x2029), "para\\u2028\\u2029"},
        {files::decodeName("BAD\xE9.org"), "BAD\\xe9.org"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files::shownName(c.name), c.shown) << c.shown.toStdString();
}

// The file written aside has a short name of its own, so a name at the file system's limit (255
// bytes) is replaced like any other.
TEST(FileNames, ANameAtTheLimitIsReplaced)
{
    TestFolder folder;
    // 251 A's and ".ORG" make 255 bytes.
    const QString longName = QString(251, u'A') + ".ORG";
    const QString source = folder.write("PC1.INF", "current");
    const QString target = folder.write(longName, "original");
    ASSERT_TRUE(files::writeAtomically(target, "written"));
    EXPECT_EQ(readAll(target), "written");
    QString error;
    ASSERT_TRUE(files::replaceWithCopy(source, target, &error)) << error.toStdString();
    EXPECT_EQ(readAll(target), "current");
    // Nothing else is left in the folder, not even a hidden file written aside.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({longName, "PC1.INF"}));
}

struct WildcardCase
{
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(FileNames, WildcardMatchesWithoutRegardToCase)
{
    const WildcardCase cases[] = {
        {"PC1.ORG", "*.ORG", true},
        {"pc1.org", "*.ORG", true},
        {"PC1.ORG.bak", "*.ORG", false},
        {".ORG", "*.ORG", true},
        {"PC1.INF", "*.ORG", false},
        {"Demodb.mdb", "*.MDB", true},
        {"a.b.c", "*.?", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"aXbXc", "a*b*c", true},
        {"db[1].mdb", "db[1].mdb", true},
        {"db1.mdb", "db[1].mdb", false},
        {"anything", "*", true},
        {"", "*", true},
        {"x", "", false},
    };
    // "?" stands for one character and "*" for any run, even an empty one, and brackets are plain
    // characters. The whole name must match, so "PC1.ORG.bak" fails "*.ORG", and an empty pattern
    // matches nothing.
    for (const WildcardCase& c : cases)
        EXPECT_EQ(files::matchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

} // namespace
