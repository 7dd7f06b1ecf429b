#pragma once

#include <QString>
#include <cstdint>

// Section "Settings" under the program's title in the per-user key store: its values by name and the
// conversions of their texts. Which settings the console keeps is not known here.

// Key store paths of the program's application key and of its settings section.
QString settingsAppKeyPath();
QString settingsSectionPath();

// The text of setting `key`, or `defaultValue` when it is missing.
QString GetSetting(const QString& key, const QString& defaultValue = QString());
// False when the store could not be written (it cannot be read, or the write failed).
bool SaveSetting(const QString& key, const QString& text);

namespace settings {
// The conversions of stored texts; false when the text does not convert.
bool toSingle(const QString& text, float& result);
bool toInt16Strict(const QString& text, int16_t& result);
bool toTruth(const QString& text, bool& result);

// Why the last write of the settings failed, in a sentence for the user.
QString saveFailure();

// Remove the whole section, or one value of it, as the start-up switches do.
void clearSettingsSection();
void deleteSetting(const QString& key);
} // namespace settings
