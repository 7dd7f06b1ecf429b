#pragma once

#include "TestFolder.h"

#include <QByteArray>

// Points the key store at an empty temporary folder for the life of the object.
class TempConfig
{
public:
    TempConfig() : m_old(qgetenv("VANDADMIN_CONFIG_DIR")) { qputenv("VANDADMIN_CONFIG_DIR", m_folder.path().toUtf8()); }
    ~TempConfig() { qputenv("VANDADMIN_CONFIG_DIR", m_old); }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    QString path(const QString& name = QString()) const { return m_folder.path(name); }

private:
    QByteArray m_old;
    TestFolder m_folder;
};
