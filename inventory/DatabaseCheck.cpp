#include "DatabaseCheck.h"

#include "AppError.h"
#include "Database.h"
#include "InventorySchema.h"
#include "ProgramVersion.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace {

struct SchemaTable
{
    QString name;
    QStringList columns;
};

// Every column, generated and hidden ones too, in their order.
QStringList columnsOf(Database& db, const QString& table)
{
    QStringList columns;
    Statement info(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(Database::quoteIdentifier(table)));
    while (info.step())
        columns << info.value(1).toString();
    return columns;
}

// The tables of resources/schema.sql, read from a database built from it.
const std::vector<SchemaTable>& schemaTables()
{
    static const std::vector<SchemaTable> tables = [] {
        Database schema;
        schema.create(QStringLiteral(":memory:"));
        schema.executeScript(InventorySchema::sql());
        std::vector<SchemaTable> result;
        Statement names(schema, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
        while (names.step()) {
            const QString name = names.value(0).toString();
            result.push_back({name, columnsOf(schema, name)});
        }
        return result;
    }();
    return tables;
}

bool sameNames(const QStringList& a, const QStringList& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) == 0; });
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

void checkTables(Database& db)
{
    Statement entry(db, QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"));
    for (const SchemaTable& table : schemaTables()) {
        entry.bindAll({table.name});
        if (!entry.step())
            throw AppError(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table.name));
        QString type = entry.value(0).toString();
        // A virtual table's rows come from a module's code, not from the file.
        if (type == QLatin1String("table") &&
            entry.value(1).toString().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            type = QStringLiteral("virtual table");
        if (type != QLatin1String("table"))
            throw AppError(SQLITE_ERROR, QStringLiteral("%1 is a %2, not a table").arg(table.name, type));
        if (!sameNames(columnsOf(db, table.name), table.columns))
            throw AppError(
                SQLITE_ERROR,
                QStringLiteral("table %1 does not have the columns of an inventory database").arg(table.name));
    }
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
        checkUndamaged(db);
        checkTables(db);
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
