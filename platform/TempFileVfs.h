#pragma once

#include "VfsLayer.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// SQLite's file layer for one connection, over the system's: the temporary files of the connection's
// sorts and temporary tables are made in one folder (and unlinked at once, so nothing is left behind) and
// may hold `maxBytes` in all; a write beyond that fails with SQLITE_FULL. Every other file passes through
// unchanged. Registered under a name of its own for the life of the object.
class TempFileVfs
{
public:
    TempFileVfs(const QString& folder, qint64 maxBytes);
    ~TempFileVfs();
    TempFileVfs(const TempFileVfs&) = delete;
    TempFileVfs& operator=(const TempFileVfs&) = delete;

    // The name to open a connection with.
    const char* name() const { return m_name.constData(); }
    // Whether a write was refused for the bound.
    bool isFull() const { return m_full; }

private:
    friend struct TempFileShim;
    // Counts bytes a temporary file grows by; false (and full) when they would pass the bound.
    bool take(qint64 bytes);
    void release(qint64 bytes) { m_used -= bytes; }
    // A new name for a temporary file in the folder, ending in two NUL characters as SQLite's names do.
    QByteArray newName();

    std::unique_ptr<sqlite3_vfs> m_vfs;
    VfsLayer m_layer;
    QByteArray m_name;
    QByteArray m_folder;
    qint64 m_maxBytes;
    qint64 m_used = 0;
    quint64 m_files = 0;
    bool m_full = false;
};
