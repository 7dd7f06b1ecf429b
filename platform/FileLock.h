#pragma once

#include <QString>

// An advisory lock on a file (flock) that lasts as long as this object holds the file open: it ends
// when the object goes or its process ends, so no lock is ever left stale. The lock file is opened
// without following a link and without waiting, and must be a regular file; the holder writes its
// process number into it.
class FileLock
{
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    enum class Result {
        Locked, // this object holds the lock
        Taken,  // another holder kept it for the whole wait
        Failed, // the lock file could not be opened: error() says why
    };
    // Tries to take the lock, waiting up to `timeoutMs` for another holder to let it go.
    Result tryLock(int timeoutMs = 0);
    void unlock();

    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }
    // After Taken: the process that holds the lock as its holder wrote it, or 0 when unknown.
    qint64 holderProcess() const { return m_holder; }

private:
    QString m_path;
    int m_fd = -1;
    QString m_error;
    qint64 m_holder = 0;
};
