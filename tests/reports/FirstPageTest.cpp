#include "Database.h"
#include "ReportCatalogue.h"
#include "ReportFirstPage.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportRows.h"
#include "RowsBudget.h"
#include "TempDataFolder.h"
#include "TestFolder.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

// Rows as the Installed Software query reads them, unsorted: few programs and computers, so that many rows tie
// on both (a computer holding a program twice), programs that differ only in letter case (one group to NOCASE),
// Null and empty program names, and the longest uninstall command far down, among the last rows read.
ReportRows unsortedRows()
{
    using Collation = ColumnOrder::Collation;
    ReportRows rows({"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String"},
                    {Collation::NoCase, Collation::Binary, Collation::NoCase, Collation::NoCase});
    std::mt19937 random(7);
    const QVariant programs[] = {QVariant(),        QString(""),          QString("Editor"),
                                 QString("EDITOR"), QString("Tool"),      QString("tool "),
                                 QString("Zip"),    QString("caf\u00e9"), QString("CAF\u00c9")};
    // Many more rows than the reading tells a follower of at a time, in groups smaller than page 1 is laid out
    // from: the programs above, and as many of other names.
    for (int i = 0; i < 30000; ++i) {
        const auto pick = random() % (2 * std::size(programs));
        const QVariant program =
            pick < std::size(programs) ? programs[pick] : QVariant(QStringLiteral("Suite %1").arg(pick));
        rows.appendRow({QStringLiteral("PC%1").arg(random() % 40), 1, program,
                        QStringLiteral("uninstall %1 /row %2").arg(program.toString()).arg(i)});
    }
    rows.appendRow({"PC1", 1, "Zip", QString("C:\\Program Files\\A very long folder name\\").repeated(3) + "u.exe"});
    return rows;
}

QImage paintedPage(const ReportLayout& layout)
{
    QImage image(620, 880, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.paintPage(painter, 0);
    return image;
}

// The rows in an inventory's UninstallData, in the order the report's query reads them.
void store(Database& db, const ReportRows& rows)
{
    Transaction transaction(db);
    Statement insert(db, QStringLiteral("INSERT INTO UninstallData VALUES (?, ?, ?, ?)"));
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < rows.columnCount(); ++column) {
            const SqlValue value = rows.value(row, column);
            if (value.kind == SqlValue::Kind::Null)
                insert.bindNull(column + 1);
            else if (value.kind == SqlValue::Kind::Integer)
                insert.bindInteger(column + 1, QByteArrayView(value.bytes).toLongLong());
            else
                insert.bindText(column + 1, QByteArrayView(value.bytes));
        }
        insert.runBound();
    }
    transaction.commit();
}

struct FirstPageCase
{
    const char* name;
    bool grouped;
    // Page 1 picked from the rows as the query reads them, rather than from rows already read.
    bool followed;
    // The rows' memory budget, where they are to go to disk (while they are read, and sorted there); 0: the
    // console's.
    qsizetype budget = 0;
};

class FirstPageTest : public ::testing::TestWithParam<FirstPageCase>
{
};

TEST_P(FirstPageTest, PageOneFromTheFirstRowsIsPageOneOfTheWholeLayout)
{
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    ReportDefinition definition = *entry.definition;
    if (!GetParam().grouped)
        definition.groupField.clear();
    const auto shared = std::make_shared<const ReportDefinition>(definition);
    const QPageLayout page = ReportLayout::defaultPageLayout(definition);
    const QDateTime printed(QDate(2024, 5, 6), QTime(7, 8));

    const TempDataFolder data;
    std::optional<RowsBudget> budget;
    if (GetParam().budget > 0)
        budget.emplace(GetParam().budget);
    ReportObject report(shared);
    ReportRows rows = unsortedRows();
    TestFolder folder;
    Database db;
    if (GetParam().followed) {
        folder.createDatabase(db);
        store(db, rows);
    }
    // After the rows: it stops following them before they go.
    ReportFirstPage first(report, entry.order);
    if (GetParam().followed)
        rows = ReportRows::fromQuery(db, ReportCatalogue::query(entry, 1), {}, first.follower());
    else
        first.follower()(rows, rows.filled());
    ASSERT_TRUE(first.layOut(rows, page, printed));
    const std::unique_ptr<ReportLayout> firstLayout = first.takeLayout();

    EXPECT_EQ(rows.isOnDisk(), GetParam().budget > 0);
    rows.sortBy(entry.order);
    report.setData(std::move(rows));
    ReportLayout whole(report, page, printed);
    whole.layOut(1);
    ASSERT_EQ(firstLayout->pageCount(), 1);
    EXPECT_FALSE(firstLayout->isComplete());
    EXPECT_EQ(paintedPage(*firstLayout), paintedPage(whole));
    ASSERT_EQ(firstLayout->groups().size(), whole.groups().size());
    for (size_t i = 0; i < whole.groups().size(); ++i)
        EXPECT_EQ(firstLayout->groups()[i].text, whole.groups()[i].text);
}

INSTANTIATE_TEST_SUITE_P(Reports, FirstPageTest,
                         ::testing::Values(FirstPageCase{"Grouped", true, false},
                                           FirstPageCase{"Ungrouped", false, false},
                                           FirstPageCase{"GroupedAsRead", true, true},
                                           FirstPageCase{"UngroupedAsRead", false, true},
                                           FirstPageCase{"GroupedOnDisk", true, false, 64 << 10},
                                           FirstPageCase{"GroupedAsReadOnDisk", true, true, 64 << 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A first group of more rows than page 1 is laid out from (a program that most computers have): page 1 still shows
// from the first rows, and is the whole layout's, the group's count far beyond it.
TEST(FirstPageLargeGroupTest, AFirstGroupBeyondTheFirstRowsShowsPageOneEarly)
{
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    const QPageLayout page = ReportLayout::defaultPageLayout(*entry.definition);
    const QDateTime printed(QDate(2024, 5, 6), QTime(7, 8));
    using Collation = ColumnOrder::Collation;
    ReportRows rows({"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String"},
                    {Collation::NoCase, Collation::Binary, Collation::NoCase, Collation::NoCase});
    for (int i = 0; i < 3 * ReportFirstPage::kFirstRows; ++i)
        rows.appendRow({QStringLiteral("PC%1").arg(i / 3), 1,
                        i % 3 == 2 ? QStringLiteral("Suite %1").arg(i % 7) : QStringLiteral("Acrobat"),
                        QStringLiteral("uninstall /row %1").arg(i)});
    ReportObject report(entry.definition);
    ReportFirstPage first(report, entry.order);
    first.follower()(rows, rows.filled());
    ASSERT_TRUE(first.layOut(rows, page, printed));
    const std::unique_ptr<ReportLayout> firstLayout = first.takeLayout();
    rows.sortBy(entry.order);
    report.setData(std::move(rows));
    ReportLayout whole(report, page, printed);
    whole.layOut(1);
    EXPECT_EQ(paintedPage(*firstLayout), paintedPage(whole));
}

// More computers than 65,536, each a distinct value of the shown Computer column (an inventory of 100,000
// computers): page 1 still shows from the first rows, as wide as the whole layout's columns.
TEST(FirstPageLargeGroupTest, ManyDistinctComputersShowPageOneEarly)
{
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    const QPageLayout page = ReportLayout::defaultPageLayout(*entry.definition);
    const QDateTime printed(QDate(2024, 5, 6), QTime(7, 8));
    using Collation = ColumnOrder::Collation;
    ReportRows rows({"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String"},
                    {Collation::NoCase, Collation::Binary, Collation::NoCase, Collation::NoCase});
    for (int i = 0; i < 70000; ++i)
        rows.appendRow({QStringLiteral("PC%1").arg(i, 5, 10, QChar('0')) + (i == 69049 ? "-WIDEST-NAME" : ""), 1,
                        QStringLiteral("Suite %1").arg(i % 50), QStringLiteral("uninstall /x")});
    ReportObject report(entry.definition);
    ReportFirstPage first(report, entry.order);
    first.follower()(rows, rows.filled());
    ASSERT_TRUE(first.layOut(rows, page, printed));
    const std::unique_ptr<ReportLayout> firstLayout = first.takeLayout();
    rows.sortBy(entry.order);
    report.setData(std::move(rows));
    ReportLayout whole(report, page, printed);
    whole.layOut(1);
    EXPECT_EQ(paintedPage(*firstLayout), paintedPage(whole));
}

// Whether page 1 is laid out from rows already read, before `order` sorts them.
bool laysOutPageOne(const ReportObject& report, const ReportRows& rows, const QStringList& order,
                    const QPageLayout& page)
{
    ReportFirstPage first(report, order);
    first.follower()(rows, rows.filled());
    return first.layOut(rows, page, QDateTime());
}

TEST(FirstPageRefusalTest, WhatTheLayoutOrdersOrFiltersItselfIsLaidOutWhole)
{
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    const QPageLayout page = ReportLayout::defaultPageLayout(*entry.definition);
    const ReportRows rows = unsortedRows();
    ReportDefinition sorted = *entry.definition;
    sorted.sortFields = {"COMPUTERNAME"};
    EXPECT_FALSE(
        laysOutPageOne(ReportObject(std::make_shared<const ReportDefinition>(sorted)), rows, entry.order, page));
    ReportObject filtered(entry.definition);
    filtered.setRecordFilter([](const ReportRecord&) { return true; });
    EXPECT_FALSE(laysOutPageOne(filtered, rows, entry.order, page));
    // Groups by a field the rows are not first ordered by.
    EXPECT_FALSE(laysOutPageOne(ReportObject(entry.definition), rows, {"COMPUTERNAME", "Program Name"}, page));
}

} // namespace
