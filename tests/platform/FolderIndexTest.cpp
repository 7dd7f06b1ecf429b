/*
 * Checks which entries files::FolderIndex lists, and how it reports a path that is missing, no
 * folder, or a link loop. It also checks that the index's fd keeps naming the folder it opened.
 * files::RegularFile objects opened through that fd therefore read from the listed folder even
 * after it is renamed and replaced. They meet the same refusals as when opened by path.
 */
#include "FolderIndex.h"
#include "OddFiles.h"
#include "QtPrinters.h"
#include "RegularFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(FolderIndex, ListsOddFilesAndSaysWhyAFolderCannotBeRead)
{
    TestFolder folder;
    folder.write("inf/A.org", "1");
    for (const char* kind : {"fifo", "link-to-dev-zero", "dangling-link", "folder"})
        makeOdd(folder, QString::fromLatin1(kind), QStringLiteral("inf/"));
    // A link to a folder is left out of the listing, like the folder itself.
    ASSERT_EQ(::symlink(QFile::encodeName(folder.path()).constData(),
                        QFile::encodeName(folder.path("inf/link-to-folder")).constData()),
              0);
    const files::FolderIndex index(folder.path("inf"));
    ASSERT_TRUE(index.exists());
    EXPECT_TRUE(index.listError().isEmpty());
    QStringList names;
    for (const files::FileEntry& e : index.entries())
        names << e.name;
    // Folders are no files; everything else is listed, so that it can be named when refused.
    EXPECT_EQ(names, QStringList({"A.org", "dangling-link", "fifo", "link-to-dev-zero"}));

    const QString loop = folder.path("loop");
    // A link naming itself cannot be resolved.
    ASSERT_EQ(::symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    const struct
    {
        const char* name;
        QString path;
        bool error;
    } cases[] = {
        {"missing folder", folder.path("none"), false},
        {"regular file", folder.path("inf/A.org"), true},
        {"link to itself", loop, true},
    };
    // No path here is a readable folder; only the missing one gives no listError.
    for (const auto& c : cases) {
        const files::FolderIndex odd(c.path);
        EXPECT_FALSE(odd.exists()) << c.name;
        EXPECT_TRUE(odd.entries().empty()) << c.name;
        EXPECT_EQ(!odd.listError().isEmpty(), c.error) << c.name;
    }
}

// A listing's files open relative to the folder listed: after the folder is renamed and another put in
// its place, they are still the listed folder's, and opened by the same rules as by their path.
TEST(FolderIndex, FilesOfAListingOpenInTheFolderListed)
{
    TestFolder folder;
    folder.write("inf/A.org", "listed");
    makeOdd(folder, QStringLiteral("link-to-private-file"), QStringLiteral("inf/"));
    makeOdd(folder, QStringLiteral("fifo"), QStringLiteral("inf/"));
    const files::FolderIndex index(folder.path("inf"));
    ASSERT_GE(index.fd(), 0);
    // The folder is renamed while the index still holds it open, and a new inf with different
    // content takes its name.
    ASSERT_TRUE(QDir().rename(folder.path("inf"), folder.path("moved")));
    folder.write("inf/A.org", "put in its place");

    files::RegularFile file(index.fd(), QStringLiteral("A.org"), 1 << 20);
    QByteArray bytes;
    // "listed", not "put in its place": the name is looked up through the fd.
    EXPECT_TRUE(file.read(bytes));
    EXPECT_EQ(bytes, "listed");
    const struct
    {
        const char* name;
        const char* error;
    } refused[] = {{"link-to-private-file", "a symbolic link, which is not followed"},
                   {"fifo", "not a regular file"},
                   {"missing", "cannot be opened"}};
    for (const auto& c : refused) {
        const files::RegularFile odd(index.fd(), QString::fromLatin1(c.name), 1 << 20);
        EXPECT_TRUE(odd.error().startsWith(QString::fromLatin1(c.error)))
            << c.name << ": " << odd.error().toStdString();
    }
    // A missing folder yields fd -1.
    EXPECT_EQ(files::FolderIndex(folder.path("none")).fd(), -1);
}
