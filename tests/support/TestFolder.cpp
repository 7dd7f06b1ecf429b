/*
 * Wraps a QTemporaryDir that must exist, or the constructor throws. File helpers create parent
 * folders, throw on any short write, and can set modification times. The destructor empties the
 * folder by raw byte names before QTemporaryDir removes the folder itself.
 */
#include "TestFolder.h"

#include "Database.h"
#include "InventorySchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TestFolder::TestFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
}

TestFolder::~TestFolder()
{
    // By their bytes: QTemporaryDir cannot remove a name that is not UTF-8.
    ::nftw(
        QFile::encodeName(m_dir.path()).constData(),
        [](const char* path, const struct stat*, int, FTW* where) { return where->level > 0 ? std::remove(path) : 0; },
        16, FTW_DEPTH | FTW_PHYS);
}

QString TestFolder::path(const QString& name) const
{
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

QString TestFolder::write(const QString& name, const QByteArray& content, const QDateTime& modified) const
{
    const QString full = path(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // A short write counts as a failure just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + full.toStdString());
    file.close();
    // An invalid time leaves the modification time the write gave.
    if (modified.isValid())
        setModified(full, modified);
    return full;
}

void TestFolder::setModified(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    // setFileTime needs an open file, so the file is opened without truncating it.
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(modified, QFileDevice::FileModificationTime))
        throw std::runtime_error("cannot set the time of " + path.toStdString());
}

QString TestFolder::createDatabase(Database& db, const QString& name) const
{
    const QString full = path(name);
    // The schema makes the file first, and only then is it opened in db.
    InventorySchema::createDatabase(full);
    db.open(full);
    return full;
}

bool plantOddFile(const QString& path, const QString& kind, const QByteArray& head)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == u"fifo")
        return ::mkfifo(native.constData(), 0600) == 0;
    if (kind == u"link to /dev/zero")
        return ::symlink("/dev/zero", native.constData()) == 0;
    // Any kind other than the three named ones returns false and creates nothing.
    if (kind != u"100 MB")
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.flush() &&
           ::ftruncate(file.handle(), 100 * 1024 * 1024) == 0; // sparse: no disk taken
}
