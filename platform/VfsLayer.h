#pragma once

struct sqlite3_vfs;
struct sqlite3_file;

// A file layer of SQLite over another, registered under a name of its own: every call passes on to
// the layer below, except those its maker sets in their place. The sqlite3_vfs's pAppData is this.
struct VfsLayer
{
    sqlite3_vfs* below; // the system's layer when none is given
    void* owner;        // the object that made the layer

    VfsLayer(sqlite3_vfs* belowLayer, void* ownerObject);
    // Fills `vfs` with calls that pass on, under `name`, for files of the size below's are; the maker
    // then sets its own calls and registers it.
    void fill(sqlite3_vfs& vfs, const char* name);

    static VfsLayer& of(sqlite3_vfs* vfs);
    template <typename Owner> static Owner* ownerOf(sqlite3_vfs* vfs) { return static_cast<Owner*>(of(vfs).owner); }
};
