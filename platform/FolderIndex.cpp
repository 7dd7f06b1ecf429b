#include "FolderIndex.h"

#include "FileNames.h"
#include "LargeAllocator.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

// What sorts a listed name.
struct FolderIndex::ListedName
{
    // Its first 16 bytes, ASCII letters in lower case, big-endian and padded with zeros: two ASCII
    // names whose heads differ sort as their heads do.
    quint64 head[2] = {0, 0};
    bool ascii = true;
};

namespace {
// The key a name is found by in a folder's listing: the name in lower case. An ASCII name, as most
// are, is written into `room` and the key stands on it without an allocation.
QString lowerKey(QStringView name, QVarLengthArray<QChar, 256>& room)
{
    if (!isAsciiName(name))
        return lowerCaseName(name.toString());
    room.resize(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
        room[i] = QChar(char16_t(foldedAscii(char(name[i].unicode()))));
    return QString::fromRawData(room.constData(), room.size());
}

// Whether lowerKey(name) is `key`: an ASCII name, as most are, is compared as it is folded.
bool hasKey(QStringView name, QStringView key, QVarLengthArray<QChar, 256>& room)
{
    if (name.size() != key.size() || !isAsciiName(name))
        return !isAsciiName(name) && lowerKey(name, room) == key;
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
    std::vector<ListedName> listed;
    m_exists = readEntries(handle, listed);
    ::closedir(handle);
    if (!m_exists) {
        closeFolder();
        return;
    }
    putInListingOrder(listed);
    keepOneSpellingEach();
}

bool FolderIndex::isListed(const char* name, qint64& modified) const
{
    // The target of a link decides; a dangling link is listed by the link itself.
    struct stat info
    {
    };
    if (::fstatat(m_fd, name, &info, 0) != 0 && ::fstatat(m_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    modified = qint64(info.st_mtim.tv_sec);
    return !S_ISDIR(info.st_mode);
}

bool FolderIndex::readEntries(DIR* handle, std::vector<ListedName>& listed)
{
    // The entries in the order listed, to be put in the order of the listing. The first write to fresh
    // memory is much of the cost of a folder of thousands: nothing is held twice. A folder's size
    // tells about how many names it holds (some 20 to 30 bytes a name in ext4 and tmpfs): room for
    // them is made once.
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
        if (!item)
            break;
        if (qstrcmp(item->d_name, ".") == 0 || qstrcmp(item->d_name, "..") == 0 || item->d_type == DT_DIR)
            continue;
        qint64 modified = -1;
        if (item->d_type != DT_REG && !isListed(item->d_name, modified))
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
    if (errno == 0)
        return true;
    m_listError = systemError(errno);
    m_entries.clear();
    return false;
}

void FolderIndex::putInListingOrder(const std::vector<ListedName>& listed)
{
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
}

void FolderIndex::keepOneSpellingEach()
{
    const size_t count = m_entries.size();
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
            isListed(encodeName(entry.name).constData(), entry.modified);
        if (first.modified < 0)
            isListed(encodeName(first.name).constData(), first.modified);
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
        m_byLowerName.removeAll();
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

} // namespace files
