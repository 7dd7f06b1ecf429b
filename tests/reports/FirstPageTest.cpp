#include "ReportCatalogue.h"
#include "ReportFirstPage.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportRows.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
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
    for (int i = 0; i < 6000; ++i) {
        const QVariant program = programs[random() % std::size(programs)];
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

struct FirstPageCase
{
    const char* name;
    bool grouped;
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

    ReportObject report(shared);
    ReportRows rows = unsortedRows();
    const std::unique_ptr<ReportFirstPage> first = ReportFirstPage::make(report, rows, entry.order, page, printed);
    ASSERT_TRUE(first);
    const std::unique_ptr<ReportLayout> firstLayout = first->takeLayout();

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
                         ::testing::Values(FirstPageCase{"Grouped", true}, FirstPageCase{"Ungrouped", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FirstPageRefusalTest, WhatTheLayoutOrdersOrFiltersItselfIsLaidOutWhole)
{
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    const QPageLayout page = ReportLayout::defaultPageLayout(*entry.definition);
    const ReportRows rows = unsortedRows();
    ReportDefinition sorted = *entry.definition;
    sorted.sortFields = {"COMPUTERNAME"};
    EXPECT_FALSE(ReportFirstPage::make(ReportObject(std::make_shared<const ReportDefinition>(sorted)), rows,
                                       entry.order, page, QDateTime()));
    ReportObject filtered(entry.definition);
    filtered.setRecordFilter([](const ReportRecord&) { return true; });
    EXPECT_FALSE(ReportFirstPage::make(filtered, rows, entry.order, page, QDateTime()));
    // Groups by a field the rows are not first ordered by.
    EXPECT_FALSE(ReportFirstPage::make(ReportObject(entry.definition), rows, {"COMPUTERNAME", "Program Name"}, page,
                                       QDateTime()));
}

} // namespace
