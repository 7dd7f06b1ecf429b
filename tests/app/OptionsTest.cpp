/*
 * Tests the options dialog on a fake console's session and settings, with a temporary config and
 * files in a temporary folder. Static helpers are checked first: the one that places the
 * collectors' VANDPRO.INI in the parent of the import folder, and the one that clamps and checks
 * the time frame. Each dialog test writes the files and settings first, because the constructor
 * reads them, then works through the controls and checks the written files, the stored settings
 * and the message boxes and prompts the scripted UI recorded. Further tests cover symbolic links
 * and other odd files in the INI's place, database relinking, failed settings writes, browsing,
 * the agreement document and administrator password changes.
 */
#include "AdminList.h"
#include "Database.h"
#include "FakeConsole.h"
#include "PasswordHash.h"
#include "Profile.h"
#include "ScriptedUi.h"
#include "StoredSettings.h"
#include "TempConfig.h"
#include "frmOptions.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as an empty array.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OptionsTest : public ::testing::Test
{
protected:
    // CurrentUser is global state that password tests assign, so it is cleared both before and
    // after each test.
    void SetUp() override
    {
        ui().clear();
        CurrentUser.clear();
    }
    void TearDown() override { CurrentUser.clear(); }

    static ScriptedUi& ui() { return ScriptedUi::instance(); }

    TempConfig config;
    TestFolder folder;
    FakeConsole console;
};

TEST(OptionsPaths, SettingsFileSitsInTheParentOfTheImportFolder)
{
    // The parent rule, traced case by case. '/t/inv/data' gives '/t/inv'. A trailing slash keeps
    // 'data' in the folder, so '/t/inv/data/' gives '/t/inv/data'. The root gives an empty folder,
    // and a relative or empty path gives none.
    const std::pair<QString, std::optional<QString>> cases[] = {{"/t/inv/data", QString("/t/inv")},
                                                                {"/t/inv/data/", QString("/t/inv/data")},
                                                                {"/", QString("")},
                                                                {"data", std::nullopt},
                                                                {"", std::nullopt}};
    for (const auto& [importDir, expected] : cases)
        EXPECT_EQ(frmOptions::collectorFolder(importDir), expected) << importDir.toStdString();
    // The file name is appended even for a folder that does not exist.
    EXPECT_EQ(frmOptions::collectorFile("/no/such/folder"), "/no/such/folder/VANDPRO.INI");
}

TEST_F(OptionsTest, LoadShowsTheSettingsAndTheCollectorsFile)
{
    // The file name and section are lower case yet are still read, and AGREEPATH loses its
    // surrounding spaces.
    folder.write("inv/vandpro.ini", "[startup]\r\nDELAYTIMER=15\r\nASKNEWUSERINFO=1\r\nAGREEPATH= /doc/a.txt \r\n");
    console.settings.hold(Setting::ImportDir, folder.path("inv/data"));
    console.settings.hold(Setting::BackupDir, "/backups");
    console.settings.hold(Setting::ImportTime, 2);
    console.settings.hold(Setting::ImportTimeNum, 12);
    console.session.selectDatabase("/db/a.mdb");
    frmOptions options(console.session, console.settings);
    EXPECT_EQ(options.txtPath[0]->text(), console.settings.text(Setting::ImportDir));
    EXPECT_EQ(options.txtPath[1]->text(), "/db/a.mdb");
    EXPECT_EQ(options.txtPath[2]->text(), "/backups");
    // Unit 2 with amount 12 shows as 12 Hour.
    EXPECT_EQ(options.txtOld->text(), "12");
    EXPECT_EQ(options.cmbOld->currentText(), "Hour");
    // The General tab is enabled because an import folder is set.
    EXPECT_TRUE(options.SSTab1->isTabEnabled(1));
    EXPECT_EQ(options.CMBSeconds->currentText(), "15 Sec");
    EXPECT_EQ(options.CMBInfo->currentText(), "Yes");
    // PINGSOUND is absent from the file, so the sound list shows No.
    EXPECT_EQ(options.CMBSound->currentText(), "No");
    EXPECT_EQ(options.txtAGREEPATH->text(), "/doc/a.txt");
}

TEST_F(OptionsTest, OkWritesTheCollectorsFileKeepingValuesOutsideTheLists)
{
    const QString ini = folder.write("inv/VANDPRO.INI", "; clients\r\n[STARTUP]\r\nDELAYTIMER=45\r\nPINGSOUND=0\r\n");
    console.settings.hold(Setting::ImportDir, folder.path("inv/data"));
    frmOptions options(console.session, console.settings);
    // 45 is not an item of the seconds list, so nothing is chosen.
    EXPECT_EQ(options.CMBSeconds->currentIndex(), -1);
    options.CMBSound->setCurrentIndex(1);
    options.txtAGREEPATH->setText("  /doc/b.txt ");
    options.cmdOK->click();
    // The comment line, the section and the key order are kept. PINGSOUND is changed in place,
    // DELAYTIMER keeps 45 because its list had no choice, and the absent keys are appended with
    // the agreement path trimmed.
    EXPECT_EQ(readAll(ini), QByteArray("; clients\r\n[STARTUP]\r\nDELAYTIMER=45\r\nPINGSOUND=1\r\n"
                                       "ASKNEWUSERINFO=0\r\nAGREEPATH=/doc/b.txt\r\n"));
    EXPECT_TRUE(ui().boxes().isEmpty());
}

// Every key of the collectors' file: a missing one shows its default, a stored one shows in its
// control, and what the control holds at OK is written back.
TEST_F(OptionsTest, EveryCollectorKeyIsReadAndWrittenBack)
{
    const QString ini = folder.write("inv/VANDPRO.INI", "[STARTUP]\r\n");
    frmOptions options(console.session, console.settings);
    // The one key without a list is read from the agreement box; any other key is read from its
    // chosen item's data, or as '(none)' when nothing is chosen.
    const auto shown = [&options](const frmOptions::CollectorKey& key) {
        if (!key.list)
            return options.txtAGREEPATH->text();
        // key.list points to the frmOptions member that holds the key's combo box.
        const QComboBox* list = options.*key.list;
        return list->currentIndex() < 0 ? QString("(none)") : list->currentData().toString();
    };
    // The first or the last choice of the key's list, or a document.
    const auto choice = [&options](const frmOptions::CollectorKey& key, bool last) {
        if (!key.list)
            return QString(last ? "/doc/last.txt" : "/doc/first.txt");
        const QComboBox* list = options.*key.list;
        return list->itemData(last ? list->count() - 1 : 0).toString();
    };
    // The item whose data equals the value as an integer is chosen; a value with no such item
    // leaves index -1.
    const auto show = [&options](const frmOptions::CollectorKey& key, const QString& value) {
        if (key.list)
            (options.*key.list)->setCurrentIndex((options.*key.list)->findData(value.toInt()));
        else
            options.txtAGREEPATH->setText(value);
    };
    // Finishing the edit of the import path makes the dialog read that folder's collectors file.
    const auto readFolder = [&options, this] {
        options.txtPath[0]->setText(folder.path("inv/data"));
        emit options.txtPath[0]->editingFinished();
    };

    // The file holds only its section, so each key shows its missing value.
    readFolder();
    for (const frmOptions::CollectorKey& key : frmOptions::CollectorKeys)
        EXPECT_EQ(shown(key), QString(key.missing)) << key.key;

    // Every key is written with its list's last choice.
    QByteArray content = "[STARTUP]\r\n";
    for (const frmOptions::CollectorKey& key : frmOptions::CollectorKeys)
        content += QByteArray(key.key) + '=' + choice(key, true).toLatin1() + "\r\n";
    folder.write("inv/VANDPRO.INI", content);
    // The path is cleared and finished first, so setting it again rereads the rewritten file.
    options.txtPath[0]->clear();
    emit options.txtPath[0]->editingFinished();
    readFolder();
    for (const frmOptions::CollectorKey& key : frmOptions::CollectorKeys) {
        EXPECT_EQ(shown(key), choice(key, true)) << key.key;
        // After the last choice is checked, each control is switched to its first choice, so OK
        // must write those.
        show(key, choice(key, false));
    }

    options.cmdOK->click();
    const Profile written(ini);
    for (const frmOptions::CollectorKey& key : frmOptions::CollectorKeys)
        EXPECT_EQ(written.value("STARTUP", key.key), choice(key, false)) << key.key;
}

TEST_F(OptionsTest, MissingFileGetsTheDefaultsButAMissingFolderGetsNothing)
{
    console.settings.hold(Setting::ImportDir, folder.path("inv/data"));
    QDir().mkpath(folder.path("inv"));
    {
        frmOptions options(console.session, console.settings);
        EXPECT_EQ(options.CMBSeconds->currentText(), "30 Sec");
        EXPECT_EQ(options.CMBInfo->currentText(), "No");
        options.cmdOK->click();
    }
    const Profile written(folder.path("inv/VANDPRO.INI"));
    EXPECT_EQ(written.value("STARTUP", "DELAYTIMER"), "30");
    EXPECT_EQ(written.value("STARTUP", "AGREEPATH", "none"), "");

    console.settings.hold(Setting::ImportDir, folder.path("gone/data"));
    frmOptions options(console.session, console.settings);
    options.cmdOK->click();
    EXPECT_FALSE(QFileInfo::exists(folder.path("gone")));
    EXPECT_TRUE(ui().boxes().isEmpty());
    EXPECT_EQ(stored(Setting::ImportDir), folder.path("gone/data"));
}

TEST_F(OptionsTest, NoImportFolderMeansNoGeneralTabAndNoFile)
{
    frmOptions options(console.session, console.settings);
    EXPECT_FALSE(options.SSTab1->isTabEnabled(1));
    EXPECT_EQ(options.CMBSeconds->currentIndex(), -1);
    options.cmdOK->click();
    EXPECT_EQ(stored(Setting::ImportDir, "none"), "");
}

TEST_F(OptionsTest, ATypedFolderNeverLosesItsAgreement)
{
    const QString ini = folder.write("inv/VANDPRO.INI", "[STARTUP]\r\nAGREEPATH=/doc/keep.txt\r\nDELAYTIMER=60\r\n");
    frmOptions options(console.session, console.settings);
    // The text is set without finishing the edit, so the file is never read into the controls; OK
    // still keeps its agreement path and delay.
    options.txtPath[0]->setText(folder.path("inv/data"));
    options.cmdOK->click();
    const Profile after(ini);
    EXPECT_EQ(after.value("STARTUP", "AGREEPATH"), "/doc/keep.txt");
    EXPECT_EQ(after.value("STARTUP", "DELAYTIMER"), "60");
}

TEST_F(OptionsTest, TypedFolderShowsItsOwnFile)
{
    folder.write("a/VANDPRO.INI", "[STARTUP]\r\nDELAYTIMER=5\r\nAGREEPATH=/a.txt\r\n");
    folder.write("b/VANDPRO.INI", "[STARTUP]\r\nDELAYTIMER=45\r\n");
    console.settings.hold(Setting::ImportDir, folder.path("a/data"));
    frmOptions options(console.session, console.settings);
    EXPECT_EQ(options.CMBSeconds->currentText(), "5 Sec");
    options.txtPath[0]->setText(folder.path("b/data"));
    // Finishing the edit reloads the controls from b's file, replacing what a's file showed.
    emit options.txtPath[0]->editingFinished();
    // 45 is no item: nothing chosen, so the 5 of the other file is not written here.
    EXPECT_EQ(options.CMBSeconds->currentIndex(), -1);
    EXPECT_EQ(options.txtAGREEPATH->text(), "");
    options.cmdOK->click();
    // b's 45 survives because its list had no choice to write over it.
    EXPECT_EQ(Profile(folder.path("b/VANDPRO.INI")).value("STARTUP", "DELAYTIMER"), "45");
}

TEST_F(OptionsTest, ASymbolicLinkIsNotWrittenThrough)
{
    const QString target = folder.write("elsewhere.txt", "precious");
    QDir().mkpath(folder.path("inv"));
    // The link replaces the INI and points at a file outside the folder.
    ASSERT_TRUE(QFile::link(target, folder.path("inv/VANDPRO.INI")));
    console.settings.hold(Setting::ImportDir, folder.path("inv/data"));
    frmOptions options(console.session, console.settings);
    // The dialog is shown so that isVisible tells whether OK closed it.
    options.show();
    options.cmdOK->click();
    // The target keeps its content, and the link is still a link.
    EXPECT_EQ(readAll(target), QByteArray("precious"));
    EXPECT_TRUE(QFileInfo(folder.path("inv/VANDPRO.INI")).isSymLink());
    // Passed over when the dialog opens, and left alone at OK.
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_TRUE(ui().boxes()[0].text.contains("VANDPRO.INI' was passed over: a symbolic link"));
    // The console's own settings are still stored.
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(stored(Setting::ImportDir), folder.path("inv/data"));
}

// The collectors share the folder of their settings file: whatever stands there in its place that is
// no small regular file never holds the dialog. It opens at once on the defaults, says what it passed
// over, and leaves that in place.
TEST_F(OptionsTest, WhatStandsInTheCollectorsFilesPlaceIsPassedOverAtOnce)
{
    for (const OddFile& c : OddFiles) {
        SCOPED_TRACE(c.kind);
        ui().clear();
        // Each kind gets a fresh folder, so no plant from an earlier round remains.
        TestFolder shared;
        const QString ini = shared.path("inv/VANDPRO.INI");
        const QByteArray native = QFile::encodeName(ini);
        QDir().mkpath(shared.path("inv"));
        ASSERT_TRUE(plantOddFile(ini, QString::fromLatin1(c.kind), "[STARTUP]\r\nDELAYTIMER=5\r\n"));
        // lstat records the inode and size of what was planted, without following a link.
        struct stat before
        {
        };
        ASSERT_EQ(::lstat(native.constData(), &before), 0);
        console.settings.hold(Setting::ImportDir, shared.path("inv/data"));

        frmOptions options(console.session, console.settings);
        ASSERT_EQ(ui().boxes().size(), 1);
        EXPECT_EQ(ui().boxes()[0].title, "Options");
        EXPECT_EQ(ui().boxes()[0].flags, Ui::Exclamation);
        EXPECT_EQ(ui().boxes()[0].text, "The settings file of the VAND Collectors '" + ini +
                                            "' was passed over: " + c.reason +
                                            ".\r\n\r\nThe General tab shows the default settings, and OK leaves "
                                            "the file as it is.");
        // The General tab still opens, on the defaults.
        EXPECT_TRUE(options.SSTab1->isTabEnabled(1));
        EXPECT_EQ(options.CMBSeconds->currentText(), "30 Sec");
        // A changed choice at OK must still not reach the planted file.
        options.CMBSeconds->setCurrentIndex(1);
        options.cmdOK->click();
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(native.constData(), &after), 0);
        // The same inode and size show that the planted entry was neither replaced nor written.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(stored(Setting::ImportDir), shared.path("inv/data"));
        // OK adds no second box.
        EXPECT_EQ(ui().boxes().size(), 1);
    }
}

// A file put in the place of the one passed over while the dialog is open is not overwritten with
// the defaults the General tab showed.
TEST_F(OptionsTest, AFileThatAppearsWhereOneWasPassedOverIsLeftAsItIs)
{
    const QString ini = folder.path("inv/VANDPRO.INI");
    QDir().mkpath(folder.path("inv"));
    ASSERT_TRUE(plantOddFile(ini, "fifo"));
    console.settings.hold(Setting::ImportDir, folder.path("inv/data"));
    frmOptions options(console.session, console.settings);
    // While the dialog is open, the fifo is swapped for a regular file.
    ASSERT_TRUE(QFile::remove(ini));
    folder.write("inv/VANDPRO.INI", "[STARTUP]\r\nDELAYTIMER=5\r\n");
    options.cmdOK->click();
    // The new file keeps its 5, not the 30-second default the tab showed.
    EXPECT_EQ(readAll(ini), QByteArray("[STARTUP]\r\nDELAYTIMER=5\r\n"));
    // The only box is the one from opening.
    EXPECT_EQ(ui().boxes().size(), 1);
}

// unit is the index of the unit list: by the case names 0 seconds, 1 minutes, 2 hours, 3 days.
struct TimeFrameCase
{
    const char* name;
    int unit;
    QString typed;
    QString box;   // after OK
    int16_t value; // -1: refused
};

// Seconds and minutes clamp to 59, and hours clamp to 23 by the leading number, so '24h' becomes
// 23. Days have no clamp but must fit int16: 32767 passes, while 99999, -5 and 32767.5, which
// rounds to 32768, are refused with the box left as typed. '12.5' stores 12, and text with no
// number stores 0.
const TimeFrameCase timeFrameCases[] = {
    {"seconds above 59", 0, "75", "59", 59},
    {"minutes of 59", 1, "59", "59", 59},
    {"minutes above 59", 1, "60", "59", 59},
    {"hours of 23", 2, "23", "23", 23},
    {"hours above 23", 2, "30", "23", 23},
    {"hours by the leading number", 2, "24h", "23", 23},
    {"days have no limit", 3, "400", "400", 400},
    {"fraction", 1, "12.5", "12.5", 12},
    {"text after the number", 0, "45 min", "45 min", 45},
    {"no number", 0, "abc", "abc", 0},
    {"clamped before the check", 0, "99999", "59", 59},
    {"too many days", 3, "99999", "99999", -1},
    {"negative", 3, "-5", "-5", -1},
    {"rounds past the limit", 3, "32767.5", "32767.5", -1},
    {"largest", 3, "32767", "32767", 32767},
};

TEST(OptionsTimeFrame, TheBoxIsClampedByUnitThenItsAmountChecked)
{
    for (const TimeFrameCase& c : timeFrameCases) {
        SCOPED_TRACE(c.name);
        // checkTimeFrame runs without a dialog; the next test checks that OK follows the same
        // table.
        const frmOptions::TimeFrameEntry entry = frmOptions::checkTimeFrame(c.unit, c.typed);
        EXPECT_EQ(entry.box, c.box);
        EXPECT_EQ(entry.amount, c.value < 0 ? std::nullopt : std::optional<int16_t>(c.value));
    }
}

TEST_F(OptionsTest, TimeFrameIsClampedAndChecked)
{
    for (const TimeFrameCase& c : timeFrameCases) {
        SCOPED_TRACE(c.name);
        ui().clear();
        // 7 is stored first so that a refusal can be seen to store nothing.
        ASSERT_TRUE(console.settings.save(Setting::ImportTimeNum, 7));
        frmOptions options(console.session, console.settings);
        options.show();
        options.cmbOld->setCurrentIndex(c.unit);
        options.txtOld->setText(c.typed);
        options.cmdOK->click();
        EXPECT_EQ(options.txtOld->text(), c.box);
        // A refusal keeps the dialog open with one exclamation box, and both the file and the
        // in-memory setting keep 7.
        if (c.value < 0) {
            EXPECT_TRUE(options.isVisible());
            ASSERT_EQ(ui().boxes().size(), 1);
            EXPECT_EQ(ui().boxes()[0].flags, Ui::Exclamation);
            EXPECT_EQ(stored(Setting::ImportTimeNum), "7");
            EXPECT_EQ(console.settings.int16(Setting::ImportTimeNum), 7);
        } else {
            EXPECT_FALSE(options.isVisible());
            EXPECT_EQ(stored(Setting::ImportTimeNum), QString::number(c.value));
            EXPECT_EQ(stored(Setting::ImportTime), QString::number(c.unit));
            EXPECT_EQ(console.settings.int16(Setting::ImportTimeNum), c.value);
            EXPECT_EQ(console.settings.int16(Setting::ImportTime), c.unit);
        }
    }
}

TEST_F(OptionsTest, OkStoresThePathsAndOpensTheNewDatabase)
{
    Database db;
    const QString database = folder.createDatabase(db);
    // The test's connection is closed so the dialog's session can open the file itself.
    db.close();
    frmOptions options(console.session, console.settings);
    options.txtPath[0]->setText("/inv/data");
    options.txtPath[1]->setText(database);
    options.txtPath[2]->setText("/backups");
    options.cmdOK->click();
    EXPECT_EQ(stored(Setting::ImportDir), "/inv/data");
    EXPECT_EQ(stored(Setting::Database), database);
    EXPECT_EQ(stored(Setting::BackupDir), "/backups");
    EXPECT_EQ(console.settings.text(Setting::ImportDir), "/inv/data");
    EXPECT_EQ(console.settings.text(Setting::BackupDir), "/backups");
    EXPECT_EQ(console.session.databasePath(), database);
    EXPECT_TRUE(console.session.connection().isOpen());
}

TEST_F(OptionsTest, ChangingTheDatabasePathRelinks)
{
    const std::pair<const char*, std::function<void(frmOptions&)>> cases[] = {
        {"changed", [](frmOptions& o) { o.txtPath[1]->setText("/db/other.mdb"); }},
        {"unchanged", [](frmOptions& o) { o.txtPath[0]->setText("/inv/data"); }},
        {"changed back", [](frmOptions& o) {
             o.txtPath[1]->setText("/db/other.mdb");
             o.txtPath[1]->setText("/db/a.mdb");
         }}};
    // Changing the path away and back still relinks once, so the relink follows an edit of the box
    // rather than a different final path.
    const int expected[] = {1, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].first);
        console.statusTexts.clear();
        // Each case starts on the same selected database, with the status texts cleared.
        console.session.selectDatabase("/db/a.mdb");
        frmOptions options(console.session, console.settings);
        cases[i].second(options);
        options.cmdOK->click();
        EXPECT_EQ(console.relinks(), expected[i]);
    }
}

TEST_F(OptionsTest, CancelStoresNothing)
{
    console.settings.hold(Setting::ImportDir, "/inv/data");
    console.session.selectDatabase("/db/a.mdb");
    frmOptions options(console.session, console.settings);
    options.txtPath[0]->setText("/elsewhere/data");
    options.txtPath[1]->setText("/db/b.mdb");
    options.cmdCancel->click();
    EXPECT_EQ(console.settings.text(Setting::ImportDir), "/inv/data");
    EXPECT_EQ(console.session.databasePath(), "/db/a.mdb");
    // The 'none' default comes back, so no ImportDir entry was written at all.
    EXPECT_EQ(stored(Setting::ImportDir, "none"), "none");
    EXPECT_EQ(console.relinks(), 0);
}

TEST_F(OptionsTest, AFailedSettingsWriteKeepsTheDialogOpen)
{
    frmOptions options(console.session, console.settings);
    options.show();
    options.txtPath[2]->setText("/backups");
    TestFolder blockedFolder;
    blockedFolder.write("file", "x");
    const QByteArray old = qgetenv("VANDADMIN_CONFIG_DIR");
    // The config folder is placed under a regular file, so it cannot be created and the save
    // fails.
    qputenv("VANDADMIN_CONFIG_DIR", blockedFolder.path("file/config").toUtf8());
    options.cmdOK->click();
    // The variable is restored right after the click, before any check can end the test early.
    qputenv("VANDADMIN_CONFIG_DIR", old);
    EXPECT_TRUE(options.isVisible());
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].title, "Settings not saved");
    EXPECT_TRUE(ui().boxes()[0].text.startsWith("The settings could not be saved."));
    // The failed save leaves the in-memory backup folder unchanged too.
    EXPECT_EQ(console.settings.text(Setting::BackupDir), "");
    EXPECT_EQ(stored(Setting::BackupDir, "none"), "none");
}

TEST_F(OptionsTest, BrowsingForTheImportFolder)
{
    folder.write("inv/VANDPRO.INI", "[STARTUP]\r\nPINGSOUND=1\r\n");
    frmOptions options(console.session, console.settings);
    // The queued folder answers the next folder prompt.
    ui().queueFolder(folder.path("inv/data"));
    options.BTNInfo[0]->click();
    EXPECT_EQ(ui().calls()[0].title, "Please select INF Directory");
    EXPECT_EQ(options.txtPath[0]->text(), folder.path("inv/data"));
    EXPECT_TRUE(options.SSTab1->isTabEnabled(1));
    EXPECT_EQ(options.CMBSound->currentText(), "Yes");

    // A relative folder is refused with a box, and the General tab is disabled.
    ui().queueFolder("relative");
    options.BTNInfo[0]->click();
    EXPECT_FALSE(options.SSTab1->isTabEnabled(1));
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "This is an invalid path!");
}

TEST_F(OptionsTest, AgreementDocumentOpensWithoutAShell)
{
    // The name holds shell metacharacters. It must come back unchanged from the opened URL's local
    // file.
    const QString document = folder.write("docs/a&b;$(x).txt", "terms");
    frmOptions options(console.session, console.settings);
    options.txtAGREEPATH->setText(document);
    options.txtAGREEPATH_DblClick();
    ASSERT_EQ(ui().calls().size(), 1);
    EXPECT_EQ(ui().calls()[0].kind, "url");
    EXPECT_EQ(QUrl(ui().calls()[0].title).toLocalFile(), document);

    ui().clear();
    // For a missing file, a box is shown and then an open-file prompt.
    options.txtAGREEPATH->setText(folder.path("docs/missing.txt"));
    options.txtAGREEPATH_DblClick();
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "That file was not found! Please select a file!");
    EXPECT_EQ(ui().boxes()[0].title, "File not Found!");
    ASSERT_EQ(ui().calls().size(), 1);
    EXPECT_EQ(ui().calls()[0].kind, "open");
    EXPECT_EQ(ui().calls()[0].title, "Please select the Agreement file ");

    ui().clear();
    // With the box empty, the prompt opens with no box, and the chosen file fills the box.
    options.txtAGREEPATH->clear();
    ui().queueFile(document);
    options.txtAGREEPATH_DblClick();
    EXPECT_TRUE(ui().boxes().isEmpty());
    EXPECT_EQ(options.txtAGREEPATH->text(), document);
}

class PasswordChangeTest : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        // b and c share the password pw, each hashed on its own.
        a = PasswordHash::make("x", 1000);
        b = PasswordHash::make("pw", 1000);
        c = PasswordHash::make("pw", 1000);
        // USER_LI stores each administrator as name:hash followed by a semicolon.
        ASSERT_TRUE(console.settings.save(Setting::USER_LI, "a:" + a + ";b:" + b + ";c:" + c + ";"));
    }

    // Fills the current, new and verify boxes, then clicks Change.
    void change(frmOptions& options, const QString& current, const QString& fresh, const QString& verify)
    {
        options.txtPassword[0]->setText(current);
        options.txtPassword[1]->setText(fresh);
        options.txtPassword[2]->setText(verify);
        options.btnChange->click();
    }

    QString a, b, c;
};

TEST_F(PasswordChangeTest, ButtonsFollowTheCurrentPasswordBox)
{
    frmOptions options(console.session, console.settings);
    EXPECT_FALSE(options.btnChange->isEnabled());
    // A new password alone does not enable Change; the current password box decides.
    options.txtPassword[1]->setText("n");
    EXPECT_FALSE(options.btnChange->isEnabled());
    options.txtPassword[0]->setText("o");
    EXPECT_TRUE(options.btnChange->isEnabled());
    EXPECT_TRUE(options.btnCancelChange->isEnabled());
    options.btnCancelChange->click();
    EXPECT_TRUE(options.txtPassword[0]->text().isEmpty());
    EXPECT_TRUE(options.txtPassword[1]->text().isEmpty());
    EXPECT_FALSE(options.btnChange->isEnabled());
    EXPECT_FALSE(options.btnCancelChange->isEnabled());
}

TEST_F(PasswordChangeTest, RefusalsChangeNothing)
{
    struct Case
    {
        const char* name;
        QString current, fresh, verify, text, title;
        int flags;
    };
    const Case cases[] = {
        {"blank", "pw", "", "", "The new password can not be blank. Please enter a new password!", "", 0},
        {"mismatch", "pw", "new1", "new2",
         "The Verify Password doesn't match the New Password. Please re-enter the New password.", "Mismatch!", 16},
        {"wrong current", "nobody", "new", "new", "Your old password is incorrect. Please retype old password.",
         "Incorrect Password", 16},
    };
    // Every refusal must leave USER_LI exactly as it was.
    const QString before = stored(Setting::USER_LI);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ui().clear();
        frmOptions options(console.session, console.settings);
        change(options, k.current, k.fresh, k.verify);
        ASSERT_EQ(ui().boxes().size(), 1);
        EXPECT_EQ(ui().boxes()[0].text, k.text);
        EXPECT_EQ(ui().boxes()[0].title, k.title);
        EXPECT_EQ(ui().boxes()[0].flags, k.flags);
        EXPECT_EQ(stored(Setting::USER_LI), before);
    }
}

TEST_F(PasswordChangeTest, WithoutLogonTheFirstMatchingAdministratorChanges)
{
    frmOptions options(console.session, console.settings);
    // With no one logged on, pw matches b first, so b at index 1 changes and c keeps its hash.
    change(options, "pw", "new", "new");
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "Password changed!");
    EXPECT_EQ(ui().boxes()[0].title, "Changed Password");
    EXPECT_EQ(ui().boxes()[0].flags, Ui::Question);
    EXPECT_TRUE(options.txtPassword[0]->text().isEmpty());
    EXPECT_FALSE(options.btnChange->isEnabled());
    const AdminList list = AdminList::load(console.settings);
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_EQ(list.entries()[0].stored, a);
    EXPECT_EQ(list.find("b", "new"), 1);
    EXPECT_EQ(list.entries()[2].stored, c);
}

TEST_F(PasswordChangeTest, TheLoggedOnAdministratorChanges)
{
    // Logged on as c, only c changes even though b has the same password.
    CurrentUser = "c";
    frmOptions options(console.session, console.settings);
    change(options, "pw", "new", "new");
    const AdminList list = AdminList::load(console.settings);
    EXPECT_EQ(list.entries()[1].stored, b);
    EXPECT_EQ(list.find("c", "new"), 2);
}

} // namespace
