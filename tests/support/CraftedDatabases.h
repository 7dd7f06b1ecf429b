#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

class TestFolder;

// Database files that a backup archive or a careless user may bring: each opens as SQLite, and each
// would hurt the console if it were taken for an inventory.
namespace CraftedDatabases {

struct Crafted
{
    const char* title;
    std::function<QString(const TestFolder&, const QString& name)> make; // writes the file, gives its path
    const char* says;                                                    // what the check's error description holds
};

// A sound inventory database with a few computers, closed again.
QString sound(const TestFolder& folder, const QString& name);

// A page of table Net overwritten with junk, while Version reads as before.
QString damagedPage(const TestFolder& folder, const QString& name);
// A database of a table Version alone.
QString onlyVersion(const TestFolder& folder, const QString& name);
// Version a view over an endless recursive query: `rows` gives rows for ever, else none ever comes.
QString endlessVersionView(const TestFolder& folder, const QString& name, bool rows);
// Net without one of its columns.
QString missingColumn(const TestFolder& folder, const QString& name);
// A sound database followed by `bytes` zeros, which SQLite never reads.
QString followedByZeros(const TestFolder& folder, const QString& name, qint64 bytes);
// The same with the header's page count marked stale, as an SQLite before 3.7.0 leaves it.
QString staleHeaderFollowedByZeros(const TestFolder& folder, const QString& name, qint64 bytes);
// A sound database in write-ahead log mode.
QString writeAheadLogMode(const TestFolder& folder, const QString& name);
// An inventory database whose texts are UTF-16.
QString utf16(const TestFolder& folder, const QString& name);
// The page size of the database at `path`.
qint64 pageSizeOf(const QString& path);

// Every one of the above that must be refused, with what the refusal says.
const std::vector<Crafted>& unsound();

} // namespace CraftedDatabases
