#pragma once

#include <QString>
#include <array>

// Keys of new device rows: GUID texts "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case, no braces.
namespace guid {

// `count` GUID texts joined by ";"; empty when count is below 1.
QString CreateGUID(int count);

// One new GUID text, its 36 ASCII characters without a terminating NUL; spares a QString per key
// where many rows are written.
std::array<char, 36> newGuidText();

// `text` with "0" put in front up to `width` characters; a longer text keeps its last `width` characters.
QString PadZeros(const QString& text, int width);

} // namespace guid
