#include "FileReplace.h"

#include "FileNames.h"
#include "FolderIndex.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace files {

namespace {
struct FdCloser
{
    int fd;
    ~FdCloser() { ::close(fd); }
};

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Writes all of `size` bytes, going on after a signal or a short write.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size_t(size));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += count;
        size -= count;
    }
    return true;
}

QByteArray randomLetters(int count)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray text(count, Qt::Uninitialized);
    for (char& c : text)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return text;
}

// Writes a new file beside `path` through `fill` and renames it over `path`. The rename replaces
// whatever name stands there, a link included, and never follows it. On failure `reason` says why.
bool replaceFile(const QString& path, int mode, const std::function<bool(int fd, QString& why)>& fill, QString& reason)
{
    auto fail = [&](const QString& why) {
        reason = why;
        return false;
    };
    const QByteArray target = encodeName(path);
    // A regular file that is replaced keeps its permissions, as an editor keeps them.
    struct stat old
    {
    };
    const bool keeps = mode == 0 && ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t wanted = (mode != 0 ? mode_t(mode) : keeps ? old.st_mode : mode_t(0666)) & 0777;
    // A short name of its own: the target's name with a suffix could pass the file system's limit.
    const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
    QByteArray aside;
    const auto nameAside = [&](const std::function<bool(const QByteArray& name)>& make) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            aside = folder + ".vand-" + randomLetters(6) + ".tmp";
            if (make(aside))
                return true;
            if (errno != EEXIST)
                return false;
        }
        errno = EEXIST;
        return false;
    };
    // Unnamed while it is written, where the file system allows (O_TMPFILE): a kill then leaves nothing
    // behind. It is named aside only once complete, by its descriptor's entry in /proc.
    static const bool linkableByDescriptor = ::access("/proc/self/fd", X_OK) == 0;
    int fd = linkableByDescriptor
                 ? ::open(folder.isEmpty() ? "." : folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, wanted)
                 : -1;
    const bool unnamed = fd >= 0;
    if (!unnamed && !nameAside([&](const QByteArray& name) {
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, wanted);
            return fd >= 0;
        }))
        return fail(systemError(errno));
    QString why;
    // The umask applies only to a new file of no given mode.
    bool written = (mode == 0 && !keeps) || ::fchmod(fd, wanted) == 0;
    if (!written)
        why = systemError(errno);
    try {
        if (written && !fill(fd, why))
            written = false;
    } catch (...) { // what `fill` reads may fail: the file aside goes, the old one stays
        ::close(fd);
        if (!unnamed)
            ::unlink(aside.constData());
        throw;
    }
    // The new content reaches the disk before it takes the place of an old file, whose content a crash
    // would otherwise take with it. A new file puts nothing at stake, nor does an empty one (many
    // markers are written at once): they go without a sync, which costs more than a large export.
    struct stat info
    {
    };
    const bool replaces = ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    if (written && replaces && ::fstat(fd, &info) == 0 && info.st_size > 0 && ::fsync(fd) != 0) {
        why = systemError(errno);
        written = false;
    }
    if (written && unnamed && !nameAside([&](const QByteArray& name) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
        })) {
        why = systemError(errno);
        written = false;
        aside.clear();
    }
    if (::close(fd) != 0 && written) {
        why = systemError(errno);
        written = false;
    }
    if (written && ::rename(aside.constData(), target.constData()) != 0) {
        why = systemError(errno);
        written = false;
    }
    if (!written) {
        if (!aside.isEmpty())
            ::unlink(aside.constData());
        return fail(why);
    }
    return true;
}

// `error` for a failure of `path`: its name and the reason.
bool namedFailure(const QString& path, const QString& reason, QString* error)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(shownName(fileNameOf(path)), reason);
    return false;
}

// Copies what `in` holds from its start over `target` as writeAtomically writes, streamed in pieces (a
// database may be larger than is sensible to hold in memory); a source rewritten meanwhile fails with
// ChangedWhileRead, since the copy would hold two versions of it.
bool copyOver(RegularFile& in, const QString& source, const QString& target, QString* error, int mode)
{
    QString writeWhy;
    const bool copied = replaceFile(
        target, mode,
        [&](int out, QString& why) {
            QByteArray buffer;
            while (!in.atEnd()) {
                buffer.resize(0);
                if (!in.read(buffer, 1 << 20))
                    return false;
                if (!writeAll(out, buffer.constData(), buffer.size())) {
                    why = systemError(errno);
                    return false;
                }
            }
            return in.error().isEmpty();
        },
        writeWhy);
    if (!copied)
        return in.error().isEmpty() ? namedFailure(target, writeWhy, error) : namedFailure(source, in.error(), error);
    if (error)
        error->clear();
    return true;
}
} // namespace

bool makeFolder(const QString& path, QString* error)
{
    QByteArray native = encodeName(path);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    std::vector<QByteArray> levels;
    for (qsizetype slash = native.indexOf('/', 1); slash > 0; slash = native.indexOf('/', slash + 1))
        levels.push_back(native.left(slash));
    levels.push_back(native);
    // From the top: a missing level is made, one that is no folder is named.
    for (const QByteArray& level : levels) {
        const bool last = &level == &levels.back();
        auto fail = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("'%1' %2").arg(shownName(decodeName(level)), why);
            return false;
        };
        struct stat info
        {
        };
        if (::stat(level.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return fail(QStringLiteral("is not a folder"));
            continue;
        }
        if (errno != ENOENT)
            return fail(QStringLiteral("cannot be reached: %1").arg(systemError(errno)));
        // Every level made here is its owner's only, as the base-directory rules ask of the folders
        // above the user's data and settings (~/.local, ~/.local/share).
        if (::mkdir(level.constData(), 0700) != 0) {
            if (errno != EEXIST)
                return fail(QStringLiteral("cannot be made: %1").arg(systemError(errno)));
            // Made meanwhile by another, or a link to nothing.
            if (::stat(level.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                return fail(QStringLiteral("is not a folder"));
        } else if (last && ::chmod(level.constData(), 0700) != 0) {
            return fail(QStringLiteral("cannot be made private: %1").arg(systemError(errno)));
        }
    }
    return true;
}

bool makePrivateFolder(const QString& path, QString* error)
{
    if (!makeFolder(path, error))
        return false;
    const QByteArray native = encodeName(path);
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0 || (info.st_mode & 077) == 0)
        return true;
    if (::chmod(native.constData(), 0700) == 0)
        return true;
    if (error)
        *error = QStringLiteral("'%1' is open to other users and cannot be made private: %2")
                     .arg(shownName(path), systemError(errno));
    return false;
}

bool writeAtomically(const QString& path, const QByteArray& content, QString* error, int mode)
{
    QString reason;
    const bool written = replaceFile(
        path, mode,
        [&](int fd, QString& why) {
            if (writeAll(fd, content.constData(), content.size()))
                return true;
            why = systemError(errno);
            return false;
        },
        reason);
    if (!written)
        return namedFailure(path, reason, error);
    if (error)
        error->clear();
    return true;
}

bool writeAtomically(const QString& path, const std::function<bool(QIODevice& out)>& fill, QString* error, int mode)
{
    QString reason;
    const bool written = replaceFile(
        path, mode,
        [&](int fd, QString& why) {
            QFile out;
            if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
                why = out.errorString();
                return false;
            }
            errno = 0;
            if (fill(out) && out.flush())
                return true;
            // The device keeps the reason of a failed write, whichever thread wrote.
            why = out.error() != QFileDevice::NoError ? out.errorString()
                  : errno != 0                        ? systemError(errno)
                                                      : QStringLiteral("the content could not be written");
            return false;
        },
        reason);
    if (error)
        *error = reason;
    return written;
}

bool leavesFreeSpace(const QString& folder, quint64 bytes)
{
    // statvfs asks the folder's own file system; a mount table need not be visible (a chroot).
    struct statvfs space
    {
    };
    if (::statvfs(encodeName(folder).constData(), &space) != 0)
        return false;
    const quint64 available = quint64(space.f_bavail) * quint64(space.f_frsize);
    return bytes <= available && available - bytes >= FreeSpaceMargin;
}

bool replaceWithCopy(const QString& source, const QString& target, QString* error, int mode)
{
    RegularFile in(source, std::numeric_limits<qint64>::max());
    if (!in.error().isEmpty())
        return namedFailure(source, in.error(), error);
    return copyOver(in, source, target, error, mode);
}

bool sameFileSystem(const QString& file, const QString& folder)
{
    struct stat fileInfo
    {
    };
    struct stat folderInfo
    {
    };
    return ::stat(encodeName(file).constData(), &fileInfo) == 0 &&
           ::stat(encodeName(folder).constData(), &folderInfo) == 0 && fileInfo.st_dev == folderInfo.st_dev;
}

bool replaceWithFile(const QString& source, const QString& target, QString* error, int mode)
{
    const QByteArray from = encodeName(source);
    const QByteArray to = encodeName(target);
    const int fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return namedFailure(source, systemError(errno), error);
    const FdCloser closer{fd};
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return namedFailure(source, QStringLiteral("is no regular file"), error);
    if (!sameFileSystem(source, QFileInfo(target).absolutePath()))
        return replaceWithCopy(source, target, error, mode);
    struct stat old
    {
    };
    const bool replaces = ::lstat(to.constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t wanted = (mode != 0 ? mode_t(mode) : replaces ? old.st_mode : info.st_mode) & 0777;
    if (::fchmod(fd, wanted) != 0)
        return namedFailure(source, systemError(errno), error);
    // As writeAtomically: the old content goes only once the new one is on the disk.
    if (replaces && info.st_size > 0 && ::fsync(fd) != 0)
        return namedFailure(target, systemError(errno), error);
    if (::rename(from.constData(), to.constData()) != 0)
        return namedFailure(target, systemError(errno), error);
    if (error)
        error->clear();
    return true;
}

bool replaceCaseVariantsWithCopy(const QString& source, const FolderIndex& index, const QString& name, QString* error)
{
    // A collector's file is copied once it is at rest, as the import reads it.
    RegularFile in(source, std::numeric_limits<qint64>::max());
    if (!in.waitUntilAtRest())
        return namedFailure(source, in.error(), error);
    if (!copyOver(in, source, index.pathOf(name), error, 0))
        return false;
    for (const QString& variant : index.variants(name)) {
        if (variant == name)
            continue;
        const QString path = index.pathOf(variant);
        if (!removeFile(path)) {
            const int why = errno;
            if (error)
                *error = QStringLiteral("%1: %2").arg(shownName(variant), systemError(why));
            return false;
        }
    }
    return true;
}

bool removeFile(const QString& path)
{
    return ::unlink(encodeName(path).constData()) == 0 || errno == ENOENT;
}

} // namespace files
