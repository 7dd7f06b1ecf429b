#include "FileLock.h"
#include "TestFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One holder at a time; the next one learns who holds it, and takes it once it is let go.
TEST(FileLock, OneHolderAtATime)
{
    TestFolder folder;
    const QString path = folder.path("vandadmin.lock");
    folder.write("vandadmin.lock", "999999999\n"); // left by a holder that is gone: no lock on it
    FileLock first(path);
    ASSERT_EQ(first.tryLock(), FileLock::Result::Locked);
    FileLock second(path);
    EXPECT_EQ(second.tryLock(50), FileLock::Result::Taken);
    EXPECT_EQ(second.holderProcess(), qint64(::getpid()));
    first.unlock();
    EXPECT_EQ(second.tryLock(), FileLock::Result::Locked);
}

// What stands in the lock file's place is refused at once: nothing is followed or waited on.
TEST(FileLock, ALinkOrAFifoIsNoLockFile)
{
    TestFolder folder;
    const QByteArray link = QFile::encodeName(folder.path("link.lock"));
    ASSERT_EQ(::symlink(QFile::encodeName(folder.write("target", "x")).constData(), link.constData()), 0);
    const QByteArray fifo = QFile::encodeName(folder.path("fifo.lock"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {{"link.lock", "a symbolic link, which is not followed"}, {"fifo.lock", "not a regular file"}};
    for (const auto& c : cases) {
        FileLock lock(folder.path(c.name));
        EXPECT_EQ(lock.tryLock(), FileLock::Result::Failed) << c.name;
        EXPECT_EQ(lock.error(), c.error) << c.name;
    }
    QFile target(folder.path("target"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "x");
}

} // namespace
