#pragma once

#include "KeyStore.h"

#include <QString>
#include <QVariant>
#include <cstdint>

// Registry-style access to one key of the per-user key store. Only the current user's root exists;
// any other root fails to open. Results that the callers know as "Empty" are an invalid QVariant.
class CReadWriteEasyReg
{
public:
    static constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
    enum ValueType { REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7 };

    CReadWriteEasyReg() = default;
    explicit CReadWriteEasyReg(const KeyStore& store) : m_store(store) {}

    QVariant GetAllSubDirectories() const;
    bool CreateDirectory(const QString& sNewDirName);
    bool DeleteDirectory(const QString& sKeyName);
    QVariant GetAllValues() const;
    bool CreateValue(const QString& sValueName, const QVariant& vWriteThis, int ldValueDataType,
                     const QStringList& Multi_SZ_AddtlStrings = {});
    bool DeleteValue(const QString& sValueName);
    QVariant GetValue(const QString& VarName, bool ReturnBinStr = false) const;
    uint32_t RegistryRootKey() const { return m_rootKey; }
    const QString& SubDirectory() const { return m_subKey; }
    bool OpenRegistry(uint32_t RtHKey, const QString& SbDr);
    // Opens the parent of the open key; false when the path has no parent level.
    bool OneBackOnKey();
    bool CloseRegistry();
    static QVariant SortArrayAscending(const QVariant& ValueList);

private:
    QString childPath(const QString& name) const;

    KeyStore m_store;
    uint32_t m_rootKey = 0;
    QString m_subKey;
    bool m_open = false;
};
