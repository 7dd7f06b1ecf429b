#pragma once

#include <QMultiHash>
#include <QString>
#include <QStringList>

// One listing of the import folder's files for a command that touches many computers' files:
// names match without regard to case, and Linux may hold "PC1.org" beside "PC1.ORG".
class ImportFolderFiles
{
public:
    explicit ImportFolderFiles(const QString& dir);

    const QString& dir() const { return m_dir; }
    // Every file (or link) of the folder whose name equals `name` without regard to case; folders
    // are no files.
    QStringList variants(const QString& name) const;
    // Every file of the folder matching a Windows wildcard such as "*.ORG", sorted.
    QStringList matching(const QString& pattern) const;
    QString pathOf(const QString& name) const;
    // Removes the file `name` of the folder; true when it is gone afterwards (also when it was
    // gone already).
    bool remove(const QString& name) const;

private:
    QString m_dir;
    QStringList m_names;
    QMultiHash<QString, QString> m_byLowerName;
};
