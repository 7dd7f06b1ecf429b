/*
 * Drives DatabaseBackup's backup and restore through a scripted fixture. Files, folder choices and
 * Yes/No answers are queued on ui before each call. The test then reads the message boxes, console
 * statuses, menu states and the database files on disk. Each test starts from an open live.mdb
 * that holds PC1 and PC2. Restore cases build their archives with archiveOf or with the external
 * zip tool. Most cases end by checking that the data folder is empty, so every working folder and
 * partial file a restore makes must be gone once it returns.
 */
#include "DatabaseBackup.h"
#include "CraftedDatabases.h"
#include "FileReplace.h"
#include "SmallFileSystem.h"
#include "ToolsFixture.h"
#include "Zip.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

namespace {

// Fixture for every test here, including the parameterised UnusableArchiveTest that derives from
// it.
class DatabaseBackupTest : public ToolsTest
{
protected:
    // Tests compare this file's bytes before and after a restore to prove the restore left it
    // alone.
    QString live; // the open database
    // Built from the base fixture's context, so it acts on the same ui, console and session the
    // tests inspect.
    DatabaseBackup tools{context};

    void SetUp() override
    {
        // The base SetUp must run first, because it provides the folder and helpers that
        // makeDatabase and open use.
        ToolsTest::SetUp();
        live = makeDatabase("live.mdb", {"PC1", "PC2"});
        open(live);
    }
    // An archive holding one file of the given name and content.
    QString archiveOf(const QString& name, const QByteArray& content, const QString& archive = "other.zbk")
    {
        // The content goes through a staging file because ZipFiles is given a path, and the
        // staging file is removed so the archive is the only copy. Calls that keep the default
        // name overwrite the same other.zbk.
        const QString file = folder.write("staging/" + name, content);
        EXPECT_TRUE(ZipFiles(ZipFileSpec::literal(file), folder.path(archive)));
        QFile::remove(file);
        return folder.path(archive);
    }
    // Hidden entries are listed too, so a leftover dot-file from an unfinished extraction also
    // counts as something left behind.
    void expectNothingLeftInDataFolder()
    {
        EXPECT_EQ(QDir(folder.path("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{});
    }
};

TEST_F(DatabaseBackupTest, BackupAndRestoreRoundTrip)
{
    // The queued path answers the backup's file dialog; inventory.zbk does not exist yet, so no
    // Replace? box is expected.
    ui.queueFile(folder.path("inventory.zbk"));
    tools.backup();

    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_EQ(console.statuses, (QStringList{"Enter a backup filename name ...", "", "Backup in progress ...",
                                             "Backup done successfully", "Opening Database ... Please wait"}));
    // The first recorded call is the file dialog, and its detail is the filter string exactly as
    // passed.
    EXPECT_EQ(ui.calls().first().title, "Please enter backup filename");
    EXPECT_EQ(ui.calls().first().detail, "Backup File (*.zbk)|*.zbk");
    EXPECT_TRUE(session.connection().isOpen());
    EXPECT_EQ(treeRebuilds, 1);
    // Both menu entries must end enabled after a successful backup.
    EXPECT_TRUE(console.states.value("mnuBackup"));
    EXPECT_TRUE(console.states.value("mnuRestore"));
    // Progress reaches 100 during the work and is reset to 0 at the end.
    EXPECT_TRUE(console.progress.contains(100));
    EXPECT_EQ(console.progress.last(), 0);
    ASSERT_FALSE(console.duringWork.isEmpty());
    EXPECT_EQ(console.duringWork.last(), "0 0 0"); // no database command while the file is archived

    // Deleting PC2 after the backup makes the restore visible, since only the archived copy still
    // holds PC2.
    session.connection().execute("DELETE FROM Net WHERE COMPUTERNAME = 'PC2'");
    // The recordings are cleared so the expectations below cover the restore alone.
    ui.clear();
    console.statuses.clear();
    console.duringWork.clear();
    ui.queueFile(folder.path("inventory.zbk"));
    // Answers the Overwrite? box that a restore over the open database shows.
    ui.queueAnswer(Ui::Yes);
    tools.restore();

    EXPECT_EQ(computersIn(live), (QStringList{"PC1", "PC2"}));
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Overwrite " + live + "?");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNo + Ui::Exclamation + Ui::DefaultButton2);
    EXPECT_EQ(ui.boxes()[0].title, "Overwrite?");
    EXPECT_EQ(console.statuses,
              (QStringList{"Enter a backup filename name ...", "", "Restore in progress ...",
                           "Restore done successfully", "Opening Database ... Please wait", "Database Open"}));
    EXPECT_EQ(session.databasePath(), live);
    EXPECT_TRUE(session.connection().isOpen());
    EXPECT_EQ(console.duringWork.last(), "0 0 0");
    EXPECT_TRUE(console.states.value("mnuRestore"));
    // Masking with 0x0077 keeps the group and other bits of QFile::Permissions, so the restored
    // file must grant nothing to either.
    EXPECT_EQ(QFileInfo(live).permissions() & 0x0077, 0);
    expectNothingLeftInDataFolder();
}

TEST_F(DatabaseBackupTest, CancelledDialogsChangeNothing)
{
    // No file is queued, so each dialog ends as cancelled, and the expected statuses show the
    // command stops right after its file prompt.
    for (const bool restoring : {false, true}) {
        console.statuses.clear();
        restoring ? tools.restore() : tools.backup();
        EXPECT_EQ(console.statuses, (QStringList{"Enter a backup filename name ...", ""})) << restoring;
        EXPECT_TRUE(session.connection().isOpen()) << restoring;
        EXPECT_EQ(console.clears, 0) << restoring;
    }
    // Neither call may leave any file beside live.mdb, such as a partial archive.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"live.mdb"});
}

TEST_F(DatabaseBackupTest, OldBackupStaysUntilTheNewOneIsComplete)
{
    const QString old = folder.write("old.zbk", "the previous backup");

    ui.queueFile(old); // "Replace?" answered No
    tools.backup();
    // The chosen file exists, so the backup asks before replacing it, with No as the default
    // button.
    EXPECT_EQ(boxTitles(), QStringList{"Replace?"});
    EXPECT_EQ(ui.boxes()[0].text, "Replace this backup file?");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNo + Ui::Critical + Ui::DefaultButton2);
    EXPECT_TRUE(session.connection().isOpen());
    EXPECT_EQ(console.clears, 0);

    // Yes, and the database file is gone when the archive is written: the old backup is all there is.
    ui.clear();
    ui.queueFile(old);
    ui.queueAnswer(Ui::Yes);
    // Removing the live file makes archiving fail after Yes is given, and the old archive's
    // content must survive that failure.
    QFile::remove(live);
    tools.backup();
    EXPECT_EQ(readAll(old), "the previous backup");
    ASSERT_GE(ui.boxes().size(), 2);
    EXPECT_EQ(ui.boxes()[1].text, "Backup failed. Please check the VAND database and make sure nobody has got the "
                                  "file open at this time.");
    EXPECT_EQ(ui.boxes()[1].flags, Ui::Critical);
    EXPECT_EQ(ui.boxes()[1].title, "Backup Failed");
    EXPECT_EQ(console.statuses.last(), "Not a VAND Database ...");
    // After the failure no database is open, so backup is disabled while restore stays available.
    // The default of true makes a missing mnuBackup entry fail this check.
    EXPECT_TRUE(session.databasePath().isEmpty());
    EXPECT_FALSE(console.states.value("mnuBackup", true));
    EXPECT_TRUE(console.states.value("mnuRestore"));
}

TEST_F(DatabaseBackupTest, BackupOverTheDatabaseItselfIsRefused)
{
    const QByteArray before = readAll(live);
    // The target is the open database file itself; the Replace? box is answered Yes, yet the
    // backup is refused and the file stays byte for byte.
    ui.queueFile(live);
    ui.queueAnswer(Ui::Yes);
    tools.backup();

    EXPECT_EQ(boxTitles(), (QStringList{"Replace?", "Backup Failed"}));
    EXPECT_EQ(readAll(live), before);
    EXPECT_TRUE(session.connection().isOpen());
    EXPECT_EQ(treeRebuilds, 1);
}

// Archives that hold no usable database: the live one stays byte for byte and is opened again.
struct UnusableArchive
{
    // Suffix of the test name, returned by the name generator below.
    const char* title;
    // Name of the one entry in the archive; an empty string means the content is written as a
    // plain file, with no archive at all.
    const char* entry;
    QByteArray content;
    // Titles of every expected box, in order.
    QStringList boxes;
    // Prefix that the first box's text must start with.
    QString firstBoxStart;
};

class UnusableArchiveTest : public DatabaseBackupTest, public ::testing::WithParamInterface<UnusableArchive>
{
};

TEST_P(UnusableArchiveTest, LeavesTheLiveDatabaseAndReopensIt)
{
    const UnusableArchive& c = GetParam();
    const QByteArray before = readAll(live);
    // For an empty entry, c.entry[0] is the terminating null, so this picks the raw-file branch.
    ui.queueFile(c.entry[0] ? archiveOf(c.entry, c.content) : folder.write("junk.zbk", c.content));
    ui.queueAnswer(Ui::Yes);
    tools.restore();

    EXPECT_EQ(readAll(live), before);
    EXPECT_EQ(boxTitles(), c.boxes);
    ASSERT_FALSE(ui.boxes().isEmpty());
    EXPECT_TRUE(ui.boxes()[0].text.startsWith(c.firstBoxStart)) << ui.boxes()[0].text.toStdString();
    // No case may report success, and each must end with the live database reopened.
    EXPECT_FALSE(console.statuses.contains("Restore done successfully"));
    EXPECT_EQ(console.statuses.last(), "Database Open");
    EXPECT_EQ(session.databasePath(), live);
    EXPECT_TRUE(session.connection().isOpen());
    EXPECT_TRUE(console.states.value("mnuBackup"));
    EXPECT_TRUE(console.states.value("mnuRestore"));
    expectNothingLeftInDataFolder();
}

// Four cases: a database entry of junk bytes, an archive without a database entry, a file that is
// not a zip, and an entry whose name holds a line break. In the last case the message must show
// the control character escaped as \n.
INSTANTIATE_TEST_SUITE_P(
    Archives, UnusableArchiveTest,
    ::testing::Values(
        UnusableArchive{"NotADatabase",
                        "x.mdb",
                        QByteArray(5000, '\x7f'),
                        {"Error #26", "Restore Failed"},
                        "This is either not a VAND database"},
        UnusableArchive{"NoDatabaseInside",
                        "readme.txt",
                        "hello",
                        {"Restore Failed"},
                        "Restore failed. The backup file holds no compatible VAND database."},
        UnusableArchive{
            "NotAnArchive", "", "no zip at all", {"", "Restore Failed"}, "Error : 3. Couldn't extract file."},
        UnusableArchive{"DatabaseNamedWithALineBreak",
                        "Demo\ndb.mdb",
                        "any",
                        {"Error #52", "Restore Failed"},
                        "This is either not a VAND database or it's an incompatible database.\r\n\r\nIf you are sure "
                        "it's a VAND database try repairing it.\r\n\r\nError Description: the backup's database "
                        "\"Demo\\ndb.mdb\" cannot be restored: its name holds the control character \\n"}),
    [](const ::testing::TestParamInfo<UnusableArchive>& info) { return std::string(info.param.title); });

// A database that opens as SQLite but is no sound inventory: refused whole, the live one stays.
TEST_F(DatabaseBackupTest, UnsoundDatabaseIsRefusedAndTheLiveOneStays)
{
    const QByteArray before = readAll(live);
    // Every crafted file is archived under the same name, so only its contents decide the outcome.
    // ui and the statuses are reset per case so the box checks see that case alone.
    for (const CraftedDatabases::Crafted& crafted : CraftedDatabases::unsound()) {
        SCOPED_TRACE(crafted.title);
        ui.clear();
        console.statuses.clear();
        const QString file = crafted.make(folder, QString::fromLatin1(crafted.title) + ".mdb");
        ui.queueFile(archiveOf("Demodb.mdb", readAll(file)));
        ui.queueAnswer(Ui::Yes);
        tools.restore();

        // Exactly two boxes are expected: the error quoting what the crafted file says, then the
        // general refusal.
        ASSERT_EQ(boxTitles().size(), 2);
        EXPECT_TRUE(ui.boxes()[0].title.startsWith("Error #"));
        EXPECT_TRUE(ui.boxes()[0].text.contains(QLatin1String(crafted.says))) << ui.boxes()[0].text.toStdString();
        EXPECT_EQ(ui.boxes()[1].title, "Restore Failed");
        EXPECT_EQ(ui.boxes()[1].text, "Restore failed. The backup file holds no compatible VAND database.");
        EXPECT_EQ(readAll(live), before);
        EXPECT_EQ(console.statuses.last(), "Database Open");
        EXPECT_TRUE(session.connection().isOpen());
        expectNothingLeftInDataFolder();
    }
}

// A database followed by zeros is judged by its header and refused before anything is written: on a data
// folder far too small for the zeros, the refusal names the zeros, not the space.
TEST_F(DatabaseBackupTest, DatabaseFollowedByZerosIsRefusedBeforeItIsWritten)
{
    // The database is followed by 32 MiB of zeros, since 32LL << 20 is 33554432 bytes.
    const QString padded = CraftedDatabases::followedByZeros(folder, "padded.mdb", 32LL << 20);
    const QString archive = archiveOf("Demodb.mdb", readAll(padded));
    // Zeros compress well, so the archive stays under 1 MiB while its entry is over 32 MiB.
    ASSERT_LT(QFileInfo(archive).size(), 1024 * 1024);
    const QByteArray before = readAll(live);
    // The data folder is 72 MiB (72LL << 20).
    const SmallFileSystem data(folder.path("data"), 72LL << 20);
    if (!data.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    ui.queueFile(archive);
    ui.queueAnswer(Ui::Yes);
    tools.restore();

    ASSERT_EQ(boxTitles(), (QStringList{"Error #1", "Restore Failed"}));
    // The page count is the size without the zeros divided by the page size. For example, a 32 MiB
    // + 8192-byte file with 4096-byte pages gives "more than its 2 pages of 4096 bytes".
    EXPECT_EQ(ui.boxes()[0].text,
              QString("This is either not a VAND database or it's an incompatible database.\r\n\r\nIf you are sure "
                      "it's a VAND database try repairing it.\r\n\r\nError Description: the file is %1 bytes long, "
                      "more than its %2 pages of %3 bytes")
                  .arg(QFileInfo(padded).size())
                  .arg((QFileInfo(padded).size() - (32LL << 20)) / CraftedDatabases::pageSizeOf(padded))
                  .arg(CraftedDatabases::pageSizeOf(padded)));
    EXPECT_EQ(ui.boxes()[1].text, "Restore failed. The backup file holds no compatible VAND database.");
    EXPECT_EQ(readAll(live), before);
    EXPECT_EQ(console.statuses.last(), "Database Open");
    expectNothingLeftInDataFolder();
}

// The zip tool's password: told that the entry is encrypted, which the console does not read.
TEST_F(DatabaseBackupTest, EncryptedEntryIsRefusedSayingSo)
{
    if (QStandardPaths::findExecutable("zip").isEmpty())
        GTEST_SKIP() << "zip is not installed";
    QDir().mkpath(folder.path("tool"));
    QFile::copy(makeDatabase("other.mdb", {"TOOL1"}), folder.path("tool/Demodb.mdb"));
    QProcess zip;
    zip.setWorkingDirectory(folder.path("tool"));
    // -P stores the entry encrypted under a password; zipping from inside tool keeps the entry
    // name plain Demodb.mdb.
    zip.start("zip", {"-q", "-P", "secret", "../locked.zbk", "Demodb.mdb"});
    ASSERT_TRUE(zip.waitForFinished());
    ASSERT_EQ(zip.exitCode(), 0);
    const QByteArray before = readAll(live);

    // No answer is queued, because the refusal comes before any Overwrite? box, as the expected
    // titles confirm.
    ui.queueFile(folder.path("locked.zbk"));
    tools.restore();
    ASSERT_EQ(boxTitles(), (QStringList{"", "Restore Failed"}));
    EXPECT_EQ(ui.boxes()[0].text, "Error : 82. Couldn't extract file. The archive's entry is encrypted, and encrypted "
                                  "entries are not supported.");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::OkOnly);
    EXPECT_EQ(readAll(live), before);
    EXPECT_TRUE(session.connection().isOpen());
    expectNothingLeftInDataFolder();
}

// Each case on a real small file system (a tmpfs) for the data folder or the chosen folder.
TEST_F(DatabaseBackupTest, RestoreLeavesFreeSpaceAndSaysWhenThereIsTooLittle)
{
    // An archive as small as the issue's, whose other entry would fill the disk: only the database is written.
    const QString other = makeDatabase("other.mdb", {"OTHER"});
    // The filler is only resized, so its 80 MiB are all zeros, and with the database they zip into
    // an archive under 1 MiB.
    QFile filler(folder.path("staging/filler.bin"));
    QDir().mkpath(folder.path("staging"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly) && filler.resize(80 * 1024 * 1024)); // zeros, sparse
    filler.close();
    QFile::copy(other, folder.path("staging/Demodb.mdb"));
    ASSERT_TRUE(ZipFiles(ZipFileSpec::wildcard(folder.path("staging"), "*"), folder.path("large.zbk")));
    ASSERT_LT(QFileInfo(folder.path("large.zbk")).size(), 1024 * 1024);
    {
        // 72 MiB cannot hold the 80 MiB filler, so this restore succeeds only if the filler entry
        // is never extracted. The block ends the object's lifetime before the next case creates
        // its own.
        const SmallFileSystem data(folder.path("data"), 72LL << 20);
        if (!data.mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        ui.queueFile(folder.path("large.zbk"));
        ui.queueAnswer(Ui::Yes);
        tools.restore();
        // Only the Overwrite? box may appear, and the OTHER database must replace the live one.
        EXPECT_EQ(boxTitles(), QStringList{"Overwrite?"});
        EXPECT_EQ(computersIn(live), QStringList{"OTHER"});
        expectNothingLeftInDataFolder();
    }

    // The data folder cannot take the database and keep the margin: told so, nothing else.
    const QString third = archiveOf("Demodb.mdb", readAll(makeDatabase("third.mdb", {"THIRD"})));
    const QByteArray before = readAll(live);
    {
        // 64 MiB this time, and no answer is queued because the space check refuses before the
        // Overwrite? box.
        const SmallFileSystem data(folder.path("data"), 64LL << 20);
        ASSERT_TRUE(data.mounted());
        ui.clear();
        ui.queueFile(third);
        tools.restore();
        ASSERT_EQ(boxTitles(), QStringList{"Restore Failed"});
        EXPECT_EQ(ui.boxes()[0].text, "Restore failed. There is not enough free space in " + folder.path("data") + ".");
        EXPECT_EQ(readAll(live), before);
        EXPECT_TRUE(session.connection().isOpen());
        expectNothingLeftInDataFolder();
    }

    // The chosen folder cannot take the copy and keep the margin.
    session.CloseQelDatabase(true);
    const SmallFileSystem chosen(folder.path("chosen"), 64LL << 20);
    ASSERT_TRUE(chosen.mounted());
    ui.clear();
    ui.queueFile(third);
    ui.queueFolder(folder.path("chosen"));
    tools.restore();
    ASSERT_EQ(boxTitles(), QStringList{"Restore Failed"});
    EXPECT_EQ(ui.boxes()[0].text, "Restore failed. There is not enough free space in " + folder.path("chosen") + ".");
    // The chosen folder must stay empty, and no database may be opened.
    EXPECT_EQ(QDir(folder.path("chosen")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
    EXPECT_TRUE(session.databasePath().isEmpty());
}

TEST_F(DatabaseBackupTest, RestoreFoldersLeftByAKillAreRemovedAtTheNextStart)
{
    // A restore-named folder with a partial database and a hidden partial file, both to be
    // removed.
    folder.write("data/restore-Ab12Cd/Demodb.mdb", "half a database");
    folder.write("data/restore-Ab12Cd/.unzip-x1Y2z3", "half a file");
    // The entries that must survive: a plain file with the prefix, a folder whose prefix differs
    // in case, and a symbolic link to a folder elsewhere.
    folder.write("data/restore-notes.txt", "not ours");
    folder.write("data/RESTORE-abcdef/x", "not ours");
    folder.write("elsewhere/keep.mdb", "someone else's");
    ASSERT_TRUE(QFile::link(folder.path("elsewhere"), folder.path("data/restore-LinkXY")));

    // The function is static, so it runs with no restore in progress, as it would at start-up.
    DatabaseBackup::removeStaleRestoreFolders(folder.path("data"));
    EXPECT_EQ(
        QDir(folder.path("data")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{"RESTORE-abcdef", "restore-LinkXY", "restore-notes.txt"}));
    // Following the link would have deleted this file, so it must be intact.
    EXPECT_EQ(readAll(folder.path("elsewhere/keep.mdb")), "someone else's");
}

TEST_F(DatabaseBackupTest, FailedCopyLeavesTheOldDataIntact)
{
    const QString archive = archiveOf("live.mdb", readAll(makeDatabase("other.mdb", {"OTHER"})));
    const QByteArray before = readAll(live);
    // A placing step that always reports failure, so the restore reaches the swap of files and
    // must back out.
    tools.setPlaceFile([](const QString&, const QString&, QString*) { return false; });
    ui.queueFile(archive);
    ui.queueAnswer(Ui::Yes);
    tools.restore();

    EXPECT_EQ(readAll(live), before);
    EXPECT_EQ(computersIn(live), (QStringList{"PC1", "PC2"}));
    ASSERT_EQ(boxTitles(), (QStringList{"Overwrite?", "Restore Failed"}));
    EXPECT_EQ(ui.boxes()[1].text, "Restore failed. Please check the VAND database and make sure nobody has got the "
                                  "file open at this time.");
    EXPECT_TRUE(session.connection().isOpen());
    expectNothingLeftInDataFolder();
}

// A console killed while it restores leaves the working database whole under its name: the old one
// until the checked copy is renamed over it, the restored one after.
TEST_F(DatabaseBackupTest, AKillWhileRestoringLeavesOneWholeDatabase)
{
    const QString archive = archiveOf("live.mdb", readAll(makeDatabase("other.mdb", {"OTHER"})));
    // Two kill points: before anything is placed, and just after the checked copy replaced the
    // live file with mode 0600.
    const struct
    {
        bool placed;
        QStringList computers;
    } cases[] = {{false, {"PC1", "PC2"}}, {true, {"OTHER"}}};
    for (const auto& c : cases) {
        tools.setPlaceFile([placed = c.placed](const QString& source, const QString& target, QString* error) -> bool {
            if (placed)
                files::replaceWithFile(source, target, error, 0600);
            // _Exit ends the process at once, with no destructors or cleanup, as a kill would.
            std::_Exit(0);
        });
        ui.queueFile(archive);
        ui.queueAnswer(Ui::Yes);
        // EXPECT_EXIT runs the restore in a child process. The parent's queued file and answer are
        // still queued afterwards, so they are cleared below.
        EXPECT_EXIT(tools.restore(), ::testing::ExitedWithCode(0), "");
        ui.clear();
        EXPECT_EQ(computersIn(live), c.computers) << c.placed;
        // In both cases the file under the live name must check out as a whole database.
        EXPECT_TRUE(session.CheckDatabase(live)) << c.placed;
        // The killed child left its working folder behind, and removing stale folders as at the
        // next start must empty the data folder.
        DatabaseBackup::removeStaleRestoreFolders(folder.path("data"));
        expectNothingLeftInDataFolder();
    }
}

TEST_F(DatabaseBackupTest, AnsweringNoKeepsTheDatabaseAndReportsTheRestore)
{
    ui.queueFile(archiveOf("live.mdb", readAll(makeDatabase("other.mdb", {"OTHER"}))));
    tools.restore(); // "Overwrite?" answered No

    EXPECT_EQ(computersIn(live), (QStringList{"PC1", "PC2"}));
    // Answering No keeps the live data, yet the restore is still reported as done.
    EXPECT_TRUE(console.statuses.contains("Restore done successfully"));
    EXPECT_EQ(console.statuses.last(), "Database Open");
    expectNothingLeftInDataFolder();
}

TEST_F(DatabaseBackupTest, RestoreWithoutOpenDatabaseGoesIntoTheChosenFolder)
{
    session.CloseQelDatabase(true);
    QDir().mkpath(folder.path("restored"));
    // The entry name keeps its case, demo.MDB, and becomes the restored file's name.
    ui.queueFile(archiveOf("demo.MDB", readAll(makeDatabase("other.mdb", {"OTHER"}, "20240308"))));
    ui.queueFolder(folder.path("restored"));
    tools.restore();

    // Two dialogs: first the archive file, then the restore folder, which starts in the program
    // folder.
    ASSERT_EQ(ui.calls().size(), 2);
    EXPECT_EQ(ui.calls()[1].kind, "folder");
    EXPECT_EQ(ui.calls()[1].title, "Please select Restore Directory");
    EXPECT_EQ(ui.calls()[1].detail, folder.path("program"));
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_EQ(session.databasePath(), folder.path("restored/demo.MDB"));
    EXPECT_EQ(computersIn(session.databasePath()), QStringList{"OTHER"});
    EXPECT_EQ(console.statuses.last(), "Your data is  2 day(s) old.");
    EXPECT_EQ(ui.beeps(), 1);

    // A folder standing where the file must go: nothing restored, no database open.
    session.CloseQelDatabase(true);
    ui.clear();
    // A directory named demo.MDB, with content inside, blocks the target path.
    QDir().mkpath(folder.path("blocked/demo.MDB/inside"));
    // Reuses the other.zbk that archiveOf wrote above.
    ui.queueFile(folder.path("other.zbk"));
    ui.queueFolder(folder.path("blocked"));
    ui.queueAnswer(Ui::Yes);
    tools.restore();
    EXPECT_EQ(boxTitles(), (QStringList{"Overwrite?", "Restore Failed"}));
    EXPECT_TRUE(session.databasePath().isEmpty());
    EXPECT_FALSE(session.connection().isOpen());
    // The failed restore leaves no database open and does not remove the blocking directory.
    EXPECT_FALSE(console.states.value("mnuBackup", true));
    EXPECT_TRUE(QFileInfo(folder.path("blocked/demo.MDB/inside")).isDir());
}

TEST_F(DatabaseBackupTest, ArchiveOfTheZipToolRestores)
{
    if (QStandardPaths::findExecutable("zip").isEmpty())
        GTEST_SKIP() << "zip is not installed";
    QDir().mkpath(folder.path("tool"));
    QFile::copy(makeDatabase("other.mdb", {"TOOL1", "TOOL2"}), folder.path("tool/Demodb.mdb"));
    QProcess zip;
    zip.setWorkingDirectory(folder.path());
    // -r zips the folder, so the database entry sits under tool/ in the archive, and the restore
    // must still find it.
    zip.start("zip", {"-q", "-6", "-r", "tool.zbk", "tool"});
    ASSERT_TRUE(zip.waitForFinished());
    ASSERT_EQ(zip.exitCode(), 0);

    ui.queueFile(folder.path("tool.zbk"));
    ui.queueAnswer(Ui::Yes);
    tools.restore();
    EXPECT_EQ(computersIn(live), (QStringList{"TOOL1", "TOOL2"}));
    EXPECT_EQ(console.statuses.last(), "Database Open");
}

} // namespace
