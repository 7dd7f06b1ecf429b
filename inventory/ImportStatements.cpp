/*
 * Prepares, once per run, the SQLite statements that write an import's rows, from the column names
 * the layout and the database report. TableInsert holds a one-row insert and, for tables filled in
 * bulk, a second insert of many rows per statement; its run binds a RowValues flat, one column
 * count at a time. ImportStatements holds, per table, the select, update, delete and insert
 * statements the writer runs, and throws AppError when a table has fewer columns than the
 * inventory needs.
 */
#include "ImportStatements.h"

#include "AppError.h"
#include "StoredStamps.h"

#include <sqlite3.h>
#include <tuple>

namespace {

// A comma-joined list of `count` question marks, such as "?,?,?" for 3; for 0 it is empty.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

TableInsert::TableInsert(DatabaseConnection& db, const QString& table, const QStringList& names, Rows rows)
    : columns(names.size())
{
    // The table name is quoted here, while `names` are used as given, so the callers pass column
    // names already quoted.
    const QString row = u'(' + placeholders(columns) + u')';
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Database::quoteIdentifier(table), names.join(u','));
    one = Statement(db, insert + row);
    // The same insert with kRowsPerBlock row groups, so a single step writes that many rows and
    // binds columns × kRowsPerBlock values.
    if (rows == Rows::InBlocks)
        block = Statement(db, insert + QStringList(kRowsPerBlock, row).join(u','));
}

// Takes the values as one flat list, `columns` to a row.
void TableInsert::run(const RowValues& rows)
{
    const size_t perRow = size_t(columns);
    size_t first = 0;
    if (block.isValid()) {
        const size_t perBlock = perRow * size_t(kRowsPerBlock);
        // Runs the block statement while a whole block of values remains. The leftover rows, fewer
        // than a block, then go through the one-row statement one at a time; without a block
        // statement, every row does.
        for (; first + perBlock <= rows.size(); first += perBlock)
            rows.runOn(block, first, perBlock);
    }
    for (; first < rows.size(); first += perRow)
        rows.runOn(one, first, perRow);
}

// The quoted names of the table's first `columnCount` columns, in the order the database reports
// them.
QStringList ImportStatements::firstColumns(DatabaseConnection& db, const QString& table, qsizetype columnCount)
{
    QStringList names;
    const auto& columns = db.tableColumns(table);
    if (qsizetype(columns.size()) < columnCount)
        throw AppError(SQLITE_ERROR, QStringLiteral("Table %1 has fewer columns than the inventory needs.").arg(table));
    for (qsizetype i = 0; i < columnCount; ++i)
        names << Database::quoteIdentifier(columns[i].name);
    return names;
}

ImportStatements::ImportStatements(DatabaseConnection& db, const ImportLayout& layout)
{
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const QString table = Database::quoteIdentifier(QString::fromLatin1(kRecordSections[i].section));
        const QStringList& names = layout.rowTables[i].names;
        RowTable& rowTable = rowTables[i];
        rowTable.select = Statement(
            db, QStringLiteral("SELECT rowid FROM %1 WHERE COMPUTERNAME = ? AND ConfID = ? LIMIT 1").arg(table));
        rowTable.insert = Statement(
            db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), placeholders(names.size())));
        // Joining with " = ?, " and ending with " = ?" turns names A, B into "A = ?, B = ?". The
        // values bind first and the rowid binds last.
        rowTable.update = Statement(
            db,
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, names.join(QStringLiteral(" = ?, "))));
    }

    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const QString table = QString::fromLatin1(kListSections[i].table);
        const QStringList& names = layout.listTables[i].names;
        ListTable& listTable = listTables[i];
        // The rows of a computer and configuration are found by the first two written columns, so
        // each list table needs at least two.
        listTable.remove = Statement(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                             .arg(Database::quoteIdentifier(table), names[0], names[1]));
        listTable.insert = TableInsert(db, table, names, TableInsert::Rows::InBlocks);
    }

    netSelect = Statement(db, StoredStamps::select() + QStringLiteral(" WHERE COMPUTERNAME = ? LIMIT 1"));
    const QStringList& recordNames = layout.net.names;
    // One update and one insert per stamped configuration, each also setting that configuration's
    // date and time columns.
    for (const Configuration configuration : {Configuration::Original, Configuration::Current}) {
        const QString date = QString::fromLatin1(stampColumns(configuration).date);
        const QString time = QString::fromLatin1(stampColumns(configuration).time);
        netUpdate[configuration] = Statement(db, QStringLiteral("UPDATE Net SET %1 = ?, %2 = ?, %3 = ? WHERE rowid = ?")
                                                     .arg(recordNames.join(QStringLiteral(" = ?, ")), date, time));
        // Seven marks: the five Net columns of the layout, then the date and the time.
        netInsert[configuration] = Statement(db, QStringLiteral("INSERT INTO Net (%1, %2, %3) VALUES (%4)")
                                                     .arg(recordNames.join(u','), date, time, placeholders(7)));
    }
    const StampColumns personalStamp = stampColumns(Configuration::Personal);
    stampUpdate = Statement(db, QStringLiteral("UPDATE Net SET %1 = ?, %2 = ? WHERE rowid = ?")
                                    .arg(QLatin1StringView(personalStamp.date), QLatin1StringView(personalStamp.time)));

    const auto& devices = db.tableColumns(QStringLiteral("DeviceData"));
    if (devices.size() < 12)
        throw AppError(SQLITE_ERROR, QStringLiteral("Table DeviceData has fewer columns than the inventory needs."));
    // A computer's device rows are found by the second and third columns of DeviceData.
    deviceRemove =
        Statement(db, QStringLiteral("DELETE FROM DeviceData WHERE %1 = ? AND %2 = ?")
                          .arg(Database::quoteIdentifier(devices[1].name), Database::quoteIdentifier(devices[2].name)));
    using Rows = TableInsert::Rows;
    // Each tuple gives a device table, how many leading columns it writes, and whether its rows go
    // one at a time or in blocks.
    for (auto [insert, table, columnCount, rows] : {std::tuple{&deviceInsert, "DeviceData", 12, Rows::OneByOne},
                                                    std::tuple{&displayInsert, "DeviceDisplay", 3, Rows::InBlocks},
                                                    std::tuple{&boardInsert, "DeviceMotherBoard", 8, Rows::InBlocks},
                                                    std::tuple{&networkInsert, "DeviceNetwork", 10, Rows::InBlocks}}) {
        const QString name = QString::fromLatin1(table);
        *insert = TableInsert(db, name, firstColumns(db, name, columnCount), rows);
    }

    // Personal rows are replaced whole per computer: every row of the computer is deleted, then
    // its rows are inserted into the first 12 columns.
    personalRemove = Statement(db, QStringLiteral("DELETE FROM Personal WHERE COMPUTERNAME = ?"));
    const QStringList personal = firstColumns(db, QStringLiteral("Personal"), 12);
    personalInsert = Statement(db, QStringLiteral("INSERT INTO Personal (%1) VALUES (%2)")
                                       .arg(personal.join(u','), placeholders(personal.size())));
}
