#pragma once

#include "ConsoleSettings.h"
#include "Settings.h"

// The text the key store holds for `setting`, or `missing` when it holds none.
inline QString stored(Setting setting, const QString& missing = QString())
{
    return GetSetting(ConsoleSettings::key(setting), missing);
}

// Writes `text` as it stands, as a store written by hand or by another console may hold it.
inline bool storeRaw(Setting setting, const QString& text)
{
    return SaveSetting(ConsoleSettings::key(setting), text);
}
