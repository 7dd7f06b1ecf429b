/*
 * Maps registry-style open, close and delete calls onto a KeyStore, all within the one subkey that
 * OpenRegistry sets.
 */
#include "CReadWriteEasyReg.h"

QString CReadWriteEasyReg::childPath(const QString& name) const
{
    return m_subKey.isEmpty() ? name : m_subKey + QLatin1Char('\\') + name;
}

bool CReadWriteEasyReg::OpenRegistry(uint32_t RtHKey, const QString& SbDr)
{
    m_subKey = SbDr;
    // Unless the root is HKEY_CURRENT_USER and the subkey already exists, opening fails and every
    // delete then returns false.
    m_open = RtHKey == HKEY_CURRENT_USER && m_store.keyExists(SbDr);
    return m_open;
}

bool CReadWriteEasyReg::CloseRegistry()
{
    const bool wasOpen = m_open;
    m_open = false;
    // A second close returns false.
    return wasOpen;
}

bool CReadWriteEasyReg::DeleteDirectory(const QString& sKeyName)
{
    return m_open && m_store.deleteKey(childPath(sKeyName));
}

bool CReadWriteEasyReg::DeleteValue(const QString& sValueName)
{
    return m_open && m_store.deleteValue(m_subKey, sValueName);
}
