#include "CompanionBlindVfs.h"

#include "AppError.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>

// Every call goes to the layer below; asking whether a journal or write-ahead log exists is answered
// here.
struct CompanionBlindShim
{
    static CompanionBlindVfs* owner(sqlite3_vfs* vfs) { return static_cast<CompanionBlindVfs*>(vfs->pAppData); }
    static sqlite3_vfs* below(sqlite3_vfs* vfs) { return owner(vfs)->m_below; }

    static bool isCompanion(const char* name)
    {
        const size_t size = std::strlen(name);
        const auto endsWith = [&](const char* suffix) {
            const size_t length = std::strlen(suffix);
            return size > length && std::memcmp(name + size - length, suffix, length) == 0;
        };
        return endsWith("-journal") || endsWith("-wal");
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        return below(vfs)->xOpen(below(vfs), name, file, flags, outFlags);
    }
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir)
    {
        return below(vfs)->xDelete(below(vfs), name, syncDir);
    }
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
    {
        const int rc = below(vfs)->xAccess(below(vfs), name, flags, out);
        // SQLite asks whether one exists only to play it in.
        if (rc == SQLITE_OK && *out && flags == SQLITE_ACCESS_EXISTS && isCompanion(name)) {
            if (owner(vfs)->m_found.isEmpty())
                owner(vfs)->m_found = QString::fromUtf8(name);
            *out = 0;
        }
        return rc;
    }
    static int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
    {
        return below(vfs)->xFullPathname(below(vfs), name, size, out);
    }
    static void* dlOpen(sqlite3_vfs* vfs, const char* name) { return below(vfs)->xDlOpen(below(vfs), name); }
    static void dlError(sqlite3_vfs* vfs, int size, char* out) { below(vfs)->xDlError(below(vfs), size, out); }
    static void (*dlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
    {
        return below(vfs)->xDlSym(below(vfs), handle, symbol);
    }
    static void dlClose(sqlite3_vfs* vfs, void* handle) { below(vfs)->xDlClose(below(vfs), handle); }
    static int randomness(sqlite3_vfs* vfs, int size, char* out)
    {
        return below(vfs)->xRandomness(below(vfs), size, out);
    }
    static int sleep(sqlite3_vfs* vfs, int microseconds) { return below(vfs)->xSleep(below(vfs), microseconds); }
    static int currentTime(sqlite3_vfs* vfs, double* out) { return below(vfs)->xCurrentTime(below(vfs), out); }
    static int lastError(sqlite3_vfs* vfs, int size, char* out)
    {
        return below(vfs)->xGetLastError(below(vfs), size, out);
    }
    static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
    {
        return below(vfs)->xCurrentTimeInt64(below(vfs), out);
    }
};

CompanionBlindVfs::CompanionBlindVfs(sqlite3_vfs* below)
    : m_vfs(std::make_unique<sqlite3_vfs>()), m_below(below ? below : sqlite3_vfs_find(nullptr))
{
    static std::atomic<quint64> layers{0};
    m_name = "vand-blind-" + QByteArray::number(++layers);
    sqlite3_vfs& vfs = *m_vfs;
    std::memset(&vfs, 0, sizeof vfs);
    vfs.iVersion = 2;
    vfs.szOsFile = m_below->szOsFile;
    vfs.mxPathname = m_below->mxPathname;
    vfs.zName = m_name.constData();
    vfs.pAppData = this;
    vfs.xOpen = CompanionBlindShim::open;
    vfs.xDelete = CompanionBlindShim::remove;
    vfs.xAccess = CompanionBlindShim::access;
    vfs.xFullPathname = CompanionBlindShim::fullPathname;
    vfs.xDlOpen = CompanionBlindShim::dlOpen;
    vfs.xDlError = CompanionBlindShim::dlError;
    vfs.xDlSym = CompanionBlindShim::dlSym;
    vfs.xDlClose = CompanionBlindShim::dlClose;
    vfs.xRandomness = CompanionBlindShim::randomness;
    vfs.xSleep = CompanionBlindShim::sleep;
    vfs.xCurrentTime = CompanionBlindShim::currentTime;
    vfs.xGetLastError = CompanionBlindShim::lastError;
    vfs.xCurrentTimeInt64 = CompanionBlindShim::currentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
        throw AppError(SQLITE_ERROR, QStringLiteral("The file layer for a database from outside could not be set up."));
}

CompanionBlindVfs::~CompanionBlindVfs()
{
    sqlite3_vfs_unregister(m_vfs.get());
}
