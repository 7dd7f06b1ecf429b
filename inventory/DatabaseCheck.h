#pragma once

#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

class Database;

// The check an inventory database passes before the console works on it. A database may come from
// outside (a backup archive, a file the user picks), so it is checked whole, within a time limit.
namespace DatabaseCheck {

// A quick check reads a large inventory (400 MB) in about a second; a crafted file that takes a
// minute is refused rather than left to hold the console.
constexpr std::chrono::seconds TimeLimit{60};

// The first row of table Version.
struct VersionRow
{
    QString number;        // VersionNumber
    QString compatibility; // Compatibility: program versions, each followed by ";"
    QVariant lastImportDate;

    // Whether this program works on the database: its own version, or one listed as compatible.
    bool fitsThisProgram() const;
};

// Checks the open database `db`: SQLite's quick check finds no damage, every table of the schema is
// there as a table (not a view) with the schema's columns in their order; then reads the first row
// of Version, or nothing when it has none. Throws AppError when the database fails or the check runs
// past `limit`.
std::optional<VersionRow> checkedVersion(Database& db, std::chrono::milliseconds limit = TimeLimit);

} // namespace DatabaseCheck
