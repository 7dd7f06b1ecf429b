#include "PdfText.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "TestFolder.h"

#include <QPageLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using LineKind = ReportBands::LineKind;

// A row of more text lines than 16 bits count (a word wider than the page, then a line break after every
// letter), on a page tall enough to hold it whole: the page holds the row once, with every one of its lines,
// and the summary below them.
TEST(PagerTest, ARowOfMoreLinesThanSixteenBitsCountStaysWholeOnATallPage)
{
    constexpr int kLines = 70000;
    ReportDefinition definition;
    definition.name = "CRPTall";
    definition.title = "Tall";
    definition.fields = {{"Value"}};
    definition.columns = {{"Value", "Value", 1}};
    ReportObject report(std::make_shared<const ReportDefinition>(definition));
    ReportRows rows({"Value"});
    rows.appendRow({QString(200, QLatin1Char('y')) + QString(QStringLiteral("\nx")).repeated(kLines)});
    report.setData(std::move(rows));
    const QPageLayout tall(QPageSize(QSizeF(300, 2000000), QPageSize::Point, QStringLiteral("tall")),
                           QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Point);

    ReportLayout layout(report, tall, QDateTime(QDate(2024, 3, 10), QTime(12, 30)));
    layout.layOutAll();

    ASSERT_EQ(layout.pageCount(), 1);
    const std::vector<ReportLayout::Line> lines = layout.pageLines(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, LineKind::Detail);
    EXPECT_EQ(lines[0].firstLine, 0);
    EXPECT_GT(lines[0].lines, kLines);
    EXPECT_EQ(lines[1].kind, LineKind::Summary);
    // The count stands below every line of the row.
    EXPECT_GT(lines[1].y - lines[0].y, 65535.0 * 8);
}

// A value of several short lines in a column wide enough for its widest line keeps every line: the row
// is as tall as its lines, whichever way they are broken, and every line prints.
TEST(PagerTest, AValueOfSeveralLinesInAWideColumnKeepsEveryLine)
{
    ReportDefinition definition;
    definition.name = "CRPLines";
    definition.title = "Lines";
    definition.fields = {{"Name"}, {"Notes"}};
    definition.columns = {{"Name", "Name", 1}, {"Notes", "Notes", 1}};
    ReportObject report(std::make_shared<const ReportDefinition>(definition));
    ReportRows rows({"Name", "Notes"});
    rows.appendRow({QStringLiteral("one"), QStringLiteral("first\nsecond\r\nthird")});
    rows.appendRow({QStringLiteral("two"), QStringLiteral("alone")});
    rows.appendRow({QStringLiteral("three"), QStringLiteral("up\rdown")});
    report.setData(std::move(rows));
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                         QPageLayout::Point);

    ReportLayout layout(report, a4, QDateTime(QDate(2024, 3, 10), QTime(12, 30)));
    layout.layOutAll();

    ASSERT_EQ(layout.pageCount(), 1);
    std::vector<int> detailLines;
    for (const ReportLayout::Line& line : layout.pageLines(0))
        if (line.kind == LineKind::Detail)
            detailLines.push_back(line.lines);
    EXPECT_EQ(detailLines, (std::vector<int>{3, 1, 2}));

    TestFolder folder;
    const QString pdf = folder.path("lines.pdf");
    ReportPrinting::savePdf(report, pdf, QDateTime(QDate(2024, 3, 10), QTime(12, 30)));
    const QString text = pdfText(pdf);
    for (const char* line : {"first", "second", "third", "alone", "up", "down"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
}

} // namespace
