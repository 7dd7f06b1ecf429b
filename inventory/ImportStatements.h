#pragma once

#include "Configuration.h"
#include "Database.h"
#include "ImportRows.h"

#include <QString>
#include <QStringList>
#include <iterator>

// An insert into one table, prepared for one row and, where it pays, for a block of rows: the rows
// of a list share one statement's work (its cursors) a block at a time.
struct TableInsert
{
    static constexpr qsizetype kRowsPerBlock = 16;
    // A statement of many rows into a table with a unique key journals the pages it changes, so that
    // a duplicate can undo it alone: that costs more than the blocks save.
    enum class Rows { InBlocks, OneByOne };

    Statement one;
    Statement block; // not valid for rows one by one
    qsizetype columns = 0;

    // `names`: the quoted columns the values fill, in order.
    TableInsert(DatabaseConnection& db, const QString& table, const QStringList& names, Rows rows);
    TableInsert() = default;

    // Writes `rows` (values of whole rows, in order) in blocks where there are, the rest one by one.
    void run(const RowValues& rows);
};

// The import's SQL, built from the columns the database reports: prepared once per run and reused for
// every file; used by the writer only.
struct ImportStatements
{
    struct RowTable
    {
        Statement select;
        Statement insert;
        Statement update;
    };
    struct ListTable
    {
        Statement remove;
        TableInsert insert;
    };

    RowTable rowTables[std::size(kRecordSections)];
    ListTable listTables[std::size(kListSections)];
    Statement netSelect; // a computer's row of Net and its stamps, as StoredStamps reads them
    // A computer's row of Net with the stamp of its original or current configuration, updated or made.
    ByConfiguration<Statement> netUpdate;
    ByConfiguration<Statement> netInsert;
    Statement stampUpdate; // the personal details' stamp
    Statement deviceRemove;
    TableInsert deviceInsert;
    TableInsert displayInsert;
    TableInsert boardInsert;
    TableInsert networkInsert;
    Statement personalRemove;
    Statement personalInsert;

    ImportStatements(DatabaseConnection& db, const ImportLayout& layout);

private:
    // The names of the first `columnCount` columns of `table`, quoted.
    static QStringList firstColumns(DatabaseConnection& db, const QString& table, qsizetype columnCount);
};
