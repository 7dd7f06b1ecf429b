/*
 * Tests the report catalogue, the row reader and field binding against an SQLite database from
 * ReportFixture. A parameterised suite runs every catalogue entry's query for configurations 0 and
 * 1 on one shared fixture and checks the row count, that each field and layout column of the
 * definition is fed by a column, and the text of one field in the first row. The other tests check
 * the catalogue table and its SQL, that reading refuses writing statements and restores the
 * connection's page cache, how each SQLite kind of value is held, that sorting in memory matches
 * ORDER BY, and how fields bind to columns by name and then by position.
 */
#include "AppError.h"
#include "FieldBinding.h"
#include "QtPrinters.h"
#include "ReportCatalogue.h"
#include "ReportFixture.h"
#include "ReportObject.h"
#include "ReportRows.h"

#include <gtest/gtest.h>

namespace {

// One catalogue entry to check; each is run once for every configuration number given to the
// suite.
struct CatalogueCase
{
    ReportCatalogue::Id id;
    const char* name;
    int rows;          // rows in either configuration
    const char* field; // a field of the first row ...
    // For configuration 1, "52428%c" is expected as "524281"; "Microsoft Office 97*" accepts any
    // text that starts with "Microsoft Office 97".
    const char* value; // ... and its text; "%c" stands for the configuration, "*" ends a prefix
};

// The name of each case goes into the generated test name, so it must be a valid identifier and
// unique.
const CatalogueCase kCases[] = {
    {ReportCatalogue::BasicUser, "BasicUser", 2, "COMPUTERNAME", "PC1"},
    {ReportCatalogue::DetailUser, "DetailUser", 2, "Surname", "Adams"},
    {ReportCatalogue::Logon, "Logon", 2, "COMPUTERNAME", "PC2"},
    {ReportCatalogue::RAM, "RAM", 2, "RAM", "52428%c"},
    {ReportCatalogue::FixedDrive, "FixedDrive", 2, "Drive Type", "NTFS"},
    {ReportCatalogue::CPU, "CPU", 3, "CPU DLL Description", "Pentium %c"},
    {ReportCatalogue::Office, "Office", 2, "OfficeVersion", "Microsoft Office 97*"},
    {ReportCatalogue::OS, "OS", 2, "OS Name Reg", "Reg %c"},
    {ReportCatalogue::Uninstall, "Uninstall", 3, "Program Name", "Editor %c"},
    {ReportCatalogue::ODBC, "ODBC", 1, "Driver Version", "1.%c"},
    {ReportCatalogue::DeviceConflict, "DeviceConflict", 1, "Device Name", "Dev4"},
    {ReportCatalogue::ChartUserOS, "ChartUserOS", 2, "OS Name Reg", "API %c"},
    {ReportCatalogue::NetPrinter, "NetPrinter", 1, "Printer Name", "Remote %c"},
    {ReportCatalogue::NetDrive, "NetDrive", 1, "Drive Mapping", "\\\\srv\\share%c"},
    {ReportCatalogue::NetProtocol, "NetProtocol", 1, "Protocol IP", "10.0.0.%c"},
};

// The parameter pairs a case with a configuration number, 0 or 1.
class CatalogueQuery : public ::testing::TestWithParam<std::tuple<CatalogueCase, int>>
{
protected:
    // One database for the whole table: the queries only read.
    static void SetUpTestSuite() { shared = new ReportFixture; }
    static void TearDownTestSuite()
    {
        // The pointer is reset so nothing can reach the deleted fixture after the suite ends.
        delete shared;
        shared = nullptr;
    }
    static ReportFixture* shared;
    // Bound when each test object is built, which comes after SetUpTestSuite, so shared is not
    // null here.
    ReportFixture& fixture = *shared;
};
ReportFixture* CatalogueQuery::shared = nullptr;

TEST_P(CatalogueQuery, RunsOnSQLiteAndFillsTheDefinitionsFields)
{
    const auto& [c, conf] = GetParam();
    const ReportCatalogue::Entry& entry = ReportCatalogue::entry(c.id);
    ReportObject report(entry.definition);
    // Passing entry.order makes the rows sorted in memory by the entry's order columns, as the
    // sorting tests below check.
    report.setData(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, conf), entry.order));

    ASSERT_EQ(report.rows().rowCount(), c.rows);
    // A negative columnOf means no query column feeds that name, both for the definition's fields
    // and for its layout columns.
    for (const ReportField& field : entry.definition->fields)
        EXPECT_GE(report.columnOf(field.name), 0) << field.name.toStdString() << " is fed by no column";
    for (const ReportColumn& column : entry.definition->columns)
        EXPECT_GE(report.columnOf(column.field), 0) << column.field.toStdString() << " is fed by no column";

    // "%c" is replaced by the configuration number written in decimal.
    QString expected = QString::fromLatin1(c.value).replace("%c", QString::number(conf));
    const QString actual = report.text(0, QString::fromLatin1(c.field));
    // A trailing '*' marks a prefix: chopped(1) drops it and only the start of the text is
    // compared.
    if (expected.endsWith('*'))
        EXPECT_TRUE(actual.startsWith(expected.chopped(1))) << actual.toStdString();
    else
        EXPECT_EQ(actual, expected);
}

// Combine gives 15 cases times 2 configurations, 30 tests, named for example "RAM_Conf1".
INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueQuery,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_Conf" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(Catalogue, HasTheFifteenReportsWithTheirMenuItemsAndCaptions)
{
    const auto& entries = ReportCatalogue::entries();
    // Each entry's id equals its index, so an Id can index the table directly.
    ASSERT_EQ(entries.size(), size_t(ReportCatalogue::Count));
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].id, ReportCatalogue::Id(i));
    EXPECT_EQ(ReportCatalogue::entry(ReportCatalogue::Uninstall).caption, "Installed Software");
    EXPECT_EQ(ReportCatalogue::entry(ReportCatalogue::Uninstall).definition->name, "CRPUninstall");
    EXPECT_EQ(ReportCatalogue::entry(ReportCatalogue::ChartUserOS).menuItem, "mnuRepUserAgainsOS");
    EXPECT_FALSE(ReportCatalogue::entry(ReportCatalogue::DeviceConflict).displayGroupTree);
    EXPECT_TRUE(ReportCatalogue::entry(ReportCatalogue::NetProtocol).displayGroupTree);
}

TEST(Catalogue, ConfigurationIsWrittenAsANumber)
{
    const QString sql = ReportCatalogue::query(ReportCatalogue::entry(ReportCatalogue::OS), 0);
    // The configuration is written into the SQL as a bare number, and the order columns appear in
    // brackets.
    EXPECT_EQ(sql, "SELECT * FROM OS WHERE ConfID=0 ORDER BY [OS Name Reg],[COMPUTERNAME]");
    // BasicUser's query comes out the same for both configurations.
    EXPECT_EQ(ReportCatalogue::query(ReportCatalogue::entry(ReportCatalogue::BasicUser), 0),
              ReportCatalogue::query(ReportCatalogue::entry(ReportCatalogue::BasicUser), 1));
}

TEST(ReportRowsTest, RefusesAStatementThatWouldWrite)
{
    ReportFixture fixture;
    // Each statement must throw AppError; ADD_FAILURE is reached only when one runs without
    // throwing.
    for (const char* sql : {"DELETE FROM Net", "UPDATE Net SET COMPUTERNAME = 'X'", "DROP TABLE Net"}) {
        try {
            ReportRows::fromQuery(fixture.db, sql);
            ADD_FAILURE() << sql << " ran";
        } catch (const AppError&) {
        }
    }
    // The Net table still holding its two rows shows that none of the statements changed it.
    EXPECT_EQ(fixture.db.scalar("SELECT COUNT(*) FROM Net").toInt(), 2);
}

// A report reads its rows with a small page cache; the connection keeps its own for what comes after, also
// when the query fails while its rows are read.
TEST(ReportRowsTest, ReadingLeavesTheConnectionsPageCacheAsItWas)
{
    ReportFixture fixture;
    const QVariant pages = fixture.db.scalar("PRAGMA cache_size");
    ReportRows::fromQuery(fixture.db, "SELECT * FROM Net");
    EXPECT_EQ(fixture.db.scalar("PRAGMA cache_size"), pages);
    // abs of the smallest 64-bit integer overflows, so SQLite fails while the row is read, not
    // while the statement is prepared; the cache size must be restored on that path too.
    EXPECT_THROW(ReportRows::fromQuery(fixture.db, "SELECT abs(-9223372036854775807 - 1) FROM Net"), AppError);
    EXPECT_EQ(fixture.db.scalar("PRAGMA cache_size"), pages);
}

TEST(ReportRowsTest, KeepsNullsAndTextsApart)
{
    ReportRows rows({"a", "b"});
    // QVariant() is stored as Null and "" as an empty text, and the two are kept apart.
    rows.appendRow({QVariant(), ""});
    rows.appendRow({"x", 2.0});
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_TRUE(rows.isNull(0, 0));
    EXPECT_FALSE(rows.isNull(0, 1));
    EXPECT_EQ(rows.text(0, 1), "");
    EXPECT_EQ(rows.text(1, 0), "x");
    // A real 2.0 is shown as "2", without a fractional part.
    EXPECT_EQ(rows.text(1, 1), "2");
}

// Each value of a query's row as SQLite holds it: its kind, and its digits, number, text or bytes whole.
TEST(ReportRowsTest, ReadsEveryKindOfValueAsSQLiteHoldsIt)
{
    ReportFixture fixture;
    // One row with a value of each SQLite kind, including the smallest integer, texts and blobs
    // with zero bytes inside them, and empty texts and blobs.
    const ReportRows rows = ReportRows::fromQuery(
        fixture.db, "SELECT NULL, -9223372036854775807 - 1, 0, -2.5, '', 'a' || char(0) || '\u00e9', X'00FF', "
                    "X'', zeroblob(3)");
    ASSERT_EQ(rows.rowCount(), 1);
    // A real is expected as the raw bytes of the double in memory order, not as digits.
    const double real = -2.5;
    using Kind = SqlValue::Kind;
    const std::pair<Kind, std::string_view> expected[] = {
        {Kind::Null, ""},
        {Kind::Integer, "-9223372036854775808"},
        {Kind::Integer, "0"},
        {Kind::Real, std::string_view(reinterpret_cast<const char*>(&real), sizeof real)},
        {Kind::Text, ""},
        {Kind::Text, std::string_view("a\0\xc3\xa9", 4)},
        {Kind::Blob, std::string_view("\0\xff", 2)},
        {Kind::Blob, ""},
        {Kind::Blob, std::string_view("\0\0\0", 3)}};
    // Nine columns, one for each expected pair.
    ASSERT_EQ(rows.columnCount(), int(std::size(expected)));
    for (int column = 0; column < rows.columnCount(); ++column) {
        const SqlValue value = rows.value(0, column);
        EXPECT_EQ(value.kind, expected[column].first) << column;
        EXPECT_EQ(value.bytes, expected[column].second) << column;
    }
}

// A yes/no column's values are laid out as they show, "True" or "False", whatever they hold.
TEST(ReportRowsTest, AYesNoValueIsMeasuredAsItShows)
{
    ReportFixture fixture;
    // A BOOLEAN column holding a text, an integer and another text, to show that the displayed
    // word is what gets measured.
    fixture.db.execute("CREATE TEMP TABLE Flags (Ok BOOLEAN)");
    fixture.db.execute("INSERT INTO Flags VALUES ('yes'), (1), ('True')");
    const ReportRows rows = ReportRows::fromQuery(fixture.db, "SELECT Ok FROM Flags");
    ASSERT_EQ(rows.rowCount(), 3);
    const char* shown[] = {"False", "True", "True"};
    for (qsizetype row = 0; row < 3; ++row) {
        // A null plainUtf8 means the cell has no plain UTF-8 form, so its shown text has to be
        // built, here "False" or "True".
        EXPECT_TRUE(rows.plainUtf8(row, 0).data() == nullptr) << row;
        EXPECT_EQ(rows.text(row, 0), shown[row]) << row;
    }
}

// Every cell, Null flag and the row order of two row sets.
void expectSameRows(const ReportRows& actual, const ReportRows& expected)
{
    // ASSERT in a helper only leaves the helper; the calling test goes on with its next order.
    ASSERT_EQ(actual.columns(), expected.columns());
    ASSERT_EQ(actual.rowCount(), expected.rowCount());
    for (qsizetype row = 0; row < expected.rowCount(); ++row) {
        for (int column = 0; column < expected.columnCount(); ++column) {
            ASSERT_EQ(actual.isNull(row, column), expected.isNull(row, column)) << row << ", " << column;
            ASSERT_EQ(actual.text(row, column), expected.text(row, column)) << row << ", " << column;
        }
    }
}

TEST(ReportRowsTest, SortsInMemoryAsOrderByDoes)
{
    ReportFixture fixture;
    // Columns without a type keep every kind of value; each compares with its own collation.
    fixture.db.execute("CREATE TABLE T (Id INTEGER, Folded COLLATE NOCASE, Exact, Trimmed COLLATE RTRIM, "
                       "Name VARCHAR(20) COLLATE NOCASE)");
    // Nulls, texts that differ only in case, in trailing spaces or in accents, integers, reals,
    // numeric texts and blobs, so every collation and every ordering between kinds is exercised.
    const QVariantList values = {QVariant(),
                                 "",
                                 "abc",
                                 "ABC",
                                 "Abc",
                                 "abd",
                                 "ab",
                                 "a",
                                 "a ",
                                 "a  ",
                                 "\u00e9",
                                 "\u00c9",
                                 "e",
                                 "E",
                                 "z",
                                 "_",
                                 2,
                                 10,
                                 -1,
                                 1.5,
                                 2.0,
                                 1e300,
                                 "10",
                                 "2",
                                 QByteArray("\x01"),
                                 QByteArray("b"),
                                 QByteArray()};
    // With n = 27, the multipliers 7, 5, 11 and 13 share no factor with 27, so across 81 rows each
    // column holds every value exactly three times.
    const qsizetype n = values.size();
    // Each value several times in each column, so rows tie and only their order tells them apart.
    for (qsizetype i = 0; i < 3 * n; ++i)
        fixture.db.execute(
            "INSERT INTO T VALUES (?, ?, ?, ?, ?)",
            {i, values[(i * 7) % n], values[(i * 5 + 3) % n], values[(i * 11 + 1) % n], values[(i * 13 + 2) % n]});
    // "[name]" is bracketed and lower case, so order names must match columns ignoring case and
    // brackets; the last order sorts on three keys.
    const QList<QStringList> orders = {{"Folded"}, {"Exact"},           {"Trimmed"},
                                       {"Name"},   {"[name]", "Exact"}, {"Trimmed", "Folded", "Exact"}};
    for (const QStringList& order : orders) {
        SCOPED_TRACE(order.join(", ").toStdString());
        QStringList terms;
        // Names get brackets unless they already have them, so "Folded" becomes "[Folded]" in the
        // ORDER BY.
        for (const QString& column : order)
            terms << (column.startsWith('[') ? column : '[' + column + ']');
        // The Id column differs on every row, so tied rows must also come out in the same order as
        // the ORDER BY result.
        expectSameRows(ReportRows::fromQuery(fixture.db, "SELECT * FROM T", order),
                       ReportRows::fromQuery(fixture.db, "SELECT * FROM T ORDER BY " + terms.join(", ")));
    }
    // An order column that the query does not return throws AppError.
    EXPECT_THROW(ReportRows::fromQuery(fixture.db, "SELECT * FROM T", {"Missing"}), AppError);
}

TEST(ReportRowsTest, InstalledSoftwareHasTheRowsOfItsSortedQuery)
{
    ReportFixture fixture;
    // Names that differ only in case, a Null name and an accented name, all under configuration 1.
    fixture.insert("UninstallData", {"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String"},
                   {{"pc2", 1, "editor 1", "second.exe"},
                    {"PC2", 1, "Editor 1", "first.exe"},
                    {"PC3", 1, QVariant(), "none.exe"},
                    {"PC1", 1, "\u00c9diteur", "accent.exe"},
                    {"PC1", 1, "Zip", "zip.exe"}});
    const ReportCatalogue::Entry& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    // The entry's in-memory order must give the same rows as ordering by [Program Name] and then
    // COMPUTERNAME in SQL.
    for (int conf : {0, 1})
        expectSameRows(ReportRows::fromQuery(fixture.db, ReportCatalogue::query(entry, conf), entry.order),
                       ReportRows::fromQuery(fixture.db, QStringLiteral("SELECT * FROM UninstallData WHERE ConfID = "
                                                                        "%1 ORDER BY [Program Name], COMPUTERNAME")
                                                             .arg(conf)));
}

struct BindingCase
{
    const char* name;
    QStringList fields;
    QStringList columns;
    // For each field, the index of the column bound to it, or -1 when none is.
    std::vector<int> expected;
};

class Binding : public ::testing::TestWithParam<BindingCase>
{
};

TEST_P(Binding, ByNameThenByPosition)
{
    std::vector<ReportField> fields;
    for (const QString& name : GetParam().fields)
        fields.push_back({name});
    EXPECT_EQ(bindFields(fields, GetParam().columns), GetParam().expected);
}

// In PositionWhereTheNameIsMissing, "OS Name Reg" has no matching column, so it takes column 1 by
// position; in PositionNotTakenFromAFieldBoundByName, "Other" would take column 0, but "A" already
// has it by name, so "Other" gets -1.
INSTANTIATE_TEST_SUITE_P(
    Fields, Binding,
    ::testing::Values(
        BindingCase{"SameNames", {"A", "B"}, {"A", "B"}, {0, 1}},
        BindingCase{"NameIgnoresCaseAndBrackets", {"Drive Filesystem", "x"}, {"x", "[Drive FileSystem]"}, {1, 0}},
        BindingCase{
            "PositionWhereTheNameIsMissing", {"COMPUTERNAME", "OS Name Reg"}, {"COMPUTERNAME", "OS Name API"}, {0, 1}},
        BindingCase{"PositionNotTakenFromAFieldBoundByName", {"Other", "A"}, {"A", "B"}, {-1, 0}},
        BindingCase{"MissingField", {"A", "B", "C"}, {"A", "B"}, {0, 1, -1}},
        BindingCase{"ExtraColumnLeftForTheLayout", {"A"}, {"A", "OfficeVersion"}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
