/*
 * Puts a file layer between SQLite and the system's: each open file is a TempFileShim::File with
 * the system's file stored right behind it, and each call passes through to that one. Files opened
 * without a name or with one of the temporary flags are counted: a write that extends one first
 * takes the growth from the TempFileVfs bound and fails with SQLITE_FULL past it, while truncation
 * and close give bytes back. Nameless files get a name in the layer's folder from newName. The
 * constructor registers the layer and the destructor unregisters it.
 */
#include "TempFileVfs.h"

#include "AppError.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

// The calls of SQLite's file layer for a file: they go to the system's file behind ours, writes and
// truncations of a temporary file counted first.
struct TempFileShim
{
    // A file of this layer: ours in front, the system's file right behind it.
    struct File
    {
        // First member, so the pointer SQLite holds is also the File's start, and its pMethods is
        // the table SQLite calls.
        sqlite3_file base;
        TempFileVfs* owner;
        bool counted;       // a temporary file, whose bytes count
        // Moves only when a write passes it or a truncation goes below it, so for a counted file
        // it equals the bytes taken from the bound.
        sqlite3_int64 size; // its end, as far as written
        QByteArray* name;   // the name made for it, kept while it is open

        // The system's file lies right after this struct; the constructor adds this struct's size
        // to szOsFile so SQLite allocates room for both.
        sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static File* fileOf(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
    static sqlite3_file* sys(sqlite3_file* file) { return fileOf(file)->system(); }
    static const sqlite3_io_methods* methods(sqlite3_file* file) { return sys(file)->pMethods; }
    static TempFileVfs* owner(sqlite3_vfs* vfs) { return VfsLayer::ownerOf<TempFileVfs>(vfs); }
    static sqlite3_vfs* system(sqlite3_vfs* vfs) { return VfsLayer::of(vfs).below; }

    static int close(sqlite3_file* file)
    {
        File* f = fileOf(file);
        if (f->counted)
            f->owner->release(f->size);
        // The name is freed only after this close, since the system's file was opened with it.
        const int rc = methods(file)->xClose(sys(file));
        delete f->name;
        f->name = nullptr;
        return rc;
    }
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
    {
        return methods(file)->xRead(sys(file), buffer, amount, offset);
    }
    static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
    {
        File* f = fileOf(file);
        // Only growth past the known end is charged: with size 8192, a write of 4096 at offset
        // 6144 takes 2048 and moves size to 10240.
        if (f->counted && offset + amount > f->size) {
            // On refusal nothing is written and size stays.
            if (!f->owner->take(offset + amount - f->size))
                return SQLITE_FULL;
            f->size = offset + amount;
        }
        return methods(file)->xWrite(sys(file), buffer, amount, offset);
    }
    static int truncate(sqlite3_file* file, sqlite3_int64 size)
    {
        File* f = fileOf(file);
        if (f->counted && size < f->size) {
            f->owner->release(f->size - size);
            f->size = size;
        }
        return methods(file)->xTruncate(sys(file), size);
    }
    static int sync(sqlite3_file* file, int flags) { return methods(file)->xSync(sys(file), flags); }
    static int fileSize(sqlite3_file* file, sqlite3_int64* size) { return methods(file)->xFileSize(sys(file), size); }
    static int lock(sqlite3_file* file, int level) { return methods(file)->xLock(sys(file), level); }
    static int unlock(sqlite3_file* file, int level) { return methods(file)->xUnlock(sys(file), level); }
    static int checkReservedLock(sqlite3_file* file, int* out)
    {
        return methods(file)->xCheckReservedLock(sys(file), out);
    }
    static int fileControl(sqlite3_file* file, int op, void* arg)
    {
        return methods(file)->xFileControl(sys(file), op, arg);
    }
    static int sectorSize(sqlite3_file* file) { return methods(file)->xSectorSize(sys(file)); }
    static int deviceCharacteristics(sqlite3_file* file) { return methods(file)->xDeviceCharacteristics(sys(file)); }
    static int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
    {
        // Shared-memory entries exist only from version 2 of the system's method table; an older
        // one gets the matching IOERR code instead.
        return methods(file)->iVersion >= 2 ? methods(file)->xShmMap(sys(file), region, size, extend, out)
                                            : SQLITE_IOERR_SHMMAP;
    }
    static int shmLock(sqlite3_file* file, int offset, int n, int flags)
    {
        return methods(file)->iVersion >= 2 ? methods(file)->xShmLock(sys(file), offset, n, flags)
                                            : SQLITE_IOERR_SHMLOCK;
    }
    static void shmBarrier(sqlite3_file* file)
    {
        if (methods(file)->iVersion >= 2)
            methods(file)->xShmBarrier(sys(file));
    }
    static int shmUnmap(sqlite3_file* file, int deleteFlag)
    {
        return methods(file)->iVersion >= 2 ? methods(file)->xShmUnmap(sys(file), deleteFlag) : SQLITE_OK;
    }
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
    {
        // A null pointer tells SQLite to read through xRead instead.
        if (methods(file)->iVersion >= 3)
            return methods(file)->xFetch(sys(file), offset, amount, out);
        *out = nullptr;
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
    {
        return methods(file)->iVersion >= 3 ? methods(file)->xUnfetch(sys(file), offset, pointer) : SQLITE_OK;
    }

    static const sqlite3_io_methods* fileMethods()
    {
        // Built once on first use; C++ makes this local static's initialization thread-safe, and
        // every file of every layer shares the table.
        static const sqlite3_io_methods table = [] {
            sqlite3_io_methods m{};
            m.iVersion = 3;
            m.xClose = close;
            m.xRead = read;
            m.xWrite = write;
            m.xTruncate = truncate;
            m.xSync = sync;
            m.xFileSize = fileSize;
            m.xLock = lock;
            m.xUnlock = unlock;
            m.xCheckReservedLock = checkReservedLock;
            m.xFileControl = fileControl;
            m.xSectorSize = sectorSize;
            m.xDeviceCharacteristics = deviceCharacteristics;
            m.xShmMap = shmMap;
            m.xShmLock = shmLock;
            m.xShmBarrier = shmBarrier;
            m.xShmUnmap = shmUnmap;
            m.xFetch = fetch;
            m.xUnfetch = unfetch;
            return m;
        }();
        return &table;
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        File* f = fileOf(file);
        std::memset(f, 0, sizeof(File));
        f->owner = owner(vfs);
        constexpr int kTemporary =
            SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;
        // A null name is how SQLite asks for a temporary file, so it counts even without a
        // temporary flag.
        f->counted = !name || (flags & kTemporary);
        if (!name) {
            // SQLite leaves the name of a temporary file to the layer: it is made in our folder.
            f->name = new QByteArray(f->owner->newName());
            name = f->name->constData();
        }
        const int rc = system(vfs)->xOpen(system(vfs), name, f->system(), flags, outFlags);
        // SQLite calls xClose on a file whose pMethods is set even after a failed open; null keeps
        // close and its release from running on a system file that never opened.
        f->base.pMethods = rc == SQLITE_OK ? fileMethods() : nullptr;
        if (rc != SQLITE_OK) {
            delete f->name;
            f->name = nullptr;
        }
        return rc;
    }
};

TempFileVfs::TempFileVfs(const QString& folder, qint64 maxBytes)
    : m_vfs(std::make_unique<sqlite3_vfs>()), m_layer(nullptr, this), m_folder(folder.toUtf8()), m_maxBytes(maxBytes)
{
    static std::atomic<quint64> layers{0};
    m_name = "vand-temp-" + QByteArray::number(++layers);
    m_layer.fill(*m_vfs, m_name.constData());
    m_vfs->szOsFile = int(sizeof(TempFileShim::File)) + m_layer.below->szOsFile;
    m_vfs->xOpen = TempFileShim::open;
    // Registered as not the default, so only connections that ask for this name use it.
    if (sqlite3_vfs_register(m_vfs.get(), 0) != SQLITE_OK)
        throw AppError(SQLITE_ERROR, QStringLiteral("The file layer for temporary files could not be set up."));
}

TempFileVfs::~TempFileVfs()
{
    sqlite3_vfs_unregister(m_vfs.get());
}

bool TempFileVfs::take(qint64 bytes)
{
    // With a bound of 1000 and 900 used, taking 200 fails, sets m_full and leaves 900 used; taking
    // 100 reaches 1000 and succeeds.
    if (m_used + bytes > m_maxBytes) {
        m_full = true;
        return false;
    }
    m_used += bytes;
    return true;
}

QByteArray TempFileVfs::newName()
{
    // The process id and this object's address keep names apart between processes and layers, the
    // counter between files of one layer.
    QByteArray name = m_folder + "/sort-" + QByteArray::number(qint64(getpid())) + "-" +
                      QByteArray::number(quintptr(this), 16) + "-" + QByteArray::number(++m_files);
    // SQLite reads a file name as a list of parameters ending in an empty one.
    name.append('\0');
    name.append('\0');
    return name;
}
