#include "Files.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct WildcardCase
{
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(FilesTest, WildcardMatchesWithoutRegardToCase)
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
    for (const WildcardCase& c : cases)
        EXPECT_EQ(files::matchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(FilesTest, ReplaceWithCopyKeepsTheOldFileUntilTheNewOneIsComplete)
{
    TestFolder folder;
    const QString source = folder.write("new.mdb", QByteArray(3 << 20, 'n')); // more than one piece
    const QString target = folder.write("live.mdb", "old");

    ASSERT_TRUE(files::replaceWithCopy(source, target, nullptr, 0600));
    EXPECT_EQ(readAll(target), QByteArray(3 << 20, 'n'));
    EXPECT_EQ(QFileInfo(target).permissions() & 0x0077, 0);

    // A missing source, and a folder standing where the file must go: nothing changes.
    QString error;
    EXPECT_FALSE(files::replaceWithCopy(folder.path("none.mdb"), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(target), QByteArray(3 << 20, 'n'));
    QDir().mkpath(folder.path("folder.mdb/inside"));
    EXPECT_FALSE(files::replaceWithCopy(source, folder.path("folder.mdb")));
    EXPECT_TRUE(QFileInfo(folder.path("folder.mdb/inside")).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"live.mdb", "new.mdb"}));
}

TEST(FilesTest, ReplaceLeavesOneFileUnderTheNewSpelling)
{
    TestFolder folder;
    const QString source = folder.write("in/pc2.inf", "new2");
    folder.write("in/pc2.org", "old2");
    folder.write("in/Pc2.Org", "older2");
    folder.write("in/PC3.ORG", "old3");

    ASSERT_TRUE(files::replaceCaseVariantsWithCopy(source, folder.path("in"), "PC2.ORG"));
    EXPECT_EQ(QDir(folder.path("in")).entryList(QDir::Files, QDir::Name),
              (QStringList{"PC2.ORG", "PC3.ORG", "pc2.inf"}));
    EXPECT_EQ(readAll(folder.path("in/PC2.ORG")), "new2");
    EXPECT_EQ(files::caseVariants(folder.path("in"), "pc3.org"), QStringList{"PC3.ORG"});
}

} // namespace
