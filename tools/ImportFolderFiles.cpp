/*
 * Lists the folder's files once at construction, sorted in listing order, and indexes them by
 * lower-case name, so variants and matching answer from that listing without reading the folder
 * again, while pathOf and remove go to the disk.
 */
#include "ImportFolderFiles.h"

#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ImportFolderFiles::ImportFolderFiles(const QString& dir) : m_dir(dir)
{
    // An empty folder name leaves both the listing and the index empty, so every lookup finds
    // nothing.
    if (dir.isEmpty())
        return;
    m_names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(m_names.begin(), m_names.end(), files::listingLess);
    for (const QString& name : m_names)
        m_byLowerName.insert(name.toLower(), name);
}

QStringList ImportFolderFiles::variants(const QString& name) const
{
    QStringList found = m_byLowerName.values(name.toLower());
    std::sort(found.begin(), found.end(), files::listingLess);
    return found;
}

QStringList ImportFolderFiles::matching(const QString& pattern) const
{
    QStringList found;
    for (const QString& name : m_names) {
        if (files::matchesWildcard(name, pattern))
            found << name;
    }
    return found;
}

QString ImportFolderFiles::pathOf(const QString& name) const
{
    return files::joinPath(m_dir, name);
}

bool ImportFolderFiles::remove(const QString& name) const
{
    const QString path = pathOf(name);
    if (QFile::remove(path))
        return true;
    const QFileInfo left(path);
    // A dangling link reports not existing, so isSymLink keeps it counted as still there.
    return !left.exists() && !left.isSymLink();
}
