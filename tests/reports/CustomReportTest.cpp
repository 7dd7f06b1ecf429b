/*
 * Tests custom reports from their files to the report window. It covers parseReportSet reading
 * .RNI settings (Name, GroupTree, SQL), the file helpers, and CustomReport::parse reading the
 * VANDREPORT text layout. It also covers the limits ReportRows::fromOutsideQuery puts on SQL and
 * the frmCustomReports dialog that opens a chosen report in frmAllReports. Dialog tests pick a
 * report in lstReports and press command 0. They then check message boxes, the report window, PDF
 * text, time, and resident memory, with EscOnWaitWindow pressing Esc on the wait window when a
 * query or layout must be stopped.
 */
#include "CustomReport.h"
#include "../browser/BrowserFixture.h"
#include "AppError.h"
#include "ConsoleSettings.h"
#include "EscOnWaitWindow.h"
#include "FakePrinters.h"
#include "PdfText.h"
#include "ReportCommands.h"
#include "ReportFixture.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "TempDataFolder.h"
#include "Workspace.h"
#include "frmAllReports.h"
#include "frmCustomReports.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTreeView>
#include <optional>

namespace {

// When ok is false the parse must fail and the remaining fields are not checked; name becomes the
// test's name suffix.
struct RniCase
{
    const char* name;
    const char* text;
    bool ok;
    const char* caption;
    int groupTree;
    const char* sql;
};

class RniParse : public ::testing::TestWithParam<RniCase>
{
};

TEST_P(RniParse, ReadsTheThreeKeysInOrder)
{
    const RniCase& c = GetParam();
    QString caption, sql;
    // group is 16-bit, so GroupTree values that round outside -32768..32767 must make the parse
    // fail.
    int16_t group = 0;
    ASSERT_EQ(parseReportSet(QString::fromUtf8(c.text), caption, sql, group), c.ok);
    if (!c.ok)
        return;
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(group, c.groupTree);
    EXPECT_EQ(sql, QString::fromUtf8(c.sql));
}

// The keys must appear in this order and case, each value runs to the next bar, and the closing
// bar after SQL is required. GroupTree takes its leading number and rounds half to even: 0.5 gives
// 0, 1.5 gives 2, -2.5 gives -2. -32768.5 still fits, while 32767.5 rounds to 32768 and fails.
INSTANTIATE_TEST_SUITE_P(
    CustomReport, RniParse,
    ::testing::Values(RniCase{"Minimal", "|Name=Sales|GroupTree=1|SQL=SELECT 1|", true, "Sales", 1, "SELECT 1"},
                      RniCase{"EmptyCaptionLineBreakAndTextAround", "junk|Name=|GroupTree=0|SQL=SELECT\r\n1|trailer",
                              true, "", 0, "SELECT\r\n1"},
                      RniCase{"TextBetweenKeys", "|Name=A|x|GroupTree=1|SQL=s|", true, "A", 1, "s"},
                      RniCase{"BarEndingAValueStartsTheNextKey", "|Name=A|GroupTree=2|SQL=q|", true, "A", 2, "q"},
                      RniCase{"HalfRoundsToEvenDown", "|Name=A|GroupTree=0.5|SQL=q|", true, "A", 0, "q"},
                      RniCase{"HalfRoundsToEvenUp", "|Name=A|GroupTree=1.5|SQL=q|", true, "A", 2, "q"},
                      RniCase{"NegativeHalf", "|Name=A|GroupTree= -2.5|SQL=q|", true, "A", -2, "q"},
                      RniCase{"Exponent", "|Name=A|GroupTree=1e3|SQL=q|", true, "A", 1000, "q"},
                      RniCase{"NoNumberGivesZero", "|Name=A|GroupTree=abc|SQL=q|", true, "A", 0, "q"},
                      RniCase{"LeadingNumberOnly", "|Name=A|GroupTree=1 0|SQL=q|", true, "A", 1, "q"},
                      RniCase{"LowestFits", "|Name=A|GroupTree=-32768.5|SQL=q|", true, "A", -32768, "q"},
                      RniCase{"OverflowFails", "|Name=A|GroupTree=40000|SQL=q|", false, "", 0, ""},
                      RniCase{"RoundsOverTheTopFails", "|Name=A|GroupTree=32767.5|SQL=q|", false, "", 0, ""},
                      RniCase{"KeyInOtherCaseFails", "|name=A|GroupTree=1|SQL=q|", false, "", 0, ""},
                      RniCase{"KeysInOtherOrderFail", "|SQL=q|Name=A|GroupTree=1|", false, "", 0, ""},
                      RniCase{"MissingClosingBarFails", "|Name=A|GroupTree=1|SQL=q", false, "", 0, ""},
                      RniCase{"MissingKeyFails", "|Name=A|SQL=q|", false, "", 0, ""},
                      RniCase{"EmptyQuery", "|Name=A|GroupTree=0|SQL=|", true, "A", 0, ""}),
    [](const ::testing::TestParamInfo<RniCase>& info) { return std::string(info.param.name); });

TEST(CustomReportFiles, ChangeFileExtensionReplacesOnlyAfterTheLastDot)
{
    // Only the text after the last dot is replaced, so an earlier dot in the base name stays; a
    // name with no dot gets the extension appended.
    EXPECT_EQ(ChangeFileExtension("Sales.2024.RPT", ".RNI"), "Sales.2024.RNI");
    EXPECT_EQ(ChangeFileExtension("NoExt", ".RNI"), "NoExt.RNI");
    EXPECT_EQ(ChangeFileExtension("/p/a.RPT", ".RNI"), "/p/a.RNI");
}

TEST(CustomReportFiles, ListsReportsWithSettingsAndOnlyPlainNames)
{
    TestFolder folder;
    for (const char* name : {"a.RPT", "a.RNI", "b.rpt", "b.rni", "c.RPT", "x..RPT", "x..RNI"})
        folder.write(name, "x");
    // d.RPT is a folder, so having a d.RNI beside it does not make it a report.
    folder.write("d.RPT/inner.RPT", "a folder named like a report");
    folder.write("d.RNI", "x");
    // Extensions match in any case, and the list comes back as a.RPT, b.rpt.
    EXPECT_EQ(CustomReport::availableReports(folder.path()), QStringList({"a.RPT", "b.rpt"}));
    EXPECT_TRUE(FileExists(folder.path("a.RPT")));
    EXPECT_FALSE(FileExists(folder.path("missing.RPT")));
}

TEST(CustomReportFiles, ReportFileFormatReadsEveryKeyAndNamesAFaultyLine)
{
    // The first line is the VANDREPORT header; comment and blank lines are skipped, and key names
    // match in any case (pageheader, PageFooter). A column is field | header | width, optionally
    // followed by a format and an alignment.
    const ReportDefinition d = CustomReport::parse("VANDREPORT 1\n# comment\n\nTitle: T\npageheader: H\nPageFooter: F\n"
                                                   "Landscape: yes\nGroup: G\nSort: A, B\n"
                                                   "Column: A | First | 2\nColumn: B | Second | 1.5 | mb-kb | right\n",
                                                   "Caption");
    EXPECT_EQ(d.title, "T");
    EXPECT_EQ(d.pageHeader, "H");
    EXPECT_EQ(d.pageFooter, "F");
    EXPECT_TRUE(d.landscape);
    EXPECT_EQ(d.groupField, "G");
    EXPECT_EQ(d.sortFields, std::vector<QString>({"A", "B"}));
    ASSERT_EQ(d.columns.size(), 2u);
    EXPECT_EQ(d.columns[1].header, "Second");
    EXPECT_EQ(d.columns[1].width, 1.5);
    EXPECT_EQ(d.columns[1].format, CellFormat::MegabytesKb);
    EXPECT_EQ(d.columns[1].align, Qt::AlignRight);
    // Without a Title line, the caption passed in becomes the title.
    EXPECT_EQ(CustomReport::parse("VANDREPORT 1\n", "Caption").title, "Caption");

    // Each bad text has its fault on the second line, after the header: an unknown key, too few
    // column parts, a width or format that does not parse, a yes/no that is neither, and a line
    // without a key.
    for (const char* bad :
         {"VANDREPORT 1\nColour: red\n", "VANDREPORT 1\nColumn: A | B\n", "VANDREPORT 1\nColumn: A | B | wide\n",
          "VANDREPORT 1\nColumn: A | B | 1 | hex\n", "VANDREPORT 1\nLandscape: maybe\n", "VANDREPORT 1\njust text\n"}) {
        try {
            CustomReport::parse(bad, "C");
            ADD_FAILURE() << bad;
        } catch (const AppError& error) {
            // The AppError must name the line number so the report's author can find it.
            EXPECT_TRUE(error.description().contains("line 2")) << error.description().toStdString();
        }
    }
}

class OutsideQueryTest : public ::testing::Test
{
protected:
    // Counted through the fixture's own connection, so it shows whether a refused statement
    // changed anything.
    qint64 netRows() { return fixture.db.scalar("SELECT count(*) FROM Net").toLongLong(); }
    TempDataFolder data;
    ReportFixture fixture;
};

TEST_F(OutsideQueryTest, RefusesWritesSecondStatementsAndAttach)
{
    const QString attached = fixture.folder.path("other.db");
    // Each refused statement is paired with the text its error must contain; a second statement is
    // refused even after an empty statement or a comment.
    const std::pair<const char*, const char*> refused[] = {
        {"DELETE FROM Net", "only read"},
        {"SELECT 1; DELETE FROM Net", "one SQL statement"},
        {"SELECT 1;; DELETE FROM Net", "one SQL statement"},
        {"SELECT 1 /* c */ ; SELECT 2", "one SQL statement"},
        {"CREATE TABLE x (a)", "only read"},
    };
    for (const auto& [sql, why] : refused) {
        try {
            ReportRows::fromOutsideQuery(fixture.path, sql);
            ADD_FAILURE() << sql;
        } catch (const AppError& error) {
            EXPECT_TRUE(error.description().contains(why)) << sql << ": " << error.description().toStdString();
        }
    }
    try {
        ReportRows::fromOutsideQuery(fixture.path, "ATTACH DATABASE '" + attached + "' AS o");
        ADD_FAILURE() << "ATTACH";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.description().contains("attach")) << error.description().toStdString();
    }
    // The ATTACH must be refused before it runs, or the named database file would exist now.
    EXPECT_FALSE(QFile::exists(attached));
    EXPECT_EQ(netRows(), 2);

    // A trailing semicolon followed by a comment is still one statement, and an empty query gives
    // no rows.
    EXPECT_EQ(ReportRows::fromOutsideQuery(fixture.path, "SELECT * FROM Net; -- done\n").rowCount(), 2);
    EXPECT_EQ(ReportRows::fromOutsideQuery(fixture.path, "").rowCount(), 0);
}

// In a folder others may write to, a journal left beside the database is not the query's business: it
// reads the database as the session sees it, sorts in its temporary files, and leaves the journal be.
TEST_F(OutsideQueryTest, ReadsTheDatabaseWithoutWhatOthersLeftBesideIt)
{
    const QString shared = fixture.folder.path("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)));
    const QString path = shared + "/inventory.mdb";
    // The query reads a copy in the shared folder, beside which a junk journal of 4096 bytes is
    // written.
    ASSERT_TRUE(QFile::copy(fixture.path, path));
    const QByteArray journal(4096, 'j');
    fixture.folder.write("shared/inventory.mdb-journal", journal);
    const ReportRows rows = ReportRows::fromOutsideQuery(path, "SELECT COMPUTERNAME FROM Net ORDER BY 1 DESC");
    // Both rows are read despite the journal, and the byte-for-byte comparison shows the journal
    // was neither removed nor changed.
    EXPECT_EQ(rows.rowCount(), 2);
    QFile left(path + "-journal");
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), journal);
}

class CustomReportsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui.clear();
        ASSERT_TRUE(session.CheckDatabase(fixture.path));
    }
    // Report windows are closed after each test so reportWindow in the next test finds only its
    // own window.
    void TearDown() override { frmAllReports::UnloadAll(); }
    static frmAllReports* reportWindow()
    {
        // Events are processed first so a report window opened through the event queue exists,
        // then pending deletes run so a closed window is not returned.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmAllReports")
                return static_cast<frmAllReports*>(w);
        return nullptr;
    }
    void choose(frmCustomReports& dialog, const QString& name)
    {
        QListWidget* list = dialog.findChild<QListWidget*>("lstReports");
        const auto items = list->findItems(name, Qt::MatchExactly);
        // ASSERT returns only from this helper; the test goes on, but the failure is recorded.
        ASSERT_EQ(items.size(), 1);
        list->setCurrentItem(items.front());
        // Command 0 opens the current item; the tests expect either a report window or a message
        // box from it.
        dialog.btnCommand_Click(0);
    }

    ScriptedUi& ui = ScriptedUi::instance();
    TempDataFolder data;
    ReportFixture fixture;
    // The folder the dialog lists reports from; each test writes its own .RPT and .RNI pairs here.
    TestFolder program;
    RecordingMainWindow main;
    DbSession session{main, main, main, nullptr, fixture.folder.path()};
    ReportPrinting printing{std::make_unique<FakePrinters>()};
};

TEST_F(CustomReportsDialogTest, EachFailingStepHasItsMessage)
{
    program.write("gone.RPT", "x");
    program.write("gone.RNI", "|Name=A|GroupTree=0|SQL=SELECT 1|");
    program.write("nosettings.RPT", "x");
    program.write("nosettings.RNI", "x");
    program.write("bad.RPT", "x");
    program.write("bad.RNI", "|Name=A|SQL=SELECT 1|");
    frmCustomReports dialog(session.connection(), printing, program.path());
    EXPECT_EQ(dialog.windowTitle(), "Custom Reports Available");
    // The files are removed after the dialog has listed them, so each choice below reaches its own
    // failing step.
    QFile::remove(program.path("gone.RPT"));
    QFile::remove(program.path("nosettings.RNI"));
    choose(dialog, "gone.RPT");
    choose(dialog, "nosettings.RPT");
    choose(dialog, "bad.RPT");
    ASSERT_EQ(ui.boxes().size(), 3);
    EXPECT_EQ(ui.boxes()[0].text, "The report was not found! Please select another.");
    EXPECT_EQ(ui.boxes()[0].title, "Report Not Found");
    EXPECT_EQ(ui.boxes()[1].text, "The report's setting file was not found!");
    EXPECT_EQ(ui.boxes()[1].title, "No Settings!");
    EXPECT_EQ(ui.boxes()[2].text, "An error occured opening and reading the report setting file!");
    EXPECT_EQ(ui.boxes()[2].title, "Error in Setting file");
    // All three boxes carry Ui::Question, and none of the choices opens a report window.
    for (const auto& box : ui.boxes())
        EXPECT_EQ(box.flags, Ui::Question);
    EXPECT_FALSE(reportWindow());
}

TEST_F(CustomReportsDialogTest, ARefusedQueryIsExplainedAndChangesNothing)
{
    program.write("wipe.RPT", "VANDREPORT 1\n");
    program.write("wipe.RNI", "|Name=Wipe|GroupTree=0|SQL=DELETE FROM Net|");
    frmCustomReports dialog(session.connection(), printing, program.path());
    choose(dialog, "wipe.RPT");
    // Called for its event processing, so an error raised while the report opens is recorded
    // before the boxes are checked.
    reportWindow();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.startsWith("There was an ERROR while loading the Report"));
    EXPECT_TRUE(ui.boxes()[0].text.contains("only read"));
    // DELETE is refused before it runs, so Net keeps its two rows.
    EXPECT_EQ(fixture.db.scalar("SELECT count(*) FROM Net").toInt(), 2);
    EXPECT_FALSE(ui.busy());
}

TEST_F(CustomReportsDialogTest, AnOldBinaryReportFileShowsItsRowsAsAPlainTableWithANotice)
{
    // An .RPT that is not the text format: the rows of the .RNI query are shown as a plain table
    // with a notice.
    program.write("old.RPT", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0binary", 16));
    program.write("old.RNI", "|Name=Old one|GroupTree=1|SQL=SELECT COMPUTERNAME, [Logon User Name] FROM Net|");
    frmCustomReports dialog(session.connection(), printing, program.path());
    choose(dialog, "old.RPT");
    frmAllReports* window = reportWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Old one");
    EXPECT_TRUE(window->isModal());
    EXPECT_TRUE(window->findChild<QLabel*>("lblNotice")->isVisibleTo(window));
    ASSERT_TRUE(window->viewer()->reportLayout());
    // With no layout from the file, the two query columns become the report's columns and each of
    // the two Net rows becomes a record.
    EXPECT_EQ(window->Report->columns().size(), 2u);
    EXPECT_EQ(window->viewer()->reportLayout()->recordCount(), 2);
    // The wait window stood only while the query ran.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "frmCompiling");
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(CustomReportsDialogTest, TheGroupTreeShowsOnlyWithGroupsToList)
{
    const struct
    {
        const char* report;
        bool shown;
    } cases[] = {{"VANDREPORT 1\n", false}, {"VANDREPORT 1\nGroup: COMPUTERNAME\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        program.write("tree.RPT", c.report);
        program.write("tree.RNI", "|Name=Tree|GroupTree=1|SQL=SELECT COMPUTERNAME, [Logon User Name] FROM Net|");
        frmCustomReports dialog(session.connection(), printing, program.path());
        choose(dialog, "tree.RPT");
        frmAllReports* window = reportWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->findChild<QTreeView*>("tvGroupTree")->isVisibleTo(window), c.shown);
        // The window is closed within the loop so the next pass finds the new window.
        frmAllReports::UnloadAll();
    }
}

TEST_F(CustomReportsDialogTest, TheShippedExampleRendersToPdf)
{
    // The example report files are copied from the application's directory, so this test needs
    // them installed beside the test binary.
    const QString shipped = QCoreApplication::applicationDirPath();
    for (const char* name : {"MemoryByCPU.RPT", "MemoryByCPU.RNI"})
        ASSERT_TRUE(QFile::copy(shipped + "/" + name, program.path(name))) << name;
    frmCustomReports dialog(session.connection(), printing, program.path());
    choose(dialog, "MemoryByCPU.RPT");
    frmAllReports* window = reportWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Memory by processor");
    EXPECT_FALSE(window->findChild<QLabel*>("lblNotice")->isVisibleTo(window));
    EXPECT_TRUE(window->findChild<QTreeView*>("tvGroupTree")->isVisibleTo(window));
    const QString pdf = program.path("custom.pdf");
    // A fixed timestamp is passed so the PDF content does not depend on the clock.
    ReportPrinting::savePdf(*window->Report, pdf, QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    const QString text = pdfText(pdf);
    for (const char* expected : {"Memory by processor", "every computer", "Custom report example", "Pentium 1", "PC1",
                                 "PC2", "GHOST", "RAM (MB)", "512"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    // Sorted by memory: GHOST (1 KB) before PC2 (256 MB) before PC1 (512 MB).
    EXPECT_LT(text.indexOf("GHOST"), text.indexOf("PC2"));
    EXPECT_LT(text.indexOf("PC2"), text.indexOf("PC1"));
    EXPECT_TRUE(ui.boxes().isEmpty());
}

// A count over rows without end: the query never yields a row.
const char* const kEndlessCount =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) AS COMPUTERNAME FROM c";

TEST_F(CustomReportsDialogTest, EscOnTheWaitWindowStopsAQueryWithoutEnd)
{
    program.write("endless.RPT", "VANDREPORT 1\n");
    program.write("endless.RNI", QByteArray("|Name=Endless|GroupTree=0|SQL=") + kEndlessCount + "|");
    frmCustomReports dialog(session.connection(), printing, program.path());
    // Created before choose so it is watching when the wait window appears.
    EscOnWaitWindow person;
    choose(dialog, "endless.RPT");
    EXPECT_FALSE(reportWindow());
    // The stopped query opens no window and gives one Information box instead of an error.
    EXPECT_TRUE(person.pressed());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "The report was stopped.");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Information);
    // While the query ran nothing but the wait window took input; afterwards every window does again.
    EXPECT_EQ(person.typed(), "");
    person.type('y');
    EXPECT_EQ(person.typed(), "y");
    EXPECT_FALSE(ui.busy());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "frmCompiling");
}

TEST_F(CustomReportsDialogTest, AQueryOfRowsWithoutEndStopsAtTheCap)
{
    program.write("rows.RPT", "VANDREPORT 1\n");
    // Each row carries 1000 hex characters of Filler, so the row text reaches the 256 MB cap after
    // some hundreds of thousands of rows instead of never.
    program.write("rows.RNI", "|Name=Rows|GroupTree=0|SQL=WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM "
                              "c) SELECT x AS COMPUTERNAME, hex(zeroblob(500)) AS Filler FROM c|");
    frmCustomReports dialog(session.connection(), printing, program.path());
    choose(dialog, "rows.RPT");
    EXPECT_FALSE(reportWindow());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.startsWith("There was an ERROR while loading the Report"));
    EXPECT_TRUE(ui.boxes()[0].text.contains("too much text (more than 256 MB)")) << ui.boxes()[0].text.toStdString();
    EXPECT_FALSE(ui.busy());
}

// Whether the process's resident memory tells what the console holds: AddressSanitizer keeps freed
// memory aside to catch late uses.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kResidentMemoryTells = false;
#else
// Left false under AddressSanitizer, so memory checks are skipped there while the other checks
// still run.
constexpr bool kResidentMemoryTells = true;
#endif

// Resident memory in kB: now, and the most since the peak was last reset.
qint64 residentKb(const char* field = "VmRSS:")
{
    // Returns the first number after the field's label, which /proc gives in kB; an unreadable
    // file or missing field gives 0.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').front().toLongLong();
    return 0;
}

void resetPeakResident()
{
    // Resets the peak that VmHWM reports, so a later VmHWM read covers only what ran since; if the
    // file cannot be opened, the peak is left as it was.
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A report whose query needs more than the rows may hold, though it returns little: it stops with the
// rows' message, its sorts went to disk in the data folder (which it leaves as it found it), and the
// console's memory grows by far less than the cap.
struct BoundCase
{
    const char* name;
    const char* sql;
    // Compared only when kResidentMemoryTells is true.
    qint64 growthMb; // the most the console may grow by meanwhile
};

// The sort orders 300000 rows by 1000 random bytes each, about 300 MB of keys, yet returns only
// small integers. The second case returns a single value of 250000000 bytes while the console may
// grow by at most 16 MB, so that value may never be held in full.
const BoundCase kBoundCases[] = {
    {"SortBeyondTheCap",
     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 300000) SELECT x AS COMPUTERNAME FROM c "
     "ORDER BY randomblob(1000)",
     128},
    {"ValueBeyondWhatAReportHolds", "SELECT zeroblob(250000000) AS COMPUTERNAME", 16},
};

class BoundTest : public CustomReportsDialogTest, public ::testing::WithParamInterface<BoundCase>
{
};

TEST_P(BoundTest, AQueryNeedingMoreThanTheCapStopsWithTheMessage)
{
    program.write("big.RPT", "VANDREPORT 1\n");
    program.write("big.RNI", QByteArray("|Name=Big|GroupTree=0|SQL=") + GetParam().sql + "|");
    frmCustomReports dialog(session.connection(), printing, program.path());
    // The current size is read before the peak is reset, so peak minus before is the growth during
    // the report.
    const qint64 before = residentKb();
    resetPeakResident();
    choose(dialog, "big.RPT");
    EXPECT_FALSE(reportWindow());
    // VmHWM is the peak since resetPeakResident, so a short spike during the query counts too; kB
    // are divided by 1024 for MB.
    const qint64 growthMb = (residentKb("VmHWM:") - before) / 1024;
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.contains("too much text (more than 256 MB)")) << ui.boxes()[0].text.toStdString();
    if (kResidentMemoryTells) {
        EXPECT_LT(growthMb, GetParam().growthMb);
    }
    // The data folder must be empty again, so no temporary sort file may be left behind.
    EXPECT_EQ(data.entries(), QStringList());
    EXPECT_FALSE(ui.busy());
}

INSTANTIATE_TEST_SUITE_P(Custom, BoundTest, ::testing::ValuesIn(kBoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomReportsDialogTest, EscDuringTheLayoutOfMillionsOfRowsStopsAtOnceAndGivesTheMemoryBack)
{
    // Grouped by a thousand values, and sorted by three million distinct ones.
    for (const char* layout : {"VANDREPORT 1\nGroup: COMPUTERNAME\n", "VANDREPORT 1\nSort: Value\n"}) {
        SCOPED_TRACE(layout);
        ui.clear();
        program.write("many.RPT", layout);
        program.write("many.RNI",
                      "|Name=Many|GroupTree=1|SQL=WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM "
                      "c WHERE x < 3000000) SELECT x % 1000 AS COMPUTERNAME, (x * 7919) % 3000017 AS Value FROM c|");
        frmCustomReports dialog(session.connection(), printing, program.path());
        const qint64 before = residentKb();
        // Esc once the rows are read: while the report is laid out.
        EscOnWaitWindow person([] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmAllReports")
                    return !static_cast<frmAllReports*>(w)->Report->rows().isEmpty();
            return false;
        });
        choose(dialog, "many.RPT");
        EXPECT_FALSE(reportWindow());
        ASSERT_TRUE(person.pressed());
        // Within 500 ms of Esc the layout must have stopped and the window be gone.
        EXPECT_LT(person.sincePressed(), 500);
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_EQ(ui.boxes()[0].text, "The report was stopped.");
        EXPECT_EQ(person.typed(), "");
        if (kResidentMemoryTells) {
            // Less than 20 MB may stay above the size read before the report, so the rows and
            // layout must have been freed.
            EXPECT_LT((residentKb() - before) / 1024, 20);
        }
    }
}

TEST_F(CustomReportsDialogTest, MenuEntryShowsTheDialogModally)
{
    // This fixture has no navigation, workspace or commands, so the test builds them here over the
    // fixture's session.
    TreeNavigation navigation{session, main, main, main};
    ConsoleSettings settings;
    Workspace workspace{session, navigation, main, main, main, nullptr, settings};
    ReportCommands commands{workspace, std::make_unique<FakePrinters>()};
    commands.mnuCustomReport_Click();
    ASSERT_FALSE(ui.calls().isEmpty());
    // ScriptedUi records the modal show; the recorded title is the dialog's object name.
    EXPECT_EQ(ui.calls().back().kind, "modal");
    EXPECT_EQ(ui.calls().back().title, "frmCustomReports");
}

} // namespace
