#pragma once

#include <QString>

// Keys of new device rows: GUID texts "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case, no braces.
namespace guid {

// `count` GUID texts joined by ";"; empty when count is below 1.
QString CreateGUID(int count);

// `text` with "0" put in front up to `width` characters; a longer text keeps its last `width` characters.
QString PadZeros(const QString& text, int width);

} // namespace guid
