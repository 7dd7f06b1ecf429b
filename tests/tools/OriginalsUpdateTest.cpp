/*
 * Tests OriginalsUpdate::commit, which may archive the .ORG originals of the import folder into a
 * zip, rewrites each original from its .INF file, empties the Net table and calls the import
 * callback. The fixture opens a three-computer database and seeds the import folder with matched,
 * lower-case and unpaired files. Each test queues answers and file choices in the ScriptedUi, runs
 * commit, then checks boxes, status lines, folder content, archive entries read with libzip, the
 * Net row count and the callback counters. Other cases cover every stop before the rewrite, failed
 * archives and copies, links and FIFOs, raw and long names, a kill mid-rewrite, a missing import
 * folder and a closed database.
 */
#include "OriginalsUpdate.h"
#include "ToolsFixture.h"

#include "FileNames.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Opens the archive read-only and returns its entry names sorted, or a single marker when the file
// is not a readable archive; zip_discard closes it without writing anything.
QStringList entryNames(const QString& archivePath)
{
    QStringList names;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {QStringLiteral("<not an archive>")};
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_discard(archive);
    names.sort();
    return names;
}

// The entries of an archive with their names' stored bytes and their content.
QMap<QByteArray, QByteArray> rawEntries(const QString& archivePath)
{
    QMap<QByteArray, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {{"<not an archive>", {}}};
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        // ZIP_FL_ENC_RAW makes stat.name the stored bytes, so names that are not UTF-8 compare
        // exactly.
        zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat);
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // Content not opened or not read to its full size is replaced by a marker, so a short read
        // shows up in the comparison.
        if (!file || zip_fread(file, content.data(), stat.size) != zip_int64_t(stat.size))
            content = "<unread>";
        if (file)
            zip_fclose(file);
        entries.insert(stat.name, content);
    }
    zip_discard(archive);
    return entries;
}

// Writes a file under a name of raw bytes, which Qt's own names cannot give.
void writeRaw(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    const int fd = ::open((QFile::encodeName(folder) + '/' + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // ASSERT in a void function only returns from it; the caller's test still records the failure.
    ASSERT_GE(fd, 0) << name.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

QByteArray readRaw(const QString& folder, const QByteArray& name)
{
    QByteArray bytes;
    // decodeName turns the raw bytes back into the path Qt uses; a failed read gives the marker.
    return files::readRegularFile(folder + '/' + files::decodeName(name), 1024, bytes) ? bytes : "<unread>";
}

class OriginalsUpdateTest : public ToolsTest
{
protected:
    // PC1 is a matched pair, pc2 a lower-case pair, PC3 an original with no INF, and LAB.INFRA an
    // INF with no original.
    void SetUp() override
    {
        ToolsTest::SetUp();
        open(makeDatabase("live.mdb", {"PC1", "PC2", "PC3"}));
        settings.hold(Setting::ImportDir, folder.path("import"));
        folder.write("import/PC1.INF", "new1");
        folder.write("import/PC1.ORG", "old1");
        folder.write("import/pc2.inf", "new2");
        folder.write("import/pc2.org", "old2");
        folder.write("import/PC3.ORG", "old3");
        folder.write("import/LAB.INFRA.INF", "new4");
    }
    QStringList importFiles() const
    {
        return QDir(importDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
    int netRows() { return session.connection().scalar("SELECT COUNT(*) FROM Net").toInt(); }

    int imports = 0;
    int optionDialogs = 0;
    // The callbacks count how often an import runs and the options dialog is asked for.
    OriginalsUpdate tools{context, [this] { ++imports; }, [this] { ++optionDialogs; }};
};

TEST_F(OriginalsUpdateTest, WithBackupTheOriginalsAreArchivedThenRewritten)
{
    // Answers and the file are consumed in the order the prompts come: backup, archive path,
    // continue.
    ui.queueAnswer(Ui::Yes); // make a backup
    ui.queueFile(folder.path("orgs.zip"));
    ui.queueAnswer(Ui::Yes); // continue rewriting
    tools.commit();

    // Only the three originals already there are archived.
    EXPECT_EQ(entryNames(folder.path("orgs.zip")), (QStringList{"PC1.ORG", "PC3.ORG", "pc2.org"}));
    // Each original is written from its INF under an upper-case .ORG name: pc2.org is replaced by
    // PC2.ORG, LAB.INFRA.ORG is created, and PC3.ORG, having no INF, keeps its content.
    EXPECT_EQ(importFiles(),
              (QStringList{"LAB.INFRA.INF", "LAB.INFRA.ORG", "PC1.INF", "PC1.ORG", "PC2.ORG", "PC3.ORG", "pc2.inf"}));
    EXPECT_EQ(readAll(importDir() + "/PC1.ORG"), "new1");
    EXPECT_EQ(readAll(importDir() + "/PC2.ORG"), "new2");
    EXPECT_EQ(readAll(importDir() + "/PC3.ORG"), "old3");
    EXPECT_EQ(readAll(importDir() + "/LAB.INFRA.ORG"), "new4");
    EXPECT_EQ(netRows(), 0);
    EXPECT_EQ(imports, 1);

    // An empty string clears the status; the last one ends the command.
    EXPECT_EQ(console.statuses, (QStringList{"Backup ORG Files?", "Working .... Please wait", "Backup successful?", "",
                                             "Removing Entries...", "Fixing...", "Importing...", ""}));
    ASSERT_EQ(ui.boxes().size(), 3);
    EXPECT_EQ(ui.boxes()[0].text, "Do you want to make a backup ZIP file of original PC configurations first ?");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNo + Ui::Question);
    EXPECT_EQ(ui.boxes()[0].title, "Backup ORG files?");
    EXPECT_EQ(ui.boxes()[1].text, "Backup successful.\r\n\r\nContinue rewriting ORG files with INF files?");
    EXPECT_EQ(ui.boxes()[1].flags, Ui::YesNo + Ui::Question);
    EXPECT_EQ(ui.boxes()[1].title, "Rewrite ORG files?");
    EXPECT_EQ(ui.boxes()[2].text, "PLEASE NOTE : \r\n\r\nTo do a roll-back you can unzip the file " +
                                      folder.path("orgs.zip") + " and rewrite the ORG files in the " + importDir() +
                                      " directory with those in the backup ZIP file, and then run the import again!");
    EXPECT_EQ(ui.boxes()[2].flags, Ui::Information);
    EXPECT_EQ(ui.boxes()[2].title, "Restore tip.");
    EXPECT_EQ(ui.calls()[0].title, "Please enter backup filename");
    EXPECT_EQ(ui.calls()[0].detail, "Backup File (*.zip)|*.zip");
    EXPECT_FALSE(ui.busy());
}

TEST_F(OriginalsUpdateTest, WithoutBackupNoTipIsShown)
{
    ui.queueAnswer(Ui::No);  // no backup
    ui.queueAnswer(Ui::Yes); // continue anyway
    tools.commit();

    // Refusing the backup leads to a second, critical prompt with the second button as default,
    // and no restore tip.
    EXPECT_EQ(boxTitles(), (QStringList{"Backup ORG files?", "Rewrite ORG files without backup?"}));
    EXPECT_EQ(ui.boxes()[1].text,
              "Are you sure you want to continue with this operation without a backup of the ORG files?");
    EXPECT_EQ(ui.boxes()[1].flags, Ui::YesNo + Ui::Critical + Ui::DefaultButton2);
    EXPECT_EQ(readAll(importDir() + "/PC1.ORG"), "new1");
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(console.statuses.last(), "");
}

// Every way of stopping before the rewrite: nothing in the folder or the database changes.
struct Stop
{
    const char* title;
    QList<int> answers;
    bool chooseArchive;
    QStringList boxes;
    QString status;
};

class CommitStopTest : public OriginalsUpdateTest, public ::testing::WithParamInterface<Stop>
{
};

TEST_P(CommitStopTest, ChangesNothing)
{
    const Stop& c = GetParam();
    // An archive already at the chosen path makes the command ask to replace it.
    folder.write("orgs.zip", "an older archive");
    for (const int answer : c.answers)
        ui.queueAnswer(answer);
    if (c.chooseArchive)
        ui.queueFile(folder.path("orgs.zip"));
    const QStringList before = importFiles();
    tools.commit();

    EXPECT_EQ(boxTitles(), c.boxes);
    EXPECT_EQ(console.statuses.last(), c.status);
    EXPECT_EQ(importFiles(), before);
    EXPECT_EQ(readAll(importDir() + "/PC1.ORG"), "old1");
    EXPECT_EQ(netRows(), 3);
    EXPECT_EQ(imports, 0);
    EXPECT_FALSE(ui.busy());
}

// DialogCancelled asks for a backup but queues no file; ReplaceAnsweredNo refuses to replace the
// older archive; ContinueAnsweredNo makes the backup and then refuses the rewrite;
// WithoutBackupAnsweredNo refuses the critical prompt.
INSTANTIATE_TEST_SUITE_P(
    Answers, CommitStopTest,
    ::testing::Values(
        Stop{"DialogCancelled", {Ui::Yes}, false, {"Backup ORG files?"}, ""},
        Stop{"ReplaceAnsweredNo", {Ui::Yes, Ui::No}, true, {"Backup ORG files?", "Replace?", "FAILED"}, ""},
        Stop{"ContinueAnsweredNo",
             {Ui::Yes, Ui::Yes, Ui::No},
             true,
             {"Backup ORG files?", "Replace?", "Rewrite ORG files?"},
             "Backup successful?"},
        Stop{"WithoutBackupAnsweredNo",
             {Ui::No, Ui::No},
             false,
             {"Backup ORG files?", "Rewrite ORG files without backup?"},
             "Continue?"}),
    [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.title); });

TEST_F(OriginalsUpdateTest, FailedArchiveShowsBothMessagesAndStops)
{
    // The archive path goes under a regular file, so the archive cannot be created.
    folder.write("plain", "a file, not a folder");
    ui.queueAnswer(Ui::Yes);
    ui.queueFile(folder.path("plain/orgs.zip"));
    tools.commit();

    EXPECT_EQ(boxTitles(), (QStringList{"Backup ORG files?", "Backup Failed", "FAILED"}));
    EXPECT_EQ(ui.boxes()[1].text,
              "Backup failed. A ORG file could have been created in the time you tried to backup, please retry. ");
    EXPECT_EQ(ui.boxes()[2].text, "Backup failed.");
    EXPECT_TRUE(console.statuses.contains("Backup FAILED?"));
    EXPECT_EQ(console.statuses.last(), "");
    EXPECT_EQ(netRows(), 3);
}

TEST_F(OriginalsUpdateTest, FailedCopyIsReportedAndTheOthersGoOn)
{
    // A folder where PC1's original must go: it cannot be replaced.
    QFile::remove(importDir() + "/PC1.ORG");
    folder.write("import/PC1.ORG/keep", "x");
    ui.queueAnswer(Ui::No);
    ui.queueAnswer(Ui::Yes);
    tools.commit();

    EXPECT_TRUE(QFileInfo(importDir() + "/PC1.ORG/keep").isFile());
    EXPECT_EQ(readAll(importDir() + "/PC2.ORG"), "new2");
    EXPECT_EQ(imports, 1);
    ASSERT_EQ(boxTitles(),
              (QStringList{"Backup ORG files?", "Rewrite ORG files without backup?", "Update Incomplete"}));
    // Each failure is named with the system's error text.
    EXPECT_TRUE(ui.boxes()[2].text.endsWith("\n\nPC1.ORG: Is a directory")) << ui.boxes()[2].text.toStdString();
    EXPECT_EQ(ui.boxes()[2].flags, Ui::Critical);
}

// Anyone may write to the import folder: a link there is replaced, never written through, nor read
// through, and a FIFO is passed over at once. Each file passed over is named in the closing notice.
TEST_F(OriginalsUpdateTest, LinksAreReplacedNeverFollowedAndFifosArePassedOver)
{
    const QString bashrc = folder.write("home/.bashrc", "the administrator's");
    const QString secret = folder.write("home/secret", "private");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QByteArray import = QFile::encodeName(importDir());
    // EVIL.ORG links out of the folder: it must be replaced by a regular file, leaving the link's
    // target untouched.
    ASSERT_EQ(::symlink(QFile::encodeName(bashrc).constData(), import + "/EVIL.ORG"), 0);
    folder.write("import/EVIL.INF", "x\r\n");
    // LEAK.INF links to a private file; it must not be read, so LEAK.ORG keeps its old content.
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), import + "/LEAK.INF"), 0);
    folder.write("import/LEAK.ORG", "old leak");
    // Opening a FIFO for reading waits for a writer, so the test would hang if FIFO.INF were
    // opened.
    ASSERT_EQ(::mkfifo(import + "/FIFO.INF", 0600), 0);
    folder.write("import/FIFO.ORG", "old fifo");
    ui.queueAnswer(Ui::No);
    ui.queueAnswer(Ui::Yes);
    tools.commit();

    EXPECT_EQ(readAll(bashrc), "the administrator's");
    EXPECT_FALSE(QFileInfo(importDir() + "/EVIL.ORG").isSymLink());
    EXPECT_EQ(readAll(importDir() + "/EVIL.ORG"), "x\r\n");
    EXPECT_EQ(readAll(importDir() + "/LEAK.ORG"), "old leak");
    EXPECT_EQ(readAll(importDir() + "/FIFO.ORG"), "old fifo");
    EXPECT_EQ(readAll(importDir() + "/PC1.ORG"), "new1");
    EXPECT_EQ(imports, 1);
    ASSERT_EQ(boxTitles(),
              (QStringList{"Backup ORG files?", "Rewrite ORG files without backup?", "Update Incomplete"}));
    // Files passed over are listed by name, one per line, each with its reason.
    EXPECT_EQ(ui.boxes()[2].text, "These original configurations could not be replaced and keep their old content:"
                                  "\n\nFIFO.INF: not a regular file"
                                  "\nLEAK.INF: a symbolic link, which is not followed");
}

// A name at the file system's limit (251 bytes for the ".ORG") and a name that is not UTF-8 are
// archived under their own bytes and rewritten like any other.
TEST_F(OriginalsUpdateTest, LongNamesAndNamesThatAreNotUtf8AreArchivedAndRewritten)
{
    // 247 bytes plus ".ORG" gives the 251-byte name.
    const QByteArray longStem(247, 'L');
    folder.write("import/" + longStem + ".INF", "new long");
    folder.write("import/" + longStem + ".ORG", "old long");
    writeRaw(importDir(), "BAD\xE9.INF", "new bad");
    writeRaw(importDir(), "BAD\xE9.ORG", "old bad");
    ui.queueAnswer(Ui::Yes);
    ui.queueFile(folder.path("orgs.zip"));
    ui.queueAnswer(Ui::Yes);
    tools.commit();

    EXPECT_EQ(boxTitles(), (QStringList{"Backup ORG files?", "Rewrite ORG files?", "Restore tip."}));
    const QMap<QByteArray, QByteArray> archived = rawEntries(folder.path("orgs.zip"));
    EXPECT_EQ(archived.keys(), (QList<QByteArray>{"BAD\xE9.ORG", longStem + ".ORG", "PC1.ORG", "PC3.ORG", "pc2.org"}));
    EXPECT_EQ(archived.value("BAD\xE9.ORG"), "old bad");
    EXPECT_EQ(archived.value(longStem + ".ORG"), "old long");
    EXPECT_EQ(readRaw(importDir(), "BAD\xE9.ORG"), "new bad");
    EXPECT_EQ(readRaw(importDir(), longStem + ".ORG"), "new long");
    // Nothing is left aside.
    EXPECT_EQ(QDir(importDir()).entryList(QDir::Files | QDir::Hidden).filter(".vand-"), QStringList());
}

// A name holding a line break stays on its one line of the notice, so it cannot fake lines there.
TEST_F(OriginalsUpdateTest, ANameWithALineBreakStaysOnItsLineOfTheNotice)
{
    // A FIFO, so it is passed over and named in the notice; its line break is shown as
    // backslash-n.
    ASSERT_EQ(::mkfifo(QFile::encodeName(importDir() + "/FAKE.INF: done\nPC9.INF").constData(), 0600), 0);
    ui.queueAnswer(Ui::No);
    ui.queueAnswer(Ui::Yes);
    tools.commit();

    ASSERT_EQ(boxTitles(),
              (QStringList{"Backup ORG files?", "Rewrite ORG files without backup?", "Update Incomplete"}));
    EXPECT_EQ(ui.boxes()[2].text, "These original configurations could not be replaced and keep their old content:"
                                  "\n\nFAKE.INF: done\\nPC9.INF: not a regular file");
}

// The inventory is emptied for good only with the originals rewritten: a console killed while it
// rewrites them leaves every computer in the inventory.
TEST_F(OriginalsUpdateTest, AKillWhileTheOriginalsAreRewrittenLeavesTheInventory)
{
    // std::_Exit ends the process at once, with no destructors or atexit handlers, once
    // "Fixing..." is shown; EXPECT_EXIT runs commit in a child process.
    console.statusShown = [](const QString& text) {
        if (text == "Fixing...")
            std::_Exit(0);
    };
    ui.queueAnswer(Ui::No);
    ui.queueAnswer(Ui::Yes);
    EXPECT_EXIT(tools.commit(), ::testing::ExitedWithCode(0), "");
    console.statusShown = nullptr;
    // "Removing Entries..." came before the exit, yet all three rows remain in this process's
    // database.
    EXPECT_EQ(netRows(), 3);
}

TEST_F(OriginalsUpdateTest, NoImportFolderOffersTheOptions)
{
    // An empty path and a folder that does not exist both lead to the offer; each Yes calls the
    // options callback once.
    for (const QString& dir : {QString(), folder.path("missing")}) {
        ui.clear();
        settings.hold(Setting::ImportDir, dir);
        ui.queueAnswer(Ui::Yes);
        tools.commit();
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_EQ(ui.boxes()[0].text, "You haven't specified the INF directory path. Start the Options Dialog?");
        EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNo + Ui::Question);
        EXPECT_EQ(ui.boxes()[0].title, "Start Options");
    }
    EXPECT_EQ(optionDialogs, 2);
    EXPECT_EQ(netRows(), 3);
    EXPECT_EQ(imports, 0);
}

TEST_F(OriginalsUpdateTest, DatabaseErrorEndsTheCommandWithItsTitle)
{
    // With the database closed the command fails after both prompts are answered.
    session.CloseQelDatabase(false);
    ui.queueAnswer(Ui::No);
    ui.queueAnswer(Ui::Yes);
    tools.commit();

    ASSERT_EQ(ui.boxes().size(), 3);
    EXPECT_TRUE(ui.boxes()[2].title.startsWith("mnuCommit : Error#")) << ui.boxes()[2].title.toStdString();
    EXPECT_EQ(ui.boxes()[2].flags, Ui::Critical);
    // The error ends the command before PC1.ORG is rewritten.
    EXPECT_EQ(readAll(importDir() + "/PC1.ORG"), "old1");
    EXPECT_FALSE(ui.busy());
}

} // namespace
