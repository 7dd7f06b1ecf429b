#pragma once

#include <QString>

// A file system of a few kilobytes that fills up as a real disk does, also for root (who may write
// past a full disk's reserve): a tmpfs mounted on `mountPoint`, made here, and unmounted when this
// goes. Where the test may not mount one (no CAP_SYS_ADMIN), mounted() is false and why() says so.
class SmallFileSystem
{
public:
    SmallFileSystem(const QString& mountPoint, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    // Mounts it again read-only: nobody may write it then, root included. False with why() saying why.
    bool makeReadOnly();
    const QString& why() const { return m_why; }
    QString path(const QString& name = QString()) const;

private:
    QString m_mountPoint;
    bool m_mounted = false;
    QString m_why;
};
