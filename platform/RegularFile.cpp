/*
 * Opens files only as regular files, never through a link and never blocking, and records a
 * FileStatus of device, inode, size and nanosecond modification and change times. RegularFile owns
 * the descriptor, can only be moved, and reads into one buffer; it fails when the status at the
 * end differs from the status at open. restsAt and waitUntil let a caller wait until a file has
 * gone unchanged for the settle time while windows keep repainting.
 */
#include "RegularFile.h"

#include "FileNames.h"
#include "WindowRepainter.h"

#include <QThread>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {
qint64 nanoseconds(const timespec& time)
{
    // For example, 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

FileStatus statusOf(const struct stat& info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

// It is atomic, so setSettleTime can run on one thread while another reads it.
std::atomic<qint64> settleTime{DefaultSettleTime};

qint64 systemNow()
{
    struct timespec now
    {
    };
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}
} // namespace

// This lets WorkingFolder be passed straight to openat as "relative to the current directory".
static_assert(WorkingFolder == AT_FDCWD);

int openRegularFile(const QString& path, QString* error, FileStatus* status)
{
    return openRegularFile(WorkingFolder, path, error, status);
}

int openRegularFile(int folder, const QString& name, QString* error, FileStatus* status)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    QVarLengthArray<char, 256> native;
    nativeName(name, native);
    // O_NONBLOCK keeps a FIFO from holding up the open, and O_NOFOLLOW makes a final symbolic link
    // fail with ELOOP.
    const int fd = ::openat(folder, native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        struct stat link
        {
        };
        // ELOOP is reported as a link only when lstat confirms one; other causes get the system's
        // message.
        if (openError == ELOOP && ::fstatat(folder, native.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(link.st_mode))
            return fail(QStringLiteral("a symbolic link, which is not followed"));
        return fail(QStringLiteral("cannot be opened (%1)").arg(systemError(openError)));
    }
    struct stat info
    {
    };
    // The type and status come from the open descriptor, so they describe the file actually
    // opened.
    if (::fstat(fd, &info) != 0) {
        const int statError = errno;
        ::close(fd);
        return fail(QStringLiteral("cannot be read (%1)").arg(systemError(statError)));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    if (status)
        *status = statusOf(info);
    return fd;
}

qint64 FileStatus::modifiedSeconds() const
{
    constexpr qint64 second = 1'000'000'000;
    // Rounds toward minus infinity: -1 ns gives 0 - 1 = -1 second, not 0.
    return modified / second - (modified % second < 0 ? 1 : 0);
}

qint64 restsAt(const FileStatus& status)
{
    const qint64 settle = settleTime.load(std::memory_order_relaxed);
    const qint64 now = systemNow();
    // 0 means at rest already, either because settling is off or because the last change is at
    // least the settle time old.
    if (settle <= 0 || status.changed <= now - settle)
        return 0;
    // With settle 2 s and a change 1 s ago, the result is now + 1 s; a change time in the future
    // counts from now.
    return status.changed <= now ? status.changed + settle : now + settle;
}

void waitUntil(qint64 time)
{
    WindowRepainter repainter;
    for (qint64 left = time - systemNow(); left > 0; left = time - systemNow()) {
        constexpr qint64 millisecond = 1'000'000;
        // Each sleep lasts at most one repaint interval, and the added 1 ms keeps integer division
        // from giving zero-length sleeps (2.5 ms left sleeps 3 ms).
        QThread::msleep(ulong(std::min(left / millisecond + 1, WindowRepainter::IntervalMs)));
        repainter.repaintNow();
    }
}

void setSettleTime(qint64 nanoseconds)
{
    settleTime.store(nanoseconds, std::memory_order_relaxed);
}

bool readRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error)
{
    // The buffer is cleared first, so a failed read leaves it empty.
    bytes.clear();
    RegularFile file(path, maxSize);
    const bool read = file.read(bytes);
    if (error)
        *error = file.error();
    return read;
}

RegularFile::RegularFile(const QString& path, qint64 maxSize) : RegularFile(WorkingFolder, path, maxSize) {}

RegularFile::RegularFile(int folder, const QString& name, qint64 maxSize)
{
    m_fd = openRegularFile(folder, name, &m_error, &m_status);
    if (m_fd >= 0 && m_status.size > maxSize) {
        // The limit is shown in whole MB, rounded down.
        m_error = QStringLiteral("larger than %1 MB").arg(maxSize / (1024 * 1024));
        ::close(m_fd);
        m_fd = -1;
        m_status = {};
    }
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1, so its destructor closes nothing.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_status(other.m_status), m_done(other.m_done),
      m_error(std::move(other.m_error))
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_done = other.m_done;
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool RegularFile::fail(const QString& why)
{
    m_error = why;
    ::close(m_fd);
    m_fd = -1;
    return false;
}

bool RegularFile::failRead(const QString& why, QByteArray& buffer)
{
    buffer.clear();
    return fail(why);
}

bool RegularFile::read(QByteArray& buffer, qint64 bytes)
{
    // Without a descriptor nothing is read, and the result reports whether no error was recorded.
    if (m_fd < 0)
        return m_error.isEmpty();
    // A negative count means the rest of the file; any count is capped at what remains. Data is
    // appended after what the buffer already holds.
    const qint64 wanted = bytes < 0 ? m_status.size - m_done : std::min(bytes, m_status.size - m_done);
    // One buffer of what is read: growing it while reading would hold up to twice the file.
    const qsizetype start = buffer.size();
    buffer.resize(start + qsizetype(wanted));
    qsizetype done = 0;
    while (done < wanted) {
        const ssize_t count = ::read(m_fd, buffer.data() + start + done, size_t(wanted - done));
        if (count < 0) {
            // A read cut short by a signal is retried.
            if (errno == EINTR)
                continue;
            return failRead(QStringLiteral("cannot be read (%1)").arg(systemError(errno)), buffer);
        }
        if (count == 0) // it shrank while we read
            return failRead(QString::fromLatin1(ChangedWhileRead), buffer);
        done += count;
    }
    m_done += done;
    // The status is checked only once the whole size has been read, so partial reads skip it.
    if (m_done == m_status.size) {
        // Rewritten in place while we read, what we hold may be two versions or part of one.
        struct stat info
        {
        };
        if (::fstat(m_fd, &info) != 0)
            return failRead(QStringLiteral("cannot be read (%1)").arg(systemError(errno)), buffer);
        if (statusOf(info) != m_status)
            return failRead(QString::fromLatin1(ChangedWhileRead), buffer);
    }
    return true;
}

bool RegularFile::waitUntilAtRest()
{
    // The wait applies only before the first read; afterwards, or without a descriptor, the
    // recorded state is reported.
    if (m_fd < 0 || m_done > 0)
        return m_error.isEmpty();
    const qint64 time = restsAt(m_status);
    if (time == 0)
        return true;
    waitUntil(time);
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0)
        return fail(QStringLiteral("cannot be read (%1)").arg(systemError(errno)));
    // Any change during the wait closes the file with StillBeingWritten.
    return statusOf(info) == m_status || fail(QString::fromLatin1(StillBeingWritten));
}

bool exists(const QString& path)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a link counts as existing even when its target is gone.
    return ::lstat(encodeName(path).constData(), &info) == 0;
}

} // namespace files
