/*
 * A SQLite file layer that hides any rollback journal or write-ahead log this connection did not
 * create, so SQLite does not play in a leftover one. Each instance registers under its own
 * numbered name. open records each companion created through it, remove forgets it again, and
 * access answers "absent" for every other existing companion and remembers the first such name.
 * All other calls pass through VfsLayer to the layer below, and the shared set is guarded by a
 * mutex.
 */
#include "CompanionBlindVfs.h"

#include "AppError.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace {
bool isCompanion(const char* name)
{
    // The test size > length keeps a name that is only "-wal" from matching; the suffix is checked
    // on the full name SQLite passes.
    const size_t size = std::strlen(name);
    const auto endsWith = [&](const char* suffix) {
        const size_t length = std::strlen(suffix);
        return size > length && std::memcmp(name + size - length, suffix, length) == 0;
    };
    return endsWith("-journal") || endsWith("-wal");
}
} // namespace

int CompanionBlindVfs::access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    sqlite3_vfs* below = VfsLayer::of(vfs).below;
    const int rc = below->xAccess(below, name, flags, out);
    // SQLite asks whether one exists only to play it in. Its own, made by this connection, it must find:
    // a transaction that failed after pages went to the database is undone from it.
    if (rc == SQLITE_OK && *out && flags == SQLITE_ACCESS_EXISTS && isCompanion(name)) {
        CompanionBlindVfs* owner = VfsLayer::ownerOf<CompanionBlindVfs>(vfs);
        const std::lock_guard lock(owner->m_mutex);
        if (owner->m_made.count(name) == 0) {
            // Only the first companion hidden is kept in m_found.
            if (owner->m_found.isEmpty())
                owner->m_found = QString::fromUtf8(name);
            *out = 0;
        }
    }
    return rc;
}

int CompanionBlindVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* below = VfsLayer::of(vfs).below;
    const int rc = below->xOpen(below, name, file, flags, outFlags);
    // Only opens that create a main journal or WAL count as made here; opening an existing one
    // records nothing.
    if (rc == SQLITE_OK && name && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0 &&
        (flags & SQLITE_OPEN_CREATE) != 0) {
        CompanionBlindVfs* owner = VfsLayer::ownerOf<CompanionBlindVfs>(vfs);
        const std::lock_guard lock(owner->m_mutex);
        // Kept by exact name, which must match the name SQLite later passes to xAccess.
        owner->m_made.insert(name);
    }
    return rc;
}

int CompanionBlindVfs::remove(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    sqlite3_vfs* below = VfsLayer::of(vfs).below;
    const int rc = below->xDelete(below, name, syncDir);
    if (rc == SQLITE_OK) {
        CompanionBlindVfs* owner = VfsLayer::ownerOf<CompanionBlindVfs>(vfs);
        const std::lock_guard lock(owner->m_mutex);
        // Once deleted, the name is forgotten, so a later file of that name from elsewhere is
        // hidden again.
        owner->m_made.erase(name);
    }
    return rc;
}

CompanionBlindVfs::CompanionBlindVfs(sqlite3_vfs* below) : m_vfs(std::make_unique<sqlite3_vfs>()), m_layer(below, this)
{
    static std::atomic<quint64> layers{0};
    // The counter gives each instance a distinct name, as SQLite finds a registered layer by its
    // name.
    m_name = "vand-blind-" + QByteArray::number(++layers);
    m_layer.fill(*m_vfs, m_name.constData());
    m_vfs->xAccess = access;
    m_vfs->xOpen = open;
    m_vfs->xDelete = remove;
    // Registered with makeDflt 0, so only a connection that names it uses it.
    if (sqlite3_vfs_register(m_vfs.get(), 0) != SQLITE_OK)
        throw AppError(SQLITE_ERROR, QStringLiteral("The file layer for a database from outside could not be set up."));
}

CompanionBlindVfs::~CompanionBlindVfs()
{
    sqlite3_vfs_unregister(m_vfs.get());
}
