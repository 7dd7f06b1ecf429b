#pragma once

#include <QByteArrayView>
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

// Checks the open database `db`, in this order: the file holds no more than its pages and one page
// more; its schema (every table with its columns, index, trigger and view) is exactly the one
// resources/schema.sql makes, so that no code of its own ever runs; SQLite's quick check finds no
// damage. Then reads the first row of Version, or nothing when it has none. Throws AppError, naming
// what is wrong, when the database fails or the check runs past `limit`.
std::optional<VersionRow> checkedVersion(Database& db, std::chrono::milliseconds limit = TimeLimit);

// The size part of the check for a database file not yet written, from its first 100 bytes (its
// header) and the size it will have: a backup's database is refused before gigabytes after its pages
// are written. Throws AppError when `start` is no database header or the size is more than the pages
// the header gives and one page more. A header of SQLite before 3.7.0, which gives no page count,
// passes: SQLite takes such a file's size for its pages.
void checkFileStart(QByteArrayView start, quint64 size);

} // namespace DatabaseCheck
