#pragma once

#include "Database.h"
#include "RegularFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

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

// Checks the open database `db`, in this order: no journal or write-ahead log was found beside it
// (an open that ignores them says so); the file holds no more than its pages and one page more; its
// schema (every table with its columns, index, trigger and view) is exactly the one
// resources/schema.sql makes, so that no code of its own ever runs; SQLite's quick check finds no
// damage. Then reads the first row of Version, or nothing when it has none. Throws AppError, naming
// what is wrong, when the database fails or the check runs past `limit`.
std::optional<VersionRow> checkedVersion(Database& db, std::chrono::milliseconds limit = TimeLimit);

// What the whole check of a database file found, and the version of the file it found it in.
struct CheckedFile
{
    std::optional<VersionRow> version;
    files::FileStatus status; // as the check began and ended
    QByteArray header;        // the first 100 bytes

    bool isEmpty() const { return header.isEmpty(); }
};

// Runs checkedVersion on the database file at `path` on a thread of its own, over a read-only
// connection of its own (opened with `companions`), while the windows go on repainting and user input
// waits. Checks that the file stayed one version meanwhile. Throws AppError as checkedVersion does.
CheckedFile checkWhole(const QString& path, Companions companions, std::chrono::milliseconds limit = TimeLimit);

// Whether `db` has open the file `checked` was found in, unchanged since: its device and inode, size,
// modification and change times and header.
bool isSameFile(Database& db, const CheckedFile& checked);
// Takes what the check found along with the console's own rename of the checked file to `path`, which
// changes only its change time; a file that is not the one checked there leaves nothing checked.
void followRename(CheckedFile& checked, const QString& path);
// Throws AppError unless it is.
void checkSameFile(Database& db, const CheckedFile& checked);

// The check of a database file's first 100 bytes (its header) and its size, before SQLite opens it
// or, for a backup's database, before any of it is written: throws AppError when `start` is no
// database header, the database is in write-ahead log mode or keeps its texts in UTF-16, the header
// gives no page count or a stale one, or the size is more than those pages and one page more.
void checkFileStart(QByteArrayView start, quint64 size);
// The same on the file at `path`, read without SQLite; a file that cannot be read is left to the
// open to refuse.
void checkFile(const QString& path);

} // namespace DatabaseCheck
