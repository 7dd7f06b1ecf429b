#include "DatabaseCheck.h"

#include "AppError.h"
#include "Database.h"
#include "FileNames.h"
#include "InventorySchema.h"
#include "ProgramVersion.h"
#include "RegularFile.h"
#include "WindowRepainter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <future>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace {

// One row of sqlite_master.
struct SchemaObject
{
    QString type; // table, index, trigger, view; "virtual table" for a table whose rows a module makes
    QString name;
    QString table; // the table the object belongs to
    QString sql;   // as SQLite keeps it; none for the indexes SQLite makes for a table's constraints
};

std::vector<SchemaObject> objectsOf(Database& db)
{
    std::vector<SchemaObject> objects;
    Statement rows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
    while (rows.step()) {
        SchemaObject object{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                            rows.value(3).toString()};
        if (object.type == QLatin1String("table") &&
            object.sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            object.type = QStringLiteral("virtual table");
        objects.push_back(std::move(object));
    }
    return objects;
}

// The objects resources/schema.sql makes, read from a database built from it.
const std::vector<SchemaObject>& inventorySchema()
{
    static const std::vector<SchemaObject> objects = [] {
        Database schema;
        schema.create(QStringLiteral(":memory:"));
        schema.executeScript(InventorySchema::sql());
        return objectsOf(schema);
    }();
    return objects;
}

// SQLite finds objects by name without regard to case.
const SchemaObject* named(const std::vector<SchemaObject>& objects, const QString& name)
{
    for (const SchemaObject& object : objects) {
        if (object.name.compare(name, Qt::CaseInsensitive) == 0)
            return &object;
    }
    return nullptr;
}

// "a table", "an index" ...
QString withArticle(const QString& type)
{
    return (type.startsWith(u'i') ? QStringLiteral("an ") : QStringLiteral("a ")) + type;
}

AppError schemaError(const QString& description)
{
    return AppError(SQLITE_ERROR, description);
}

// Everything the database holds besides its rows is the inventory schema, word for word as SQLite keeps
// it: an object of its own (a trigger, a view, an index, a table, statistics for the query planner)
// would run or steer its own code on the console's reads and writes.
void checkSchema(Database& db)
{
    const std::vector<SchemaObject>& own = inventorySchema();
    const std::vector<SchemaObject> found = objectsOf(db);
    for (const SchemaObject& object : found) {
        const SchemaObject* expected = named(own, object.name);
        if (!expected)
            throw schemaError(QStringLiteral("the database has %1 \"%2\" that the inventory schema does not have")
                                  .arg(withArticle(object.type), object.name));
        if (object.type != expected->type)
            throw schemaError(QStringLiteral("\"%1\" is %2, not %3")
                                  .arg(object.name, withArticle(object.type), withArticle(expected->type)));
        if (object.name != expected->name || object.table != expected->table || object.sql != expected->sql)
            throw schemaError(QStringLiteral("the %1 \"%2\" differs from the one of the inventory schema")
                                  .arg(object.type, object.name));
    }
    for (const SchemaObject& expected : own) {
        if (!named(found, expected.name))
            throw schemaError(QStringLiteral("the database lacks the %1 \"%2\" of the inventory schema")
                                  .arg(expected.type, expected.name));
    }
}

// SQLite writes a database as whole pages and nothing after them. One page more is let pass (a copying
// tool may round a file up to its blocks); anything beyond was added by something else, and a backup
// whose database is followed by gigabytes of zeros would be restored whole.
void checkPages(quint64 fileSize, quint64 pageCount, quint64 pageSize)
{
    if (fileSize <= (pageCount + 1) * pageSize)
        return;
    throw AppError(SQLITE_ERROR, QStringLiteral("the file is %1 bytes long, more than its %2 pages of %3 bytes")
                                     .arg(fileSize)
                                     .arg(pageCount)
                                     .arg(pageSize));
}

// The header of the file the connection has open, not of whatever stands under its name now, and its size.
QByteArray openFileHeader(Database& db, sqlite3_int64& size)
{
    sqlite3_file* file = nullptr;
    QByteArray header(100, '\0');
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK ||
        file->pMethods->xRead(file, header.data(), int(header.size()), 0) != SQLITE_OK)
        throw AppError(SQLITE_IOERR, QStringLiteral("the size of the database file cannot be read"));
    return header;
}

void checkHeaderAndSize(Database& db)
{
    sqlite3_int64 size = 0;
    const QByteArray header = openFileHeader(db, size);
    DatabaseCheck::checkFileStart(header, quint64(size));
}

// The status of the file at `path`, links followed as SQLite follows them; an empty one when it has none.
files::FileStatus statusAt(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const auto nanoseconds = [](const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

// Whether the connection's file still stands under the name it was opened by.
bool hasMoved(Database& db)
{
    int moved = 1;
    return sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

AppError changedError()
{
    return AppError(SQLITE_CANTOPEN, QStringLiteral("the database file was changed or replaced while it was checked"));
}

void checkUndamaged(Database& db)
{
    Statement check(db, QStringLiteral("PRAGMA quick_check"));
    const QString report = check.step() ? check.value(0).toString() : QString();
    if (report == QLatin1String("ok"))
        return;
    // The first finding tells enough; a damaged page is often followed by a hundred lines more.
    QString finding;
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("***"))) {
            finding = line;
            break;
        }
    }
    throw AppError(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed (%1)").arg(finding));
}

} // namespace

bool DatabaseCheck::VersionRow::fitsThisProgram() const
{
    const QString own = ProgramVersion::databaseText();
    return number == own || compatibility.contains(own + QLatin1Char(';'));
}

std::optional<DatabaseCheck::VersionRow> DatabaseCheck::checkedVersion(Database& db, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // A look at the clock every hundred steps: a microsecond or so of work.
    const ProgressHandler timeLimit(
        db, [&deadline] { return deadline.hasExpired(); }, 100);
    try {
        // Played in after the check, it could bring anything; the database stays as it is.
        if (const QString companion = db.ignoredCompanion(); !companion.isEmpty())
            throw AppError(SQLITE_CANTOPEN,
                           QStringLiteral("'%1' lies beside the database: a journal or write-ahead log "
                                          "left there would change it after its check")
                               .arg(files::shownName(companion)));
        checkHeaderAndSize(db);
        // Before the quick check, which would evaluate constraints of a foreign schema on every row.
        checkSchema(db);
        checkUndamaged(db);
        Statement version(db,
                          QStringLiteral("SELECT VersionNumber, Compatibility, LastImportDate FROM Version LIMIT 1"));
        if (!version.step())
            return std::nullopt;
        return VersionRow{version.value(0).toString(), version.value(1).toString(), version.value(2)};
    } catch (const AppError& error) {
        if (deadline.hasExpired() && error.isInterrupted())
            throw AppError(SQLITE_INTERRUPT, QStringLiteral("the check of the database took longer than %1 seconds "
                                                            "and was stopped")
                                                 .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
        throw;
    }
}

DatabaseCheck::CheckedFile DatabaseCheck::checkWhole(const QString& path, Companions companions,
                                                     std::chrono::milliseconds limit)
{
    // SQLite's connections are not shared between threads: the check opens one of its own.
    return WindowRepainter::waitFor(std::async(std::launch::async, [path, companions, limit] {
        CheckedFile checked;
        checked.status = statusAt(path);
        Database db;
        db.openReadOnly(path, {}, companions);
        // The check reads each page about once.
        const SmallPageCache cache(db);
        checked.version = checkedVersion(db, limit);
        sqlite3_int64 size = 0;
        checked.header = openFileHeader(db, size);
        if (hasMoved(db) || size != checked.status.size || !(statusAt(path) == checked.status))
            throw changedError();
        return checked;
    }));
}

bool DatabaseCheck::isSameFile(Database& db, const CheckedFile& checked)
{
    if (checked.isEmpty())
        return false;
    // The change time too: a file rewritten in place may have its modification time set back.
    sqlite3_int64 size = 0;
    return statusAt(db.path()) == checked.status && !hasMoved(db) && openFileHeader(db, size) == checked.header &&
           size == checked.status.size;
}

void DatabaseCheck::followRename(CheckedFile& checked, const QString& path)
{
    files::FileStatus now = statusAt(path);
    const files::FileStatus renamed = now;
    now.changed = checked.status.changed;
    if (now == checked.status)
        checked.status = renamed;
    else
        checked = {};
}

void DatabaseCheck::checkSameFile(Database& db, const CheckedFile& checked)
{
    if (!isSameFile(db, checked))
        throw changedError();
}

void DatabaseCheck::checkFileStart(QByteArrayView start, quint64 size)
{
    // A database's first 100 bytes: its magic text, then (big-endian) the page size at 16, the write
    // and read versions at 18 and 19 (2: write-ahead log), the change counter at 24, the page count at
    // 28, the text encoding at 56 (1: UTF-8) and the change that wrote the page count at 92.
    constexpr qsizetype headerSize = 100;
    const QByteArrayView magic("SQLite format 3\0", 16);
    const AppError notADatabase(SQLITE_NOTADB, QStringLiteral("file is not a database"));
    if (start.size() < headerSize || !start.startsWith(magic))
        throw notADatabase;
    const auto* header = reinterpret_cast<const uchar*>(start.data());
    quint64 pageSize = qFromBigEndian<quint16>(header + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        throw notADatabase;
    // Its log would be made beside it at the open, and the console's batches are measured on a journal.
    if (header[18] == 2 || header[19] == 2)
        throw AppError(SQLITE_CANTOPEN,
                       QStringLiteral("the database is in write-ahead log mode; the console works on "
                                      "databases with a rollback journal (PRAGMA journal_mode=DELETE)"));
    const quint32 encoding = qFromBigEndian<quint32>(header + 56);
    if (encoding == 2 || encoding == 3)
        throw AppError(SQLITE_NOTADB, QStringLiteral("the database keeps its texts in UTF-16; the console's databases "
                                                     "keep them in UTF-8"));
    const quint32 changeCounter = qFromBigEndian<quint32>(header + 24);
    const quint32 pageCount = qFromBigEndian<quint32>(header + 28);
    const quint32 validFor = qFromBigEndian<quint32>(header + 92);
    // SQLite takes the size of a file whose page count is missing or stale for its pages, so trailing
    // bytes would pass as pages. Every SQLite since 3.7.0 keeps the count.
    if (pageCount == 0 || changeCounter != validFor)
        throw AppError(SQLITE_NOTADB, QStringLiteral("the database's header does not give its page count (it was "
                                                     "written by an SQLite older than 3.7.0, or changed since)"));
    checkPages(size, pageCount, pageSize);
}

void DatabaseCheck::checkFile(const QString& path)
{
    // Read here before SQLite opens it, which would make a log beside a database in write-ahead log mode.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return; // opening it says why it cannot be
    const QByteArray start = file.read(100);
    checkFileStart(start, quint64(file.size()));
}
