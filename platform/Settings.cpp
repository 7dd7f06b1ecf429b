#include "Settings.h"

#include "CReadWriteEasyReg.h"
#include "KeyStore.h"
#include "Text.h"

#include <QLocale>
#include <cmath>

QString settingsAppKeyPath()
{
    return QStringLiteral("Software\\VB and VBA Program Settings\\Brelkorn");
}

QString settingsSectionPath()
{
    return settingsAppKeyPath() + QStringLiteral("\\Settings");
}

QString GetSetting(const QString& key, const QString& defaultValue)
{
    const std::optional<KeyStore::Value> value = KeyStore().value(settingsSectionPath(), key);
    return value ? value->text : defaultValue;
}

QString GetSetting(const QString& key, int defaultValue)
{
    return GetSetting(key, QString::number(defaultValue));
}

bool SaveSetting(const QString& key, const QString& text)
{
    KeyStore::Value value;
    value.text = text;
    return KeyStore().setValue(settingsSectionPath(), key, value);
}

namespace settings {

namespace {
bool toNumber(const QString& text, double& result)
{
    bool ok = false;
    result = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(result);
}
} // namespace

bool toSingle(const QString& input, float& result)
{
    double number = 0;
    if (!toNumber(input, number) || std::fabs(number) > 3.4e38)
        return false;
    result = static_cast<float>(number);
    return true;
}

bool toInt16Strict(const QString& input, int16_t& result)
{
    double number = 0;
    return toNumber(input, number) && text::toInt16(number, result);
}

bool toTruth(const QString& input, bool& result)
{
    const QString trimmed = input.trimmed();
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        result = trimmed.size() == 4;
        return true;
    }
    double number = 0;
    if (!toNumber(trimmed, number))
        return false;
    result = number != 0;
    return true;
}

float readSingle(const QString& key, float defaultValue, float min, float max)
{
    float value = 0;
    const bool ok = toSingle(GetSetting(key, QString::number(defaultValue)), value);
    return ok && value >= min && value <= max ? value : defaultValue;
}

int16_t readInt16(const QString& key, int16_t defaultValue, int16_t min, int16_t max)
{
    int16_t value = 0;
    const bool ok = toInt16Strict(GetSetting(key, defaultValue), value);
    return ok && value >= min && value <= max ? value : defaultValue;
}

bool readTruth(const QString& key, bool defaultValue)
{
    bool value = false;
    return toTruth(GetSetting(key, defaultValue ? 1 : 0), value) ? value : defaultValue;
}

int readViewMode()
{
    int16_t mode = 3;
    if (!text::toInt16(text::leadingNumber(GetSetting(QStringLiteral("ViewMode"), QStringLiteral("3"))), mode))
        return 3;
    return mode >= 0 && mode <= 3 ? mode : 3;
}

void clearSettingsSection()
{
    CReadWriteEasyReg registry;
    if (registry.OpenRegistry(CReadWriteEasyReg::HKEY_CURRENT_USER, settingsAppKeyPath()))
        registry.DeleteDirectory(QStringLiteral("Settings"));
    registry.CloseRegistry();
}

void deleteAdminList()
{
    CReadWriteEasyReg registry;
    if (registry.OpenRegistry(CReadWriteEasyReg::HKEY_CURRENT_USER, settingsSectionPath()))
        registry.DeleteValue(QStringLiteral("USER_LI"));
    registry.CloseRegistry();
}

} // namespace settings
