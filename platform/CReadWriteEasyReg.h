#pragma once

#include "KeyStore.h"

#include <QString>
#include <cstdint>

// Registry-style access to one key of the per-user key store. Only the current user's root exists;
// any other root fails to open.
class CReadWriteEasyReg
{
public:
    static constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;

    bool DeleteDirectory(const QString& sKeyName);
    bool DeleteValue(const QString& sValueName);
    bool OpenRegistry(uint32_t RtHKey, const QString& SbDr);
    bool CloseRegistry();

private:
    QString childPath(const QString& name) const;

    KeyStore m_store;
    QString m_subKey;
    bool m_open = false;
};
