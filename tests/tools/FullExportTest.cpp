/*
 * Tests the full export commands, which write every section of the open database to a CSV file or
 * a fixed-width text file. SetUp fills a fresh database with rows that stress the output: a quote
 * and a comma inside values, a CR LF inside a value, a non-ASCII character, a computer with an
 * empty name, and rows under two configurations. Each test queues the target file on ui, runs one
 * of the two menu commands, and then compares the bytes with golden files or picks sections apart
 * with section and readCsv. Other tests cover cancelling, write failures, a full disk, file modes
 * and a direct call to writeSections.
 */
#include "FullExport.h"
#include "MachineCommandsFixture.h"
#include "SmallFileSystem.h"
#include "Text.h"

#include <QBuffer>
#include <QFile>
#include <sys/stat.h>

namespace {

// The golden files are found through VAND_TOOLS_TEST_DIR, which must be defined when the test is
// built.
const QString goldenDir = QStringLiteral(VAND_TOOLS_TEST_DIR "/data/fullexport/");

// A strict RFC 4180 reader: fields split at commas, quoted fields with doubled quotes, records at CR LF.
QList<QStringList> readCsv(const QByteArray& bytes)
{
    // Decoding as CP1252 turns each single byte back into one character, so é is recovered from
    // one byte.
    const QString text = text::fromCp1252(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    // quoted is true inside a quoted field. wasQuoted remembers that the current field had quotes,
    // so a quote after the closing one, even in an empty "" field, is reported as stray.
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, so "a""b" reads as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else {
            EXPECT_NE(c, '"') << "stray quote at " << i;
            field += c;
        }
    }
    // The input must not end inside a quoted field that was never closed.
    EXPECT_FALSE(quoted);
    return records;
}

class FullExportTest : public MachineCommandsTest
{
protected:
    void SetUp() override
    {
        MachineCommandsTest::SetUp();
        Database db;
        // The database is filled, closed and then opened through the fixture, as a user would open
        // it.
        const QString path = folder.createDatabase(db, "export.mdb");
        // The DeviceNetwork rows belong to PC1 through the Device Auto ID of its DeviceData row.
        // The PC row with an empty COMPUTERNAME must not appear in any export.
        db.executeScript(R"(
INSERT INTO Net VALUES ('PC1', 'ann', '20240310', '08:15:00', '00-11-22', '20240301', '07:00:00', '20240309',
                        '18:30:05', NULL, NULL);
INSERT INTO Net (COMPUTERNAME, "Logon Date") VALUES ('PC2', '20231224');
INSERT INTO Personal (COMPUTERNAME, Name, Surname, HomeAddress) VALUES ('PC1', 'Ann', 'O''Neil', 'Main St. 1, Town');
INSERT INTO PC (COMPUTERNAME, ConfID, "CPU API Name", "CPU DLL FPU", RAM) VALUES ('PC1', 0, 'Pentium', 1, 131072);
INSERT INTO PC (COMPUTERNAME, ConfID, "CPU API Name", "CPU DLL FPU", RAM) VALUES ('PC1', 1, 'Pentium II', 0, 261560);
INSERT INTO PC (COMPUTERNAME, ConfID, "CPU API Name", RAM) VALUES ('PC2', 1, 'Celeron', 65536.5);
INSERT INTO PC (COMPUTERNAME, ConfID, "CPU API Name") VALUES ('', 1, 'nameless');
INSERT INTO DeviceData ("Device Auto ID", COMPUTERNAME, ConfID, "Device Catagory", "Device Name")
    VALUES ('11111111-2222-3333-4444-555555555555', 'PC1', 1, 'Net', 'NE2000');
INSERT INTO DeviceNetwork ("Device Auto ID", "Protocol Index", "Protocol Name", "Protocol IP")
    VALUES ('11111111-2222-3333-4444-555555555555', 0, 'TCP/IP', '10.0.0.5');
INSERT INTO DeviceNetwork ("Device Auto ID", "Protocol Index", "Protocol Name", "Protocol IP")
    VALUES ('11111111-2222-3333-4444-555555555555', 1, 'NetBEUI', NULL);
INSERT INTO UninstallData VALUES ('PC1', 1, 'Office 2000, Premium', 'setup.exe /x "office"');
INSERT INTO UninstallData VALUES ('PC1', 1, 'Caf)"
                         "\xC3\xA9"
                         R"( Tools', 'two' || char(13) || char(10) || 'lines');
INSERT INTO UninstallData VALUES ('PC1', 0, 'Old Program', 'old.exe');
INSERT INTO UninstallData VALUES ('PC2', 1, 'Notepad', 'np.exe');
)");
        db.close();
        open(path);
        // Clearing here keeps the statuses and progress from opening the database out of every
        // test's expectations.
        console.statuses.clear();
        console.progress.clear();
    }

    // Runs one of the two commands into `name` and returns the file.
    QByteArray exportTo(bool csv, const QString& name)
    {
        ui.queueFile(folder.path(name));
        if (csv)
            commands.mnuPopFullExport_Click();
        else
            commands.mnuPopTxtlExport_Click();
        return readAll(folder.path(name));
    }
    // The lines of one section, from its title to its blank line.
    static QList<QByteArray> section(const QByteArray& file, const QByteArray& title)
    {
        // chop removes the CR left on each line. The empty element after the final LF also ends
        // collecting, and a missing title gives an empty result.
        const QList<QByteArray> lines = file.split('\n');
        QList<QByteArray> result;
        bool in = false;
        for (QByteArray line : lines) {
            line.chop(1); // CR
            if (line == title)
                in = true;
            if (!in)
                continue;
            if (line.isEmpty())
                break;
            result << line;
        }
        return result;
    }
    void expectGolden(const QByteArray& actual, const QString& name)
    {
        const QString path = goldenDir + name;
        // When VAND_UPDATE_GOLDEN is set, the golden file is first rewritten from the output, so
        // the comparison passes and the new file can be reviewed.
        if (qEnvironmentVariableIsSet("VAND_UPDATE_GOLDEN")) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(actual);
        }
        const QByteArray expected = readAll(path);
        qsizetype differs = 0;
        // differs ends at the first unequal byte, or at the shorter length when one input is a
        // prefix of the other.
        while (differs < actual.size() && differs < expected.size() && actual[differs] == expected[differs])
            ++differs;
        EXPECT_TRUE(actual == expected) << name.toStdString() << " differs from byte " << differs;
    }
};

struct GoldenCase
{
    // Suffix of the test name.
    const char* label;
    bool csv;
    // Selects PC1 alone rather than the whole tree.
    bool oneComputer;
    const char* golden;
};

class FullExportGoldenTest : public FullExportTest, public ::testing::WithParamInterface<GoldenCase>
{
};

TEST_P(FullExportGoldenTest, MatchesTheGoldenFile)
{
    const GoldenCase& c = GetParam();
    if (c.oneComputer)
        view.selectComputer("PC1", "DRV"); // any node of the computer exports all of it
    else
        view.selectAll("UNI");
    view.fillList({"PC2"}, {0}); // the list plays no part
    const QByteArray file = exportTo(c.csv, c.csv ? "out.csv" : "out.txt");
    expectGolden(file, c.golden);
    EXPECT_FALSE(file.contains("nameless"));
    // Every LF must belong to a CR LF.
    EXPECT_EQ(file.count("\r\n"), file.count('\n'));
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].title, "Export");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Question);
    EXPECT_EQ(ui.boxes()[0].text, c.csv ? "Export done to " + folder.path("out.csv") : QString("Exported Ok!"));
    EXPECT_EQ(console.statuses,
              QStringList({"Enter a export filename name ...", "", "Export in progress ...", "Export completed ..."}));
    // Sixteen values rise from 0 to 100, one before the fifteen sections and one after each, and
    // the last value resets progress to 0.
    EXPECT_EQ(console.progress, QList<int>({0, 7, 13, 20, 26, 33, 40, 46, 53, 59, 66, 73, 79, 86, 92, 100, 0}));
}

INSTANTIATE_TEST_SUITE_P(Forms, FullExportGoldenTest,
                         ::testing::Values(GoldenCase{"CsvOneComputer", true, true, "one.csv"},
                                           GoldenCase{"CsvAllComputers", true, false, "all.csv"},
                                           GoldenCase{"TextOneComputer", false, true, "one.txt"},
                                           GoldenCase{"TextAllComputers", false, false, "all.txt"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FullExportTest, CsvReadsBackIntoTheStoredValues)
{
    view.selectRoot();
    const QByteArray file = exportTo(true, "out.csv");
    QByteArray software;
    // mid(2) skips the title and dash lines, and each line is ended with CR LF again so readCsv
    // sees complete records.
    for (const QByteArray& line : section(file, "Installed Software INFO").mid(2))
        software += line + "\r\n";
    const QList<QStringList> records = readCsv(software);
    // The header ends with a comma, so it reads as one empty field more.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0], QStringList({"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String", ""}));
    EXPECT_EQ(records[1], QStringList({"PC1", "1", "Office 2000, Premium", "setup.exe /x \"office\""}));
    EXPECT_EQ(records[2], QStringList({"PC1", "1", QString::fromUtf8("Caf\u00e9 Tools"), "two\r\nlines"}));
    EXPECT_EQ(records[3], QStringList({"PC2", "1", "Notepad", "np.exe"}));
    EXPECT_TRUE(file.contains("Caf\xE9 Tools")); // one byte per character
    // Times stay as stored; whole numbers without ".0"; yes/no as True/False.
    const QList<QStringList> global = readCsv(section(file, "Global Info").mid(2).join("\r\n") + "\r\n");
    EXPECT_EQ(global[1].mid(0, 4), QStringList({"PC1", "ann", "20240310", "08:15:00"}));
    // False comes from a CPU DLL FPU of 0, and 261560 stays whole.
    EXPECT_TRUE(file.contains("PC1,1,Pentium II,,,,,,,,,False,,261560,"));
    // 65536.5 keeps its fraction.
    EXPECT_TRUE(file.contains("PC2,1,Celeron,,,,,,,,,,,65536.5,"));
}

TEST_F(FullExportTest, TextColumnsAreFilledOutWithBlanks)
{
    view.selectComputer("PC1");
    const QByteArray file = exportTo(false, "out.txt");
    const QList<QByteArray> global = section(file, "Global Info");
    // Title, dashes, header and one row for PC1.
    ASSERT_EQ(global.size(), 4);
    // The dash line is as long as the title, and "Global Info" has 11 characters.
    EXPECT_EQ(global[1], "-----------");
    // COMPUTERNAME: size 20, width 20, cell 23; "Logon Date": size 8, width 10, cell 13.
    EXPECT_TRUE(global[2].startsWith("COMPUTERNAME           Logon User Name        Logon Date   Logon Time   "));
    EXPECT_TRUE(global[3].startsWith("PC1                    ann                    20240310     08:15:00     "));
    // The last two are 11 wide ("PNFFileDate") and Null: 14 blanks, and one fewer at the end of the line.
    EXPECT_TRUE(global[3].endsWith("18:30:05" + QByteArray(6 + 14 + 13, ' ')));
    EXPECT_EQ(global[2].size(), global[3].size() + 1);
    // 22 dashes match the 22 characters of this section's title as spelled.
    EXPECT_EQ(section(file, "Opperating System INFO").value(1), QByteArray(22, '-'));
}

TEST_F(FullExportTest, TheShownConfigurationChoosesSectionsThreeToFifteen)
{
    // Showing configuration 0 brings in the rows with ConfID 0, such as Pentium and Old Program,
    // and leaves out the rows with ConfID 1.
    navigation.setShowConf(0);
    view.selectComputer("PC1");
    const QByteArray file = exportTo(true, "out.csv");
    EXPECT_EQ(section(file, "CPU INFO").size(), 4);
    EXPECT_TRUE(file.contains("PC1,0,Pentium,,,,,,,,,True,,131072,"));
    EXPECT_EQ(section(file, "Installed Software INFO").mid(3), QList<QByteArray>({"PC1,0,Old Program,old.exe"}));
    // Global Info is not limited by configuration, so it still has its title, dashes, header and
    // PC1's row.
    EXPECT_EQ(section(file, "Global Info").size(), 4);
}

TEST_F(FullExportTest, AFailedSectionIsReportedAtTheEnd)
{
    // Dropping ODBCData makes that section's query fail while the other sections still run.
    session.connection().execute("DROP TABLE ODBCData");
    view.selectRoot();
    const QByteArray file = exportTo(true, "out.csv");
    ASSERT_EQ(boxTitles().size(), 2);
    // The error box comes first. The closing Critical box then lists the failed section titles
    // after a blank line.
    EXPECT_TRUE(boxTitles()[0].startsWith("Error#"));
    EXPECT_EQ(ui.boxes()[1].title, "Export");
    EXPECT_EQ(ui.boxes()[1].flags, Ui::Critical);
    EXPECT_TRUE(ui.boxes()[1].text.endsWith("\r\n\r\nODBC Drivers INFO"));
    EXPECT_EQ(console.statuses.last(), "Export completed with errors ...");
    // The failed section keeps its title and dashes, and the next one follows directly.
    EXPECT_TRUE(file.contains("ODBC Drivers INFO\r\n-----------------\r\nOperating System INFO\r\n"));
}

TEST_F(FullExportTest, CancelAndNoLeaveEverythingAsItWas)
{
    view.selectRoot();
    // An empty path stands for a cancelled dialog: no box and no progress follow.
    ui.queueFile("");
    commands.mnuPopFullExport_Click();
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_TRUE(console.progress.isEmpty());

    folder.write("old.csv", "old content");
    ui.queueFile(folder.path("old.csv"));
    // Answering No keeps the old file and stops before any progress.
    ui.queueAnswer(Ui::No);
    commands.mnuPopFullExport_Click();
    EXPECT_EQ(boxTitles(), QStringList({"Overwrite?"}));
    EXPECT_EQ(ui.boxes()[0].text, "Overwrite '" + folder.path("old.csv") + "' this file?");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNo + Ui::Critical + Ui::DefaultButton2);
    EXPECT_EQ(readAll(folder.path("old.csv")), "old content");
    EXPECT_TRUE(console.progress.isEmpty());

    ui.queueFile(folder.path("old.csv"));
    ui.queueAnswer(Ui::Yes);
    commands.mnuPopFullExport_Click();
    // Answering Yes overwrites the file, which now starts with the Global Info section.
    EXPECT_TRUE(readAll(folder.path("old.csv")).startsWith("Global Info\r\n"));
}

TEST_F(FullExportTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays)
{
    view.selectRoot();
    folder.write("plain", "a file, not a folder");
    // The parent path is a plain file, so the target cannot be created, and the plain file must
    // keep its content.
    ui.queueFile(folder.path("plain/out.csv"));
    commands.mnuPopFullExport_Click();
    ASSERT_EQ(boxTitles().size(), 1);
    EXPECT_TRUE(boxTitles()[0].startsWith("Error #"));
    EXPECT_EQ(readAll(folder.path("plain")), "a file, not a folder");

    // A folder standing where the file must go.
    ui.clear();
    QDir().mkpath(folder.path("taken.csv/inside"));
    ui.queueFile(folder.path("taken.csv"));
    ui.queueAnswer(Ui::Yes);
    commands.mnuPopTxtlExport_Click();
    // Overwrite? is asked first, then the error is shown, and the directory survives.
    EXPECT_EQ(boxTitles().size(), 2);
    EXPECT_TRUE(boxTitles().last().startsWith("Error #"));
    EXPECT_TRUE(QFileInfo(folder.path("taken.csv")).isDir());
}

// A full disk is told in the system's words, for both forms, and leaves no file behind.
TEST_F(FullExportTest, AFullDiskIsToldInTheSystemsWords)
{
    // A 4096-byte file system is filled by a 4096-byte file, so the export's writes find no space.
    const SmallFileSystem disk(folder.path("disk"), 4096);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    folder.write("disk/filler", QByteArray(4096, 'x'));
    view.selectRoot();
    for (const bool csv : {true, false}) {
        ui.clear();
        ui.queueFile(disk.path("out"));
        if (csv)
            commands.mnuPopFullExport_Click();
        else
            commands.mnuPopTxtlExport_Click();
        ASSERT_EQ(ui.boxes().size(), 1) << csv;
        EXPECT_EQ(ui.boxes()[0].title, "Error #75");
        EXPECT_EQ(ui.boxes()[0].text, "Path/File access error: No space left on device") << csv;
        // The partial output must be removed, leaving only the filler.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"}) << csv;
    }
}

// An export is the user's document: it gets what the umask leaves, as a document editor's file does.
TEST_F(FullExportTest, ANewExportFollowsTheUmask)
{
    view.selectRoot();
    // Under umask 027 a file created with mode 0666 gets 0640, the value expected below, and the
    // old mask is restored before any assertion can return early.
    const mode_t saved = ::umask(027);
    exportTo(true, "new.csv");
    ::umask(saved);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder.path("new.csv")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FullExportTest, WithoutASelectedNodeNothingHappensSilently)
{
    // With no node selected, not even the file dialog opens.
    commands.mnuPopFullExport_Click();
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(FullExportTest, AnEmptyDatabaseGivesFifteenBareSections)
{
    // Emptying these tables leaves every section bare.
    session.connection().executeScript("DELETE FROM Net; DELETE FROM Personal; DELETE FROM PC; DELETE FROM DeviceData;"
                                       "DELETE FROM DeviceNetwork; DELETE FROM UninstallData;");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QStringList failed;
    // writeSections is called directly with a QBuffer, and failed collects the titles of sections
    // that fail.
    ASSERT_TRUE(
        FullExport::writeSections(session.connection(), FullExport::Form::Text, ComputerTarget::all(), 1, out, failed));
    EXPECT_TRUE(failed.isEmpty());
    const QList<QByteArray> lines = out.data().split('\n');
    // Each bare section has four lines (title, dashes, header and a blank line), and splitting
    // adds one empty element after the last LF, so 15 × 4 + 1 = 61.
    EXPECT_EQ(lines.size(), 15 * 4 + 1);
    // spaces gives nothing for zero or negative counts.
    EXPECT_EQ(FullExport::spaces(0), QByteArray());
    EXPECT_EQ(FullExport::spaces(-2), QByteArray());
    EXPECT_EQ(FullExport::spaces(3), "   ");
}

} // namespace
