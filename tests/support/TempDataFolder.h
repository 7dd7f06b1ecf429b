#pragma once

#include "TestFolder.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

// Points the data folder at `path`, or at an empty temporary folder of its own, for the life of the
// object; then the folder before comes back.
class TempDataFolder
{
public:
    TempDataFolder() : TempDataFolder(QString()) {}
    explicit TempDataFolder(const QString& path) : m_old(qgetenv("VANDADMIN_DATA_DIR"))
    {
        qputenv("VANDADMIN_DATA_DIR", (path.isEmpty() ? m_folder.path() : path).toUtf8());
    }
    ~TempDataFolder() { qputenv("VANDADMIN_DATA_DIR", m_old); }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    // What the folder of its own holds.
    QStringList entries() const { return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private:
    QByteArray m_old;
    TestFolder m_folder;
};
