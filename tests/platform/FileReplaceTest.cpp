/*
 * Exercises the files:: routines that put a file in place: replaceWithCopy and replaceWithFile
 * over files, links and folders, replaceCaseVariantsWithCopy across spellings of one name,
 * writeAtomically with its modes and after a killed writer, and makePrivateFolder and makeFolder.
 * Each test works in its own TestFolder. It checks results through readAll and inodeOf, plain stat
 * and lstat calls and folder listings. A leftover temporary file, or a file written through a
 * link, therefore shows up as a difference.
 */
#include "FileReplace.h"
#include "FileNames.h"
#include "FolderIndex.h"
#include "SmallFileSystem.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads a whole file; a file that cannot be opened reads as "<missing>", so an expected content
// never matches an absent file by accident.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives the inode number of what the path names, following links, or 0 when stat fails; equal
// inodes show a file was renamed into place rather than copied.
ino_t inodeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}
TEST(FileReplace, ReplaceWithCopyKeepsTheOldFileUntilTheNewOneIsComplete)
{
    TestFolder folder;
    const QString source = folder.write("new.mdb", QByteArray(3 << 20, 'n')); // more than one piece
    const QString target = folder.write("live.mdb", "old");

    ASSERT_TRUE(files::replaceWithCopy(source, target, nullptr, 0600));
    EXPECT_EQ(readAll(target), QByteArray(3 << 20, 'n'));
    // Masked with 0x0077, the group and other bits of Qt's permissions must be clear, as mode 0600
    // asks.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x0077, 0);

    // A missing source, and a folder standing where the file must go: nothing changes.
    QString error;
    // The missing source is refused with a reason, and the earlier copy stays as it was.
    EXPECT_FALSE(files::replaceWithCopy(folder.path("none.mdb"), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(target), QByteArray(3 << 20, 'n'));
    QDir().mkpath(folder.path("folder.mdb/inside"));
    // A folder at the target path is refused, and its content must survive.
    EXPECT_FALSE(files::replaceWithCopy(source, folder.path("folder.mdb")));
    EXPECT_TRUE(QFileInfo(folder.path("folder.mdb/inside")).isDir());
    // Only the two files made above remain, hidden ones included, so neither failure left a
    // temporary file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"live.mdb", "new.mdb"}));
}

// A complete file of the console's own takes the place of another by a rename: over a file, over a
// link (replaced, never written through), onto a folder (refused, nothing moves), and from another
// file system, where it is copied.
TEST(FileReplace, ReplaceWithFileRenamesItIntoPlace)
{
    TestFolder folder;
    const QString outside = folder.write("home/keep", "keep me");
    const QString live = folder.write("live.mdb", "old");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(folder.path("link.mdb"))), 0);
    QDir().mkpath(folder.path("folder.mdb/inside"));
    const struct
    {
        const char* target;
        bool placed;
    } cases[] = {{"live.mdb", true}, {"link.mdb", true}, {"new.mdb", true}, {"folder.mdb", false}};
    for (const auto& c : cases) {
        // The source is written anew each round, since a successful round renames it away.
        const QString source = folder.write("restore/copy.mdb", QByteArray("restored ") + c.target);
        const QString target = folder.path(QString::fromLatin1(c.target));
        const ino_t inode = inodeOf(source);
        QString error;
        EXPECT_EQ(files::replaceWithFile(source, target, &error, 0600), c.placed) << c.target;
        if (c.placed) {
            EXPECT_TRUE(error.isEmpty()) << c.target;
            EXPECT_FALSE(QFileInfo(target).isSymLink()) << c.target;
            EXPECT_EQ(inodeOf(target), inode) << c.target;
            EXPECT_EQ(readAll(target), QByteArray("restored ") + c.target);
            EXPECT_EQ(QFileInfo(target).permissions() & 0x0077, 0) << c.target;
            EXPECT_FALSE(QFileInfo::exists(source)) << c.target;
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_TRUE(QFileInfo(folder.path("folder.mdb/inside")).isDir());
            EXPECT_TRUE(QFileInfo::exists(source));
        }
    }
    // The link's old destination keeps its content, so the link was replaced, not written through.
    EXPECT_EQ(readAll(outside), "keep me");

    // A small file system of 1 << 20 bytes is mounted at "other" so that source and target lie on
    // different file systems; where it cannot be mounted, the rest is skipped with the reason.
    const SmallFileSystem other(folder.path("other"), 1 << 20);
    if (!other.mounted())
        GTEST_SKIP() << other.why().toStdString();
    const QString source = folder.write("restore/copy.mdb", "copied");
    ASSERT_TRUE(files::replaceWithFile(source, other.path("live.mdb"), nullptr, 0600));
    EXPECT_EQ(readAll(other.path("live.mdb")), "copied");
    // Across file systems the file is copied, and only the target remains, with no temporary file
    // beside it.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"live.mdb"});
}

TEST(FileReplace, ReplaceLeavesOneFileUnderTheNewSpelling)
{
    TestFolder folder;
    const QString source = folder.write("in/pc2.inf", "new2");
    // pc2.org and Pc2.Org differ only in case; both must give way to the one spelling asked for
    // below, while PC3.ORG and the source stay.
    folder.write("in/pc2.org", "old2");
    folder.write("in/Pc2.Org", "older2");
    folder.write("in/PC3.ORG", "old3");

    ASSERT_TRUE(files::replaceCaseVariantsWithCopy(source, files::FolderIndex(folder.path("in")), "PC2.ORG"));
    EXPECT_EQ(QDir(folder.path("in")).entryList(QDir::Files, QDir::Name),
              (QStringList{"PC2.ORG", "PC3.ORG", "pc2.inf"}));
    EXPECT_EQ(readAll(folder.path("in/PC2.ORG")), "new2");
    // The index finds "pc3.org" under its only spelling, PC3.ORG, whatever the case asked.
    EXPECT_EQ(files::FolderIndex(folder.path("in")).variants("pc3.org"), QStringList{"PC3.ORG"});
}

// The import folder is shared: a link there is replaced, never written through, and a copy reads
// only a regular file, never through a link nor waiting on a FIFO. Whatever fails leaves no file behind.
TEST(FileReplace, ReplacingNeverWritesNorReadsThroughALink)
{
    TestFolder folder;
    const QString outside = folder.write("home/.bashrc", "keep me");
    const QString secret = folder.write("home/secret", "private");
    const QString source = folder.write("in/PC1.INF", "current");
    const QByteArray in = QFile::encodeName(folder.path("in"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), in + "/EVIL.ORG"), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), in + "/EVIL2.ORG"), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), in + "/LEAK.INF"), 0);
    // A FIFO blocks a reader until a writer appears, so a copy that waited on it would hang the
    // test.
    ASSERT_EQ(::mkfifo(in + "/FIFO.INF", 0600), 0);
    folder.write("in/LEAK.ORG", "old leak");
    folder.write("in/FIFO.ORG", "old fifo");

    QString error;
    // Both calls target links to a file outside the folder; each must succeed by putting a regular
    // file where the link was.
    ASSERT_TRUE(files::replaceWithCopy(source, folder.path("in/EVIL.ORG"), &error)) << error.toStdString();
    ASSERT_TRUE(files::writeAtomically(folder.path("in/EVIL2.ORG"), "written", &error)) << error.toStdString();
    EXPECT_EQ(readAll(outside), "keep me");
    EXPECT_FALSE(QFileInfo(folder.path("in/EVIL.ORG")).isSymLink());
    EXPECT_EQ(readAll(folder.path("in/EVIL.ORG")), "current");
    EXPECT_FALSE(QFileInfo(folder.path("in/EVIL2.ORG")).isSymLink());
    EXPECT_EQ(readAll(folder.path("in/EVIL2.ORG")), "written");

    const struct
    {
        const char* source;
        const char* error;
    } refused[] = {
        {"LEAK.INF", "LEAK.INF: a symbolic link, which is not followed"},
        {"FIFO.INF", "FIFO.INF: not a regular file"},
    };
    for (const auto& c : refused) {
        const QString name = QString::fromLatin1(c.source);
        // chopped(4) drops ".INF", so LEAK.INF is copied to LEAK.ORG and FIFO.INF to FIFO.ORG.
        const QString target = folder.path("in/" + name.chopped(4) + ".ORG");
        const QByteArray before = readAll(target);
        EXPECT_FALSE(files::replaceWithCopy(folder.path("in/" + name), target, &error)) << c.source;
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        // The refused copy leaves the old .ORG content as it was.
        EXPECT_EQ(readAll(target), before) << c.source;
    }
    // System makes links and FIFOs appear: exactly seven entries, so no failed copy left a file
    // behind.
    EXPECT_EQ(QDir(folder.path("in")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"EVIL.ORG", "EVIL2.ORG", "FIFO.INF", "FIFO.ORG", "LEAK.INF", "LEAK.ORG", "PC1.INF"}));
}

// Private files get the mode asked for; a replaced file keeps its permissions, as an editor keeps them;
// a new one (also one that replaces a link) gets what the umask leaves.
TEST(FileReplace, ReplacedFilesKeepTheirPermissionsAndNewOnesFollowTheUmask)
{
    const struct
    {
        const char* name;
        const char* existing; // "file", "link" or nullptr
        mode_t existingMode;
        // 0 asks for no particular mode.
        int mode;
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {"new", nullptr, 0, 0, 027, 0640},          {"new private", nullptr, 0, 0600, 0277, 0600},
        {"replaced", "file", 0604, 0, 077, 0604},   {"replaced private", "file", 0644, 0600, 022, 0600},
        {"replaced link", "link", 0, 0, 022, 0644},
    };
    // Worked cases: "new" gets 0666 with umask 027 cleared, which is 0640. "new private" asks
    // 0600, which holds even under umask 0277. "replaced" keeps its 0604 although umask 077 would
    // give 0600. "replaced link" gets 0644 from umask 022, not the 0600 of the link's destination.
    for (const auto& c : cases) {
        TestFolder folder;
        const QString path = folder.path("target");
        const QByteArray native = QFile::encodeName(path);
        if (c.existing && qstrcmp(c.existing, "file") == 0) {
            folder.write("target", "old");
            ASSERT_EQ(::chmod(native.constData(), c.existingMode), 0);
        } else if (c.existing) {
            ASSERT_EQ(::symlink(QFile::encodeName(folder.write("elsewhere", "x")).constData(), native.constData()), 0);
            // The link's destination gets 0600, so a result of 0644 shows the mode was not taken
            // from it.
            ASSERT_EQ(::chmod(QFile::encodeName(folder.path("elsewhere")).constData(), 0600), 0);
        }
        // The umask is process-wide; it is restored before the ASSERT below, which would return
        // early and leave it set.
        const mode_t saved = ::umask(c.umask);
        const bool written = files::writeAtomically(path, "new", nullptr, c.mode);
        ::umask(saved);
        ASSERT_TRUE(written) << c.name;
        struct stat info
        {
        };
        // lstat, so a link left at the path would show as a link rather than as its destination.
        ASSERT_EQ(::lstat(native.constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
        EXPECT_EQ(info.st_mode & 0777, c.expected) << c.name;
    }
}

} // namespace

// A write killed half-way leaves the old file as it was and nothing beside it: the new file has no name
// until it is complete, where the file system allows.
TEST(FileReplace, AWriteKilledHalfWayLeavesNothingBehind)
{
    TestFolder folder;
    const QString target = folder.write("out/report.pdf", "the report before");
    // The child writes one byte into this pipe once its data is out, so the kill lands mid-write
    // and not before the write began.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child starts a writeAtomically whose writer puts out 1 MiB, signals, then waits in
    // pause() until killed, so the write never completes.
    if (child == 0) {
        files::writeAtomically(target, [&](QIODevice& out) {
            out.write(QByteArray(1 << 20, 'x'));
            (void)!::write(ready[1], "w", 1);
            ::pause();
            return true;
        });
        ::_exit(0);
    }
    char written = 0;
    ASSERT_EQ(::read(ready[0], &written, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Hidden is included, so a dot-named temporary file would show here.
    EXPECT_EQ(QDir(folder.path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"report.pdf"}));
    EXPECT_EQ(readAll(target), "the report before");
}

// The data folder becomes its owner's only when others may enter it.
TEST(FileReplace, PrivateFolderIsClosedToOthers)
{
    TestFolder folder;
    const QString path = folder.path("data");
    // The same folder is reused: each round sets one mode, and makePrivateFolder must leave 0700
    // for all of them, 0711 included.
    for (const mode_t mode : {0700, 0755, 0777, 0711}) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        QString error;
        EXPECT_TRUE(files::makePrivateFolder(path, &error)) << error.toStdString();
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << std::oct << mode;
    }
}

// A folder is made with every missing level; when a level is no folder, that level is named.
TEST(FileReplace, MakeFolderNamesTheLevelThatIsNoFolder)
{
    TestFolder folder;
    QString error;
    const QString made = folder.path("a/b/vandadmin");
    // A trailing slash is accepted; the missing levels a, b and vandadmin are made, the last with
    // 0700.
    ASSERT_TRUE(files::makeFolder(made + "/", &error)) << error.toStdString();
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // An existing folder opened up to 0755 must come through a second call unchanged.
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0755), 0);
    EXPECT_TRUE(files::makeFolder(made));
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u); // one that exists keeps its rights

    folder.write("file", "a file");
    // The error names the first level that is no folder, "file", not the whole path asked for.
    EXPECT_FALSE(files::makeFolder(folder.path("file/sub/vandadmin"), &error));
    EXPECT_EQ(error, "'" + folder.path("file") + "' is not a folder");
    EXPECT_FALSE(files::makeFolder(folder.path("file"), &error));
    EXPECT_EQ(error, "'" + folder.path("file") + "' is not a folder");
    // QFile::link makes "dangling" point at the absent "missing".
    ASSERT_TRUE(QFile::link(folder.path("missing"), folder.path("dangling")));
    EXPECT_FALSE(files::makeFolder(folder.path("dangling/vandadmin"), &error));
    EXPECT_EQ(error, "'" + folder.path("dangling") + "' is not a folder");
}
