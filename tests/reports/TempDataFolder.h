#pragma once

#include "TestFolder.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

// Points the data folder, where report rows and queries from outside go on disk, at an empty temporary folder
// (or at `path`) for the life of the object.
class TempDataFolder
{
public:
    explicit TempDataFolder(const QString& path = QString())
        : m_old(qgetenv("VANDADMIN_DATA_DIR")), m_path(path.isEmpty() ? m_folder.path() : path)
    {
        qputenv("VANDADMIN_DATA_DIR", m_path.toUtf8());
    }
    ~TempDataFolder() { qputenv("VANDADMIN_DATA_DIR", m_old); }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    // What the folder holds.
    QStringList entries() const { return QDir(m_path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private:
    QByteArray m_old;
    TestFolder m_folder;
    QString m_path;
};
