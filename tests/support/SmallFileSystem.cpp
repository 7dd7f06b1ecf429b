/*
 * Creates the mount point, then mounts a size-limited tmpfs there. If creating or mounting fails,
 * it leaves mounted() false and a reason in why(). makeReadOnly remounts the same point read-only,
 * and the destructor detaches the mount only if it was made.
 */
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

SmallFileSystem::SmallFileSystem(const QString& mountPoint, qint64 bytes) : m_mountPoint(mountPoint)
{
    if (!QDir().mkpath(mountPoint)) {
        m_why = QStringLiteral("cannot make %1").arg(mountPoint);
        return;
    }
    // For bytes 8192 the options read "size=8192,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    m_mounted = ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
    // errno is saved at once so that building the message cannot overwrite it.
    const int error = errno;
    if (!m_mounted)
        m_why =
            QStringLiteral("no small tmpfs can be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
}

bool SmallFileSystem::makeReadOnly()
{
    // The remount keeps nosuid and nodev and adds read-only.
    if (::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs",
                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0)
        return true;
    m_why = QStringLiteral("cannot be mounted read-only (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

SmallFileSystem::~SmallFileSystem()
{
    // A lazy detach succeeds even while a test still holds files open there.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

QString SmallFileSystem::path(const QString& name) const
{
    return name.isEmpty() ? m_mountPoint : m_mountPoint + QLatin1Char('/') + name;
}
