#include "RegularFile.h"
#include "OddFiles.h"
#include "TestFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// What is read comes from one version of the file: rewritten in place, cut short or grown between the
// first byte and the last, the file is not taken.
TEST(RegularFile, AFileRewrittenWhileItIsReadIsNotTaken)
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
TEST(RegularFile, AFileIsAtRestOnceTheSettleTimeHasPassedSinceItsChange)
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
TEST(RegularFile, AReaderWaitsUntilAFileIsAtRest)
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

// Reading never waits on a FIFO or a device, never follows a link, and never takes in more than it may.
TEST(RegularFile, ReadRegularFileRefusesWhatIsNoSmallRegularFile)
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
