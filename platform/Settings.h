#pragma once

#include <QString>
#include <cstdint>

// The settings of section "Settings" under the program's title in the per-user key store.

// Key store paths of the program's application key and of its settings section.
QString settingsAppKeyPath();
QString settingsSectionPath();

// The text of setting `key`, or `defaultValue` when it is missing.
QString GetSetting(const QString& key, const QString& defaultValue = QString());
QString GetSetting(const QString& key, int defaultValue);
// False when the store could not be written.
bool SaveSetting(const QString& key, const QString& text);

// Typed reads: a stored text that does not convert, or lies outside the key's range, gives the key's
// default, so one bad value never stops a load.
namespace settings {
float readSingle(const QString& key, float defaultValue, float min, float max);
int16_t readInt16(const QString& key, int16_t defaultValue, int16_t min, int16_t max);
bool readTruth(const QString& key, bool defaultValue);
// "ViewMode": the number the text begins with, 0 to 3, else 3.
int readViewMode();

// Conversions behind the reads; false when the text does not convert.
bool toSingle(const QString& text, float& result);
bool toInt16Strict(const QString& text, int16_t& result);
bool toTruth(const QString& text, bool& result);

// The start-up switches: "\CLEAR" removes the whole section, "\PASSWORD" the administrator list.
void clearSettingsSection();
void deleteAdminList();
} // namespace settings

// Settings-backed globals, loaded by the main window.
inline QString ImportDir;
inline QString BackupDir;
inline int16_t ImportTime = 0;
inline int16_t ImportTimeNum = 0;
