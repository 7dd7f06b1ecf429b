#pragma once

#include <QString>

// The program's version: the database check compares "major.minor" (minor with two digits), the
// splash window shows "major.minor.revision".
namespace ProgramVersion {
constexpr int Major = 1;
constexpr int Minor = 20;
constexpr int Revision = 8;

inline QString databaseText()
{
    return QStringLiteral("%1.%2").arg(Major).arg(Minor, 2, 10, QLatin1Char('0'));
}

inline QString fullText()
{
    return QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Revision);
}
} // namespace ProgramVersion
