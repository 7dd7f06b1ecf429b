#include "Files.h"

#include "Clock.h"
#include "LargeAllocator.h"
#include "WindowRepainter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {
// A byte that is not part of valid UTF-8 stands in a decoded name as this plus the byte.
constexpr char16_t EscapedByte = 0xDC00;

bool isEscapedByte(QStringView name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    return c >= EscapedByte + 0x80 && c <= EscapedByte + 0xFF && !(i > 0 && name[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence of two or more bytes at `i` with its code point, or 0 when
// there is none (a stray or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
int utf8Sequence(QByteArrayView bytes, qsizetype i, char32_t& code)
{
    const uchar lead = uchar(bytes[i]);
    const int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > bytes.size())
        return 0;
    code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const uchar next = uchar(bytes[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= least[length] && code <= 0x10FFFF && !surrogate ? length : 0;
}

// `name` with its case changed by `change` (QString::toLower or toUpper) everywhere but in the bytes
// that are not UTF-8, which Qt's case mapping may turn into U+FFFD.
QString changeCase(const QString& name, QString (QString::*change)() const&)
{
    QString result;
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscapedByte(name, i))
            continue;
        result += (name.mid(from, i - from).*change)();
        result += name[i];
        from = i + 1;
    }
    return from == 0 ? (name.*change)() : result + (name.mid(from).*change)();
}

char foldedAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isAscii(QStringView name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The key a name is found by in a folder's listing: the name in lower case. An ASCII name, as most
// are, is written into `room` and the key stands on it without an allocation.
QString lowerKey(QStringView name, QVarLengthArray<QChar, 256>& room)
{
    if (!isAscii(name))
        return changeCase(name.toString(), &QString::toLower);
    room.resize(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
        room[i] = QChar(char16_t(foldedAscii(char(name[i].unicode()))));
    return QString::fromRawData(room.constData(), room.size());
}

// Whether lowerKey(name) is `key`: an ASCII name, as most are, is compared as it is folded.
bool hasKey(QStringView name, QStringView key, QVarLengthArray<QChar, 256>& room)
{
    if (name.size() != key.size() || !isAscii(name))
        return !isAscii(name) && lowerKey(name, room) == key;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (foldedAscii(char(name[i].unicode())) != key[i])
            return false;
    }
    return true;
}

// The hash of a key in a folder's listing, seeded as Qt's own tables are: names that others put into
// a shared folder cannot be chosen to collide.
quint32 keyHash(QStringView key)
{
    return quint32(qHash(key, QHashSeed::globalSeed()));
}

// `name` as the system takes it, NUL-terminated in `room`: an ASCII name without an allocation.
void nativeName(const QString& name, QVarLengthArray<char, 256>& room)
{
    if (isAscii(name)) {
        room.resize(name.size() + 1);
        for (qsizetype i = 0; i < name.size(); ++i)
            room[i] = char(name[i].unicode());
    } else {
        const QByteArray bytes = encodeName(name);
        room.resize(bytes.size() + 1);
        std::memcpy(room.data(), bytes.constData(), size_t(bytes.size()));
    }
    room[room.size() - 1] = '\0';
}
} // namespace

QString decodeName(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes[i]);
        char32_t code = lead;
        const int length = lead < 0x80 ? 1 : utf8Sequence(bytes, i, code);
        if (length == 0) {
            name += QChar(char16_t(EscapedByte + lead));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            name += QChar(QChar::highSurrogate(code));
            name += QChar(QChar::lowSurrogate(code));
        } else {
            name += QChar(char16_t(code));
        }
        i += length;
    }
    return name;
}

QByteArray encodeName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscapedByte(name, i))
            continue;
        bytes += QStringView(name).mid(from, i - from).toUtf8();
        bytes += char(name[i].unicode() - EscapedByte);
        from = i + 1;
    }
    bytes += QStringView(name).mid(from).toUtf8();
    return bytes;
}

QString shownName(const QString& name)
{
    const auto hex = [](uint value) { return QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0')); };
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (isEscapedByte(name, i))
            shown += hex(c - EscapedByte);
        else if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            shown += hex(c);
        else if (c == 0x2028 || c == 0x2029)
            shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16);
        else
            shown += name[i];
    }
    return shown;
}

QString upperCaseName(const QString& name)
{
    return changeCase(name, &QString::toUpper);
}

bool listingLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a < b;
}

namespace {
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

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
} // namespace

namespace {
// What sorts a listed name.
struct ListedName
{
    // Its first 16 bytes, ASCII letters in lower case, big-endian and padded with zeros: two ASCII
    // names whose heads differ sort as their heads do.
    quint64 head[2] = {0, 0};
    bool ascii = true;
};

// listingLess of two ASCII names.
bool asciiListingLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char x = foldedAscii(char(a[i].unicode()));
        const char y = foldedAscii(char(b[i].unicode()));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}
} // namespace

FolderIndex::FolderIndex(const QString& dir) : m_dir(dir)
{
    if (dir.isEmpty())
        return;
    // Listed through a descriptor of its own, so that the folder's stays open for its files.
    m_fd = ::open(encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    const int listFd = m_fd < 0 ? -1 : ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    DIR* handle = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!handle) {
        const int why = errno;
        if (listFd >= 0)
            ::close(listFd);
        closeFolder();
        if (why != ENOENT)
            m_listError = systemError(why);
        return;
    }
    m_exists = true;
    // The target of a link decides; a dangling link is listed by the link itself.
    const auto status = [&](const char* name, qint64& modified) {
        struct stat info
        {
        };
        if (::fstatat(m_fd, name, &info, 0) != 0 && ::fstatat(m_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        modified = qint64(info.st_mtim.tv_sec);
        return !S_ISDIR(info.st_mode);
    };
    // The entries in the order listed, then put in the order of the listing. The first write to fresh
    // memory is much of the cost of a folder of thousands: nothing is held twice.
    std::vector<ListedName> listed;
    // A folder's size tells about how many names it holds (some 20 to 30 bytes a name in ext4 and
    // tmpfs): room for them is made once.
    struct stat folderInfo
    {
    };
    if (::fstat(m_fd, &folderInfo) == 0) {
        const auto names = size_t(std::clamp<qint64>(qint64(folderInfo.st_size) / 24, 0, 1 << 16));
        listed.reserve(names);
        m_entries.reserve(names);
        largememory::populate(listed.data(), names * sizeof(ListedName));
        largememory::populate(m_entries.data(), names * sizeof(FileEntry));
    }
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(handle);
        if (!item) {
            if (errno != 0) {
                m_listError = systemError(errno);
                m_exists = false;
                listed.clear();
                m_entries.clear();
                closeFolder();
            }
            break;
        }
        if (qstrcmp(item->d_name, ".") == 0 || qstrcmp(item->d_name, "..") == 0 || item->d_type == DT_DIR)
            continue;
        qint64 modified = -1;
        if (item->d_type != DT_REG && !status(item->d_name, modified))
            continue;
        ListedName name;
        const QByteArrayView bytes(item->d_name);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            name.ascii = name.ascii && uchar(c) < 0x80;
            if (i < 16)
                name.head[i / 8] |= quint64(uchar(foldedAscii(c))) << (56 - 8 * (i % 8));
        }
        listed.push_back(name);
        m_entries.push_back(FileEntry{name.ascii ? QString::fromLatin1(bytes) : decodeName(bytes), modified, {}});
    }
    ::closedir(handle);

    const size_t count = listed.size();
    std::vector<quint32> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = quint32(i);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        const ListedName& x = listed[a];
        const ListedName& y = listed[b];
        if (!x.ascii || !y.ascii)
            return listingLess(m_entries[a].name, m_entries[b].name);
        if (x.head[0] != y.head[0])
            return x.head[0] < y.head[0];
        if (x.head[1] != y.head[1])
            return x.head[1] < y.head[1];
        return asciiListingLess(m_entries[a].name, m_entries[b].name);
    });
    // Each cycle of the order in place; a place done is marked in `order`.
    constexpr quint32 Placed = UINT32_MAX;
    for (size_t first = 0; first < count; ++first) {
        if (order[first] == Placed)
            continue;
        FileEntry held = std::move(m_entries[first]);
        size_t to = first;
        while (order[to] != first) {
            const size_t from = order[to];
            m_entries[to] = std::move(m_entries[from]);
            order[to] = Placed;
            to = from;
        }
        m_entries[to] = std::move(held);
        order[to] = Placed;
    }

    // Names that differ only in case stand for one file.
    m_byLowerName.reserve(count);
    QVarLengthArray<QChar, 256> room;
    QVarLengthArray<QChar, 256> entryRoom;
    const auto slotOf = [&](QStringView key, quint32 hash) -> HashSlots::Slot& {
        return m_byLowerName.find(hash, [&](quint32 entry) { return hasKey(m_entries[entry].name, key, entryRoom); });
    };
    bool respelled = false;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        FileEntry& entry = m_entries[i];
        const QString key = lowerKey(entry.name, room);
        const quint32 hash = keyHash(key);
        HashSlots::Slot& slot = slotOf(key, hash);
        if (slot.item == 0) {
            slot = HashSlots::Slot{hash, quint32(kept + 1)};
            if (kept != i)
                m_entries[kept] = std::move(entry);
            ++kept;
            continue;
        }
        FileEntry& first = m_entries[slot.item - 1];
        // The newest spelling is kept, so both times are needed; one that cannot be read loses.
        if (entry.modified < 0)
            status(encodeName(entry.name).constData(), entry.modified);
        if (first.modified < 0)
            status(encodeName(first.name).constData(), first.modified);
        if (entry.modified > first.modified) {
            entry.otherSpellings = std::move(first.otherSpellings);
            entry.otherSpellings << first.name;
            first = std::move(entry);
            respelled = true;
        } else {
            first.otherSpellings << entry.name;
        }
    }
    m_entries.erase(m_entries.begin() + qsizetype(kept), m_entries.end());
    // A newer spelling takes its own place in the order.
    if (respelled) {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const FileEntry& a, const FileEntry& b) { return listingLess(a.name, b.name); });
        m_byLowerName.empty();
        for (size_t i = 0; i < kept; ++i) {
            const QString key = lowerKey(m_entries[i].name, room);
            const quint32 hash = keyHash(key);
            slotOf(key, hash) = HashSlots::Slot{hash, quint32(i + 1)};
        }
    }
}

FolderIndex::~FolderIndex()
{
    closeFolder();
}

void FolderIndex::closeFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

const FileEntry* FolderIndex::find(const QString& name) const
{
    QVarLengthArray<QChar, 256> room;
    QVarLengthArray<QChar, 256> entryRoom;
    const QString key = lowerKey(name, room);
    const HashSlots::Slot& slot =
        m_byLowerName.find(keyHash(key), [&](quint32 entry) { return hasKey(m_entries[entry].name, key, entryRoom); });
    return slot.item == 0 ? nullptr : &m_entries[slot.item - 1];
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

QStringList FolderIndex::variants(const QString& name) const
{
    const FileEntry* entry = find(name);
    if (!entry)
        return {};
    QStringList names = entry->otherSpellings;
    names << entry->name;
    std::sort(names.begin(), names.end(), listingLess);
    return names;
}

QStringList FolderIndex::matching(const QString& pattern) const
{
    QStringList names;
    for (const FileEntry& entry : m_entries) {
        for (const QString& name : entry.otherSpellings) {
            if (matchesWildcard(name, pattern))
                names << name;
        }
        if (matchesWildcard(entry.name, pattern))
            names << entry.name;
    }
    std::sort(names.begin(), names.end(), listingLess);
    return names;
}

QString FolderIndex::pathOf(const FileEntry& entry) const
{
    return joinPath(m_dir, entry.name);
}

QString FolderIndex::pathOf(const QString& name) const
{
    return joinPath(m_dir, name);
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

namespace {
qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

FileStatus statusOf(const struct stat& info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}
} // namespace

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
    const int fd = ::openat(folder, native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        struct stat link
        {
        };
        if (openError == ELOOP && ::fstatat(folder, native.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(link.st_mode))
            return fail(QStringLiteral("a symbolic link, which is not followed"));
        return fail(QStringLiteral("cannot be opened (%1)").arg(systemError(openError)));
    }
    struct stat info
    {
    };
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
    return modified / second - (modified % second < 0 ? 1 : 0);
}

namespace {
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

qint64 restsAt(const FileStatus& status)
{
    const qint64 settle = settleTime.load(std::memory_order_relaxed);
    const qint64 now = systemNow();
    if (settle <= 0 || status.changed <= now - settle)
        return 0;
    return status.changed <= now ? status.changed + settle : now + settle;
}

void waitUntil(qint64 time)
{
    WindowRepainter repainter;
    for (qint64 left = time - systemNow(); left > 0; left = time - systemNow()) {
        constexpr qint64 millisecond = 1'000'000;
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
    if (m_fd < 0)
        return m_error.isEmpty();
    const qint64 wanted = bytes < 0 ? m_status.size - m_done : std::min(bytes, m_status.size - m_done);
    // One buffer of what is read: growing it while reading would hold up to twice the file.
    const qsizetype start = buffer.size();
    buffer.resize(start + qsizetype(wanted));
    qsizetype done = 0;
    while (done < wanted) {
        const ssize_t count = ::read(m_fd, buffer.data() + start + done, size_t(wanted - done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failRead(QStringLiteral("cannot be read (%1)").arg(systemError(errno)), buffer);
        }
        if (count == 0) // it shrank while we read
            return failRead(QString::fromLatin1(ChangedWhileRead), buffer);
        done += count;
    }
    m_done += done;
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
    return statusOf(info) == m_status || fail(QString::fromLatin1(StillBeingWritten));
}

bool exists(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(encodeName(path).constData(), &info) == 0;
}

QString findInFolder(const QString& dir, const QString& name)
{
    const QString direct = joinPath(dir, name);
    struct stat info
    {
    };
    if (::lstat(encodeName(direct).constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        return direct;
    const FolderIndex index(dir);
    const FileEntry* entry = index.find(name);
    return entry ? index.pathOf(*entry) : QString();
}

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

StemProblem fileStemProblem(const QString& name)
{
    // Every file made from it ("NAME.PNF", "NAME.ORG") fits the file system's name limit; a name from
    // outside is also copied into every row of its computer.
    constexpr qsizetype longestSuffix = 4;
    if (name.isEmpty())
        return StemProblem::Empty;
    // A character takes three bytes at the most (a pair of surrogates four): a name of usual length
    // is not encoded to be measured.
    if (name.size() * 3 > NAME_MAX - longestSuffix && encodeName(name).size() > NAME_MAX - longestSuffix)
        return StemProblem::TooLong;
    if (name == u"." || name == u"..")
        return StemProblem::Unusable;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return StemProblem::Unusable;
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
            return StemProblem::Unusable;
        default:
            break;
        }
    }
    return StemProblem::None;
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

namespace {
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
