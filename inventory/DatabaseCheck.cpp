#include "DatabaseCheck.h"

#include "AppError.h"
#include "Database.h"
#include "InventorySchema.h"
#include "ProgramVersion.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QtEndian>
#include <sqlite3.h>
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

void checkSize(Database& db)
{
    // The size of the file the connection has open, not of whatever stands under its name now.
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        throw AppError(SQLITE_IOERR, QStringLiteral("the size of the database file cannot be read"));
    checkPages(quint64(size), db.scalar(QStringLiteral("PRAGMA page_count")).toULongLong(),
               db.scalar(QStringLiteral("PRAGMA page_size")).toULongLong());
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
        checkSize(db);
        // Before the quick check, which would evaluate constraints of a foreign schema on every row.
        checkSchema(db);
        checkUndamaged(db);
        Statement version(db,
                          QStringLiteral("SELECT VersionNumber, Compatibility, LastImportDate FROM Version LIMIT 1"));
        if (!version.step())
            return std::nullopt;
        return VersionRow{version.value(0).toString(), version.value(1).toString(), version.value(2)};
    } catch (const AppError& error) {
        if (deadline.hasExpired() && (error.number() & 0xff) == SQLITE_INTERRUPT)
            throw AppError(SQLITE_INTERRUPT, QStringLiteral("the check of the database took longer than %1 seconds "
                                                            "and was stopped")
                                                 .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
        throw;
    }
}

void DatabaseCheck::checkFileStart(QByteArrayView start, quint64 size)
{
    // A database's first 100 bytes: its magic text, then (big-endian) the page size at 16, the change
    // counter at 24, the page count at 28 and the change that wrote that count at 92.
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
    const quint32 changeCounter = qFromBigEndian<quint32>(header + 24);
    const quint32 pageCount = qFromBigEndian<quint32>(header + 28);
    const quint32 validFor = qFromBigEndian<quint32>(header + 92);
    // SQLite trusts the page count only when the header says it was written with the last change.
    if (pageCount == 0 || changeCounter != validFor)
        return;
    checkPages(size, pageCount, pageSize);
}
