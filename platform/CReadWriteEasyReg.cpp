#include "CReadWriteEasyReg.h"

#include "Ui.h"

QString CReadWriteEasyReg::childPath(const QString& name) const
{
    return m_subKey.isEmpty() ? name : m_subKey + QLatin1Char('\\') + name;
}

bool CReadWriteEasyReg::OpenRegistry(uint32_t RtHKey, const QString& SbDr)
{
    if (RtHKey == 0) {
        m_open = false;
        return false;
    }
    m_rootKey = RtHKey;
    m_subKey = SbDr;
    if (m_open)
        CloseRegistry();
    m_open = RtHKey == HKEY_CURRENT_USER && m_store.keyExists(SbDr);
    return m_open;
}

bool CReadWriteEasyReg::CloseRegistry()
{
    const bool wasOpen = m_open;
    m_open = false;
    return wasOpen;
}

bool CReadWriteEasyReg::OneBackOnKey()
{
    const qsizetype cut = m_subKey.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        return false;
    CloseRegistry();
    return OpenRegistry(m_rootKey, m_subKey.left(cut));
}

bool CReadWriteEasyReg::DeleteDirectory(const QString& sKeyName)
{
    return m_open && m_store.deleteKey(childPath(sKeyName));
}

bool CReadWriteEasyReg::DeleteValue(const QString& sValueName)
{
    return m_open && m_store.deleteValue(m_subKey, sValueName);
}

bool CReadWriteEasyReg::CreateDirectory(const QString& sNewDirName)
{
    return m_open && m_store.createKey(childPath(sNewDirName));
}

bool CReadWriteEasyReg::CreateValue(const QString& sValueName, const QVariant& vWriteThis, int ldValueDataType,
                                    const QStringList& Multi_SZ_AddtlStrings)
{
    if (!m_open)
        return false;
    KeyStore::Value value;
    value.type = ldValueDataType;
    switch (ldValueDataType) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        value.text = vWriteThis.toString();
        break;
    case REG_DWORD: {
        const auto number = static_cast<uint32_t>(vWriteThis.toLongLong());
        for (int shift = 0; shift < 32; shift += 8)
            value.bytes.append(static_cast<char>((number >> shift) & 0xFF));
        break;
    }
    case REG_MULTI_SZ:
        value.list << vWriteThis.toString();
        for (const QString& entry : Multi_SZ_AddtlStrings) {
            if (!entry.isEmpty() && entry != QString(QChar(0)))
                value.list << entry;
        }
        value.list << QString(); // the final terminator reads back as one empty entry
        break;
    default:
        Ui::current().msgBox(QStringLiteral("Unable to process that Type of data."), Ui::OkOnly, Ui::programTitle());
        return false;
    }
    return m_store.setValue(m_subKey, sValueName, value);
}

QVariant CReadWriteEasyReg::GetValue(const QString& VarName, bool ReturnBinStr) const
{
    if (!m_open)
        return QVariant();
    const std::optional<KeyStore::Value> value = m_store.value(m_subKey, VarName);
    if (!value)
        return QVariant();
    switch (value->type) {
    case 0:
        return QStringLiteral("Not defined value_type=REG_NONE");
    case REG_SZ:
    case REG_EXPAND_SZ:
        return value->text;
    case REG_BINARY:
    case REG_DWORD: {
        if (ReturnBinStr)
            return QString::fromLatin1(value->bytes);
        QString hex;
        for (const char byte : value->bytes)
            hex += QStringLiteral("%1 ").arg(static_cast<uint8_t>(byte), 2, 16, QLatin1Char('0')).toUpper();
        return hex;
    }
    case 5:
        return value->bytes;
    case 6:
        return QStringLiteral("Not defined value_type=REG_LINK");
    case REG_MULTI_SZ:
        return value->list;
    case 8:
        return QStringLiteral("Not defined value_type=REG_RESOURCE_LIST");
    case 9:
        return QStringLiteral("Not defined value_type=REG_FULL_RESOURCE_DESCRIPTOR");
    case 10:
        return QStringLiteral("Not defined value_type=REG_RESOURCE_REQUIREMENTS_LIST");
    default:
        return QStringLiteral("value_type=%1").arg(value->type);
    }
}

QVariant CReadWriteEasyReg::GetAllSubDirectories() const
{
    const QStringList names = m_open ? m_store.subKeys(m_subKey) : QStringList();
    return names.isEmpty() ? QVariant() : QVariant(names);
}

QVariant CReadWriteEasyReg::GetAllValues() const
{
    const QStringList names = m_open ? m_store.valueNames(m_subKey) : QStringList();
    return names.isEmpty() ? QVariant() : QVariant(names);
}

QVariant CReadWriteEasyReg::SortArrayAscending(const QVariant& ValueList)
{
    if (ValueList.typeId() != QMetaType::QStringList)
        return ValueList;
    QStringList sorted = ValueList.toStringList();
    std::stable_sort(sorted.begin(), sorted.end());
    return sorted;
}
