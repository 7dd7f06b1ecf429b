#include "AppError.h"
#include "PdfText.h"
#include "PieChart.h"
#include "QtPrinters.h"
#include "ReportCatalogue.h"
#include "ReportFixture.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPrinting.h"
#include "ReportRows.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QDateTime kPrinted(QDate(2024, 3, 10), QTime(12, 30));

std::shared_ptr<const ReportDefinition> listDefinition(const QString& groupField = QString())
{
    ReportDefinition d;
    d.name = "CRPTest";
    d.table = "Test";
    d.title = "Test Listing";
    d.fields = {{"COMPUTERNAME", ReportField::Type::Text, 50}, {"Program Name", ReportField::Type::Text, 255}};
    d.columns = {{"COMPUTERNAME", "Computer", 1}, {"Program Name", "Program", 2}};
    d.groupField = groupField;
    return std::make_shared<const ReportDefinition>(d);
}

// Rows "PCnnn" / "Program g" in groups of `perGroup`, listed out of group order.
ReportRows listRows(int count, int groups)
{
    ReportRows rows({"COMPUTERNAME", "Program Name"});
    for (int i = 0; i < count; ++i)
        rows.appendRow(
            {QStringLiteral("PC%1").arg(i, 3, 10, QChar('0')), QStringLiteral("Program %1").arg(i % groups)});
    return rows;
}

class EngineTest : public ::testing::Test
{
protected:
    QString pdf(const ReportObject& report)
    {
        const QString path = folder.path("report.pdf");
        ReportPrinting::savePdf(report, path, kPrinted);
        return path;
    }
    TestFolder folder;
};

TEST_F(EngineTest, InstalledSoftwareAsPdfHoldsTitleHeaderAndRows)
{
    installPieChart();
    ReportFixture fixture;
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    ReportObject report(entry.definition);
    report.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1), entry.order));

    const QString path = pdf(report);
    EXPECT_EQ(pdfPageCount(path), 1);
    const QString text = pdfText(path);
    for (const char* expected : {"Installed Software", "Printed: 2024-03-10 12:30", "Computer", "Uninstall Command",
                                 "Editor 1", "PC2", "editor.exe /x", "Count: 2", "Total records: 3", "Page 1 of 1"})
        EXPECT_TRUE(text.contains(expected)) << expected << " missing in\n" << text.toStdString();
}

TEST_F(EngineTest, PagesAndGroupTreeEntriesPointAtTheirPages)
{
    ReportObject report(listDefinition("Program Name"));
    report.setData(listRows(400, 7));
    const ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    ASSERT_GT(layout.pageCount(), 3);
    ASSERT_EQ(layout.groups().size(), 7u);

    const QString path = pdf(report);
    ASSERT_EQ(pdfPageCount(path), layout.pageCount());
    EXPECT_TRUE(pdfText(path, 2).contains(QStringLiteral("Page 2 of %1").arg(layout.pageCount())));
    int previous = 0;
    for (const ReportLayout::GroupEntry& group : layout.groups()) {
        EXPECT_GE(group.page, previous);
        previous = group.page;
        const QString page = pdfText(path, group.page + 1);
        // The group's header stands on its page, above its first row.
        EXPECT_TRUE(QRegularExpression("(^|\\n)\\s*" + group.text + "\\s*\\n").match(page).hasMatch())
            << group.text.toStdString() << " not on page " << group.page + 1;
    }
}

TEST_F(EngineTest, GroupsGatherRowsTheQueryLeftApart)
{
    ReportObject report(listDefinition("Program Name"));
    report.setData(listRows(6, 2));
    const ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    ASSERT_EQ(layout.groups().size(), 2u);
    const QString text = pdfText(pdf(report));
    // PC000, PC002, PC004 belong to Program 0 and stand together, in their order.
    EXPECT_TRUE(QRegularExpression("Program 0.*PC000.*PC002.*PC004.*Count: 3.*Program 1.*PC001.*PC003.*PC005",
                                   QRegularExpression::DotMatchesEverythingOption)
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

TEST_F(EngineTest, RecordFilterLeavesRowsOut)
{
    ReportObject report(listDefinition());
    report.setData(listRows(4, 2));
    report.setRecordFilter([](const ReportRecord& r) { return r.text("Program Name") == "Program 1"; });
    const QString text = pdfText(pdf(report));
    EXPECT_TRUE(text.contains("PC001"));
    EXPECT_TRUE(text.contains("PC003"));
    EXPECT_FALSE(text.contains("PC000"));
    EXPECT_TRUE(text.contains("Total records: 2"));
}

TEST_F(EngineTest, FormatHookStartsEveryLineFromTheDefaults)
{
    ReportObject report(listDefinition());
    report.setData(listRows(3, 1));
    QList<int> seen;
    report.setFormatHook([&seen](const ReportRecord& record, LineFormat& format) {
        seen << int(format.size());
        if (record.row() == 0)
            format["COMPUTERNAME"] = CellStyle{Qt::red, true};
    });
    pdf(report);
    EXPECT_EQ(seen, QList<int>({0, 0, 0}));
}

TEST_F(EngineTest, SubreportRowsFollowTheirComputer)
{
    ReportDefinition sub;
    sub.name = "SubDrives";
    sub.title = "Drives";
    sub.fields = {{"COMPUTERNAME"}, {"Drive Root"}};
    sub.columns = {{"Drive Root", "Root", 1}};
    ReportDefinition main = *listDefinition();
    main.subreports = {{"SubDrives", std::make_shared<const ReportDefinition>(sub), "COMPUTERNAME"}};
    ReportObject report(std::make_shared<const ReportDefinition>(main));

    ReportRows mainRows({"COMPUTERNAME", "Program Name"});
    mainRows.appendRow({"PC1", "one"});
    mainRows.appendRow({"PC2", "two"});
    mainRows.appendRow({"PC3", "three"});
    report.setData(std::move(mainRows));
    ReportRows subRows({"COMPUTERNAME", "Drive Root", "Drive Filesystem"});
    subRows.appendRow({"PC2", "Z:", "x"});
    subRows.appendRow({"pc1", "A:", "x"});
    subRows.appendRow({"PC1", "B:", "x"});
    report.subreport("SubDrives").setData(std::move(subRows));

    const QString text = pdfText(pdf(report));
    EXPECT_TRUE(
        QRegularExpression("PC1.*Drives.*A:.*B:.*PC2.*Drives.*Z:.*PC3", QRegularExpression::DotMatchesEverythingOption)
            .match(text)
            .hasMatch())
        << text.toStdString();
    EXPECT_EQ(text.count("Drives"), 2);
}

TEST_F(EngineTest, PieChartReportListsCountsAndShares)
{
    installPieChart();
    ReportFixture fixture;
    fixture.insert("OS", {"COMPUTERNAME", "ConfID", "OS Name API"}, {{"PC3", 1, "API 9"}});
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::ChartUserOS);
    ReportObject report(entry.definition);
    report.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1), entry.order));
    const ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    ASSERT_EQ(layout.slices().size(), 2u);
    EXPECT_EQ(layout.slices()[0], std::make_pair(QString("API 1"), qsizetype(2)));

    const QString text = pdfText(pdf(report));
    EXPECT_TRUE(QRegularExpression("API 1\\s+2\\s+66.7 %").match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("API 9\\s+1\\s+33.3 %").match(text).hasMatch());
}

TEST_F(EngineTest, CellFormats)
{
    EXPECT_EQ(ReportLayout::formatted("20240310", false, CellFormat::Date8), "2024-03-10");
    EXPECT_EQ(ReportLayout::formatted("1073741824", false, CellFormat::MegabytesB), "1024Mb");
    EXPECT_EQ(ReportLayout::formatted("524288", false, CellFormat::MegabytesKb), "512Mb");
    EXPECT_EQ(ReportLayout::formatted("True", false, CellFormat::YesNo), "Yes");
    EXPECT_EQ(ReportLayout::formatted("False", false, CellFormat::YesNo), "No");
    EXPECT_EQ(ReportLayout::formatted("", true, CellFormat::Date8), "n/a");
    EXPECT_EQ(ReportLayout::formatted("", true, CellFormat::Text), "");
}

TEST_F(EngineTest, PdfToAPathThatCannotBeWrittenFailsAndKeepsNothing)
{
    folder.write("file", "x");
    ReportObject report(listDefinition());
    report.setData(listRows(2, 1));
    EXPECT_THROW(ReportPrinting::savePdf(report, folder.path("file/report.pdf"), kPrinted), AppError);
}

} // namespace
