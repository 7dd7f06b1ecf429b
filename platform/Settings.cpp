/*
 * Keeps the program's settings as texts in the "Settings" section of the per-user key store and
 * parses those texts as float, 16-bit integer and truth values. Reads and writes go through
 * KeyStore, while deleting the section or a single value goes through CReadWriteEasyReg. Every
 * call builds its own store or registry object, so no state lasts between calls.
 */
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
    // The C locale makes '.' the decimal point whatever the user's locale. Trimming lets padded
    // texts convert, and infinities and NaN are refused, so "inf" fails.
    result = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(result);
}
} // namespace

bool toSingle(const QString& input, float& result)
{
    double number = 0;
    // Numbers past float's finite range are refused rather than becoming infinity: "1e39" fails,
    // while "-3e38" converts.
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
        // Both words match in any case, and only "True" has four letters, so "TRUE" gives true and
        // "false" gives false. Otherwise any nonzero number is true, such as "-1" or "0.5", and
        // "0" is false.
        result = trimmed.size() == 4;
        return true;
    }
    double number = 0;
    if (!toNumber(trimmed, number))
        return false;
    result = number != 0;
    return true;
}

QString saveFailure()
{
    const KeyStore store;
    const QString unreadable = store.readError();
    // An unreadable file is reported first, because the store then refuses every write rather than
    // overwrite it.
    if (!unreadable.isEmpty())
        return QStringLiteral("The settings file '%1' cannot be read (%2). It is left as it is: the console runs on "
                              "its default settings and saves no setting until the file can be read.")
            .arg(store.filePath(), unreadable);
    return QStringLiteral("The settings could not be saved in '%1'.").arg(store.filePath());
}

void clearSettingsSection()
{
    CReadWriteEasyReg registry;
    if (registry.OpenRegistry(CReadWriteEasyReg::HKEY_CURRENT_USER, settingsAppKeyPath()))
        registry.DeleteDirectory(QStringLiteral("Settings"));
    // Closed whether or not the open succeeded, as it is in deleteSetting.
    registry.CloseRegistry();
}

void deleteSetting(const QString& key)
{
    CReadWriteEasyReg registry;
    if (registry.OpenRegistry(CReadWriteEasyReg::HKEY_CURRENT_USER, settingsSectionPath()))
        registry.DeleteValue(key);
    registry.CloseRegistry();
}

} // namespace settings
