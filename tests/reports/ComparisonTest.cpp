/*
 * Tests the component comparison report from database rows to the window's Fix Changes command.
 * ComparisonReport::rows pairs each computer's configuration 0 (original) with its configuration 1
 * (current) from PC, Drives and DrivesData, giving one line per computer and component type with a
 * status. formatLine colours a line by that status. The frmCRPCompare window is opened through
 * ReportCommands and can replace .org files with .inf files in the import folder. Each test
 * rebuilds the tables in SetUp, drives the menu handlers, and checks what ScriptedUi recorded
 * (message boxes, busy state); TearDown deletes any window left open.
 */
#include "../browser/BrowserFixture.h"
#include "ComparisonReport.h"
#include "ConsoleSettings.h"
#include "FakePrinters.h"
#include "ReportCommands.h"
#include "ReportFixture.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "Workspace.h"
#include "frmCRPCompare.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One report line as lines() reads it, keyed elsewhere by computer and type.
struct Line
{
    QString org, cur, status;
    // Kept apart from the text because an SQL NULL and an empty string read the same through
    // text().
    bool orgNull, curNull;
};

// An original and a current configuration with an added (PC4's CD-ROM drive), a removed (PC1's
// removable drive) and a changed component (PC1's processor), a computer with only its original
// (PC2), one with an insignificant change (PC4's memory) and names that are no file name.
class ComparisonTest : public ::testing::Test
{
protected:
    // Tables are emptied first so only these rows exist; ConfID 0 is the original configuration
    // and 1 the current one, and a computer lacking ConfID 1 (PC2) has only an original.
    void SetUp() override
    {
        ui.clear();
        for (const char* table : {"PC", "Drives", "DrivesData"})
            fixture.db.execute(QStringLiteral("DELETE FROM ") + table);
        const QStringList pc = {"COMPUTERNAME", "ConfID", "CPU DLL Description", "RAM"};
        fixture.insert("PC", pc,
                       {{"PC1", 0, "P2 350", 130048},
                        {"PC1", 1, "P3 500", 261120},
                        {"PC2", 0, "P2 350", 65536},
                        {"PC4", 0, "P3 500", 261120},
                        {"PC4", 1, "P3 500", 261500},
                        {"a/b", 0, "P2", 1},
                        {"a/b", 1, "P3", 1},
                        {"../PC9", 0, "P2", 1},
                        {"../PC9", 1, "P3", 1},
                        {"PC5", 0, "P2", 1},
                        {"PC5", 1, "P3", 1}});
        fixture.insert("Drives", {"COMPUTERNAME", "ConfID", "CDRom", "Removable"},
                       {{"PC1", 0, 1, 1}, {"PC1", 1, 1, 0}, {"PC2", 0, 1, 1}, {"PC4", 0, 0, 1}, {"PC4", 1, 1, 1}});
        const QStringList drive = {"COMPUTERNAME", "ConfID", "Drive Root", "Drive Description", "Drive Size"};
        // Configuration 0 gets fixed drives C: and D: (2 × 1e10 = 20000000000), configuration 1
        // gets C:, D: and E: (30000000000); the description differs only in case, and the expected
        // totals show it still counts as a fixed drive.
        for (int i = 0; i < 3; ++i) {
            const QString root = QString(QChar('C' + i)) + ":\\";
            if (i < 2)
                fixture.insert("DrivesData", drive, {{"PC1", 0, root, "Fixed drive", 1e10}});
            fixture.insert("DrivesData", drive, {{"PC1", 1, root, "fixed DRIVE", 1e10}});
        }
        // The network drive is left out of the disk total: with it, configuration 1 would sum to
        // 80000000000 rather than the 30000000000 the test expects.
        fixture.insert("DrivesData", drive, {{"PC1", 1, "N:\\", "Network drive", 5e10}});
        // ASSERT in SetUp stops the test before any body runs on a database the session could not
        // open.
        ASSERT_TRUE(session.CheckDatabase(fixture.path));
    }
    // Deleting the window keeps a later test's findWindow from finding a stale one; delete on
    // nullptr does nothing.
    void TearDown() override { delete findWindow(); }

    // Posted DeferredDelete events are sent first, so a window already closed with deleteLater is
    // destroyed and not returned; otherwise the first top-level widget named frmCRPCompare is
    // returned, or nullptr.
    static frmCRPCompare* findWindow()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmCRPCompare")
                return static_cast<frmCRPCompare*>(w);
        return nullptr;
    }
    // Columns 0 and 1 form the key; a repeated key overwrites the earlier line, which the size
    // check in the first test would reveal as too few lines.
    std::map<std::pair<QString, QString>, Line> lines()
    {
        const ReportRows rows = ComparisonReport::rows(fixture.db);
        std::map<std::pair<QString, QString>, Line> result;
        for (qsizetype r = 0; r < rows.rowCount(); ++r)
            result[{rows.text(r, 0), rows.text(r, 1)}] = {rows.text(r, 2), rows.text(r, 3), rows.text(r, 4),
                                                          rows.isNull(r, 2), rows.isNull(r, 3)};
        return result;
    }
    QString write(const QString& name, const QByteArray& content)
    {
        // Files go into the fixture folder's import subfolder, which the tests name as the import
        // folder through settings.hold.
        return fixture.folder.write("import/" + name, content);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file yields a marker that matches no expected content, so the
        // comparison fails visibly instead of matching an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString importDir() const { return settings.text(Setting::ImportDir); }
    QStringList importFiles() const
    {
        // Sorting by name and dropping . and .. makes the list comparable to a fixed QStringList.
        return QDir(importDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    ScriptedUi& ui = ScriptedUi::instance();
    ReportFixture fixture;
    RecordingMainWindow main;
    // Members are built in declaration order: the session needs main and the fixture's folder,
    // navigation needs the session, and workspace and commands need everything above them.
    DbSession session{main, main, main, nullptr, fixture.folder.path()};
    TreeNavigation navigation{session, main, main, main};
    ConsoleSettings settings;
    Workspace workspace{session, navigation, main, main, main, nullptr, settings};
    ReportCommands commands{workspace, std::make_unique<FakePrinters>()};
};

TEST_F(ComparisonTest, RowsCarryOriginalCurrentAndStatus)
{
    const auto all = lines();
    struct Case
    {
        const char* computer;
        const char* type;
        const char* org;
        const char* cur;
        const char* status;
    };
    // Expected statuses: a different text is Changed, a larger amount is Upgraded (RAM, disk
    // total, a CD-ROM going from 0 to 1), a drive going from 1 to 0 is Changed, the small RAM rise
    // of 380 is Insignificant, and equal or missing current values give an empty status.
    const Case cases[] = {
        {"PC1", "CPU", "P2 350", "P3 500", "Changed"},
        {"PC1", "RAM Size", "130048", "261120", "Upgraded"},
        {"PC1", "CD Rom", "1", "1", ""},
        {"PC1", "Removable Drive", "1", "0", "Changed"}, // removed
        {"PC1", "Hard Disk Size", "20000000000", "30000000000", "Upgraded"},
        {"PC4", "CD Rom", "0", "1", "Upgraded"}, // added
        {"PC4", "RAM Size", "261120", "261500", "Insignificant"},
        {"PC2", "CPU", "P2 350", "", ""},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the failing case, because all cases share one loop.
        SCOPED_TRACE(std::string(c.computer) + " " + c.type);
        const auto found = all.find({c.computer, c.type});
        ASSERT_NE(found, all.end());
        EXPECT_EQ(found->second.org, c.org);
        EXPECT_EQ(found->second.cur, c.cur);
        EXPECT_EQ(found->second.status, c.status);
    }
    // Only configuration-0 rows make a line; a missing current value is Null.
    EXPECT_TRUE(all.at({"PC2", "RAM Size"}).curNull);
    // PC4 has no DrivesData rows, so it gets no disk-total line.
    EXPECT_FALSE(all.count({"PC4", "Hard Disk Size"}));
    // Six computers have configuration 0, each giving CPU and RAM (12). PC1, PC2 and PC4 have
    // Drives rows, each giving CD Rom and Removable Drive (6). Only PC1 has drive data, giving one
    // disk total, which makes 19.
    EXPECT_EQ(all.size(), 6u * 2u + 3u * 2u + 1u); // CPU and RAM, CD-ROM and removable, one disk total
}

TEST_F(ComparisonTest, StatusGivesColourAndWeightOfFourFields)
{
    ReportObject report(ComparisonReport::definition());
    report.setData(ComparisonReport::rows(fixture.db));
    // Changed lines are red and bold, Upgraded lines green and bold, Insignificant and empty
    // statuses plain black; Status itself is checked for colour only.
    const std::map<QString, CellStyle> expected = {{"Changed", {QColor(255, 0, 0), true}},
                                                   {"Upgraded", {QColor(0, 128, 0), true}},
                                                   {"Insignificant", {QColor(0, 0, 0), false}},
                                                   {"", {QColor(0, 0, 0), false}}};
    for (qsizetype row = 0; row < report.rows().rowCount(); ++row) {
        const ReportRecord record(report, row);
        LineFormat format;
        ComparisonReport::formatLine(record, format);
        const CellStyle want = expected.at(record.text("Status"));
        for (const char* field : {"Type", "Org", "Cur"}) {
            EXPECT_EQ(format.value(field).color, want.color) << field;
            EXPECT_EQ(format.value(field).bold, want.bold) << field;
        }
        EXPECT_EQ(format.value("Status").color, want.color);
    }
    // A status the rule does not know leaves the line as it was.
    ReportRows odd({"COMPUTERNAME", "Type", "Org", "Cur", "Status"});
    odd.appendRow({"PC1", "CPU", "a", "b", "changed"});
    ReportObject other(ComparisonReport::definition());
    other.setData(odd);
    LineFormat format;
    ComparisonReport::formatLine(ReportRecord(other, 0), format);
    EXPECT_TRUE(format.isEmpty());
}

TEST_F(ComparisonTest, BothMenuEntriesOpenTheWindowWithOrWithoutTheMismatchFilter)
{
    // Without a filter, the layout holds every row of the report.
    commands.mnuCompare_Click();
    frmCRPCompare* window = findWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Component Comparison Report");
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->viewer()->reportLayout()->recordCount(), window->report()->rows().rowCount());
    // No import folder: nothing to fix from.
    EXPECT_FALSE(window->findChild<QAction*>("mnuFixEm")->isEnabled());

    commands.mnuCompareMis_Click();
    // The window is looked up again, since the second menu entry may open a different window.
    window = findWindow();
    ASSERT_TRUE(window);
    QStringList shown;
    const ReportLayout& layout = *window->viewer()->reportLayout();
    for (qsizetype row = 0; row < window->report()->rows().rowCount(); ++row) {
        const ReportRecord record(*window->report(), row);
        // The expected lines are those ComparisonReport::differs accepts: PC2's CPU, which has
        // only an original, is out, while the Insignificant PC4 RAM line is in.
        if (ComparisonReport::differs(record))
            shown << record.text("COMPUTERNAME") + " " + record.text("Type");
    }
    shown.sort();
    EXPECT_EQ(shown, QStringList({"../PC9 CPU", "PC1 CPU", "PC1 Hard Disk Size", "PC1 RAM Size", "PC1 Removable Drive",
                                  "PC4 CD Rom", "PC4 RAM Size", "PC5 CPU", "a/b CPU"}));
    // The layout count equal to this count shows the mismatch filter keeps exactly the lines
    // differs accepts.
    EXPECT_EQ(layout.recordCount(), shown.size());
    // The command must show no message box and must clear the busy state.
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_FALSE(ui.busy());
}

TEST_F(ComparisonTest, FixChangesReplacesEachOriginalOnceStaysInsideTheImportFolderAndNamesWhatItSkipped)
{
    settings.hold(Setting::ImportDir, fixture.folder.path("import"));
    // PC1 has two originals whose names differ only in case, and its current file has an
    // upper-case extension. The expected listing leaves a single PC1.org holding cur1, and PC4.ORG
    // likewise becomes PC4.org.
    write("PC1.INF", "cur1");
    write("pc1.org", "old1");
    write("PC1.Org", "old1b");
    write("PC4.inf", "cur4");
    write("PC4.ORG", "old4");
    write("PC2.inf", "cur2");
    write("PC2.org", "old2");
    write("PC5.org", "old5");
    // These files sit beside the import folder, where the ../PC9 name would point; they must stay
    // untouched.
    fixture.folder.write("PC9.inf", "outside");
    fixture.folder.write("PC9.org", "outside-old");

    commands.mnuCompare_Click();
    frmCRPCompare* window = findWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->findChild<QAction*>("mnuFixEm")->isEnabled());
    window->mnuFixEm_Click();
    EXPECT_EQ(importFiles(),
              QStringList({"PC1.INF", "PC1.org", "PC2.inf", "PC2.org", "PC4.inf", "PC4.org", "PC5.org"}));
    EXPECT_EQ(read(importDir() + "/PC1.org"), "cur1");
    EXPECT_EQ(read(importDir() + "/PC4.org"), "cur4");
    // PC2 has no current configuration, so its line never differs and its original is kept.
    EXPECT_EQ(read(importDir() + "/PC2.org"), "old2"); // only an original: never fixed
    // PC5 differs but has no .inf file, so its original stays and the notice names it.
    EXPECT_EQ(read(importDir() + "/PC5.org"), "old5"); // no current file
    EXPECT_EQ(read(fixture.folder.path("PC9.org")), "outside-old");
    // No question first: the notice alone, naming each computer whose original stayed, and why.
    ASSERT_EQ(ui.boxes().size(), 1);
    const QStringList lines = ui.boxes()[0].text.split('\n');
    EXPECT_EQ(lines.first(), "Original files was reset successfully! You have to re-import from the file menu.");
    // After the first line comes an empty line, a "Not replaced:" heading and another empty line;
    // the remaining lines are the skipped computers, three here.
    EXPECT_EQ(lines.mid(1, 3), QStringList({"", "Not replaced:", ""}));
    EXPECT_EQ(QStringList(lines.mid(4)).size(), 3) << ui.boxes()[0].text.toStdString();
    for (const char* line : {"PC5: no current information file (PC5.inf)", "a/b: the name cannot be a file name",
                             "../PC9: the name cannot be a file name"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_EQ(ui.boxes()[0].title, "Fixed successfully");
    // The notice carries Ui::Question even though it is the only box shown.
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Question);
    // After a successful fix the window closes.
    EXPECT_FALSE(findWindow());
}

TEST_F(ComparisonTest, FixChangesWithNothingSkippedShowsTheNoticeAlone)
{
    settings.hold(Setting::ImportDir, fixture.folder.path("import"));
    for (const char* table : {"PC", "Drives", "DrivesData"})
        fixture.db.execute(QStringLiteral("DELETE FROM ") + table + " WHERE COMPUTERNAME <> 'PC1'");
    write("PC1.inf", "cur1");
    write("PC1.org", "old1");

    commands.mnuCompare_Click();
    frmCRPCompare* window = findWindow();
    ASSERT_TRUE(window);
    window->mnuFixEm_Click();
    EXPECT_EQ(read(importDir() + "/PC1.org"), "cur1");
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Original files was reset successfully! You have to re-import from the file menu.");
}

TEST_F(ComparisonTest, FixChangesNamesTheFilesItCouldNotReplaceAndKeepsTheWindow)
{
    settings.hold(Setting::ImportDir, fixture.folder.path("import"));
    write("PC1.inf", "cur1");
    write("PC1.org", "old1");
    write("PC4.inf", "cur4");
    // Writing a file inside PC4.org makes PC4.org a folder, so the copy onto it must fail.
    write("PC4.org/keep", "a folder where the file must go");

    commands.mnuCompare_Click();
    frmCRPCompare* window = findWindow();
    ASSERT_TRUE(window);
    window->mnuFixEm_Click();
    EXPECT_EQ(read(importDir() + "/PC1.org"), "cur1");
    ASSERT_EQ(ui.boxes().size(), 1);
    // A failed replacement turns the single box critical. It names only the failed file, still
    // lists the skipped computers, and leaves the window open.
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Critical);
    EXPECT_TRUE(ui.boxes()[0].text.contains("PC4.org")) << ui.boxes()[0].text.toStdString();
    EXPECT_FALSE(ui.boxes()[0].text.contains("PC1.org"));
    EXPECT_TRUE(ui.boxes()[0].text.contains("PC5: no current information file")); // skipped ones named too
    EXPECT_TRUE(findWindow());
    EXPECT_FALSE(ui.busy());
}

// Fix Changes copies as the update of originals does: a link is replaced, never written through nor
// read through, a FIFO is passed over at once, and the notice names each file passed over.
TEST_F(ComparisonTest, FixChangesNeitherWritesNorReadsThroughLinks)
{
    settings.hold(Setting::ImportDir, fixture.folder.path("import"));
    const QString bashrc = fixture.folder.write("home/.bashrc", "the administrator's");
    const QString secret = fixture.folder.write("home/secret", "private");
    write("PC1.inf", "cur1");
    // encodeName gives the local 8-bit path that the POSIX calls below take.
    const QByteArray import = QFile::encodeName(importDir());
    // PC1.org is a link to a file outside the folder: replacing it must swap the link for a
    // regular file and leave the target as it was.
    ASSERT_EQ(::symlink(QFile::encodeName(bashrc).constData(), import + "/PC1.org"), 0);
    // PC4's current file is a link, so it must not be read, and PC4.org keeps old4.
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), import + "/PC4.inf"), 0);
    write("PC4.org", "old4");
    // A FIFO opened for reading waits for a writer, so reading PC5.inf would hang the test rather
    // than fail it.
    ASSERT_EQ(::mkfifo(import + "/PC5.inf", 0600), 0);
    write("PC5.org", "old5");

    commands.mnuCompare_Click();
    frmCRPCompare* window = findWindow();
    ASSERT_TRUE(window);
    window->mnuFixEm_Click();

    EXPECT_EQ(read(bashrc), "the administrator's");
    EXPECT_FALSE(QFileInfo(importDir() + "/PC1.org").isSymLink());
    EXPECT_EQ(read(importDir() + "/PC1.org"), "cur1");
    EXPECT_EQ(read(importDir() + "/PC4.org"), "old4");
    EXPECT_EQ(read(importDir() + "/PC5.org"), "old5");
    ASSERT_FALSE(ui.boxes().isEmpty());
    EXPECT_EQ(ui.boxes().last().flags, Ui::Critical);
    EXPECT_EQ(ui.boxes().last().title, "Error #75");
    // The exact text fixes the order: failed files first with their reasons, then the skipped
    // computers, here with ../PC9 before a/b.
    EXPECT_EQ(ui.boxes().last().text, "These original files could not be replaced:\n\n"
                                      "PC4.inf: a symbolic link, which is not followed\n"
                                      "PC5.inf: not a regular file\n\n"
                                      "Not replaced:\n\n"
                                      "../PC9: the name cannot be a file name\n"
                                      "a/b: the name cannot be a file name");
}

TEST_F(ComparisonTest, QueryFailureLeavesNoWaitWindowNorHourglass)
{
    // Dropping a table the comparison reads makes its query fail.
    fixture.db.execute("DROP TABLE Drives");
    commands.mnuCompare_Click();
    // The window is still opened, and the failure is reported in one critical box whose title
    // starts with an error number.
    ASSERT_TRUE(findWindow());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].title.startsWith("Error #"));
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Critical);
    EXPECT_FALSE(ui.busy());
    // No wait window may stay visible and no busy state may remain after the failure.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "frmCompiling" && w->isVisible());
}

} // namespace
