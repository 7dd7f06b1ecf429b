#include "Files.h"
#include "Clock.h"
#include "QtPrinters.h"
#include "TestFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The kinds of thing a hostile import folder may hold under an information file's name.
QString makeOdd(const TestFolder& folder, const QString& kind, const QString& dir = {})
{
    const QString path = folder.path(dir + kind);
    const QByteArray native = QFile::encodeName(path);
    if (kind == u"fifo") {
        EXPECT_EQ(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == u"link-to-dev-zero") {
        EXPECT_EQ(::symlink("/dev/zero", native.constData()), 0);
    } else if (kind == u"link-to-private-file") {
        EXPECT_EQ(::symlink(QFile::encodeName(folder.write("private", "secret")).constData(), native.constData()), 0);
    } else if (kind == u"dangling-link") {
        EXPECT_EQ(::symlink("missing", native.constData()), 0);
    } else if (kind == u"folder") {
        EXPECT_EQ(::mkdir(native.constData(), 0700), 0);
    } else if (kind == u"too-large") {
        EXPECT_EQ(::truncate(QFile::encodeName(folder.write(dir + kind, "")).constData(), 1025), 0);
    }
    return path;
}
} // namespace

// What is read comes from one version of the file: rewritten in place, cut short or grown between the
// first byte and the last, the file is not taken.
TEST(Files, AFileRewrittenWhileItIsReadIsNotTaken)
{
    TestFolder folder;
    const QByteArray text(10000, 'a');
    const struct
    {
        const char* change;
        QByteArray content;
    } cases[] = {{"rewritten, same size", QByteArray(10000, 'b')},
                 {"cut short", QByteArray(100, 'b')},
                 {"grown", QByteArray(20000, 'b')}};
    for (const auto& c : cases) {
        const QString path = folder.write("PC1.org", text);
        files::RegularFile file(path, 1 << 20);
        QByteArray read;
        ASSERT_TRUE(file.read(read, 4096)) << c.change;
        QFile rewrite(path);
        ASSERT_TRUE(rewrite.open(QIODevice::ReadWrite)) << c.change;
        rewrite.write(c.content);
        rewrite.resize(c.content.size());
        rewrite.close();
        EXPECT_FALSE(file.read(read)) << c.change;
        EXPECT_EQ(file.error(), "changed while it was read") << c.change;
        EXPECT_TRUE(read.isEmpty()) << c.change;
    }
    // Read at rest, it is taken whole.
    const QString path = folder.write("PC1.org", text);
    files::RegularFile file(path, 1 << 20);
    QByteArray read;
    EXPECT_TRUE(file.read(read, 4096));
    EXPECT_TRUE(file.read(read));
    EXPECT_EQ(read, text);
}

// A file is at rest once the settle time has passed since its last change, as its change time says:
// the modification time is the writer's to set, from any clock, and a change time ahead of the
// console's clock is watched for the settle time from now.
TEST(Files, AFileIsAtRestOnceTheSettleTimeHasPassedSinceItsChange)
{
    constexpr qint64 second = 1'000'000'000;
    constexpr qint64 settle = 2 * second;
    files::setSettleTime(settle);
    const auto restore = qScopeGuard([] { files::setSettleTime(0); });
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    const struct
    {
        qint64 changed;  // seconds from now
        qint64 modified; // seconds from now
        qint64 restsAt;  // seconds from now; -1: at rest now
    } cases[] = {
        {-3600, -3600, -1}, {-3, -3, -1}, {-1, -1, 1}, {0, 0, 2}, // just written
        {-1, 3 * 3600, 1}, // a writer's clock three hours ahead: judged by the change time
        {-3600, 10, -1},   // set ahead long ago: at rest
        {3600, 3600, 2},   // a file server's clock ahead: watched from now
    };
    for (const auto& c : cases) {
        files::FileStatus status;
        status.changed = now + c.changed * second;
        status.modified = now + c.modified * second;
        const qint64 at = files::restsAt(status);
        if (c.restsAt < 0) {
            EXPECT_EQ(at, 0) << c.changed;
        } else {
            EXPECT_GE(at, now + c.restsAt * second) << c.changed;
            EXPECT_LT(at, now + c.restsAt * second + second / 2) << c.changed;
        }
    }
    files::setSettleTime(0);
    files::FileStatus justWritten;
    justWritten.changed = now;
    EXPECT_EQ(files::restsAt(justWritten), 0);
}

// A reader of a collector's file waits until it is at rest, and takes it whole when it stayed as it was;
// one that changes again meanwhile is left for later.
TEST(Files, AReaderWaitsUntilAFileIsAtRest)
{
    TestFolder folder;
    files::setSettleTime(200'000'000);
    const auto restore = qScopeGuard([] { files::setSettleTime(0); });
    for (const bool changedMeanwhile : {false, true}) {
        const QString path = folder.write("PC1.org", "[NET]\r\nINFO0=PC1|\r\n");
        files::RegularFile file(path, 1 << 20);
        ASSERT_NE(files::restsAt(file.status()), 0);
        if (changedMeanwhile)
            QTimer::singleShot(50, [&] { folder.write("PC1.org", "[NET]\r\nINFO0=PC1|admin|\r\n"); });
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(file.waitUntilAtRest(), !changedMeanwhile);
        EXPECT_GE(waited.elapsed(), 100);
        QByteArray read;
        if (changedMeanwhile) {
            EXPECT_EQ(file.error(), "still being written (changed moments ago)");
        } else {
            EXPECT_TRUE(file.read(read));
            EXPECT_EQ(read, "[NET]\r\nINFO0=PC1|\r\n");
        }
    }
}

// The data folder becomes its owner's only when others may enter it.
TEST(Files, PrivateFolderIsClosedToOthers)
{
    TestFolder folder;
    const QString path = folder.path("data");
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

// Reading never waits on a FIFO or a device, never follows a link, and never takes in more than it may.
TEST(Files, ReadRegularFileRefusesWhatIsNoSmallRegularFile)
{
    TestFolder folder;
    const struct
    {
        const char* kind;
        const char* error; // start of the reason; nullptr: read
    } cases[] = {
        {"fifo", "not a regular file"},
        {"link-to-dev-zero", "a symbolic link, which is not followed"},
        {"link-to-private-file", "a symbolic link, which is not followed"},
        {"folder", "not a regular file"},
        {"dangling-link", "a symbolic link, which is not followed"},
        {"missing", "cannot be opened (No such file or directory)"},
        {"too-large", "larger than"},
    };
    for (const auto& c : cases) {
        const QString path = makeOdd(folder, QString::fromLatin1(c.kind));
        QByteArray bytes = "old";
        QString error;
        EXPECT_FALSE(files::readRegularFile(path, 1024, bytes, &error)) << c.kind;
        EXPECT_TRUE(bytes.isEmpty()) << c.kind;
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << c.kind << ": " << error.toStdString();
    }

    QByteArray bytes;
    QString error = "stale";
    const QString exact = folder.write("exact", QByteArray(1024, 'x'));
    EXPECT_TRUE(files::readRegularFile(exact, 1024, bytes, &error));
    EXPECT_EQ(bytes, QByteArray(1024, 'x'));
    EXPECT_TRUE(error.isEmpty());
}

TEST(Files, FolderIndexListsOddFilesAndSaysWhyAFolderCannotBeRead)
{
    TestFolder folder;
    folder.write("inf/A.org", "1");
    for (const char* kind : {"fifo", "link-to-dev-zero", "dangling-link", "folder"})
        makeOdd(folder, QString::fromLatin1(kind), QStringLiteral("inf/"));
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
    for (const auto& c : cases) {
        const files::FolderIndex odd(c.path);
        EXPECT_FALSE(odd.exists()) << c.name;
        EXPECT_TRUE(odd.entries().empty()) << c.name;
        EXPECT_EQ(!odd.listError().isEmpty(), c.error) << c.name;
    }
}

// A listing's files open relative to the folder listed: after the folder is renamed and another put in
// its place, they are still the listed folder's, and opened by the same rules as by their path.
TEST(Files, FilesOfAListingOpenInTheFolderListed)
{
    TestFolder folder;
    folder.write("inf/A.org", "listed");
    makeOdd(folder, QStringLiteral("link-to-private-file"), QStringLiteral("inf/"));
    makeOdd(folder, QStringLiteral("fifo"), QStringLiteral("inf/"));
    const files::FolderIndex index(folder.path("inf"));
    ASSERT_GE(index.fd(), 0);
    ASSERT_TRUE(QDir().rename(folder.path("inf"), folder.path("moved")));
    folder.write("inf/A.org", "put in its place");

    files::RegularFile file(index.fd(), QStringLiteral("A.org"), 1 << 20);
    QByteArray bytes;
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
    EXPECT_EQ(files::FolderIndex(folder.path("none")).fd(), -1);
}
