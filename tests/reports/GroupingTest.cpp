/*
 * Checks that the catalogue's and custom reports print their rows, group headers, counts and chart
 * slices in the order SQLite itself gives. A fixture fills the tables with values that NOCASE and
 * a Unicode-aware comparison treat differently. Each test reads rows through a catalogue query or
 * builds them by hand, gives them to a ReportObject and lays them out with ReportLayout. It then
 * compares the printed order with what a plain SQLite query using ORDER BY or GROUP BY returns;
 * the group counts are read back from the text of a saved PDF.
 */
#include "CustomReport.h"
#include "PdfText.h"
#include "ReportCatalogue.h"
#include "ReportFixture.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPrinting.h"
#include "ReportRows.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A fixed print time is given to every layout and PDF in this file, so nothing printed changes
// from run to run.
const QDateTime kPrinted(QDate(2024, 3, 10), QTime(12, 30));

// The report fixture with values that SQLite and a Unicode-aware comparison hold apart or together
// differently: capitals that NOCASE does not fold (É, Ü), ASCII case variants, ties, NULLs, and rows
// of a table out of the order the reports group them in.
class AdversarialFixture : public ReportFixture
{
public:
    AdversarialFixture()
    {
        const QString e = QString::fromUtf8("\u00c9"), es = QString::fromUtf8("\u00e9"),
                      u = QString::fromUtf8("\u00dc");
        // Logon Date holds É and é spellings, a Null and two equal dates, so the Logon report's
        // groups meet folding, Null and ties at once.
        insert("Net", {"COMPUTERNAME", "Logon User Name", "Logon Date", "Logon Time"},
               {{"PC-A", "ann", e + "T" + e, "08:00:00"},
                {"PC-B", "ben", u + "bersicht", "08:00:00"},
                {"PC-C", "cid", es + "t" + es, "09:00:00"},
                {"pc-d", "dan", QVariant(), "07:00:00"},
                {e + "COLE", "eve", "20240301", "07:00:00"},
                {es + "cole", "fay", "20240301", "07:00:00"}});
        // Every table but Net gets each row once for ConfID 0 and once for ConfID 1, so a query
        // filtered by either configuration sees the same rows, while one not filtered by ConfID
        // would see each row twice.
        for (int c = 0; c < 2; ++c) {
            // Program names differ by É against é, by ASCII case, and by an accented letter
            // against a plain e, and one is Null, so NOCASE groups and orders some of them
            // together and others apart.
            insert("UninstallData", {"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String"},
                   {{"PC-A", c, e + "diteur PDF", "a"},
                    {"PC-B", c, u + "bersicht", "b"},
                    {"PC-C", c, es + "diteur PDF", "c"},
                    {"PC-A", c, "CAF" + e + " Manager 1.7", "d"},
                    {"PC-B", c, "Caf" + es + " Manager 1.7", "e"},
                    {"PC-C", c, "Cafe Manager 1.7", "f"},
                    {"pc-d", c, "editor 1", "g"},
                    {"PC-B", c, QVariant(), "h"}});
            // RAM mixes an integer, a real of the same value, a Null, a fraction and the same
            // number written as text, so the RAM report's groups depend on how SQLite compares
            // values of different kinds.
            insert("PC", {"COMPUTERNAME", "ConfID", "CPU DLL Description", "RAM"},
                   {{"PC-A", c, "P" + e + "NTIUM", 524288},
                    {"PC-B", c, "Pentium", 524288.0},
                    {"PC-C", c, "p" + es + "ntium", QVariant()},
                    {"pc-d", c, "PENTIUM", 1024.5},
                    {e + "COLE", c, "Pentium", "524288"}});
            insert("OS", {"COMPUTERNAME", "ConfID", "OS Name API", "OS Name Reg"},
                   {{"PC-A", c, "Windows 98", e + "dition"},
                    {"PC-B", c, "windows 98", "edition"},
                    {"PC-C", c, "Windows NT", es + "dition"}});
            insert("MSOffice", {"COMPUTERNAME", "ConfID", "MS Version"},
                   {{"PC-A", c, "XP"}, {"PC-B", c, "2000"}, {"PC-C", c, "xp"}, {"pc-d", c, QVariant()}});
            insert("ODBCData", {"COMPUTERNAME", "ConfID", "Driver Name"},
                   {{"PC-A", c, e + "xcel"}, {"PC-B", c, "excel"}, {"PC-C", c, es + "xcel"}});
            // Out of the computers' order, as rows of later imports stand after earlier ones.
            insert("PrinterData", {"COMPUTERNAME", "ConfID", "LocalOrRemote", "Printer Name"},
                   {{"PC-B", c, "R", "b1"},
                    {"PC-A", c, "R", "a1"},
                    {"pc-b", c, "R", "b2"},
                    {"PC-C", c, "R", "c1"},
                    {"PC-A", c, "R", "a2"}});
            // The rows alternate between computers, and on PC-C N: stands before M:, so ordering
            // by COMPUTERNAME alone leaves ties that only rowid settles in the expected NetDrive
            // query.
            insert("DrivesData", {"COMPUTERNAME", "ConfID", "Drive Root", "Drive Description", "Drive Size"},
                   {{"PC-C", c, "N:\\", "Network drive", 0},
                    {"PC-A", c, "M:\\", "Network drive", 0},
                    {"PC-C", c, "M:\\", "Network drive", 0},
                    {e + "COLE", c, "C:\\", "Fixed drive", 10},
                    {es + "cole", c, "D:\\", "Fixed drive", 20}});
        }
    }
};

// Every cell's text of the rows, in the given order.
QList<QStringList> texts(const ReportRows& rows, const std::vector<quint32>& order)
{
    QList<QStringList> result;
    // Each listed row index becomes one list of cell texts, and a Null is written as <null> so
    // that it never equals an empty text.
    for (quint32 row : order) {
        QStringList cells;
        for (int column = 0; column < rows.columnCount(); ++column)
            cells << (rows.isNull(row, column) ? QStringLiteral("<null>") : rows.text(row, column));
        result << cells;
    }
    return result;
}

QList<QStringList> texts(const ReportRows& rows)
{
    // The identity order 0 to n-1 gives the rows as stored, which for a query's rows is the order
    // SQLite returned them in.
    std::vector<quint32> order(size_t(rows.rowCount()));
    std::iota(order.begin(), order.end(), 0u);
    return texts(rows, order);
}

struct OrderCase
{
    ReportCatalogue::Id id;
    const char* name;
    // How SQLite orders the rows the report prints: its query, with the ORDER BY that stands for the
    // sort the report makes ("" when the query orders them itself).
    const char* from;
    // The text that replaces `from` in the query; {c} in either is replaced by the configuration
    // number, so for Uninstall with configuration 1, 'ConfID = 1' becomes 'ConfID = 1 ORDER BY
    // [Program Name], COMPUTERNAME'.
    const char* to;
};

// An empty `from` means the query's own order is the expected one. In the NetPrinter and NetDrive
// orders, rowid breaks ties by stored order, so the rows of one computer are expected in the order
// they were inserted.
const OrderCase kOrderCases[] = {
    {ReportCatalogue::BasicUser, "BasicUser", "", ""},
    {ReportCatalogue::DetailUser, "DetailUser", "", ""},
    {ReportCatalogue::Logon, "Logon", "", ""},
    {ReportCatalogue::RAM, "RAM", "", ""},
    {ReportCatalogue::FixedDrive, "FixedDrive", "", ""},
    {ReportCatalogue::CPU, "CPU", "", ""},
    {ReportCatalogue::Office, "Office", "ORDER BY COMPUTERNAME", "ORDER BY [MS Version], COMPUTERNAME"},
    {ReportCatalogue::OS, "OS", "", ""},
    {ReportCatalogue::Uninstall, "Uninstall", "ConfID = {c}", "ConfID = {c} ORDER BY [Program Name], COMPUTERNAME"},
    {ReportCatalogue::ODBC, "ODBC", "", ""},
    {ReportCatalogue::DeviceConflict, "DeviceConflict", "", ""},
    {ReportCatalogue::ChartUserOS, "ChartUserOS", "", ""},
    {ReportCatalogue::NetPrinter, "NetPrinter", "'R'", "'R' ORDER BY COMPUTERNAME, rowid"},
    {ReportCatalogue::NetDrive, "NetDrive", "'Network drive'", "'Network drive' ORDER BY COMPUTERNAME, rowid"},
    {ReportCatalogue::NetProtocol, "NetProtocol", "", ""},
};

// Each case runs for configurations 0 and 1. The fixture is built once in SetUpTestSuite and
// deleted in TearDownTestSuite, so every instance reads the same database.
class ShippedReportOrder : public ::testing::TestWithParam<std::tuple<OrderCase, int>>
{
protected:
    static void SetUpTestSuite() { shared = new AdversarialFixture; }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    static AdversarialFixture* shared;
};
AdversarialFixture* ShippedReportOrder::shared = nullptr;

TEST_P(ShippedReportOrder, PrintsItsRowsInTheOrderSQLiteGivesThem)
{
    const auto& [c, conf] = GetParam();
    const ReportCatalogue::Entry& entry = ReportCatalogue::entry(c.id);
    const QString sql = ReportCatalogue::query(entry, conf);
    ReportObject report(entry.definition);
    // The report's rows come from its catalogue query, sorted by entry.order as they are read.
    report.setData(ReportRows::fromQuery(shared->db, sql, entry.order));
    const ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);

    QString sorted = sql;
    if (*c.from)
        sorted.replace(QString::fromLatin1(c.from).replace("{c}", QString::number(conf)),
                       QString::fromLatin1(c.to).replace("{c}", QString::number(conf)));
    // When `from` is given but the query no longer contains it, nothing is replaced, and the test
    // would compare the query with itself and pass whatever the order; this assertion stops that.
    ASSERT_TRUE(!*c.from || sorted != sql);
    const QList<QStringList> expected = texts(ReportRows::fromQuery(shared->db, sorted));
    // An empty result would let the comparison below pass for any order.
    ASSERT_GT(expected.size(), 0);
    // printedRows gives indices into report.rows() in the order the layout prints them; each index
    // is turned into cell texts and compared with SQLite's rows one by one.
    EXPECT_EQ(texts(report.rows(), layout.printedRows()), expected);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShippedReportOrder,
                         ::testing::Combine(::testing::ValuesIn(kOrderCases), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             // Each instance is named by case and configuration, for example
                             // Uninstall_Conf1.
                             return std::string(std::get<0>(info.param).name) + "_Conf" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A text with ASCII letters folded, as NOCASE compares it: a group's header is the value of one of its
// rows.
QString foldedAscii(QString text)
{
    // For example, 'Windows 98' and 'windows 98' both become 'windows 98', while 'École' keeps its
    // É and stays apart from 'école'.
    for (QChar& c : text)
        if (c >= 'A' && c <= 'Z')
            c = c.toLower();
    return text;
}

// The group headers and counts a report prints.
struct Printed
{
    QStringList headers;
    QStringList counts;
};

Printed printedGroups(const ReportObject& report, const QString& pdf)
{
    // The counts are taken only from the saved PDF's text, every 'Count: N' in text order, so they
    // must appear on the printed pages; the headers come from a fully laid-out ReportLayout of the
    // same report.
    ReportPrinting::savePdf(report, pdf, kPrinted);
    ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    layout.layOutAll();
    Printed printed;
    for (const ReportLayout::GroupEntry& group : layout.groups())
        printed.headers << foldedAscii(group.text);
    const QString text = pdfText(pdf);
    QRegularExpressionMatchIterator counts = QRegularExpression("Count: (\\d+)").globalMatch(text);
    while (counts.hasNext())
        printed.counts << counts.next().captured(1);
    return printed;
}

TEST(ReportGroups, AreTheGroupsOfGroupByInTheQuerysOrder)
{
    AdversarialFixture fixture;
    TestFolder folder;
    const struct
    {
        ReportCatalogue::Id id;
        const char* groups; // GROUP BY of the group field, ordered as the report's query orders it
    } cases[] = {
        {ReportCatalogue::Uninstall, "SELECT [Program Name], count(*) FROM UninstallData WHERE ConfID = 1 GROUP BY "
                                     "[Program Name] ORDER BY [Program Name]"},
        {ReportCatalogue::Logon, "SELECT [Logon Date], count(*) FROM Net GROUP BY [Logon Date] ORDER BY [Logon Date] "
                                 "DESC"},
        {ReportCatalogue::RAM, "SELECT PC.RAM, count(*) FROM NET INNER JOIN PC ON NET.COMPUTERNAME = PC.COMPUTERNAME "
                               "WHERE PC.ConfID = 1 GROUP BY PC.RAM ORDER BY PC.RAM DESC"},
        {ReportCatalogue::Office, "SELECT [MS Version], count(*) FROM MSOffice WHERE ConfID = 1 GROUP BY [MS Version] "
                                  "ORDER BY [MS Version]"},
    };
    for (const auto& c : cases) {
        const ReportCatalogue::Entry& entry = ReportCatalogue::entry(c.id);
        // Names the report in any failure, since the loop runs four reports in one test.
        SCOPED_TRACE(entry.caption.toStdString());
        Printed expected;
        const ReportRows groups = ReportRows::fromQuery(fixture.db, c.groups);
        for (qsizetype row = 0; row < groups.rowCount(); ++row) {
            const QString value = groups.text(row, 0);
            // Each GROUP BY value is formatted with the report's groupFormat, and an empty result
            // is expected as the header '(none)'.
            const QString shown = ReportLayout::formatted(value, value.isEmpty(), entry.definition->groupFormat);
            expected.headers << foldedAscii(shown.isEmpty() ? QStringLiteral("(none)") : shown);
            expected.counts << groups.text(row, 1);
        }
        // Sorted as they are read, and sorted after reading as the report window sorts them.
        std::vector<ReportRows> ways;
        ways.push_back(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1), entry.order));
        ways.push_back(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1)));
        ways.back().sortBy(entry.order);
        // Each way's rows are moved into a report of their own, and one PDF path is reused for
        // every print; both ways must print the same headers and counts as GROUP BY.
        for (ReportRows& rows : ways) {
            ReportObject report(entry.definition);
            report.setData(std::move(rows));
            const Printed printed = printedGroups(report, folder.path("groups.pdf"));
            EXPECT_EQ(printed.headers, expected.headers);
            EXPECT_EQ(printed.counts, expected.counts);
        }
    }
}

TEST(ReportGroups, TheChartHasOneSliceForEachGroupOfGroupBy)
{
    AdversarialFixture fixture;
    const ReportCatalogue::Entry& entry = ReportCatalogue::entry(ReportCatalogue::ChartUserOS);
    ReportObject report(entry.definition);
    report.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1)));
    const ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    // ORDER BY 1 orders the expected slices by OS name, the order layout.slices() must match.
    const ReportRows groups = ReportRows::fromQuery(
        fixture.db, "SELECT [OS Name API], count(*) FROM OS WHERE ConfID = 1 GROUP BY [OS Name API] ORDER BY 1");
    ReportLayout::Slices expected;
    for (qsizetype row = 0; row < groups.rowCount(); ++row)
        expected.emplace_back(groups.text(row, 0), groups.text(row, 1).toLongLong());
    // 'Windows 98' and 'windows 98' are one slice; the reports's fixture adds 'API 1' twice.
    ASSERT_EQ(expected.size(), 3u);
    // Slices compare as pairs of name and count, so the order, the names and the counts must all
    // agree.
    EXPECT_EQ(layout.slices(), expected);
}

// The values of a custom report's one column as it prints them, in its NOCASE or other collation.
QStringList printedValues(const char* reportFile, const QVariantList& values,
                          ColumnOrder::Collation collation = ColumnOrder::Collation::NoCase)
{
    // One column named Value, in the given collation, with one row per value; the custom report's
    // Sort and Group lines refer to it by that name.
    ReportRows rows({"Value"}, {collation});
    for (const QVariant& value : values)
        rows.appendRow({value});
    // The report is parsed from the text given, such as 'VANDREPORT 1\nSort: Value\n', so each
    // caller states its own Sort and Group lines.
    ReportObject report(std::make_shared<const ReportDefinition>(CustomReport::parse(reportFile, "Printed")));
    report.setData(std::move(rows));
    const ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    QStringList printed;
    for (const QStringList& row : texts(report.rows(), layout.printedRows()))
        printed << row.front();
    return printed;
}

TEST(ReportGroups, ACustomSortIsOneOrderHoweverTheRowsCome)
{
    const auto printedOrder = [](const QVariantList& values) {
        return printedValues("VANDREPORT 1\nSort: Value\n", values);
    };
    // Numbers before texts, each in its own order: whole numbers, reals and numbers written as texts alike.
    EXPECT_EQ(printedOrder(
                  {QString("B"), QString("a"), QString("1A"), QString("10"), QString("9"), 2.5, qint64(2), QVariant()}),
              QStringList({"<null>", "2", "2.5", "9", "10", "1A", "a", "B"}));
    QVariantList values = {QString("9"), QString("10"), QString("1A"), qint64(2), QString("a")};
    // Sorting by text first gives '10', '1A', '2', '9', 'a', so next_permutation, using the same
    // comparison, walks all 120 orders of the five distinct values before it returns false.
    std::sort(values.begin(), values.end(),
              [](const QVariant& a, const QVariant& b) { return a.toString() < b.toString(); });
    do {
        // Every arrival order must print 2, 9, 10, 1A, a; ASSERT stops at the first order that
        // differs.
        ASSERT_EQ(printedOrder(values), QStringList({"2", "9", "10", "1A", "a"}));
    } while (std::next_permutation(values.begin(), values.end(),
                                   [](const QVariant& a, const QVariant& b) { return a.toString() < b.toString(); }));
}

// Groups of a field Sort orders by after another come in the order Sort gives that field: numbers by value.
TEST(ReportGroups, GroupsOfALaterSortFieldComeInTheSortsOrder)
{
    // Both columns are Binary texts, yet the groups come out 512, 1024, 2048 by value, where text
    // order would put '1024' before '2048' before '512'; within 512, the Other column puts a
    // before b.
    ReportRows rows({"Other", "Value"}, {ColumnOrder::Collation::Binary, ColumnOrder::Collation::Binary});
    for (const auto& [other, value] : {std::pair{"b", "512"}, {"a", "2048"}, {"c", "1024"}, {"a", "512"}})
        rows.appendRow({QString(other), QString(value)});
    ReportObject report(std::make_shared<const ReportDefinition>(
        CustomReport::parse("VANDREPORT 1\nGroup: Value\nSort: Other, Value\n", "Printed")));
    report.setData(std::move(rows));
    const ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    EXPECT_EQ(texts(report.rows(), layout.printedRows()),
              QList<QStringList>({{"a", "512"}, {"b", "512"}, {"c", "1024"}, {"a", "2048"}}));
}

// Rows stored in descending order of the group field, which the query does not order by, still come in
// ascending groups.
TEST(ReportGroups, GroupsNeverFollowTheOrderRowsWereStoredIn)
{
    ReportFixture fixture;
    // The fixture's own printer rows are removed, so only ZED, inserted before ALPHA, remain for
    // configuration 1.
    fixture.db.execute("DELETE FROM PrinterData");
    fixture.insert("PrinterData", {"COMPUTERNAME", "ConfID", "LocalOrRemote", "Printer Name"},
                   {{"ZED", 1, "R", "z1"}, {"ALPHA", 1, "R", "a1"}});
    const ReportCatalogue::Entry& entry = ReportCatalogue::entry(ReportCatalogue::NetPrinter);
    ReportObject report(entry.definition);
    report.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, 1), entry.order));
    ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    layout.layOutAll();
    QStringList groups;
    for (const ReportLayout::GroupEntry& group : layout.groups())
        groups << group.text;
    EXPECT_EQ(groups, QStringList({"ALPHA", "ZED"}));
}

// A Null and an empty text are two slices of the chart, each with a name of its own.
TEST(ReportGroups, ChartSlicesOfNullAndEmptyTextHaveTwoNames)
{
    // A default definition with only chartField set, naming the single column.
    ReportDefinition chart;
    chart.chartField = "Value";
    ReportRows rows({"Value"});
    for (const QVariant& value : {QVariant(), QVariant(QString("")), QVariant(QString("x")), QVariant()})
        rows.appendRow({value});
    ReportObject report(std::make_shared<const ReportDefinition>(chart));
    report.setData(std::move(rows));
    const ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), kPrinted);
    // The two Nulls make one slice named '' with count 2, the empty text its own slice named
    // '(empty)', and 'x' a third, in that order.
    EXPECT_EQ(layout.slices(), ReportLayout::Slices({{"", 2}, {"(empty)", 1}, {"x", 1}}));
}

// Grouped by the field Sort orders by, the rows keep Sort's order: numbers written as texts by value.
TEST(ReportGroups, GroupsOfTheSortFieldKeepTheSortsOrder)
{
    // With Binary collation, text order would give 1024, 2048, 512, 512; the report sorts these
    // number texts by value and keeps that order within its groups.
    EXPECT_EQ(printedValues("VANDREPORT 1\nGroup: Value\nSort: Value\n",
                            {QString("2048"), QString("512"), QString("1024"), QString("512")},
                            ColumnOrder::Collation::Binary),
              QStringList({"512", "512", "1024", "2048"}));
}

} // namespace
