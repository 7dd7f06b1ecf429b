#pragma once

#include "VfsLayer.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// SQLite's file layer for one connection to a database from outside, over another layer: a rollback
// journal or write-ahead log that lay beside the database before the connection made one is never
// there for SQLite, so none is ever played into the database, at its open or at any later
// transaction. The first one SQLite looked for and found is remembered. The journal SQLite makes
// while it writes is there for it until it removes it, so a transaction that fails after some of its
// pages reached the database is undone from it, as everywhere. Registered under a name of its own for
// the life of the object.
class CompanionBlindVfs
{
public:
    // `below`: the layer the files go to; nullptr for the system's.
    explicit CompanionBlindVfs(sqlite3_vfs* below = nullptr);
    ~CompanionBlindVfs();
    CompanionBlindVfs(const CompanionBlindVfs&) = delete;
    CompanionBlindVfs& operator=(const CompanionBlindVfs&) = delete;

    // The name to open a connection with.
    const char* name() const { return m_name.constData(); }
    // The path of the first journal or write-ahead log found beside the database, or an empty text.
    const QString& found() const { return m_found; }

private:
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* out);
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir);

    std::unique_ptr<sqlite3_vfs> m_vfs;
    VfsLayer m_layer;
    QByteArray m_name;
    QString m_found;
    std::mutex m_mutex;
    std::set<std::string> m_made; // the journals and logs this connection made and has not removed
};
