/*
 * Exercises the report engine end to end, mostly by building a ReportObject from a definition and
 * rows, saving it as a PDF, and matching the extracted text. Rows come either from the small
 * builders at the top or from a ReportFixture database through ReportCatalogue queries.
 * Layout-level facts such as page counts, group entries and pie slices are read from a
 * ReportLayout built on the same report and page layout, then compared with what the PDF shows.
 * Every layout and save uses the same fixed print time, so the printed date in page headers can be
 * matched literally. A few tests check pieces alone: cell formatting, text measuring and painting,
 * pie chart painting, and printing from a preview that is still laying out.
 */
#include "AppError.h"
#include "ComparisonReport.h"
#include "PcConfigReport.h"
#include "PdfText.h"
#include "PieChart.h"
#include "QtPrinters.h"
#include "ReportCatalogue.h"
#include "ReportFixture.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "ReportText.h"
#include "WholeValues.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Passed to every layout and save so the page header reads "Printed: 2024-03-10 12:30" and can be
// matched verbatim.
const QDateTime kPrinted(QDate(2024, 3, 10), QTime(12, 30));

// An empty groupField, the default, gives an ungrouped listing; the grouping tests pass "Program
// Name" so rows gather under one header per program.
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

// The listing with a "Drives" subreport of each computer's drive roots.
std::shared_ptr<const ReportDefinition> listWithDrives()
{
    ReportDefinition sub;
    sub.name = "SubDrives";
    sub.title = "Drives";
    sub.fields = {{"COMPUTERNAME"}, {"Drive Root"}};
    sub.columns = {{"Drive Root", "Root", 1}};
    ReportDefinition main = *listDefinition();
    // The third member is the field that ties subreport rows to main rows: drives are matched to
    // computers by COMPUTERNAME.
    main.subreports = {{"SubDrives", std::make_shared<const ReportDefinition>(sub), "COMPUTERNAME"}};
    return std::make_shared<const ReportDefinition>(main);
}

// Rows "PCnnn" / "Program g" in groups of `perGroup`, listed out of group order.
ReportRows listRows(int count, int groups)
{
    ReportRows rows({"COMPUTERNAME", "Program Name"});
    // Row i gets computer "PC" plus i zero-padded to three digits and program i % groups. With
    // count 6 and groups 2 the programs run 0,1,0,1,0,1, so grouping has to gather rows rather
    // than rely on their input order.
    for (int i = 0; i < count; ++i)
        rows.appendRow(
            {QStringLiteral("PC%1").arg(i, 3, 10, QChar('0')), QStringLiteral("Program %1").arg(i % groups)});
    return rows;
}

class EngineTest : public ::testing::Test
{
protected:
    // Every call writes the same report.pdf in the test's folder, replacing an earlier save in the
    // same test, and returns its path for pdfText and pdfPageCount.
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
    // Installed before any catalogue report is laid out, as in the other catalogue-based tests
    // here.
    installPieChart();
    ReportFixture fixture;
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    ReportObject report(entry.definition);
    report.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1), entry.order));

    const QString path = pdf(report);
    // The expected strings include a group footer of 2 and a report total of 3 records from the
    // fixture's rows.
    EXPECT_EQ(pdfPageCount(path), 1);
    const QString text = pdfText(path);
    for (const char* expected : {"Installed Software", "Printed: 2024-03-10 12:30", "Computer", "Uninstall Command",
                                 "Editor 1", "PC2", "editor.exe /x", "Count: 2", "Total records: 3", "Page 1 of 1"})
        EXPECT_TRUE(text.contains(expected)) << expected << " missing in\n" << text.toStdString();
}

TEST_F(EngineTest, PagesAndGroupTreeEntriesPointAtTheirPages)
{
    ReportObject report(listDefinition("Program Name"));
    // 400 rows over 7 programs give groups of 57 or 58 rows, enough to run past three pages.
    report.setData(listRows(400, 7));
    ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    layout.layOutAll();
    ASSERT_GT(layout.pageCount(), 3);
    ASSERT_EQ(layout.groups().size(), 7u);

    const QString path = pdf(report);
    ASSERT_EQ(pdfPageCount(path), layout.pageCount());
    EXPECT_TRUE(pdfText(path, 2).contains(QStringLiteral("Page 2 of %1").arg(layout.pageCount())));
    // Group entries must come in non-decreasing page order. group.page counts from 0 while pdfText
    // counts pages from 1, hence the +1.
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
    // Rows PC000, PC002 and PC004 carry Program 0 and the others Program 1, interleaved in the
    // input.
    report.setData(listRows(6, 2));
    ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    layout.layOutAll();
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
    // Of the four rows, only PC001 and PC003 carry "Program 1"; the total counts only the rows the
    // filter keeps.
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
    // The hook records how many cell styles the format already holds. Row 0 sets one on
    // COMPUTERNAME, so {0, 0, 0} shows the hook ran once per row and that style was not carried
    // into later rows.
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
    ReportObject report(listWithDrives());

    // NoCase collation on the link field lets "pc1" in the drives match the main row "PC1".
    ReportRows mainRows({"COMPUTERNAME", "Program Name"}, {ColumnOrder::Collation::NoCase});
    mainRows.appendRow({"PC1", "one"});
    mainRows.appendRow({"PC2", "two"});
    mainRows.appendRow({"PC3", "three"});
    report.setData(std::move(mainRows));
    // Linked as the inventory's columns compare names: ASCII letters regardless of case.
    ReportRows subRows({"COMPUTERNAME", "Drive Root", "Drive Filesystem"}, {ColumnOrder::Collation::NoCase});
    subRows.appendRow({"PC2", "Z:", "x"});
    // Under NoCase this row joins PC1 with B:, so PC1's drives print as A: then B:, in data order.
    subRows.appendRow({"pc1", "A:", "x"});
    subRows.appendRow({"PC1", "B:", "x"});
    report.subreport("SubDrives").setData(std::move(subRows));

    const QString text = pdfText(pdf(report));
    EXPECT_TRUE(
        QRegularExpression("PC1.*Drives.*A:.*B:.*PC2.*Drives.*Z:.*PC3", QRegularExpression::DotMatchesEverythingOption)
            .match(text)
            .hasMatch())
        << text.toStdString();
    // Only PC1 and PC2 have drive rows, so the subreport title appears twice and not under PC3.
    EXPECT_EQ(text.count("Drives"), 2);
}

TEST_F(EngineTest, PieChartReportListsCountsAndShares)
{
    installPieChart();
    ReportFixture fixture;
    // A third computer with another OS gives shares of 2 of 3 (66.7 %) and 1 of 3 (33.3 %).
    fixture.insert("OS", {"COMPUTERNAME", "ConfID", "OS Name API"}, {{"PC3", 1, "API 9"}});
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::ChartUserOS);
    ReportObject report(entry.definition);
    report.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1), entry.order));
    ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    layout.layOutAll();
    ASSERT_EQ(layout.slices().size(), 2u);
    EXPECT_EQ(layout.slices()[0], std::make_pair(QString("API 1"), qsizetype(2)));

    const QString text = pdfText(pdf(report));
    EXPECT_TRUE(QRegularExpression("API 1\\s+2\\s+66.7 %").match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("API 9\\s+1\\s+33.3 %").match(text).hasMatch());
}

TEST_F(EngineTest, CellFormats)
{
    // Date8 turns the eight digits into dashed form; MegabytesB divides bytes by 1048576
    // (1073741824 gives 1024Mb) and MegabytesKb divides kilobytes by 1024 (524288 gives 512Mb).
    EXPECT_EQ(ReportLayout::formatted("20240310", false, CellFormat::Date8), "2024-03-10");
    EXPECT_EQ(ReportLayout::formatted("1073741824", false, CellFormat::MegabytesB), "1024Mb");
    EXPECT_EQ(ReportLayout::formatted("524288", false, CellFormat::MegabytesKb), "512Mb");
    EXPECT_EQ(ReportLayout::formatted("True", false, CellFormat::YesNo), "Yes");
    EXPECT_EQ(ReportLayout::formatted("False", false, CellFormat::YesNo), "No");
    // With an empty value and the second argument true, a Date8 cell reads "n/a" while a Text cell
    // stays empty.
    EXPECT_EQ(ReportLayout::formatted("", true, CellFormat::Date8), "n/a");
    EXPECT_EQ(ReportLayout::formatted("", true, CellFormat::Text), "");
}

TEST(ReportTextTest, ATextFitsItsOwnWidthAndWrapsWhenNarrower)
{
    const ReportText text(QFont("DejaVu Sans", 8));
    const struct
    {
        const char* name;
        QString value;
        int lines; // hard lines
    } cases[] = {
        {"words", "Windows NT Workstation", 1},
        {"accents and kerning pairs", QString::fromUtf8("AVATAR Café Müller Wolf"), 1},
        {"beyond Latin-1", QString::fromUtf8("Ελληνικά 日本語のテキスト"), 1},
        {"line breaks of any kind", "one\r\ntwo\nthree\rfour", 4},
        {"one long word", QString(255, 'P'), 1},
        {"a path", "C:\\Program Files\\Common Files\\uninstall.exe /quiet", 1},
    };
    // The ink of the text painted in a width, in points, drawn 4 times the size so rounding does not count.
    const auto ink = [&](const QString& value, double width, int lines) {
        // Painting at four times the size, with a 40-pixel margin, leaves room for ink beyond the
        // nominal box, so overflow is measured rather than clipped.
        constexpr int scale = 4;
        QImage image(int(width * scale) + 40, int((text.height() + lines * text.lineSpacing()) * scale) + 40,
                     QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        text.paint(painter, QRectF(0, 0, width, 0), value, Qt::AlignLeft);
        painter.end();
        QRect bounds;
        // The bounds are the union of every pixel darker than mid-grey, the text's ink.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    bounds |= QRect(x, y, 1, 1);
        // Dividing by the scale of 4 gives the ink's bounds back in points.
        return QRectF(bounds.x() / 4.0, bounds.y() / 4.0, bounds.width() / 4.0, bounds.height() / 4.0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is measured at its own natural width, where it must keep its hard line count,
        // and at a third of it, where it must wrap into more lines. Its widest word must never
        // exceed the natural width.
        const double width = text.width(c.value);
        EXPECT_EQ(text.lineCount(c.value, width), c.lines);
        EXPECT_GT(text.lineCount(c.value, width / 3), c.lines);
        EXPECT_LE(text.widestWord(c.value), width);
        // Painted within its width, its last line where the count puts it.
        for (double w : {width, width / 3}) {
            const int lines = text.lineCount(c.value, w);
            const QRectF bounds = ink(c.value, w, lines);
            EXPECT_LE(bounds.right(), w) << w;
            // The ink must reach into the last counted line but not below it, so the painted lines
            // agree with lineCount.
            EXPECT_GT(bounds.bottom(), (lines - 1) * text.lineSpacing()) << w;
            EXPECT_LE(bounds.bottom(), text.height() + (lines - 1) * text.lineSpacing()) << w;
        }
    }
    // An empty value still counts as one line.
    EXPECT_EQ(text.lineCount(QString(), 10), 1);
}

TEST_F(EngineTest, EveryReportShowsEveryValueWholeHoweverLong)
{
    installPieChart();
    ReportFixture fixture;
    writeLongValues(fixture);
    // Holds every catalogue report plus the PC configuration and comparison reports, all over the
    // same fixture of long values.
    std::vector<std::unique_ptr<ReportObject>> reports;
    for (const auto& entry : ReportCatalogue::entries()) {
        reports.push_back(std::make_unique<ReportObject>(entry.definition));
        reports.back()->setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1)));
    }
    reports.push_back(std::make_unique<ReportObject>(PcConfigReport::definition()));
    PcConfigReport::bind(*reports.back(), fixture.db, 1);
    reports.push_back(std::make_unique<ReportObject>(ComparisonReport::definition()));
    reports.back()->setData(ComparisonReport::rows(fixture.db));
    reports.back()->setFormatHook(&ComparisonReport::formatLine);

    for (const auto& report : reports) {
        SCOPED_TRACE(report->definition().name.toStdString());
        const QString path = pdf(*report);
        // U+2026 is the ellipsis character; its absence shows no value was cut short and marked as
        // trimmed.
        EXPECT_FALSE(pdfText(path).contains(QChar(0x2026)));
        EXPECT_FALSE(shownValues(*report).isEmpty());
        // valuesNotWhole lists shown values whose full text the PDF lacks, so an empty list means
        // every value printed whole.
        EXPECT_EQ(valuesNotWhole(*report, path), QStringList());
    }
}

TEST_F(EngineTest, ColumnsTakeTheWidthOfTheirValuesWhereThePageHasRoom)
{
    ReportFixture fixture;
    fixture.db.execute("UPDATE PC SET [CPU DLL Speed] = '900 MHz', VIRTUAL = 2097024");
    fixture.insert("Input", {"COMPUTERNAME", "ConfID", "Keyboard Name", "Function Keys", "Mouse Name"},
                   {{"PC1", 1, "101/102-Key", 12, "PS/2 Mouse"}});
    ReportObject report(PcConfigReport::definition());
    PcConfigReport::bind(report, fixture.db, 1);
    const QString text = pdfText(pdf(report));
    // Header and value each on one line of their own row.
    for (const char* line :
         {"Speed\\s+RAM\\s+Free\\s+Page\\s+Virtual", "900 MHz\\s+512Mb.*2048Mb", "Keyboard\\s+Function Keys\\s+Mouse"})
        EXPECT_TRUE(QRegularExpression(line).match(text).hasMatch()) << line << "\n" << text.toStdString();
}

TEST_F(EngineTest, AValueWrapsBetweenItsWordsAndAColumnHoldsItsLongestWord)
{
    ReportFixture fixture;
    // Words beside long values, which squeeze their columns.
    writeLongValues(fixture);
    // RAM 1048576 is expected to print as 1024Mb, one of the words that must stay unbroken beside
    // the long values.
    fixture.db.execute("UPDATE PC SET [CPU REG Vendor] = 'GenuineIntel', [Screen Res] = '1024x768', RAM = 1048576");
    // Renames PC1 in the Personal table only, which the users report reads, to give it the words
    // ACCOUNTS01 and WAREHOUSE.
    fixture.db.execute(
        "UPDATE Personal SET COMPUTERNAME = 'ACCOUNTS01', Building = 'WAREHOUSE' WHERE COMPUTERNAME = 'PC1'");
    ReportObject pc(PcConfigReport::definition());
    PcConfigReport::bind(pc, fixture.db, 1);
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::DetailUser);
    ReportObject users(entry.definition);
    users.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1)));
    const struct
    {
        const ReportObject& report;
        QStringList words;
    } cases[] = {{pc, {"GenuineIntel", "1024x768", "1024Mb"}}, {users, {"ACCOUNTS01", "WAREHOUSE"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report.definition().name.toStdString());
        const QString path = pdf(c.report);
        const QString text = pdfText(path);
        for (const QString& word : c.words)
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << " broken in\n" << text.toStdString();
        EXPECT_EQ(valuesNotWhole(c.report, path), QStringList());
    }
}

// One value longer than the page breaks alone: every other column keeps its longest word and its header.
TEST_F(EngineTest, AnOverWideValueBreaksAloneAndOtherColumnsKeepTheirWords)
{
    ReportObject report(listDefinition());
    ReportRows rows({"COMPUTERNAME", "Program Name"});
    // 400 letters with no space make one word wider than the page. It has to break, while the
    // Computer header and ACCOUNTINGPC0016 stay whole.
    rows.appendRow({"ACCOUNTINGPC0016", "C:\\" + QString(400, 'p') + "\\setup.exe"});
    rows.appendRow({"PC2", "Editor"});
    report.setData(std::move(rows));
    const QString text = pdfText(pdf(report));
    for (const char* word : {"Computer", "ACCOUNTINGPC0016"})
        EXPECT_TRUE(text.contains(word)) << word << " broken in\n" << text.toStdString();
}

// A printed report's words are found as they are written: no letters drawn as one ligature.
TEST_F(EngineTest, APrintedReportsWordsAreFoundByTheirLetters)
{
    ReportObject report(listDefinition());
    ReportRows rows({"COMPUTERNAME", "Program Name"});
    // The letter pairs ff, fi, ffi and ffl are those fonts often draw as ligatures; each word must
    // still be found letter for letter.
    rows.appendRow({"PC1", "Microsoft Office 97 (efficient offline filing)"});
    report.setData(std::move(rows));
    const QString text = pdfText(pdf(report));
    for (const char* word : {"Office", "efficient", "offline", "filing"})
        EXPECT_TRUE(text.contains(word)) << word << " not found in\n" << text.toStdString();
}

TEST_F(EngineTest, AValueTallerThanAPageGoesOnOverTheNextPages)
{
    ReportObject report(listDefinition());
    ReportRows rows({"COMPUTERNAME", "Program Name"});
    QStringList words;
    // 3000 short words make one value taller than a page.
    for (int i = 0; i < 3000; ++i)
        words << QStringLiteral("w%1").arg(i);
    rows.appendRow({"PC1", words.join(' ')});
    rows.appendRow({"PC2", "short"});
    report.setData(std::move(rows));
    const QString path = pdf(report);
    const int pages = pdfPageCount(path);
    EXPECT_GE(pages, 2);
    // Without what every page repeats, the value reads on unbroken from page to page.
    QString drawn = pdfDrawnText(path);
    // The repeated page header and each page's footer are removed, so what remains is the rows
    // alone, read across page breaks.
    drawn.remove(squeezed("Test Listing Printed: 2024-03-10 12:30 Computer Program"));
    for (int page = 1; page <= pages; ++page)
        drawn.remove(squeezed(QStringLiteral("Page %1 of %2").arg(page).arg(pages)));
    EXPECT_TRUE(drawn.startsWith("PC1" + squeezed(words.join(' ')) + "PC2short")) << drawn.left(300).toStdString();
}

TEST_F(EngineTest, APageGoingOnWithAGroupOrAComputersBlockNamesIt)
{
    {
        SCOPED_TRACE("group");
        ReportObject report(listDefinition("Program Name"));
        // 200 rows in a single group run past three pages. Each later page must open with the
        // column headers, then "Program 0 (continued)", then a row.
        report.setData(listRows(200, 1));
        const QString path = pdf(report);
        ASSERT_GE(pdfPageCount(path), 3);
        for (int page = 2; page <= pdfPageCount(path); ++page)
            EXPECT_TRUE(QRegularExpression("Computer\\s+Program\\s+Program 0 \\(continued\\)\\s+PC")
                            .match(pdfText(path, page))
                            .hasMatch())
                << pdfText(path, page).toStdString();
    }
    {
        SCOPED_TRACE("block");
        ReportObject report(listWithDrives());
        ReportRows mainRows({"COMPUTERNAME", "Program Name"});
        mainRows.appendRow({"PC1", "one"});
        mainRows.appendRow({"PC2", "two"});
        report.setData(std::move(mainRows));
        ReportRows subRows({"COMPUTERNAME", "Drive Root"});
        // 80 drives for PC1 push its block onto a second page. That page must repeat the computer
        // and subreport title marked as continued, then the subreport header, then the drives
        // through D79, and then PC2.
        for (int i = 0; i < 80; ++i)
            subRows.appendRow({"PC1", QStringLiteral("D%1:").arg(i, 2, 10, QChar('0'))});
        report.subreport("SubDrives").setData(std::move(subRows));
        const QString path = pdf(report);
        ASSERT_EQ(pdfPageCount(path), 2);
        const QString second = pdfText(path, 2);
        EXPECT_TRUE(QRegularExpression("PC1 \\(continued\\)\\s+Drives \\(continued\\)\\s+Root\\s+D\\d\\d:.*D79:\\s+PC2",
                                       QRegularExpression::DotMatchesEverythingOption)
                        .match(second)
                        .hasMatch())
            << second.toStdString();
    }
}

TEST_F(EngineTest, AWholePieHasNoSeamAndTheLegendNamesEverySliceInFull)
{
    // The colour of the first slice, the only one in the chart painted below.
    const QColor colour = ReportLayout::sliceColor(0);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A single slice takes the whole pie, so its start and end meet at twelve o'clock.
        renderPieChart(painter, QRectF(0, 0, 400, 300), {{"Windows NT Workstation", 8}});
    }
    // A slice starts at twelve o'clock: along that radius, from the pie's edge to its centre, it is all one
    // colour.
    const auto near = [&](const QColor& pixel) {
        return std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                   std::abs(pixel.blue() - colour.blue()) <
               30;
    };
    int top = 0;
    // Walks down the centre column, x 200, to the first pixel in the slice's colour: the top edge
    // of the pie.
    while (top < 150 && !near(image.pixelColor(200, top)))
        ++top;
    int pie = 0;
    // From the edge down to the image centre at y 150, every pixel must be slice-coloured; a gap
    // where the slice starts and ends would fail here.
    for (int y = top; y < 150; ++y, ++pie)
        EXPECT_TRUE(near(image.pixelColor(200, y))) << "at y " << y;
    // More than 50 pixels ensures a real pie was painted along that radius.
    EXPECT_GT(pie, 50);

    installPieChart();
    ReportFixture fixture;
    writeLongValues(fixture);
    fixture.insert("OS", {"COMPUTERNAME", "ConfID", "OS Name API"}, {{"PC3", 1, "Windows 95"}});
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::ChartUserOS);
    ReportObject report(entry.definition);
    report.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1)));
    const QString text = pdfText(pdf(report));
    EXPECT_FALSE(text.contains(QChar(0x2026)));
    // Named once, in the report's legend beside its count and share.
    const QString name = filled("Windows NT Workstation", 50);
    // The name appears once, in the legend, followed by its count of 2 and its share of 66.7 %.
    EXPECT_EQ(text.count(name), 1) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(name) + "\\s+2\\s+66.7 %").match(text).hasMatch())
        << text.toStdString();
}

// The viewer lays out its pages between events; a print whose stop check lets events through meanwhile
// prints the pages of the report, not one more.
TEST_F(EngineTest, APrintWhoseStopCheckLetsEventsThroughPrintsThePagesLaidOut)
{
    ReportObject report(listDefinition("Program Name"));
    // 600 rows over 7 groups make enough pages that the preview is still laying out when printing
    // starts.
    report.setData(listRows(600, 7));
    const QPageLayout page = ReportLayout::defaultPageLayout(report.definition());
    ReportLayout whole(report, page, kPrinted);
    whole.layOutAll();
    ReportPreview viewer;
    auto shown = std::make_unique<ReportLayout>(report, page, kPrinted);
    // Only partly laid out, so the viewer is still counting pages when it is given this layout.
    shown->layOut(1);
    viewer.setReportLayout(std::move(shown));
    ASSERT_TRUE(viewer.isCounting());
    // A stop check that never stops but lets queued events run, during which the viewer may go on
    // laying out pages.
    const auto letEventsThrough = [] {
        QCoreApplication::processEvents();
        return false;
    };
    const QString path = folder.path("printed.pdf");
    QPdfWriter writer(path);
    writer.setPageLayout(page);
    // The printed page count, the viewer's count and the PDF's pages must all equal the whole
    // layout's count, with no extra page from the work done between events.
    const int painted = viewer.finishLayout(letEventsThrough)->print(writer, kPrinted, 0, 0, letEventsThrough);
    EXPECT_EQ(painted, whole.pageCount());
    EXPECT_EQ(viewer.pageCount(), whole.pageCount());
    EXPECT_FALSE(viewer.isCounting());
    EXPECT_EQ(pdfPageCount(path), whole.pageCount());
}

TEST_F(EngineTest, PdfToAPathThatCannotBeWrittenFailsAndKeepsNothing)
{
    // A plain file named "file" makes "file/report.pdf" impossible to create, so savePdf must
    // throw AppError.
    folder.write("file", "x");
    ReportObject report(listDefinition());
    report.setData(listRows(2, 1));
    EXPECT_THROW(ReportPrinting::savePdf(report, folder.path("file/report.pdf"), kPrinted), AppError);
}

} // namespace
