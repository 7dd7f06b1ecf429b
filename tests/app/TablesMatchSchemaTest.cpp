/*
 * Builds a database from the schema in a throwaway folder before each test, then runs each query
 * that the views, the property sheet tabs and the report catalogue produce against it.
 * expectColumns prepares a query and looks up each expected field in its rows. A table the schema
 * lacks surfaces as an AppError from preparing, and a missing column as a throw from
 * fieldPosition. The report test instead loads each catalogue query into its report object and
 * checks that every field the definition names maps to a column.
 */
#include "AppError.h"
#include "Database.h"
#include "PropertySheetData.h"
#include "ReportCatalogue.h"
#include "ReportObject.h"
#include "ReportRows.h"
#include "TestFolder.h"
#include "ViewSpecs.h"

#include <gtest/gtest.h>

// Every table and column that the views, the property sheet's lists and the report catalogue name
// exists in a database made from the schema: a renamed column fails here, not in front of a user.
namespace {

class TablesMatchSchema : public ::testing::Test
{
protected:
    // gtest makes a fresh fixture for each test, so each test gets its own folder and database and
    // nothing written by one test reaches another.
    void SetUp() override { folder.createDatabase(db); }

    // The query prepares (its tables and columns exist) and its rows hold every column `columns` name.
    void expectColumns(const QString& sql, const std::vector<ColumnSpec>& columns,
                       const std::vector<const char*>& keys = {})
    {
        // Tags every failure below with the query text, so a failing lookup shows which query
        // lacks the column.
        SCOPED_TRACE(sql.toStdString());
        try {
            // Preparing throws AppError when the query does not fit the schema; the catch turns
            // that into one failure, and the loops over the remaining queries go on.
            Statement rows(db, sql);
            for (const ColumnSpec& column : columns)
                EXPECT_NO_THROW(fieldPosition(column.field, rows)) << column.header;
            for (const char* key : keys)
                EXPECT_NO_THROW(fieldPosition(key, rows)) << key;
        } catch (const AppError& error) {
            ADD_FAILURE() << error.description().toStdString();
        }
    }

    TestFolder folder;
    Database db;
};

TEST_F(TablesMatchSchema, ViewsAndPropertySheetNameColumnsOfTheirQueries)
{
    for (const ViewSpec& spec : viewSpecs()) {
        // The trace carries both the code and the all-computers flag, so a failure names the exact
        // spec.
        SCOPED_TRACE(std::string(spec.code) + (spec.allComputers ? " all" : " one"));
        // Besides the displayed columns, the rows must also hold the name field and, when one is
        // set, the id field.
        std::vector<const char*> keys{spec.nameField};
        if (spec.idField)
            keys.push_back(spec.idField);
        // The argument 1 only has to give a well-formed query: the test checks columns, not rows.
        expectColumns(viewQuery(spec, 1), spec.columns, keys);
    }
    expectColumns(mainNetQuery(), mainNetRows());
    expectColumns(mainPersonalQuery(), mainPersonalRows());
    expectColumns(officeQuery(1), officeRows());
    // With no columns to look up, this only checks that the query prepares.
    expectColumns(officeProgramQuery(), {});
    for (const PropertySheetData::ListTab* tab : {&PropertySheetData::drivesTab(), &PropertySheetData::odbcTab(),
                                                  &PropertySheetData::printerTab(), &PropertySheetData::uninstallTab()})
        expectColumns(PropertySheetData::tabQuery(tab->table, true, 1, tab->orderBy), tab->columns);
    const PropertySheetData::DeviceColumns& device = PropertySheetData::deviceColumns;
    std::vector<const char*> deviceFields{device.id, device.category, device.name};
    // Device queries have no ColumnSpec list, so all their fields go in as keys: id, category,
    // name and each detail field.
    deviceFields.insert(deviceFields.end(), device.details.begin(), device.details.end());
    expectColumns(PropertySheetData::deviceTreeQuery(1), {}, deviceFields);
    expectColumns(PropertySheetData::deviceDetailQuery(1), {}, deviceFields);
    for (const PropertySheetData::LabelTab* tab :
         {&PropertySheetData::netTab(), &PropertySheetData::personalTab(), &PropertySheetData::cpuTab(),
          &PropertySheetData::ioTab(), &PropertySheetData::osTab()}) {
        // Label tabs list caption and column pairs rather than ColumnSpecs, so they are converted
        // in order to reuse expectColumns.
        std::vector<ColumnSpec> columns;
        for (const PropertySheetData::Label& label : tab->labels)
            columns.push_back({.header = label.caption, .field = label.column});
        expectColumns(PropertySheetData::tabQuery(tab->table, tab->byConfiguration, 1), columns);
    }
}

TEST_F(TablesMatchSchema, ReportsFeedEveryFieldTheyName)
{
    for (const ReportCatalogue::Entry& entry : ReportCatalogue::entries()) {
        SCOPED_TRACE(entry.menuItem.toStdString());
        ReportObject report(entry.definition);
        try {
            // A query that fails to load is reported once and the entry skipped, since its report
            // then has no data to check.
            report.setData(ReportRows::fromQuery(db, ReportCatalogue::query(entry, 1), entry.order));
        } catch (const AppError& error) {
            ADD_FAILURE() << error.description().toStdString();
            continue;
        }
        QStringList named;
        for (const ReportField& field : entry.definition->fields)
            named << field.name;
        for (const ReportColumn& column : entry.definition->columns)
            named << column.field;
        // The group, chart and order names may be empty; empty names are skipped below.
        named << entry.definition->groupField << entry.definition->chartField << entry.order;
        for (const QString& field : named) {
            if (!field.isEmpty()) {
                // A negative columnOf result means no column of the loaded data carries that name.
                EXPECT_GE(report.columnOf(field), 0) << field.toStdString() << " is fed by no column";
            }
        }
    }
}

} // namespace
