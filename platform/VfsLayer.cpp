/*
 * Builds an SQLite VFS in which every method passes straight through to another VFS. fill points
 * each method at a free function here; that function finds the VfsLayer through pAppData and calls
 * the same method of the layer below, passing the below VFS as its first argument. Because
 * pAppData holds `this`, the VfsLayer must stay at the same address and stay alive as long as the
 * filled sqlite3_vfs is registered.
 */
#include "VfsLayer.h"

#include <cstring>
#include <sqlite3.h>

namespace {
sqlite3_vfs* below(sqlite3_vfs* vfs)
{
    // Valid only for a sqlite3_vfs filled by fill; any other pAppData is reinterpreted blindly.
    return VfsLayer::of(vfs).below;
}

int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    // The file handle that SQLite allocated is handed to the layer below to fill, which is why
    // fill copies that layer's szOsFile.
    return below(vfs)->xOpen(below(vfs), name, file, flags, outFlags);
}
int remove(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return below(vfs)->xDelete(below(vfs), name, syncDir);
}
int access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return below(vfs)->xAccess(below(vfs), name, flags, out);
}
int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return below(vfs)->xFullPathname(below(vfs), name, size, out);
}
void* dlOpen(sqlite3_vfs* vfs, const char* name)
{
    return below(vfs)->xDlOpen(below(vfs), name);
}
void dlError(sqlite3_vfs* vfs, int size, char* out)
{
    below(vfs)->xDlError(below(vfs), size, out);
}
void (*dlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return below(vfs)->xDlSym(below(vfs), handle, symbol);
}
void dlClose(sqlite3_vfs* vfs, void* handle)
{
    below(vfs)->xDlClose(below(vfs), handle);
}
int randomness(sqlite3_vfs* vfs, int size, char* out)
{
    return below(vfs)->xRandomness(below(vfs), size, out);
}
int sleep(sqlite3_vfs* vfs, int microseconds)
{
    return below(vfs)->xSleep(below(vfs), microseconds);
}
int currentTime(sqlite3_vfs* vfs, double* out)
{
    return below(vfs)->xCurrentTime(below(vfs), out);
}
int lastError(sqlite3_vfs* vfs, int size, char* out)
{
    return below(vfs)->xGetLastError(below(vfs), size, out);
}
int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return below(vfs)->xCurrentTimeInt64(below(vfs), out);
}
} // namespace

VfsLayer::VfsLayer(sqlite3_vfs* belowLayer, void* ownerObject)
    : below(belowLayer ? belowLayer : sqlite3_vfs_find(nullptr)), owner(ownerObject)
{
}

void VfsLayer::fill(sqlite3_vfs& vfs, const char* name)
{
    // Zeroing first leaves every field not set below null, including pNext, which SQLite manages
    // during registration.
    std::memset(&vfs, 0, sizeof vfs);
    // Version 2 tells SQLite that the methods up to xCurrentTimeInt64 exist and that the version 3
    // system-call methods do not.
    vfs.iVersion = 2;
    vfs.szOsFile = below->szOsFile;
    vfs.mxPathname = below->mxPathname;
    vfs.zName = name;
    vfs.pAppData = this;
    vfs.xOpen = open;
    vfs.xDelete = remove;
    vfs.xAccess = access;
    vfs.xFullPathname = fullPathname;
    vfs.xDlOpen = dlOpen;
    vfs.xDlError = dlError;
    vfs.xDlSym = dlSym;
    vfs.xDlClose = dlClose;
    vfs.xRandomness = randomness;
    vfs.xSleep = sleep;
    vfs.xCurrentTime = currentTime;
    vfs.xGetLastError = lastError;
    vfs.xCurrentTimeInt64 = currentTimeInt64;
}

VfsLayer& VfsLayer::of(sqlite3_vfs* vfs)
{
    return *static_cast<VfsLayer*>(vfs->pAppData);
}
