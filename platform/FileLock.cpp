/*
 * Takes an exclusive flock on a file, polling it without blocking until a deadline, and writes the
 * process number into the file. tryLock opens and checks the file, retries every 20 ms, and on
 * timeout reads the holder's number before closing; once locked, the descriptor stays in m_fd
 * until unlock or the destructor closes it.
 */
#include "FileLock.h"

#include "FileNames.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::FileLock(const QString& path) : m_path(path) {}

FileLock::~FileLock()
{
    unlock();
}

FileLock::Result FileLock::tryLock(int timeoutMs)
{
    if (m_fd >= 0)
        return Result::Locked;
    m_error.clear();
    m_holder = 0;
    const QByteArray native = files::encodeName(m_path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = errno == ELOOP ? QStringLiteral("a symbolic link, which is not followed")
                                 : QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        m_error = QStringLiteral("not a regular file");
        return Result::Failed;
    }
    // A timeout of 0 expires at once, so a held lock gets one try and then Taken; a negative one
    // never expires.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        const int why = errno;
        if (why == EINTR)
            continue;
        if (why != EWOULDBLOCK) {
            ::close(fd);
            m_error = QString::fromLocal8Bit(std::strerror(why));
            return Result::Failed;
        }
        if (deadline.hasExpired()) {
            char text[24] = {};
            // Reading one byte less than the zeroed buffer keeps the text terminated; text that is
            // no number reads as 0.
            if (::pread(fd, text, sizeof text - 1, 0) > 0)
                m_holder = QByteArray(text).trimmed().toLongLong();
            ::close(fd);
            return Result::Taken;
        }
        QThread::msleep(20);
    }
    // The number only helps a later start to name the holder: the lock holds without it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating first leaves no trailing digits of a longer number a former holder wrote.
    const bool named = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
    Q_UNUSED(named);
    m_fd = fd;
    return Result::Locked;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // ends the lock; the file stays, as another holder may have it open already
    // Lets a later tryLock take the lock again.
    m_fd = -1;
}
