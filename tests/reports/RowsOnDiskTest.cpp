#include "AppError.h"
#include "Database.h"
#include "PdfText.h"
#include "ReportCatalogue.h"
#include "ReportObject.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "RowsBudget.h"
#include "SmallFileSystem.h"
#include "TempDataFolder.h"
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Installed Software rows as its query reads them, unsorted: few programs and computers, so that many rows tie on
// both; programs that differ only in letter case (one group to NOCASE), Null and empty program names, and a long
// uninstall command among the last rows.
void storePrograms(Database& db, int count)
{
    const QVariant programs[] = {QVariant(),      QString(""),      QString("Editor"),    QString("EDITOR"),
                                 QString("Tool"), QString("tool "), QString("caf\u00e9"), QString("CAF\u00c9")};
    std::mt19937 random(11);
    Transaction transaction(db);
    Statement insert(db, QStringLiteral("INSERT INTO UninstallData VALUES (?, 1, ?, ?)"));
    for (int i = 0; i < count; ++i) {
        const auto pick = random() % (2 * std::size(programs));
        const QVariant program =
            pick < std::size(programs) ? programs[pick] : QVariant(QStringLiteral("Suite %1").arg(pick));
        // The texts stay until the row is written: the statement binds them where they are.
        const QByteArray computer = QStringLiteral("PC%1").arg(random() % 30).toUtf8();
        const QByteArray name = program.toString().toUtf8();
        const QByteArray command =
            (i == count - 10 ? QString("C:\\Program Files\\A very long folder name\\").repeated(3) + "u.exe"
                             : QStringLiteral("uninstall %1 /row %2").arg(program.toString()).arg(i))
                .toUtf8();
        insert.bindText(1, computer);
        if (program.isNull())
            insert.bindNull(2);
        else
            insert.bindText(2, name);
        insert.bindText(3, command);
        insert.runBound();
    }
    transaction.commit();
}

struct BudgetCase
{
    const char* name;
    qsizetype budget;
};

class RowsOnDiskTest : public ::testing::TestWithParam<BudgetCase>
{
protected:
    // The Installed Software report of the rows, sorted as the report sorts them, printed to a PDF.
    QString printed(const QString& name, qsizetype* rowsOnDisk = nullptr)
    {
        const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
        ReportObject report(entry.definition);
        ReportRows rows = ReportRows::fromQuery(db, ReportCatalogue::query(entry, 1));
        rows.sortBy(entry.order);
        if (rowsOnDisk)
            *rowsOnDisk = rows.isOnDisk() ? rows.rowCount() : 0;
        // The rows' file has no name: a kill at any moment leaves nothing in the data folder.
        EXPECT_EQ(data.entries(), QStringList());
        report.setData(std::move(rows));
        const QString path = folder.path(name + ".pdf");
        ReportPrinting::savePdf(report, path, QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
        return path;
    }

    TestFolder folder;
    TempDataFolder data;
    Database db;
};

// Rows beyond the memory budget are kept, sorted and merged on disk: the report prints the very pages it prints
// from rows in memory.
TEST_P(RowsOnDiskTest, PrintsTheSamePagesAsRowsInMemory)
{
    folder.createDatabase(db);
    storePrograms(db, 6000);
    const QString inMemory = printed("memory");
    qsizetype onDisk = 0;
    QString fromDisk;
    {
        const RowsBudget budget(GetParam().budget);
        fromDisk = printed("disk", &onDisk);
    }
    EXPECT_EQ(onDisk, 6000) << "the rows went beyond the budget";
    const int pages = pdfPageCount(inMemory);
    EXPECT_GT(pages, 50);
    EXPECT_EQ(pdfPageCount(fromDisk), pages);
    EXPECT_EQ(pdfText(fromDisk), pdfText(inMemory));
    EXPECT_EQ(data.entries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Reports, RowsOnDiskTest,
                         // Rows on disk as they are read, sorted in parts of the fewest rows; rows read into
                         // memory, put on disk to be sorted (a copy in order would pass the budget), in three parts.
                         ::testing::Values(BudgetCase{"ManyParts", 16 << 10}, BudgetCase{"FewParts", 600 << 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values far beyond 512 MB in all, where a 32-bit place within the rows would wrap: every value reads back whole.
TEST(RowsOnDisk, ValuesBeyondHalfAGigabyteReadBackWhole)
{
    const TempDataFolder data;
    const RowsBudget budget(1 << 20);
    ReportRows rows({"COMPUTERNAME", "Filler"});
    constexpr int kRows = 150;
    std::string filler(4 << 20, 'x');
    for (int row = 0; row < kRows; ++row) {
        const std::string name = "PC" + std::to_string(row);
        rows.appendValue({SqlValue::Kind::Text, name});
        filler.front() = filler.back() = char('A' + row % 26);
        rows.appendValue({SqlValue::Kind::Text, filler});
    }
    ASSERT_TRUE(rows.isOnDisk());
    ASSERT_GT(rows.textBytes(), qsizetype(600) << 20);
    for (int row = 0; row < kRows; ++row) {
        const SqlValue value = rows.value(row, 1);
        ASSERT_EQ(value.bytes.size(), filler.size()) << row;
        EXPECT_EQ(value.bytes.front(), char('A' + row % 26)) << row;
        EXPECT_EQ(value.bytes.back(), char('A' + row % 26)) << row;
        EXPECT_EQ(rows.value(row, 0).bytes, "PC" + std::to_string(row));
    }
}

// A disk too small for the rows beyond the budget: the report stops with a message that says which limit and why,
// and leaves nothing on that disk.
TEST(RowsOnDisk, ADiskWithoutRoomStopsWithAClearMessage)
{
    TestFolder folder;
    const SmallFileSystem disk(folder.path("data"), 256 << 10);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const TempDataFolder data(disk.path());
    Database db;
    folder.createDatabase(db);
    storePrograms(db, 20000);
    {
        const RowsBudget budget(64 << 10);
        try {
            ReportRows::fromQuery(db, ReportCatalogue::query(ReportCatalogue::entry(ReportCatalogue::Uninstall), 1));
            ADD_FAILURE() << "the rows fitted";
        } catch (const AppError& error) {
            EXPECT_TRUE(error.description().startsWith("The report holds more rows than it keeps in memory"))
                << error.description().toStdString();
            EXPECT_TRUE(error.description().contains("has no room for the rest")) << error.description().toStdString();
        }
    }
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

} // namespace

namespace {

// Megabytes of the process's resident pages that map files (its rows' among them).
double fileResidentMb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssFile:"))
            return line.mid(8).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// Rows far beyond the budget, written, sorted and read whole: the process maps about the budget of them at a time,
// the system's file cache holding the rest.
TEST(RowsOnDisk, AboutTheBudgetOfThemIsMappedAtATime)
{
    const TempDataFolder data;
    const double before = fileResidentMb();
    const RowsBudget budget(8 << 20);
    ReportRows rows({"COMPUTERNAME", "Filler"});
    const std::string filler(200, 'x');
    for (qint64 row = 0; row < 400000; ++row) {
        const std::string name = "PC" + std::to_string(row * 7919 % 400000);
        rows.appendValue({SqlValue::Kind::Text, name});
        rows.appendValue({SqlValue::Kind::Text, filler});
    }
    EXPECT_LT(fileResidentMb() - before, 24);
    rows.sortBy({"COMPUTERNAME"});
    EXPECT_LT(fileResidentMb() - before, 24);
    qsizetype bytes = 0;
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        bytes += qsizetype(rows.value(row, 1).bytes.size());
    EXPECT_EQ(bytes, qsizetype(200) * 400000);
    EXPECT_LT(fileResidentMb() - before, 24);
    EXPECT_EQ(rows.value(0, 0).bytes, "PC0");
}

} // namespace
