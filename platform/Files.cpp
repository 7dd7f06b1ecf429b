#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace files {

bool listingLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a < b;
}

namespace {
QDateTime wholeSeconds(QDateTime time)
{
    return time.addMSecs(-time.time().msec());
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens for reading without waiting for a writer (FIFO) or a device; -1 on failure.
int openNonBlocking(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

struct FdCloser
{
    int fd;
    ~FdCloser() { ::close(fd); }
};
} // namespace

FolderIndex::FolderIndex(const QString& dir) : m_dir(dir)
{
    if (dir.isEmpty())
        return;
    DIR* handle = ::opendir(QFile::encodeName(dir).constData());
    if (!handle) {
        if (errno != ENOENT)
            m_listError = systemError(errno);
        return;
    }
    m_exists = true;
    const int folderFd = ::dirfd(handle);
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(handle);
        if (!item) {
            if (errno != 0) {
                m_listError = systemError(errno);
                m_exists = false;
                m_entries.clear();
                m_byLowerName.clear();
            }
            break;
        }
        if (qstrcmp(item->d_name, ".") == 0 || qstrcmp(item->d_name, "..") == 0)
            continue;
        // The target of a link decides; a dangling link is listed by the link itself.
        struct stat info
        {
        };
        if (::fstatat(folderFd, item->d_name, &info, 0) != 0 &&
            ::fstatat(folderFd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            continue;
        FileEntry entry{QFile::decodeName(item->d_name), QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec),
                        qint64(info.st_size)};
        const QString key = entry.name.toLower();
        const auto found = m_byLowerName.constFind(key);
        if (found != m_byLowerName.constEnd()) {
            FileEntry& kept = m_entries[*found];
            if (entry.modified > kept.modified)
                kept = entry;
            continue;
        }
        m_byLowerName.insert(key, m_entries.size());
        m_entries.push_back(std::move(entry));
    }
    ::closedir(handle);
    std::sort(m_entries.begin(), m_entries.end(),
              [](const FileEntry& a, const FileEntry& b) { return listingLess(a.name, b.name); });
    for (qsizetype i = 0; i < qsizetype(m_entries.size()); ++i)
        m_byLowerName[m_entries[i].name.toLower()] = i;
}

const FileEntry* FolderIndex::find(const QString& name) const
{
    const auto found = m_byLowerName.constFind(name.toLower());
    return found == m_byLowerName.constEnd() ? nullptr : &m_entries[*found];
}

std::vector<const FileEntry*> FolderIndex::withSuffix(const QString& suffix) const
{
    std::vector<const FileEntry*> result;
    for (const FileEntry& entry : m_entries) {
        if (entry.name.size() > suffix.size() && entry.name.endsWith(suffix, Qt::CaseInsensitive))
            result.push_back(&entry);
    }
    return result;
}

QString FolderIndex::pathOf(const FileEntry& entry) const
{
    return joinPath(m_dir, entry.name);
}

QString joinPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return name;
    QString base = dir;
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\')))
        base.chop(1);
    return base + u'/' + name;
}

QDateTime modificationTime(const QString& path)
{
    return wholeSeconds(QFileInfo(path).lastModified());
}

qint64 fileLength(const QString& path)
{
    const int fd = openNonBlocking(path);
    if (fd < 0)
        return 0;
    const FdCloser closer{fd};
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return qint64(info.st_size);
}

bool readRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error)
{
    bytes.clear();
    auto fail = [&](const QString& why) {
        bytes.clear();
        if (error)
            *error = why;
        return false;
    };
    const int fd = openNonBlocking(path);
    if (fd < 0)
        return fail(QStringLiteral("cannot be opened (%1)").arg(systemError(errno)));
    const FdCloser closer{fd};
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return fail(QStringLiteral("cannot be read (%1)").arg(systemError(errno)));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("not a regular file"));
    if (info.st_size > maxSize)
        return fail(QStringLiteral("larger than %1 MB").arg(maxSize / (1024 * 1024)));
    // One buffer of the file's size: growing it while reading would hold up to twice the file.
    bytes.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(QStringLiteral("cannot be read (%1)").arg(systemError(errno)));
        }
        if (count == 0)
            break; // it shrank while we read
        done += count;
    }
    bytes.truncate(done);
    if (error)
        error->clear();
    return true;
}

QString findInFolder(const QString& dir, const QString& name)
{
    const QString direct = joinPath(dir, name);
    if (QFileInfo(direct).isFile())
        return direct;
    const FolderIndex index(dir);
    const FileEntry* entry = index.find(name);
    return entry ? index.pathOf(*entry) : QString();
}

bool isSafeFileStem(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        switch (c.unicode()) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool writeAtomically(const QString& path, const QByteArray& content, QString* error, int mode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (mode != 0)
        ::fchmod(file.handle(), static_cast<mode_t>(mode));
    if (file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool leavesFreeSpace(const QString& folder, quint64 bytes)
{
    // statvfs asks the folder's own file system; a mount table need not be visible (a chroot).
    struct statvfs space
    {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &space) != 0)
        return false;
    const quint64 available = quint64(space.f_bavail) * quint64(space.f_frsize);
    return bytes <= available && available - bytes >= FreeSpaceMargin;
}

} // namespace files

// ---- Replacing files of the import folder and matching its names -------------------------------

namespace files {

bool matchesWildcard(const QString& name, const QString& pattern)
{
    // Greedy match with one backtrack point for the last "*": linear enough for file names.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QStringList caseVariants(const QString& dir, const QString& name)
{
    QStringList result;
    const QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : names) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            result << entry;
    }
    return result;
}

bool replaceWithCopy(const QString& source, const QString& target, QString* error, int mode)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    if (mode != 0)
        ::fchmod(out.handle(), static_cast<mode_t>(mode));
    // Streamed in pieces: a database may be larger than is sensible to hold in memory.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            if (error)
                *error = in.errorString();
            return false; // the temporary file goes with `out`
        }
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got) {
            if (error)
                *error = out.errorString();
            return false; // the temporary file goes with `out`
        }
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool replaceCaseVariantsWithCopy(const QString& source, const QString& dir, const QString& name, QString* error)
{
    if (!replaceWithCopy(source, joinPath(dir, name), error))
        return false;
    for (const QString& variant : caseVariants(dir, name)) {
        if (variant == name)
            continue;
        if (!QFile::remove(joinPath(dir, variant))) {
            if (error)
                *error = QStringLiteral("%1 could not be removed").arg(variant);
            return false;
        }
    }
    return true;
}

} // namespace files
