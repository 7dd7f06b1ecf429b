/*
 * Tests the three import commands of ImportCommands (quick import from the saved folder, list
 * import of the selected rows, and dialog import through frmImport) and the frmImport dialog
 * itself. The fixture opens a fresh database in a DbSession under a fixed clock, writes
 * information files stamped kFileTime, and records status texts, progress values and tree builds
 * in a fake main window, while ScriptedUi answers modal dialogs through queued callbacks. Tests
 * read which files were imported from the "Import Status : " texts, compare the stamps stored in
 * Net, and check the time frame in force, the boxes shown and the settings left behind. Later
 * tests watch paint events to check that the dialog repaints at intervals, keeps its buttons inert
 * during a run, and lets other windows repaint but take no input.
 */
#include "ImportCommands.h"
#include "BystanderWindow.h"
#include "Clock.h"
#include "CommandStates.h"
#include "ConsoleSettings.h"
#include "DbSession.h"
#include "DbSessionView.h"
#include "InfoFileBuilder.h"
#include "ListView.h"
#include "ProgressDisplay.h"
#include "ScriptedUi.h"
#include "StoredSettings.h"
#include "TempConfig.h"
#include "TestFolder.h"
#include "WindowRepainter.h"
#include "frmImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Modification time given to the files writeComputer creates, 13 days before the fixed clock; Net
// stores it as date 20261201 and time 09:30:15.
const QDateTime kFileTime(QDate(2026, 12, 1), QTime(9, 30, 15));

// The main window as the import commands see it: records status texts and how often the tree was
// rebuilt.
class FakeMainWindow : public DbSessionView, public ProgressDisplay, public CommandStateTarget
{
public:
    // Menu states and config clicks are ignored; only statuses, progress values and tree builds
    // are kept for the import tests.
    void setCommandEnabled(const QString&, bool) override {}
    void setCommandChecked(const QString&, bool) override {}
    void setStatusText(const QString& text) override { statuses << text; }
    QString statusText() const override { return statuses.isEmpty() ? QString() : statuses.last(); }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    // Every value is kept in order, so a test can check the first and last values and whether 100
    // was reached.
    void setProgressValue(int value) override { progress << value; }
    void OpenQelDatabase() override { ++treeBuilds; }
    void clearTreeAndList() override {}
    void mnuConfig_Click(int) override {}
    int16_t showConf() const override { return 1; }

    QStringList texts() const { return statuses; }
    // The files the main window's import showed, in order.
    QStringList importedFiles() const
    {
        // mid(16) drops the 16-character prefix "Import Status : ", leaving the file name, e.g.
        // "PC1.org".
        QStringList files;
        for (const QString& status : statuses)
            if (status.startsWith(QLatin1String("Import Status : ")))
                files << status.mid(16);
        return files;
    }

    QStringList statuses;
    QList<int> progress;
    int progressMaximum = 0;
    int treeBuilds = 0;
};

class ImportCommandsTest : public ::testing::Test
{
protected:
    // The clock is fixed at 2026-12-14, after kFileTime; ASSERT_TRUE here aborts the test if the
    // database does not open.
    void SetUp() override
    {
        ui.clear();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        folder.write("prog/.keep", "");
        // The database is created through a local Database that is closed before the session
        // checks and opens it, so only the session's connection stays open.
        Database db;
        session.selectDatabase(folder.createDatabase(db));
        db.close();
        ASSERT_TRUE(session.checkAndOpen());
        // Statuses and the tree count are reset after opening, so each test counts only its own
        // command's work.
        window.statuses.clear();
        window.treeBuilds = 0;
        list.addColumn("Computer");
    }
    void TearDown() override { Clock::setFixed({}); }

    // The .org and .inf files get identical contents and the same modification time.
    void writeComputer(const QString& name, const QDateTime& time = kFileTime)
    {
        folder.write("inf/" + name + ".org", InfoFileBuilder::completeComputer(name).bytes(), time);
        folder.write("inf/" + name + ".inf", InfoFileBuilder::completeComputer(name).bytes(), time);
    }
    // Quick and list imports read ImportDir; without it they open the dialog instead.
    void saveImportFolder() { ASSERT_TRUE(settings.save(Setting::ImportDir, folder.path("inf"))); }
    QString currentStamp(const QString& computer)
    {
        return session.connection().scalar("SELECT INFFileTime FROM Net WHERE COMPUTERNAME = ?", {computer}).toString();
    }
    // Joins INFFileDate and INFFileTime, e.g. "20261201 09:30:15" for kFileTime.
    QString currentDateAndStamp(const QString& computer)
    {
        return session.connection()
            .scalar("SELECT INFFileDate || ' ' || INFFileTime FROM Net WHERE COMPUTERNAME = ?", {computer})
            .toString();
    }
    void addRow(const QString& key, const QString& text, bool selected)
    {
        const int row = list.addItem(key, text);
        list.setSelected(row, selected);
    }
    QStringList boxTitles() const
    {
        QStringList titles;
        for (const ScriptedUi::Box& box : ui.boxes())
            titles << box.title;
        return titles;
    }

    ScriptedUi& ui = ScriptedUi::instance();
    TempConfig config;
    TestFolder folder;
    FakeMainWindow window;
    DbSession session{window, window, window, nullptr, folder.path("prog")};
    ListView list;
    QWidget owner;
    ConsoleSettings settings;
    // commands shares session, settings, window and list with the fixture, so tests read its
    // effects straight from them.
    ImportCommands commands{session, settings, window, list, &owner};
};

// A configured import time frame and the frame expected while the quick import runs; units are 0
// seconds, 1 minutes, 2 hours and 3 days, as the dialog captions show.
struct FrameCase
{
    const char* name;
    int unit, amount;         // configured
    int usedUnit, usedAmount; // in force while importing
};

// Lets gtest print a case by its name.
void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuickImportFrame : public ImportCommandsTest, public ::testing::WithParamInterface<FrameCase>
{
};

} // namespace

TEST_P(QuickImportFrame, RaisesShortFramesToThirtyMinutesForTheRunOnly)
{
    const FrameCase& c = GetParam();
    writeComputer("PC1");
    saveImportFolder();
    settings.hold(Setting::ImportTime, c.unit);
    settings.hold(Setting::ImportTimeNum, c.amount);
    const int16_t configuredUnit = settings.int16(Setting::ImportTime);
    const int16_t configuredAmount = settings.int16(Setting::ImportTimeNum);

    commands.mnuQuickImport_Click();

    // The first run takes PC1.org, then PC1.inf, reports success, rebuilds the tree once and moves
    // the bar from 0 through 100 back to 0 with maximum 100.
    ASSERT_EQ(window.importedFiles(), QStringList({"PC1.org", "PC1.inf"}));
    EXPECT_TRUE(window.texts().contains("Import Successful."));
    EXPECT_EQ(window.treeBuilds, 1);
    EXPECT_EQ(window.progress.first(), 0);
    EXPECT_EQ(window.progress.last(), 0);
    EXPECT_TRUE(window.progress.contains(100));
    EXPECT_EQ(window.progressMaximum, 100);
    EXPECT_FALSE(ui.busy());

    // The frame in force: a current file changed a second before its end is left, one changed at its
    // end is imported again.
    const qint64 used = ImportTimeFrame{c.usedUnit, c.usedAmount}.seconds();
    TestFolder::setModified(folder.path("inf/PC1.inf"), kFileTime.addSecs(used - 1));
    commands.mnuQuickImport_Click();
    EXPECT_EQ(currentDateAndStamp("PC1"), "20261201 09:30:15");
    const QDateTime end = kFileTime.addSecs(used);
    TestFolder::setModified(folder.path("inf/PC1.inf"), end);
    commands.mnuQuickImport_Click();
    EXPECT_EQ(currentDateAndStamp("PC1"), end.toString("yyyyMMdd hh:mm:ss"));
    // The configured frame is as it was.
    EXPECT_EQ(settings.int16(Setting::ImportTime), configuredUnit);
    EXPECT_EQ(settings.int16(Setting::ImportTimeNum), configuredAmount);
}

// Any frame shorter than 1800 seconds, an unknown unit or a negative amount gives 30 minutes;
// exactly 1800 seconds stays in seconds, and longer frames are kept as configured.
INSTANTIATE_TEST_SUITE_P(
    Frames, QuickImportFrame,
    ::testing::Values(FrameCase{"ZeroSeconds", 0, 0, 1, 30}, FrameCase{"TwentyNineMinutes", 1, 29, 1, 30},
                      FrameCase{"JustUnderInSeconds", 0, 1799, 1, 30}, FrameCase{"ThirtyMinutes", 1, 30, 1, 30},
                      FrameCase{"HalfAnHourInSeconds", 0, 1800, 0, 1800}, FrameCase{"OneHour", 2, 1, 2, 1},
                      FrameCase{"TwoDays", 3, 2, 3, 2}, FrameCase{"UnknownUnit", 7, 5, 1, 30},
                      FrameCase{"NegativeAmount", 2, -1, 1, 30}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(ImportCommandsTest, QuickImportSkipsAFileChangedWithinTheFloorThatTheListImportTakes)
{
    writeComputer("PC1");
    saveImportFolder();
    commands.mnuQuickImport_Click();
    ASSERT_EQ(currentStamp("PC1"), "09:30:15");

    // Ten minutes later lies within the 30-minute floor, so the quick import leaves the stamp as
    // it was.
    TestFolder::setModified(folder.path("inf/PC1.inf"), kFileTime.addSecs(10 * 60));
    commands.mnuQuickImport_Click();
    EXPECT_EQ(currentStamp("PC1"), "09:30:15");

    // The list command uses the configured frame (0 seconds) unchanged.
    commands.mnuPopRImport_Click();
    // The stamp moves to 09:40:15, the file's new time.
    EXPECT_EQ(currentStamp("PC1"), "09:40:15");
}

TEST_F(ImportCommandsTest, QuickImportFailureIsToldWithoutRebuildAndRestoresFrameAndPointer)
{
    writeComputer("PC1");
    saveImportFolder();
    session.CloseQelDatabase(false); // the engine cannot write: it tells and fails

    commands.mnuQuickImport_Click();

    // Two boxes: the engine's own error first, then the command's critical "Failed to Import INF
    // Files". The busy pointer is released, the frame reads 0/0 as configured, and no tree is
    // rebuilt.
    ASSERT_EQ(ui.boxes().size(), 2);
    EXPECT_TRUE(ui.boxes()[0].title.startsWith("Error# "));
    EXPECT_EQ(ui.boxes()[1].text, "Failed to Import INF Files");
    EXPECT_EQ(ui.boxes()[1].flags, Ui::Critical);
    EXPECT_EQ(ui.boxes()[1].title, "Import");
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(settings.int16(Setting::ImportTime), 0);
    EXPECT_EQ(settings.int16(Setting::ImportTimeNum), 0);
    EXPECT_EQ(window.treeBuilds, 0);
    EXPECT_FALSE(window.texts().contains("Import Successful."));
}

TEST_F(ImportCommandsTest, QuickImportWithoutSavedFolderOpensTheDialogAtOnceWithTheFloor)
{
    QString caption;
    // The queued modal callback records the dialog's caption and rejects it in place of the user.
    ui.queueModal([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        return int(QDialog::Rejected);
    });

    commands.mnuQuickImport_Click();

    // No box comes before the dialog; its caption shows the 30-minute floor while the stored frame
    // stays 0/0, and the tree is still built once after the dialog is rejected.
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.calls()[0].kind, "modal");
    EXPECT_EQ(ui.calls()[0].title, "frmImport");
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_EQ(caption, "Import INF files with 30 min change");
    EXPECT_EQ(settings.int16(Setting::ImportTime), 0);
    EXPECT_EQ(settings.int16(Setting::ImportTimeNum), 0);
    EXPECT_EQ(window.treeBuilds, 1); // the dialog command's open sequence
}

TEST_F(ImportCommandsTest, QuickImportOnAFolderWithoutInformationFilesSaysSoThenOpensTheDialog)
{
    // A folder holding only notes.txt counts as having nothing to import: an information box, then
    // the dialog.
    folder.write("inf/notes.txt", "x");
    saveImportFolder();

    commands.mnuQuickImport_Click();

    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "There's no files to import in the import directory. Please select the Vand\\Inf "
                                  "directory on the server to continue.");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Information);
    EXPECT_EQ(ui.boxes()[0].title, "No INF Files");
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.calls()[0].title, "frmImport");
}

TEST_F(ImportCommandsTest, QuickImportOnAFolderWithCurrentFilesOnlyRunsTheEngine)
{
    // Only an upper-case .INF file that is already current: the folder is not treated as empty and
    // no dialog opens; the engine runs, reports "No data to import", and the run still ends in
    // success and a tree build.
    folder.write("inf/PC1.INF", InfoFileBuilder::completeComputer("PC1").bytes(), kFileTime);
    saveImportFolder();

    commands.mnuQuickImport_Click();

    EXPECT_EQ(boxTitles(), QStringList({"No data to import"}));
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_EQ(window.treeBuilds, 1);
    EXPECT_TRUE(window.texts().contains("Import Successful."));
}

TEST_F(ImportCommandsTest, FilesTheImportPassesOverAreNamedInOneBoxAfterIt)
{
    writeComputer("PC1");
    writeComputer("PC2");
    // A FIFO named PC3.org cannot be read as a file, so the import passes over it; it is named in
    // a single "Files Not Imported" box while PC1 and PC2 still land in Net.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("inf/PC3.org")).constData(), 0600), 0);
    saveImportFolder();
    commands.mnuQuickImport_Click();
    ASSERT_TRUE(boxTitles().contains("Files Not Imported")) << boxTitles().join(", ").toStdString();
    EXPECT_EQ(boxTitles().count("Files Not Imported"), 1);
    EXPECT_TRUE(ui.boxes()[boxTitles().indexOf("Files Not Imported")].text.contains("PC3.org"));
    EXPECT_EQ(session.connection().scalar("SELECT COUNT(*) FROM Net").toInt(), 2);
}

TEST_F(ImportCommandsTest, ListImportTakesEachRunOfEqualTextsOnce)
{
    for (const char* name : {"PC1", "PC2", "PC3"})
        writeComputer(name);
    saveImportFolder();
    // Rows read PC1, PC1, PC3 (unselected), PC2, PC1. Consecutive selected rows with equal text
    // merge: the first two PC1 rows give one import, the unselected PC3 row is skipped, and the
    // last PC1 follows PC2, so PC1 is imported twice in all.
    addRow("PC1?MULTI?CPU?0", "PC1", true);
    addRow("PC1?MULTI?CPU?1", "PC1", true);
    addRow("PC3?MULTI?CPU?0", "PC3", false);
    addRow("PC2?MULTI?CPU?0", "PC2", true);
    addRow("PC1?MULTI?CPU?2", "PC1", true);

    commands.mnuPopRImport_Click();

    EXPECT_EQ(window.importedFiles(), QStringList({"PC1.org", "PC1.inf", "PC2.org", "PC2.inf", "PC1.org", "PC1.inf"}));
    EXPECT_TRUE(window.texts().contains("Import Successful."));
    EXPECT_EQ(window.treeBuilds, 1);
    EXPECT_FALSE(ui.busy());
}

TEST_F(ImportCommandsTest, ListImportOfTwoSelectedRowsWithEqualTextsImportsOnce)
{
    writeComputer("PC1");
    saveImportFolder();
    addRow("PC1?MULTI?DRV?0", "PC1", true);
    addRow("PC1?MULTI?DRV?1", "PC1", true);

    commands.mnuPopRImport_Click();

    EXPECT_EQ(window.importedFiles(), QStringList({"PC1.org", "PC1.inf"}));
}

TEST_F(ImportCommandsTest, ListImportWithoutSelectionImportsEveryComputer)
{
    writeComputer("PC1");
    writeComputer("PC2");
    saveImportFolder();
    // With no row selected the whole folder is imported, all .org files before all .inf files.
    addRow("PC1?MAIN", "PC1", false);

    commands.mnuPopRImport_Click();

    EXPECT_EQ(window.importedFiles(), QStringList({"PC1.org", "PC2.org", "PC1.inf", "PC2.inf"}));
    EXPECT_EQ(window.treeBuilds, 1);
}

TEST_F(ImportCommandsTest, ListImportGoesOnPastAComputerWithoutFiles)
{
    writeComputer("PC2");
    saveImportFolder();
    // GONE has no files, so one "No data to import" box appears, then PC2 is imported and the run
    // still reports success.
    addRow("GONE?MAIN", "GONE", true);
    addRow("PC2?MAIN", "PC2", true);

    commands.mnuPopRImport_Click();

    EXPECT_EQ(boxTitles(), QStringList({"No data to import"}));
    EXPECT_EQ(window.importedFiles(), QStringList({"PC2.org", "PC2.inf"}));
    EXPECT_TRUE(window.texts().contains("Import Successful."));
}

TEST_F(ImportCommandsTest, ListImportWithoutSavedFolderOpensTheDialog)
{
    addRow("PC1?MAIN", "PC1", true);
    // Without a saved folder the list command also opens the dialog, with no box first.
    commands.mnuPopRImport_Click();
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.calls()[0].title, "frmImport");
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(ImportCommandsTest, ListImportFailureOfAllComputersIsToldWithoutRebuild)
{
    writeComputer("PC1");
    saveImportFolder();
    // With the database closed every computer fails: the last box tells the failure, the pointer
    // is released and no tree is rebuilt.
    session.CloseQelDatabase(false);

    commands.mnuPopRImport_Click();

    ASSERT_FALSE(ui.boxes().isEmpty());
    EXPECT_EQ(ui.boxes().last().text, "Failed to Import INF Files");
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(window.treeBuilds, 0);
}

// ---- the dialog

struct CaptionCase
{
    const char* name;
    int unit, amount;
    const char* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImportDialogCaption : public ImportCommandsTest, public ::testing::WithParamInterface<CaptionCase>
{
};

TEST_P(ImportDialogCaption, NamesTheFrameInItsUnit)
{
    const CaptionCase& c = GetParam();
    // The caption names the amount and unit; an unknown unit such as 9 leaves the unit empty,
    // hence the double space in "5  change".
    frmImport dialog(session.connection(), settings, ImportTimeFrame{c.unit, c.amount}, folder.path("prog"));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
}

INSTANTIATE_TEST_SUITE_P(Units, ImportDialogCaption,
                         ::testing::Values(CaptionCase{"Seconds", 0, 0, "Import INF files with 0 sec change"},
                                           CaptionCase{"Minutes", 1, 30, "Import INF files with 30 min change"},
                                           CaptionCase{"Hours", 2, 1, "Import INF files with 1 hour change"},
                                           CaptionCase{"Days", 3, 2, "Import INF files with 2 day change"},
                                           CaptionCase{"UnknownUnit", 9, 5, "Import INF files with 5  change"}),
                         [](const ::testing::TestParamInfo<CaptionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ImportCommandsTest, DialogOpensAtTheProgramsInformationFolderWithItsControls)
{
    ASSERT_TRUE(settings.save(Setting::ImportDir, "/elsewhere"));
    // The text box starts at prog/INF, not at the saved /elsewhere.
    frmImport dialog(session.connection(), settings, ImportTimeFrame{0, 0}, folder.path("prog"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("TXTImportDir")->text(), folder.path("prog") + "/INF");
    for (const char* name : {"BTNImport", "BTNBrowse", "btnCancel"})
        EXPECT_NE(dialog.findChild<QPushButton*>(name), nullptr) << name;
    EXPECT_TRUE(dialog.BTNImport->isDefault());
    EXPECT_EQ(dialog.LBLName->text(), "Import Status :");
    EXPECT_EQ(dialog.LBLNameUser->text(), "User Status :");
    EXPECT_EQ(dialog.PBImport->maximum(), 100);
    EXPECT_FALSE(dialog.Cancelled);
}

// A way of closing the dialog, and whether that stores the folder shown in the text box.
struct CloseCase
{
    const char* name;
    std::function<void(frmImport&)> close;
    bool saves;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImportDialogClose : public ImportCommandsTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(ImportDialogClose, SavesTheFolderUnlessCancelled)
{
    ASSERT_TRUE(settings.save(Setting::ImportDir, "/saved"));
    frmImport dialog(session.connection(), settings, ImportTimeFrame{0, 0}, folder.path("prog"));
    dialog.TXTImportDir->setText("/shown");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    GetParam().close(dialog);

    EXPECT_FALSE(dialog.isVisible());
    // The cancel button and Escape keep "/saved"; closing through the window frame saves "/shown",
    // both in the stored settings and in the in-memory ConsoleSettings.
    const QString expected = GetParam().saves ? "/shown" : "/saved";
    EXPECT_EQ(stored(Setting::ImportDir), expected);
    EXPECT_EQ(settings.text(Setting::ImportDir), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ImportDialogClose,
    ::testing::Values(CloseCase{"CancelButton", [](frmImport& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); },
                                false},
                      CloseCase{"Escape", [](frmImport& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
                      CloseCase{"WindowFrame", [](frmImport& d) { d.close(); }, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(ImportCommandsTest, DialogImportShowsProgressSavesTheFolderAndRunsTheOpenSequence)
{
    writeComputer("PC1");
    // A personal .pnf file beside PC1's pair is imported last, so the status label ends at "Import
    // Status : PC1.pnf" and both bars at 100.
    folder.write("inf/PC1.pnf", InfoFileBuilder::personal({"Jane", "Smith"}).bytes(), kFileTime);
    int pbImport = -1, pbImportUser = -1;
    QString lblName, lblNameUser;
    // The callback runs the import inside the modal call and reads the bars and labels before
    // mnuImport_Click goes on.
    ui.queueModal([&](QDialog& window) {
        auto& dialog = static_cast<frmImport&>(window);
        dialog.TXTImportDir->setText(folder.path("inf"));
        dialog.BTNImport_Click();
        pbImport = dialog.PBImport->value();
        pbImportUser = dialog.PBImportUser->value();
        lblName = dialog.LBLName->text();
        lblNameUser = dialog.LBLNameUser->text();
        return dialog.result();
    });

    commands.mnuImport_Click();

    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Import Successful!");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::OkOnly);
    EXPECT_EQ(ui.boxes()[0].title, "Import Ok!");
    EXPECT_EQ(pbImport, 100);
    EXPECT_EQ(pbImportUser, 100);
    EXPECT_EQ(lblName, "Import Status : PC1.pnf");
    EXPECT_EQ(lblNameUser, "User Status : Finished..");
    // The folder typed in the dialog is saved, the open sequence rebuilds the tree once, and Net
    // holds one computer.
    EXPECT_EQ(stored(Setting::ImportDir), folder.path("inf"));
    EXPECT_EQ(settings.text(Setting::ImportDir), folder.path("inf"));
    EXPECT_EQ(window.treeBuilds, 1);
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(session.connection().scalar("SELECT COUNT(*) FROM Net").toInt(), 1);
}

// The dialog's "Import Successful!" follows a run that imported a file, or found every file unchanged;
// a run that passed over every file it started (an original read for both configurations among
// them) has named them and tells no success.
TEST_F(ImportCommandsTest, DialogTellsNoSuccessWhenEveryFileWasPassedOver)
{
    // Makes a FIFO in inf that the import cannot read as a file.
    const auto fifo = [this](const char* name) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path(QStringLiteral("inf/%1").arg(name))).constData(), 0600), 0);
    };
    struct Case
    {
        const char* name;
        std::function<void()> files;
        QStringList titles;
    };
    // Three folders: every file passed over (two FIFO originals, a FIFO .inf and a PC2.org without
    // a computer name), one computer imported beside a FIFO, and nothing passed over; each maps to
    // the box titles expected.
    const Case cases[] = {
        {"every file passed over",
         [&] {
             fifo("PC1.org");
             folder.write("inf/PC2.org", "[NET]\r\nINFO0=|\r\n", kFileTime); // no computer name
             fifo("PC3.org");
             fifo("PC3.inf");
         },
         {"Files Not Imported"}},
        {"one imported",
         [&] {
             fifo("PC1.org");
             writeComputer("PC2");
         },
         {"Files Not Imported", "Import Ok!"}},
        {"none passed over", [&] { writeComputer("PC2"); }, {"Import Ok!"}},
    };
    const auto import = [this] {
        ui.queueModal([&](QDialog& window) {
            auto& dialog = static_cast<frmImport&>(window);
            dialog.TXTImportDir->setText(folder.path("inf"));
            dialog.BTNImport_Click();
            return dialog.result();
        });
        commands.mnuImport_Click();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        // The folder is recreated empty for each case, so no file from an earlier case remains.
        QDir(folder.path("inf")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder.path("inf")));
        c.files();
        // ImportTimeNum 0 makes the first run's frame zero; from the second case on ImportTime is
        // already 1, giving 0 minutes.
        settings.hold(Setting::ImportTimeNum, 0);
        import();
        EXPECT_EQ(boxTitles(), c.titles);
        // Again within the time frame: every file that is not passed over is unchanged.
        ui.clear();
        // The second run uses 30 minutes, so the files the first run imported count as unchanged,
        // and the boxes must still match.
        settings.hold(Setting::ImportTime, 1);
        settings.hold(Setting::ImportTimeNum, 30);
        import();
        EXPECT_EQ(boxTitles(), c.titles);
    }
}

// The values a bar showed when it was painted whole.
class WholePaints : public QObject
{
public:
    // The filter is installed at construction and returns false, so the bar paints as usual while
    // each whole-bar paint adds its value.
    explicit WholePaints(QProgressBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only paints covering the whole bar count; partial repaints are ignored.
        if (event->type() == QEvent::Paint && static_cast<QPaintEvent*>(event)->rect() == m_bar->rect())
            shown << m_bar->value();
        return false;
    }
    QList<int> shown;

private:
    QProgressBar* m_bar;
};

// Calls `painted` whenever the widget is painted.
class OnPaint : public QObject
{
public:
    // Calls painted on every paint event of the widget and passes the event on.
    OnPaint(QWidget* widget, std::function<void()> painted) : m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

// The texts a label showed when it was painted.
class LabelPaints : public QObject
{
public:
    explicit LabelPaints(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Every paint of the label counts, whatever area it covers.
        if (event->type() == QEvent::Paint)
            shown << m_label->text();
        return false;
    }
    QStringList shown;

private:
    QLabel* m_label;
};

TEST_F(ImportCommandsTest, DialogBarsMoveVisiblyAFewTimesASecond)
{
    frmImport dialog(session.connection(), settings, ImportTimeFrame{0, 0}, folder.path("prog"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    WholePaints files(dialog.PBImport), sections(dialog.PBImportUser);
    LabelPaints names(dialog.LBLName);
    // 100 files of one percent each, below a chunk of the bar, with nothing returning to the event loop
    // in between, as in an import; the repaint interval passes after every tenth file.
    for (int file = 1; file <= 100; ++file) {
        dialog.cImport_DoneSoFarUsers(QStringLiteral("PC%1.org").arg(file), file / 100.0);
        dialog.cImport_DoneSoFarUser("Global Values", 0);
        dialog.cImport_DoneSoFarUser("PC Settings", 0.5);
        if (file % 10 == 0)
            QTest::qSleep(WindowRepainter::IntervalMs + 5);
    }
    // After each pause the next update is due, so files 11, 21 and so on up to 91 must have been
    // painted with their values and names; the section bar ends at 50 from the last 0.5.
    for (int file = 11; file <= 91; file += 10) {
        EXPECT_TRUE(files.shown.contains(file)) << "file " << file;
        EXPECT_TRUE(names.shown.contains(QStringLiteral("Import Status : PC%1.org").arg(file))) << "file " << file;
    }
    EXPECT_TRUE(std::is_sorted(files.shown.begin(), files.shown.end()));
    ASSERT_FALSE(sections.shown.isEmpty());
    EXPECT_EQ(sections.shown.last(), 50);

    // Without a pause, no more often than the interval allows. (A bar whose own repaint comes with the
    // change is painted twice with one value.)
    files.shown.clear();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int step = 0; step < 2000; ++step)
        dialog.cImport_DoneSoFarUsers(QStringLiteral("PC%1.org").arg(step), (step % 100) / 100.0);
    // intervals counts the repaint intervals that elapsed, so at most intervals + 1 distinct
    // consecutive values may have been painted; std::unique first drops repeated paints of one
    // value.
    const qint64 intervals = elapsed.elapsed() / WindowRepainter::IntervalMs;
    files.shown.erase(std::unique(files.shown.begin(), files.shown.end()), files.shown.end());
    EXPECT_LE(files.shown.size(), intervals + 1);
}

TEST_F(ImportCommandsTest, DialogRunShowsItsLastValuesAndHoldsItsButtonsInertUntilItEnds)
{
    writeComputer("PC1");
    writeComputer("PC2");
    frmImport dialog(session.connection(), settings, ImportTimeFrame{0, 0}, folder.path("prog"));
    dialog.TXTImportDir->setText(folder.path("inf"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    WholePaints files(dialog.PBImport), sections(dialog.PBImportUser);
    LabelPaints names(dialog.LBLName), positions(dialog.LBLNameUser);
    // The three buttons whose enabled state is watched during the run.
    const std::initializer_list<QPushButton*> buttons{dialog.BTNImport, dialog.BTNBrowse, dialog.btnCancel};
    QList<bool> anyEnabledWhenPainted; // while the run lasts
    // Each paint of the cancel button while ui.busy() holds records whether any button was
    // enabled; at least one such paint must happen and none may find a button enabled.
    const OnPaint cancelPainted(dialog.btnCancel, [&] {
        if (ui.busy())
            anyEnabledWhenPainted << std::any_of(buttons.begin(), buttons.end(),
                                                 [](QPushButton* button) { return button->isEnabled(); });
    });

    dialog.BTNImport_Click();

    ASSERT_EQ(boxTitles(), QStringList({"Import Ok!"}));
    EXPECT_FALSE(anyEnabledWhenPainted.isEmpty());
    EXPECT_FALSE(anyEnabledWhenPainted.contains(true));
    // After the run all three buttons are enabled again.
    for (QPushButton* button : buttons)
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    // Before the box: the last file and section, whatever the interval.
    ASSERT_FALSE(files.shown.isEmpty());
    EXPECT_EQ(files.shown.last(), 100);
    ASSERT_FALSE(sections.shown.isEmpty());
    EXPECT_EQ(sections.shown.last(), 100);
    EXPECT_EQ(names.shown.last(), "Import Status : PC2.inf");
    EXPECT_EQ(positions.shown.last(), "User Status : Finished..");
}

// One import command run through its entry point; the folder argument is used only by the dialog
// case.
struct RunningImport
{
    const char* name;
    std::function<void(ImportCommands&, const QString& folder)> run;
};

void PrintTo(const RunningImport& c, std::ostream* out)
{
    *out << c.name;
}

class ImportWhileOtherWindowsWait : public ImportCommandsTest, public ::testing::WithParamInterface<RunningImport>
{
};

// Another window asked to repaint is painted while the import runs; a key pressed meanwhile waits
// for its end.
TEST_P(ImportWhileOtherWindowsWait, RepaintsThemAndLetsNoInputIn)
{
    writeComputer("PC1");
    saveImportFolder();
    // The bystander reads ui.busy() to tell whether a paint or key came during the run; afterwards
    // its key must still arrive.
    BystanderWindow other([this] { return ui.busy(); });
    ASSERT_TRUE(other.showAndQueue());

    GetParam().run(commands, folder.path("inf"));

    ASSERT_EQ(session.connection().scalar("SELECT COUNT(*) FROM Net").toInt(), 1);
    EXPECT_TRUE(other.paintedDuring);
    EXPECT_FALSE(other.keyDuring);
    EXPECT_TRUE(other.keyArrives());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ImportWhileOtherWindowsWait,
    ::testing::Values(RunningImport{"QuickImport", [](ImportCommands& c, const QString&) { c.mnuQuickImport_Click(); }},
                      RunningImport{"ListImport", [](ImportCommands& c, const QString&) { c.mnuPopRImport_Click(); }},
                      RunningImport{"Dialog",
                                    [](ImportCommands& c, const QString& folder) {
                                        ScriptedUi::instance().queueModal([folder](QDialog& window) {
                                            auto& dialog = static_cast<frmImport&>(window);
                                            dialog.TXTImportDir->setText(folder);
                                            dialog.BTNImport_Click();
                                            return dialog.result();
                                        });
                                        c.mnuImport_Click();
                                    }}),
    [](const ::testing::TestParamInfo<RunningImport>& info) { return std::string(info.param.name); });

TEST_F(ImportCommandsTest, DialogImportOfAFolderWithoutOriginalsClosesWithoutItsSuccessBox)
{
    // The folder holds only .keep: the run shows "No data to import", the dialog closes, and the
    // folder is still saved.
    folder.write("inf/.keep", "");
    frmImport dialog(session.connection(), settings, ImportTimeFrame{0, 0}, folder.path("prog"));
    dialog.TXTImportDir->setText(folder.path("inf"));
    dialog.show();

    dialog.BTNImport_Click();

    EXPECT_EQ(boxTitles(), QStringList({"No data to import"}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(stored(Setting::ImportDir), folder.path("inf"));
}

TEST_F(ImportCommandsTest, DialogImportWithAnEmptyFolderBoxAsksForOneAndStaysOpen)
{
    frmImport dialog(session.connection(), settings, ImportTimeFrame{0, 0}, folder.path("prog"));
    // An empty folder box stops the import with a question box, and the dialog stays open.
    dialog.TXTImportDir->clear();
    dialog.show();

    dialog.BTNImport_Click();

    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Please select a directory to import from first !");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Question);
    EXPECT_EQ(ui.boxes()[0].title, "No Directory");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ImportCommandsTest, FailedDialogImportStaysOpenAndClosingItStillRunsTheOpenSequence)
{
    writeComputer("PC1");
    session.CloseQelDatabase(false);
    bool openAfterFailure = false;
    ui.queueModal([&](QDialog& window) {
        auto& dialog = static_cast<frmImport&>(window);
        dialog.show();
        dialog.TXTImportDir->setText(folder.path("inf"));
        dialog.BTNImport_Click();
        // Read after the failed import and before closing, so it shows that the failure left the
        // dialog open.
        openAfterFailure = dialog.isVisible();
        dialog.close();
        return dialog.result();
    });

    commands.mnuImport_Click();

    EXPECT_TRUE(openAfterFailure);
    ASSERT_FALSE(ui.boxes().isEmpty());
    EXPECT_EQ(ui.boxes().last().text, "Failed to Import INF Files");
    EXPECT_EQ(ui.boxes().last().title, "Import");
    EXPECT_FALSE(ui.busy());
    // The open sequence runs once after the dialog closes and leaves the connection, closed before
    // the import, open again.
    EXPECT_EQ(window.treeBuilds, 1);
    EXPECT_TRUE(session.connection().isOpen());
}

TEST_F(ImportCommandsTest, DialogBrowseTakesTheChosenFolderOnly)
{
    frmImport dialog(session.connection(), settings, ImportTimeFrame{0, 0}, folder.path("prog"));
    const QString start = dialog.TXTImportDir->text();
    dialog.BTNBrowse_Click(); // cancelled
    EXPECT_EQ(dialog.TXTImportDir->text(), start);
    ui.queueFolder("/srv/vand/inf");
    dialog.BTNBrowse_Click();
    EXPECT_EQ(dialog.TXTImportDir->text(), "/srv/vand/inf");
    ASSERT_EQ(ui.calls().size(), 2);
    EXPECT_EQ(ui.calls()[1].kind, "folder");
    EXPECT_EQ(ui.calls()[1].title, "Please select Import Directory");
    // The browse dialog starts in the program folder.
    EXPECT_EQ(ui.calls()[1].detail, folder.path("prog"));
}

TEST_F(ImportCommandsTest, DialogThatCannotSaveTheFolderSaysWhy)
{
    // A regular file named blocked stands where the config folder's parent would be, so saving
    // settings under blocked/config fails.
    folder.write("blocked", "x");
    const QByteArray old = qgetenv("VANDADMIN_CONFIG_DIR");
    qputenv("VANDADMIN_CONFIG_DIR", folder.path("blocked/config").toUtf8());
    {
        // Leaving the scope destroys the dialog before the variable is restored; closing it
        // through the frame tries to save /shown and fails with an Exclamation box titled
        // Settings, while the in-memory value is still /shown.
        frmImport dialog(session.connection(), settings, ImportTimeFrame{0, 0}, folder.path("prog"));
        dialog.TXTImportDir->setText("/shown");
        dialog.show();
        dialog.close();
    }
    qputenv("VANDADMIN_CONFIG_DIR", old);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Exclamation);
    EXPECT_EQ(ui.boxes()[0].title, "Settings");
    EXPECT_FALSE(ui.boxes()[0].text.isEmpty());
    EXPECT_EQ(settings.text(Setting::ImportDir), "/shown");
}
