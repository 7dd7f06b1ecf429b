#include "Clock.h"
#include "Database.h"
#include "FileChange.h"
#include "ImportRows.h"
#include "ImportRun.h"
#include "InfoFileBuilder.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "OneCpu.h"
#include "QtPrinters.h"
#include "RecordSet.h"
#include "RegularFile.h"
#include "ScriptedUi.h"
#include "SmallFileSystem.h"
#include "TestFolder.h"
#include "cQelImport.h"

#include "cINIReader.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <numeric>
#include <sched.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QDateTime kFileTime(QDate(2026, 12, 1), QTime(9, 30, 15));

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptedUi::instance().clear();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        folder.createDatabase(db);
    }
    void TearDown() override { Clock::setFixed({}); }

    QString writeInfo(const QString& name, const InfoFileBuilder& file, const QDateTime& time = kFileTime)
    {
        return folder.write("inf/" + name, file.bytes(), time);
    }

    struct Run
    {
        bool result = false;
        bool cancelMoreMsg = false;
        QStringList users;    // DoneSoFarUsers names
        QStringList sections; // DoneSoFarUser texts
        QStringList skipped;  // "name: reason"
        std::vector<cQelImport::SkippedFile> skippedFiles;
        QString notice;
    };
    Run import(const QString& computer = {}, ImportTimeFrame frame = {1, 0}, const QString& dir = {})
    {
        Run run;
        cQelImport engine(db, frame);
        QObject::connect(&engine, &cQelImport::DoneSoFarUsers, [&](const QString& name, double) { run.users << name; });
        QObject::connect(&engine, &cQelImport::DoneSoFarUser,
                         [&](const QString& text, double) { run.sections << text; });
        run.result = engine.ImportInfData(dir.isEmpty() ? folder.path("inf") : dir, computer, run.cancelMoreMsg);
        for (const cQelImport::SkippedFile& file : engine.skippedFiles())
            run.skipped << file.name + QStringLiteral(": ") + file.reason;
        run.skippedFiles = engine.skippedFiles();
        run.notice = cQelImport::skippedFilesNotice(run.skippedFiles);
        return run;
    }

    qlonglong count(const QString& sql, const QVariantList& params = {}) { return db.scalar(sql, params).toLongLong(); }
    QString text(const QString& sql, const QVariantList& params = {})
    {
        RecordSet rows;
        rows.open(db, sql, params);
        return rows.eof() ? QStringLiteral("<none>") : rows.field(0).text();
    }

    TestFolder folder;
    Database db;
};

// What each configuration of each computer holds, keyed "computer/configuration": whether Net holds
// its stamp, and how many rows each table holds. A configuration with neither is not listed.
QMap<QString, QString> holdings(Database& db)
{
    QMap<QString, QStringList> parts;
    auto add = [&](const QString& sql, const QString& what) {
        Statement rows(db, sql);
        while (rows.step()) {
            const QString key = rows.value(0).toString() + u'/' + rows.value(1).toString();
            if (rows.value(2).toLongLong() > 0)
                parts[key] << what + u'=' + rows.value(2).toString();
        }
    };
    for (const char* stamp : {"ORGFileDate", "INFFileDate", "PNFFileDate"}) {
        const int confId = stamp[0] == 'O' ? 0 : stamp[0] == 'I' ? 1 : 2;
        add(QStringLiteral("SELECT COMPUTERNAME, %1, count(*) FROM Net WHERE %2 IS NOT NULL GROUP BY 1")
                .arg(confId)
                .arg(QString::fromLatin1(stamp)),
            QStringLiteral("stamp"));
    }
    for (const char* table : {"OS", "MSOffice", "Input", "PC", "Drives", "DrivesData", "UninstallData", "ODBCData",
                              "PrinterData", "DeviceData"})
        add(QStringLiteral("SELECT COMPUTERNAME, ConfID, count(*) FROM %1 GROUP BY 1, 2").arg(table),
            QString::fromLatin1(table));
    for (const char* table : {"DeviceDisplay", "DeviceMotherBoard", "DeviceNetwork"})
        add(QStringLiteral("SELECT d.COMPUTERNAME, d.ConfID, count(*) FROM %1 x JOIN DeviceData d ON "
                           "d.\"Device Auto ID\" = x.\"Device Auto ID\" GROUP BY 1, 2")
                .arg(table),
            QString::fromLatin1(table));
    add(QStringLiteral("SELECT COMPUTERNAME, 2, count(*) FROM Personal GROUP BY 1"), QStringLiteral("Personal"));
    QMap<QString, QString> result;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        result[it.key()] = it.value().join(u' ');
    return result;
}

} // namespace

TEST_F(ImportTest, CompleteComputerFillsEveryTable)
{
    writeInfo("PC1.org", InfoFileBuilder::completeComputer("PC1"));
    writeInfo("PC1.inf", InfoFileBuilder::completeComputer("PC1"), kFileTime.addSecs(3600));
    writeInfo("PC1.pnf", InfoFileBuilder::personal(
                             {"Jos\u00e9", "Garcia", "ID7", "1234", "555-1", "Main St 1", "North", /* no floor */}));
    const Run run = import();
    ASSERT_TRUE(run.result);
    EXPECT_FALSE(run.cancelMoreMsg);
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
    EXPECT_EQ(run.users, QStringList({"PC1.org", "PC1.inf", "PC1.pnf"}));
    const QStringList fileSections = {"Global Values", "Operating System", "MS Office",      "Input Devices",
                                      "PC Settings",   "Drives Info",      "Uninstall Data", "ODBC Data",
                                      "Printer Data",  "Drives Data",      "Devices Data",   "Finished.."};
    EXPECT_EQ(run.sections, fileSections + fileSections + QStringList({"Personal Values", "Finished.."}));

    EXPECT_EQ(text("SELECT \"Logon User Name\" || '/' || \"Logon Date\" || '/' || \"MAC Address\" FROM Net"),
              "jsmith/20261201/00A0C9123456");
    EXPECT_EQ(text("SELECT ORGFileDate || ' ' || ORGFileTime || ' ' || INFFileTime || ' ' || PNFFileTime FROM Net"),
              "20261201 09:30:15 10:30:15 09:30:15");
    for (int conf : {0, 1}) {
        EXPECT_EQ(text("SELECT RAM FROM PC WHERE ConfID = ?", {conf}), "261616");
        EXPECT_EQ(text("SELECT \"CPU DLL FPU\" FROM PC WHERE ConfID = ?", {conf}), "True");
        EXPECT_EQ(text("SELECT \"CPU DLL MMX\" FROM PC WHERE ConfID = ?", {conf}), "False");
        EXPECT_EQ(text("SELECT \"OS Slow PC\" FROM OS WHERE ConfID = ?", {conf}), "True"); // "-1"
        EXPECT_EQ(text("SELECT \"OS Organization\" FROM OS WHERE ConfID = ?", {conf}), "D\u00e9mo Ltd");
        EXPECT_EQ(count("SELECT count(*) FROM DrivesData WHERE ConfID = ?", {conf}), 4); // 2 + 1 + 1
        EXPECT_EQ(count("SELECT count(*) FROM DeviceData WHERE ConfID = ?", {conf}), 4);
    }
    EXPECT_EQ(text("SELECT \"Drive Size\" FROM DrivesData WHERE \"Drive Root\" = 'F:\\'"), "53687091200");
    EXPECT_EQ(text("SELECT group_concat(\"Program Name\", ';') FROM UninstallData WHERE ConfID = 0"),
              "WinZip;Caf\u00e9 Manager");
    EXPECT_EQ(text("SELECT \"Printer Port\" FROM PrinterData WHERE ConfID = 1"), "LPT1:");
    EXPECT_EQ(text("SELECT \"Driver Version\" FROM ODBCData WHERE ConfID = 1"), "3.70");

    // Devices: fresh upper-case GUID keys, details by category.
    RecordSet keys;
    keys.open(db, "SELECT \"Device Auto ID\" FROM DeviceData");
    QSet<QString> seen;
    for (; !keys.eof(); keys.moveNext()) {
        const QString key = keys.field(0).text();
        EXPECT_TRUE(
            QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(key).hasMatch())
            << key.toStdString();
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 8);
    EXPECT_EQ(
        text("SELECT \"Device Driver Date\" FROM DeviceData WHERE \"Device Name\" = 'Matrox G200' AND ConfID = 0"),
        "19990615");
    EXPECT_EQ(text("SELECT \"Video Memory\" || '/' || \"DAC Type\" FROM DeviceDisplay LIMIT 1"), "8 MB/Internal");
    EXPECT_EQ(text("SELECT \"BIOS Date\" || '/' || Model FROM DeviceMotherBoard LIMIT 1"), "19980731/P2B");
    EXPECT_EQ(text("SELECT group_concat(\"Protocol Index\" || ':' || \"Protocol Name\", ';') FROM DeviceNetwork n "
                   "JOIN DeviceData d ON d.\"Device Auto ID\" = n.\"Device Auto ID\" WHERE d.ConfID = 0"),
              "0:TCP/IP;1:NetBEUI");
    EXPECT_EQ(
        text("SELECT \"Protocol IP\" || '/' || \"Protocol Client1\" FROM DeviceNetwork WHERE \"Protocol Index\" = 0"),
        "10.0.0.5/Client for Microsoft Networks");
    EXPECT_EQ(text("SELECT \"Device Extra Info\" FROM DeviceData WHERE \"Device Catagory\" = 'NT EventLog'"),
              QString(50, u'x'));
    EXPECT_EQ(text("SELECT \"Device Driver Date\" FROM DeviceData WHERE \"Device Catagory\" = 'NT EventLog'"),
              "19800101");
    EXPECT_EQ(count("SELECT count(*) FROM DeviceData WHERE \"Device Extra Info\" IS NULL"), 6);
    EXPECT_EQ(text("SELECT \"Device Driver Date\" FROM DeviceData WHERE \"Device Name\" = 'System board'"), "");

    EXPECT_EQ(text("SELECT Name || '/' || Building || '/' || Floor || '/' || AssetNumber FROM Personal"),
              "Jos\u00e9/North/N/A/N/A");
    EXPECT_EQ(text("SELECT LastImportDate FROM Version"), "20261214");
}

TEST_F(ImportTest, TimeFrameDecidesWhetherAFileIsReadAgain)
{
    const QDateTime stamp = kFileTime;
    const struct
    {
        const char* name;
        QVariant date;
        QVariant time;
        QDateTime file;
        ImportTimeFrame frame;
        bool changed;
    } cases[] = {
        {"no stamp", QVariant(), QVariant(), stamp, {1, 30}, true},
        {"empty stamp", "", "09:30:15", stamp, {1, 30}, true},
        {"frame 0, same time", "20261201", "09:30:15", stamp, {0, 0}, true},
        {"10 minutes inside 30", "20261201", "09:30:15", stamp.addSecs(600), {1, 30}, false},
        {"30 minutes is outside", "20261201", "09:30:15", stamp.addSecs(1800), {1, 30}, true},
        {"2 hours", "20261201", "09:30:15", stamp.addSecs(7199), {2, 2}, false},
        {"1 day", "20261201", "09:30:15", stamp.addDays(1), {3, 1}, true},
        {"90 minutes is a frame, not a failure", "20261201", "09:30:15", stamp.addSecs(3600), {1, 90}, false},
        {"unknown unit is a frame of 0", "20261201", "09:30:15", stamp, {7, 5}, true},
        {"negative amount is a frame of 0", "20261201", "09:30:15", stamp, {1, -5}, true},
        {"older file (restored) is changed", "20261201", "09:30:15", stamp.addSecs(-60), {1, 30}, true},
        {"stamp that is no date", "abcd", "09:30:15", stamp, {1, 30}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isFileChanged(c.date, c.time, c.file, c.frame), c.changed) << c.name;
}

TEST_F(ImportTest, ReimportReplacesRowsAndUnchangedFilesCostNothing)
{
    const QString org = writeInfo("PC1.org", InfoFileBuilder::completeComputer("PC1"));
    ASSERT_TRUE(import().result);
    const QString firstKeys = text("SELECT group_concat(\"Device Auto ID\") FROM DeviceData");

    // Ten minutes newer inside a 30-minute frame: only the name lookup happens.
    TestFolder::setModified(org, kFileTime.addSecs(600));
    Run run = import({}, {1, 30});
    EXPECT_EQ(run.sections, QStringList({"Global Values", "Global Values"}));
    EXPECT_EQ(text("SELECT group_concat(\"Device Auto ID\") FROM DeviceData"), firstKeys);

    // A frame of 0 reads every file again: rows are replaced, not added.
    run = import({}, {0, 0});
    EXPECT_EQ(run.sections.count("Finished.."), 2);
    EXPECT_EQ(count("SELECT count(*) FROM Net"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM PC"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM UninstallData"), 4);
    EXPECT_EQ(count("SELECT count(*) FROM DeviceData"), 8);
    EXPECT_EQ(count("SELECT count(*) FROM DeviceNetwork"), 4);
    EXPECT_NE(text("SELECT group_concat(\"Device Auto ID\") FROM DeviceData"), firstKeys);
    EXPECT_EQ(text("SELECT ORGFileTime FROM Net"), "09:40:15");
}

// Two files of one pass can name the same computer: the later one is judged by the stamp the earlier
// one left in this run, not by the stamps the run began with.
TEST_F(ImportTest, AFileIsJudgedByTheStampAnEarlierFileOfItsComputerLeft)
{
    auto computer = [](const QString& user) {
        InfoFileBuilder file;
        file.section("NET").record("INFO0", {"SHARED", user, "20261201", "08:00:00", "00A0C9000000"});
        file.section("UNINSTALL").record("INFO0", {"1"});
        file.section("UNINSTALLDATA").record("INFO0", {"Program of " + user, "u"});
        // Larger than what a run reads of an unchanged file: the rest is read when it turns out changed.
        file.section("PADDING");
        for (int k = 0; k < 200; ++k)
            file.record(QStringLiteral("INFO%1").arg(k), {QString(40, u'p')});
        return file;
    };
    const QString first = writeInfo("FIRST.org", computer("first"));
    writeInfo("SECOND.org", computer("second"), kFileTime.addSecs(600));

    // The second file lies ten minutes after the stamp the first just left: unchanged.
    Run run = import({}, {1, 30});
    EXPECT_EQ(run.users, QStringList({"FIRST.org", "SECOND.org", "FIRST.org", "SECOND.org"}));
    EXPECT_EQ(run.sections.count("Finished.."), 2);
    EXPECT_EQ(text("SELECT \"Logon User Name\" FROM Net"), "first");

    // Now the first file is two hours newer: it is read again and leaves its new stamp, after which
    // the second file is older than the stamp, so it is read too, though the stamp the run began with
    // was only ten minutes before it.
    TestFolder::setModified(first, kFileTime.addSecs(7200));
    run = import({}, {1, 30});
    EXPECT_EQ(run.sections.count("Finished.."), 4);
    EXPECT_EQ(text("SELECT \"Logon User Name\" FROM Net"), "second");
    EXPECT_EQ(text("SELECT group_concat(\"Program Name\") FROM UninstallData"), "Program of second,Program of second");
    EXPECT_EQ(text("SELECT ORGFileTime || ' ' || INFFileTime FROM Net"), "09:40:15 09:40:15");
}

// Into an empty database a run writes rows without looking for earlier ones; a later file of the
// same computer (its name in other letters' case too) still replaces what an earlier one wrote, and
// leaves what a run over a database holding the computer leaves.
TEST_F(ImportTest, ALaterFileOfAComputerReplacesAnEarlierOneOfTheSameRun)
{
    writeInfo("FIRST.org", InfoFileBuilder::completeComputer("SHARED"));
    writeInfo("FIRST.inf", InfoFileBuilder::completeComputer("SHARED"), kFileTime.addSecs(60));
    writeInfo("SECOND.org", InfoFileBuilder::completeComputer("shared"), kFileTime.addSecs(600));
    writeInfo("THIRD.org", InfoFileBuilder::completeComputer("THIRD"));
    ASSERT_TRUE(import({}, {0, 0}).result);
    const QMap<QString, QString> first = holdings(db);
    // Each configuration holds one file's rows, as THIRD's do.
    ASSERT_EQ(first.size(), 4);
    for (const QString& held : first)
        EXPECT_EQ(held, first.last());

    ASSERT_TRUE(import({}, {0, 0}).result);
    EXPECT_EQ(holdings(db), first);
    EXPECT_EQ(count("SELECT count(*) FROM Net"), 2);
}

TEST_F(ImportTest, DamagedAndPartialFiles)
{
    InfoFileBuilder partial;
    partial.section("NET").record("INFO0", {"PARTIAL"});
    partial.section("UNINSTALL").record("INFO0", {"3"});
    partial.section("UNINSTALLDATA").record("INFO0", {"A", "a"}).record("INFO2", {QString(300, u'p'), "c", "extra"});
    partial.section("DRIVES").record("INFO0", {"0", "40000", "40000", "0", "1"});
    partial.section("DEVICE").record("INFO0", {"1"});
    partial.section("DEVICEDATA")
        .key("INFO0", "Cat=network ADAPTERS|DevName=" + QString(80, u'n') + "|PCount=99999;PR0=;PR1=TCP/IP;");
    writeInfo("PARTIAL.org", partial);

    const Run run = import();
    ASSERT_TRUE(run.result);
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
    // A missing section still writes its row, with empty texts, zeros and false.
    EXPECT_EQ(text("SELECT \"OS Version\" || '/' || \"OS Debug\" FROM OS WHERE ConfID = 0"), "/0");
    EXPECT_EQ(text("SELECT RAM FROM PC WHERE ConfID = 1"), "0");
    // A gap in a list is passed over; a long text is cut to its column.
    EXPECT_EQ(count("SELECT count(*) FROM UninstallData WHERE ConfID = 0"), 2);
    EXPECT_EQ(count("SELECT max(length(\"Program Name\")) FROM UninstallData"), 255);
    // Overflowing counts are capped rather than stopping the run; values written as read are kept whole.
    EXPECT_EQ(text("SELECT length(\"Device Name\") FROM DeviceData LIMIT 1"), "80");
    EXPECT_EQ(text("SELECT \"Protocol Index\" || ':' || \"Protocol Name\" FROM DeviceNetwork LIMIT 1"), "1:TCP/IP");
    EXPECT_EQ(count("SELECT count(*) FROM DeviceNetwork"), 2);
}

TEST_F(ImportTest, WhichFilesAreImported)
{
    writeInfo("PC2.ORG", InfoFileBuilder::completeComputer("PC2"));
    writeInfo("pc2.inf", InfoFileBuilder::completeComputer("PC2"), kFileTime.addSecs(60));
    writeInfo("Pc2.Pnf", InfoFileBuilder::personal({"Ann"}));
    writeInfo("ORGONLY.org", InfoFileBuilder::completeComputer("ORGONLY"));
    writeInfo("NOORG.inf", InfoFileBuilder::completeComputer("NOORG"));
    writeInfo("NOORG.pnf", InfoFileBuilder::personal({"Nobody"}));
    writeInfo("EMPTY.org", InfoFileBuilder::completeComputer("EMPTY"));
    writeInfo("EMPTY.pnf", InfoFileBuilder());
    writeInfo("RENAMED.org", InfoFileBuilder::completeComputer("REALNAME"));
    writeInfo("RENAMED.pnf", InfoFileBuilder::personal({"Keyed by file"}));
    writeInfo("LONG.org", InfoFileBuilder::completeComputer("A-COMPUTER-NAME-OF-25-CH"));
    // Names that must never key rows or become part of a path.
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral(""), QStringLiteral("a?b"), QStringLiteral(".."),
                               QStringLiteral("C:evil"), QStringLiteral("tab\tname")}) {
        InfoFileBuilder file = InfoFileBuilder::completeComputer(bad);
        writeInfo(QStringLiteral("BAD%1.org").arg(qHash(bad)), file);
    }
    writeInfo("NONAME.org", InfoFileBuilder().section("OS").record("INFO0", {"4.0"}));

    const Run run = import();
    ASSERT_TRUE(run.result);
    RecordSet net;
    net.open(db, "SELECT COMPUTERNAME FROM Net ORDER BY COMPUTERNAME");
    QStringList names;
    for (; !net.eof(); net.moveNext())
        names << net.field(0).text();
    EXPECT_EQ(names, QStringList({"A-COMPUTER-NAME-OF-25-CH", "EMPTY", "ORGONLY", "PC2", "REALNAME"}));

    // Without an .inf the .org is the current configuration too, with its own time.
    EXPECT_EQ(text("SELECT INFFileTime FROM Net WHERE COMPUTERNAME = 'ORGONLY'"), "09:30:15");
    EXPECT_EQ(count("SELECT count(*) FROM PC WHERE COMPUTERNAME = 'ORGONLY'"), 2);
    EXPECT_EQ(text("SELECT INFFileTime FROM Net WHERE COMPUTERNAME = 'PC2'"), "09:31:15");
    // Personal details: the 0-byte marker and the one without a Net row of its file name are passed over.
    EXPECT_EQ(text("SELECT group_concat(COMPUTERNAME || '=' || Name) FROM Personal"), "PC2=Ann");
    // The personal row is keyed by the .org file's name, whatever the letter case of the .pnf.
    EXPECT_TRUE(run.users.contains("Pc2.Pnf"));
    EXPECT_EQ(run.sections.count("Personal Values"), 1);
    EXPECT_EQ(run.sections.mid(run.sections.size() - 4),
              QStringList({"Finished..", "Personal Values", "Finished..", "Finished.."})); // EMPTY, PC2, RENAMED
}

TEST_F(ImportTest, NothingToImport)
{
    const Run run = import();
    EXPECT_TRUE(run.result);
    EXPECT_TRUE(run.cancelMoreMsg);
    ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1);
    const ScriptedUi::Box box = ScriptedUi::instance().boxes().first();
    EXPECT_EQ(box.text, "There are no files to import! Please make sure you have selected the proper directory.");
    EXPECT_EQ(box.title, "No data to import");
    EXPECT_EQ(box.flags, 32);
    EXPECT_TRUE(db.scalar("SELECT LastImportDate FROM Version").isNull());

    // One named computer: only its files, and a name that would leave the folder finds nothing.
    writeInfo("PC1.org", InfoFileBuilder::completeComputer("PC1"));
    writeInfo("PC2.org", InfoFileBuilder::completeComputer("PC2"));
    folder.write("PC3.org", InfoFileBuilder::completeComputer("PC3").bytes());
    EXPECT_TRUE(import("../inf/PC1").cancelMoreMsg);
    const Run one = import("pc2");
    EXPECT_FALSE(one.cancelMoreMsg);
    EXPECT_EQ(one.users, QStringList({"PC2.org", "PC2.org"}));
    EXPECT_EQ(count("SELECT count(*) FROM Net"), 1);
}

TEST_F(ImportTest, AFailingFileLeavesNoRowsAndNoStamp)
{
    writeInfo("AAA.org", InfoFileBuilder::completeComputer("AAA"));
    writeInfo("BAD.org", InfoFileBuilder::completeComputer("BAD"));
    writeInfo("ZZZ.org", InfoFileBuilder::completeComputer("ZZZ"));
    db.execute("CREATE TRIGGER fail BEFORE INSERT ON DeviceNetwork WHEN (SELECT COMPUTERNAME FROM DeviceData WHERE "
               "\"Device Auto ID\" = NEW.\"Device Auto ID\") = 'BAD' BEGIN SELECT RAISE(ABORT, 'disk is full'); END");

    const Run run = import();
    EXPECT_FALSE(run.result);
    EXPECT_TRUE(run.cancelMoreMsg);
    ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1);
    EXPECT_EQ(ScriptedUi::instance().boxes().first().text, "disk is full");
    EXPECT_TRUE(ScriptedUi::instance().boxes().first().title.startsWith("Error# "));
    EXPECT_EQ(ScriptedUi::instance().boxes().first().flags, 16);
    // The file before the error keeps its rows; the failing one left nothing, so the next run retries it.
    EXPECT_EQ(count("SELECT count(*) FROM PC WHERE COMPUTERNAME = 'AAA'"), 1);
    for (const char* table : {"Net", "PC", "OS", "UninstallData", "DeviceData"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE COMPUTERNAME = 'BAD'").arg(table)), 0) << table;
    EXPECT_EQ(count("SELECT count(*) FROM DeviceDisplay"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Net WHERE COMPUTERNAME = 'ZZZ'"), 0);
    EXPECT_TRUE(db.scalar("SELECT LastImportDate FROM Version").isNull());
}

// A full disk undoes the whole open transaction: the user is told what filled up, not that the
// batch's savepoint is gone, and the database stays sound.
TEST_F(ImportTest, AFullDiskIsToldByItsOwnError)
{
    const SmallFileSystem disk(folder.path("disk"), 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    db.close();
    InventorySchema::createDatabase(disk.path("Demodb.mdb"));
    db.open(disk.path("Demodb.mdb"));
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("PC%1").arg(i, 2, 10, QLatin1Char('0'));
        writeInfo(name + ".org", InfoFileBuilder::completeComputer(name));
    }

    const Run run = import();
    EXPECT_FALSE(run.result);
    EXPECT_TRUE(run.cancelMoreMsg);
    ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1);
    EXPECT_EQ(ScriptedUi::instance().boxes().first().text, "database or disk is full");
    EXPECT_EQ(ScriptedUi::instance().boxes().first().title, "Error# 13");
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    EXPECT_LT(count("SELECT count(*) FROM Net"), 40);
}

// A full disk can undo a whole transaction: the run still keeps every file before the one that did
// not fit, each whole, and tells the error that stopped it.
TEST_F(ImportTest, AFullDiskKeepsTheFilesBeforeTheFirstThatDidNotFit)
{
    const int computers = 8;
    for (int i = 0; i < computers; ++i) {
        const QString name = QStringLiteral("PC%1").arg(i);
        InfoFileBuilder file;
        file.section("NET").record("INFO0", {name, "admin", "20261201", "08:00:00", "00A0C9000000"});
        file.section("UNINSTALL").record("INFO0", {"100"});
        file.section("UNINSTALLDATA");
        for (int k = 0; k < 100; ++k)
            file.record(QStringLiteral("INFO%1").arg(k),
                        {QStringLiteral("Program %1 of %2").arg(k).arg(name), QString(60, u'u')});
        writeInfo(name + ".org", file);
    }
    // Room for some of the files only.
    db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(count("PRAGMA page_count") + 12));

    const Run run = import();
    EXPECT_FALSE(run.result);
    ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1);
    EXPECT_EQ(ScriptedUi::instance().boxes().first().text, "database or disk is full");
    const qlonglong kept = count("SELECT count(*) FROM Net");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, computers);
    // The files kept are the first ones, each whole.
    EXPECT_EQ(count("SELECT count(*) FROM Net WHERE COMPUTERNAME >= ?", {QStringLiteral("PC%1").arg(kept)}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM UninstallData"),
              100 * count("SELECT count(*) FROM Net WHERE ORGFileDate IS NOT NULL") +
                  100 * count("SELECT count(*) FROM Net WHERE INFFileDate IS NOT NULL"));
    EXPECT_TRUE(db.scalar("SELECT LastImportDate FROM Version").isNull());
}

TEST_F(ImportTest, MissingTableStopsTheRunWithItsError)
{
    db.execute("DROP TABLE PrinterData");
    writeInfo("PC1.org", InfoFileBuilder::completeComputer("PC1"));
    const Run run = import();
    EXPECT_FALSE(run.result);
    ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1);
    EXPECT_TRUE(ScriptedUi::instance().boxes().first().text.contains("PrinterData", Qt::CaseInsensitive));
    EXPECT_EQ(count("SELECT count(*) FROM Net"), 0);
}

TEST_F(ImportTest, DemoFolderFillsEveryTable)
{
    const Run run = import({}, {1, 0}, QStringLiteral(VAND_DEMO_DIR));
    ASSERT_TRUE(run.result);
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
    for (const char* table :
         {"Net", "Personal", "PC", "OS", "MSOffice", "Input", "Drives", "DrivesData", "UninstallData", "ODBCData",
          "PrinterData", "DeviceData", "DeviceDisplay", "DeviceMotherBoard", "DeviceNetwork"})
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0) << table;
    EXPECT_EQ(count("SELECT count(*) FROM Net"), 8);
}

// What collectors write besides the plain layout: a byte-order mark, a bare LF inside a value of a
// CR LF file, BIOS dates with two-digit years.
TEST_F(ImportTest, ValuesAsCollectorsWriteThem)
{
    InfoFileBuilder file;
    file.section("NET").record("INFO0", {"PC1", "jsmith", "20261201", "08:15:00", "00A0C9123456"});
    file.section("DEVICE").record("INFO0", {"2"});
    file.section("DEVICEDATA")
        .key("INFO0", "Cat=Network adapters|DevName=Line one\nline two|DvrDate=3-15-01|IO=EC00|"
                      "PCount=0;PR0=TCP/IP;IP0=10.0.0.5;")
        .key("INFO1", "Cat=System devices|DevName=System board|BName=Award;BDate=08/16/01;Model=P2B;");
    folder.write("inf/PC1.org", "\xEF\xBB\xBF" + file.bytes(), kFileTime);

    const Run run = import();
    ASSERT_TRUE(run.result);
    EXPECT_TRUE(run.skipped.isEmpty()) << run.skipped.join(u',').toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM Net WHERE COMPUTERNAME = 'PC1'"), 1);
    EXPECT_EQ(text("SELECT \"Device Name\" || '/' || \"Device Driver Date\" || '/' || \"Device IO\" FROM DeviceData "
                   "WHERE \"Device Catagory\" = 'Network adapters' AND ConfID = 0"),
              "Line one\nline two/20010315/EC00");
    EXPECT_EQ(text("SELECT \"Protocol Name\" || '/' || \"Protocol IP\" FROM DeviceNetwork LIMIT 1"), "TCP/IP/10.0.0.5");
    EXPECT_EQ(text("SELECT \"BIOS Date\" || '/' || Model FROM DeviceMotherBoard LIMIT 1"), "20010816/P2B");
}

// A damaged adapter entry gives the rows it names and costs about what its length says.
TEST_F(ImportTest, DamagedAdapterCount)
{
    QString damaged = QStringLiteral("Cat=Network adapters|DevName=Broken|PCount=32767;");
    for (int i = 0; i <= 32767; ++i)
        damaged += QStringLiteral("PR%1=P;IP%1=10.0.0.1;").arg(i);
    InfoFileBuilder file;
    file.section("NET").record("INFO0", {"PC1"});
    file.section("DEVICE").record("INFO0", {"3"});
    file.section("DEVICEDATA")
        .key("INFO0", damaged)
        .key("INFO1", "Cat=Network adapters|DevName=Three of five|PCount=2;PR4=e;PR0=a;PR1=b;PR3=d;PR2=c;")
        .key("INFO2", "Cat=Network adapters|DevName=No count|PR0=a;");
    writeInfo("PC1.org", file);

    ASSERT_TRUE(import().result);
    const QString broken = "(SELECT \"Device Auto ID\" FROM DeviceData WHERE \"Device Name\" = ? AND ConfID = 0)";
    EXPECT_EQ(count("SELECT count(*) FROM DeviceNetwork WHERE \"Device Auto ID\" = " + broken, {"Broken"}), 32768);
    EXPECT_EQ(
        count("SELECT max(\"Protocol Index\") FROM DeviceNetwork WHERE \"Device Auto ID\" = " + broken, {"Broken"}),
        32767);
    EXPECT_EQ(text("SELECT group_concat(\"Protocol Index\" || \"Protocol Name\", ',') FROM (SELECT * FROM "
                   "DeviceNetwork WHERE \"Device Auto ID\" = " +
                       broken + " ORDER BY \"Protocol Index\")",
                   {"Three of five"}),
              "0a,1b,2c");
    EXPECT_EQ(count("SELECT count(*) FROM DeviceNetwork WHERE \"Device Auto ID\" = " + broken, {"No count"}), 0);
}

// One bad file in the folder never stops the run: files that are no small regular files are not
// read (a FIFO would block the open, a link to /dev/zero would never end, a link to a private file
// would bring its content into the inventory), and each is named once.
TEST_F(ImportTest, HostileFolderIsImportedAroundItsOddFiles)
{
    writeInfo("GOOD.org", InfoFileBuilder::completeComputer("GOOD"));
    writeInfo("OTHER.org", InfoFileBuilder::completeComputer("OTHER"));
    writeInfo("NONAME.org", InfoFileBuilder().section("OS").record("INFO0", {"4.0"}));
    writeInfo("LONG.org", InfoFileBuilder::completeComputer(QString(252, u'L')));
    writeInfo("UP.org", InfoFileBuilder::completeComputer("../etc"));
    const auto native = [&](const QString& name) { return QFile::encodeName(folder.path("inf/" + name)); };
    ASSERT_EQ(::mkfifo(native("FIFO.org").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(native("OTHER.pnf").constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", native("ZERO.org").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("fifo")).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(folder.path("fifo")).constData(), native("LINKFIFO.org").constData()), 0);
    ASSERT_EQ(::symlink("missing.org", native("DANGLING.org").constData()), 0);
    const QString secret = folder.write("private/SECRET.org", InfoFileBuilder::completeComputer("SECRET").bytes());
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), native("SECRET.org").constData()), 0);
    ASSERT_EQ(::mkdir(native("FOLDER.org").constData(), 0700), 0);
    const QString big = writeInfo("BIG.org", InfoFileBuilder::completeComputer("BIG"));
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), cINIReader::kMaxFileSize + 1), 0);

    const Run run = import();
    ASSERT_TRUE(run.result);
    EXPECT_FALSE(run.cancelMoreMsg);
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty()); // the caller shows the notice
    EXPECT_EQ(text("SELECT group_concat(COMPUTERNAME) FROM (SELECT COMPUTERNAME FROM Net ORDER BY 1)"), "GOOD,OTHER");
    const QString link = QStringLiteral(": a symbolic link, which is not followed");
    EXPECT_EQ(run.skipped,
              QStringList({"BIG.org: larger than 16 MB", "DANGLING.org" + link, "FIFO.org: not a regular file",
                           "LINKFIFO.org" + link, "LONG.org: computer name too long for a file name",
                           "NONAME.org: no computer name", "SECRET.org" + link, "UP.org: computer name not usable",
                           "ZERO.org" + link, "OTHER.pnf: not a regular file"}));
    EXPECT_TRUE(run.notice.startsWith("These files of the import folder were not imported:\n\nBIG.org: larger than"));
    for (const QString& line : run.skipped)
        EXPECT_TRUE(run.notice.contains(line)) << line.toStdString();
    EXPECT_EQ(text("SELECT LastImportDate FROM Version"), "20261214");

    // Again, over computers now held: each file is first read only as far as its computer name, and the
    // same files are passed over for the same reasons.
    const Run again = import();
    ASSERT_TRUE(again.result);
    EXPECT_EQ(again.skipped, run.skipped);
    EXPECT_EQ(text("SELECT group_concat(COMPUTERNAME) FROM (SELECT COMPUTERNAME FROM Net ORDER BY 1)"), "GOOD,OTHER");
}

TEST_F(ImportTest, NoticeOfManySkippedFilesStaysShort)
{
    writeInfo("GOOD.org", InfoFileBuilder::completeComputer("GOOD"));
    for (int i = 0; i < 25; ++i)
        writeInfo(QStringLiteral("EMPTY%1.org").arg(i, 2, 10, QLatin1Char('0')), InfoFileBuilder());
    const Run run = import();
    EXPECT_EQ(run.skipped.size(), 25);
    const QStringList lines = run.notice.split(u'\n');
    EXPECT_EQ(lines.size(), 2 + 20 + 1);
    EXPECT_EQ(lines.last(), "... and 5 more.");
    EXPECT_EQ(cQelImport::skippedFilesNotice({}), "");
    // The box's copy names every one.
    cQelImport::ReportSkippedFiles(cQelImport(db, {}).skippedFiles());
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
    cQelImport::ReportSkippedFiles(run.skippedFiles);
    ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1);
    EXPECT_EQ(ScriptedUi::instance().boxes()[0].text, run.notice);
    EXPECT_EQ(ScriptedUi::instance().boxes()[0].wholeText.split(u'\n').mid(2), run.skipped);
}

// A folder that is there but cannot be listed says so, rather than that it holds no files.
TEST_F(ImportTest, UnreadableFolderSaysSo)
{
    const QString loop = folder.path("loop");
    ASSERT_EQ(::symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    const struct
    {
        const char* name;
        QString dir;
        const char* reason;
    } cases[] = {
        {"a file", writeInfo("PC1.org", InfoFileBuilder::completeComputer("PC1")), "Not a directory"},
        {"a link to itself", loop, "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        ScriptedUi::instance().clear();
        const Run run = import({}, {1, 0}, c.dir);
        EXPECT_TRUE(run.result) << c.name;
        EXPECT_TRUE(run.cancelMoreMsg) << c.name;
        ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1) << c.name;
        const ScriptedUi::Box box = ScriptedUi::instance().boxes().first();
        EXPECT_EQ(box.text, QStringLiteral("The import folder '%1' cannot be read: %2. Please make sure you have "
                                           "selected the proper directory.")
                                .arg(c.dir, QString::fromLatin1(c.reason)))
            << c.name;
        EXPECT_EQ(box.title, "No data to import");
        EXPECT_EQ(box.flags, 48);
    }
    EXPECT_EQ(count("SELECT count(*) FROM Net"), 0);
}

// Long lists are written a block of rows at a time: each table still gets the rows in the order of
// the file, and a failure in a later block leaves nothing of the file.
TEST_F(ImportTest, LongListsKeepTheirOrderAndFailWhole)
{
    auto computer = [](const QString& name) {
        InfoFileBuilder file;
        file.section("NET").record("INFO0", {name, "admin", "20261201", "08:00:00", "00A0C9000000"});
        file.section("UNINSTALL").record("INFO0", {"40"});
        file.section("UNINSTALLDATA");
        for (int k = 39; k >= 0; --k) { // keys in any order; INFO7 missing
            if (k != 7)
                file.record(QStringLiteral("INFO%1").arg(k), {QStringLiteral("P%1").arg(k), "u"});
        }
        return file;
    };
    writeInfo("ALPHA.org", computer("ALPHA"));
    writeInfo("BETA.org", computer("BETA"));
    db.execute("CREATE TRIGGER fail BEFORE INSERT ON UninstallData WHEN NEW.COMPUTERNAME = 'BETA' AND "
               "NEW.\"Program Name\" = 'P20' BEGIN SELECT RAISE(ABORT, 'disk is full'); END");

    const Run run = import();
    EXPECT_FALSE(run.result);
    QStringList expected;
    for (int k = 0; k < 40; ++k) {
        if (k != 7)
            expected << QStringLiteral("P%1").arg(k);
    }
    EXPECT_EQ(text("SELECT group_concat(\"Program Name\") FROM (SELECT \"Program Name\" FROM UninstallData WHERE "
                   "COMPUTERNAME = 'ALPHA' AND ConfID = 0 ORDER BY rowid)"),
              expected.join(u','));
    EXPECT_EQ(count("SELECT count(*) FROM UninstallData WHERE COMPUTERNAME = 'BETA'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Net WHERE COMPUTERNAME = 'BETA'"), 0);
}

// A killed import keeps every batch it committed, each file whole: a configuration holds all the rows
// of its file with its stamp, or nothing. A run after a kill goes on from what was kept, also on one
// core, where a run over computers already held reads its files on the writer's thread.
TEST_F(ImportTest, AKilledImportKeepsEveryBatchCommittedBeforeIt)
{
    const int computers = 300;
    for (int i = 0; i < computers; ++i) {
        const QString name = QStringLiteral("PC%1").arg(i, 3, 10, QLatin1Char('0'));
        writeInfo(name + ".org", InfoFileBuilder::completeComputer(name));
        writeInfo(name + ".inf", InfoFileBuilder::completeComputer(name), kFileTime.addSecs(3600));
        if (i < 100)
            writeInfo(name + ".pnf", InfoFileBuilder::personal({"Ann", name}));
    }
    Database reference;
    folder.createDatabase(reference, QStringLiteral("reference.mdb"));
    bool cancel = false;
    ASSERT_TRUE(cQelImport(reference, {1, 30}).ImportInfData(folder.path("inf"), {}, cancel));
    const QMap<QString, QString> whole = holdings(reference);
    ASSERT_EQ(whole.size(), 2 * computers + 100);

    // The files of a run: originals 0-299, current files 300-599, personal files 600-699; the first
    // batch ends after 500 files.
    const struct
    {
        const char* file;
        const char* section;
        bool keepsAComputer;
        bool oneCpu = false;
    } kills[] = {
        {"PC100.org", "Uninstall Data", false},    // in the first batch
        {"PC250.inf", "Devices Data", true},       // file 550: the first batch is committed
        {"PC220.inf", "Devices Data", true, true}, // the next run, without readers
        {"PC050.pnf", "Personal Values", true},    // the next run takes up the second batch again
        {"PC299.inf", "Finished..", true},
    };
    const QString path = db.path();
    db.close();
    for (const auto& kill : kills) {
        EXPECT_EXIT(
            {
                if (kill.oneCpu && !runOnOneCpu())
                    std::_Exit(1);
                Database child;
                child.open(path);
                cQelImport engine(child, {1, 30});
                QString file;
                QObject::connect(&engine, &cQelImport::DoneSoFarUsers,
                                 [&](const QString& name, double) { file = name; });
                QObject::connect(&engine, &cQelImport::DoneSoFarUser, [&](const QString& text, double) {
                    if (file == QLatin1String(kill.file) && text == QLatin1String(kill.section))
                        std::raise(SIGKILL);
                });
                bool childCancel = false;
                engine.ImportInfData(folder.path("inf"), {}, childCancel);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        Database after;
        after.open(path);
        EXPECT_EQ(after.scalar("PRAGMA integrity_check").toString(), "ok") << kill.file;
        const QMap<QString, QString> held = holdings(after);
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            EXPECT_EQ(it.value(), whole.value(it.key())) << "killed at " << kill.file << ": " << it.key().toStdString();
        const qlonglong kept = after.scalar("SELECT count(*) FROM Net WHERE ORGFileDate IS NOT NULL").toLongLong();
        if (kill.keepsAComputer)
            EXPECT_GT(kept, 0) << kill.file;
        else
            EXPECT_EQ(kept, 0) << kill.file;
        EXPECT_TRUE(after.scalar("SELECT LastImportDate FROM Version").isNull());
    }
    db.open(path);
    ASSERT_TRUE(import({}, {1, 30}).result) << ScriptedUi::instance().boxes().value(0).text.toStdString();
    EXPECT_EQ(holdings(db), whole);
}

// A process that may run on one core only reads the files of computers already held on the writer's
// thread, without readers (a first import keeps its reader): what it writes, shows and passes over is
// what a run with readers writes, shows and passes over, on the first run and on a run of unchanged
// files.
TEST_F(ImportTest, OnOneCoreTheImportWritesWhatARunWithReadersWrites)
{
    ASSERT_TRUE(InfoFileGenerator(7).writeFolder(folder.path("inf"), 40));
    writeInfo("NONAME.org", InfoFileBuilder()); // passed over: no computer name
    const Run withReaders = import({}, {1, 30});
    const Run unchangedWithReaders = import({}, {1, 30});
    const QMap<QString, QString> written = holdings(db);
    ASSERT_EQ(withReaders.skipped, QStringList{"NONAME.org: no computer name"});
    ASSERT_EQ(written.size(), 80);

    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
    ASSERT_TRUE(runOnOneCpu());
    const auto restore = qScopeGuard([&] { ::sched_setaffinity(0, sizeof(all), &all); });
    ASSERT_EQ(QThread::idealThreadCount(), 1);
    db.close();
    folder.createDatabase(db, QStringLiteral("one-core.mdb"));
    for (const auto& [run, expected] :
         {std::pair{import({}, {1, 30}), withReaders}, std::pair{import({}, {1, 30}), unchangedWithReaders}}) {
        EXPECT_TRUE(run.result);
        EXPECT_EQ(run.users, expected.users);
        EXPECT_EQ(run.sections, expected.sections);
        EXPECT_EQ(run.skipped, expected.skipped);
    }
    EXPECT_EQ(holdings(db), written);
}

// A re-import of every computer, all changed, needs room for the journal of a batch, not for one of
// the whole database.
TEST_F(ImportTest, AReimportOfEveryComputerNeedsRoomForABatchOnly)
{
    const SmallFileSystem disk(folder.path("disk"), 12 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    db.close();
    InventorySchema::createDatabase(disk.path("Demodb.mdb"));
    db.open(disk.path("Demodb.mdb"));
    ASSERT_TRUE(InfoFileGenerator(42).writeFolder(folder.path("inf"), 200));
    ASSERT_TRUE(import({}, {0, 0}).result);
    const qlonglong rows = count("SELECT count(*) FROM UninstallData");
    ASSERT_LT(QStorageInfo(disk.path()).bytesAvailable(), QFileInfo(db.path()).size());

    const Run again = import({}, {0, 0}); // every file counts as changed
    EXPECT_TRUE(again.result);
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
    EXPECT_EQ(again.sections.count("Finished.."), 400);
    EXPECT_EQ(count("SELECT count(*) FROM UninstallData"), rows);
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
}

// A commit that fails is told like any other error: the batches before it keep their files, and the
// files of its batch are written again, with their progress, as far as they can be committed.
TEST_F(ImportTest, AFailingCommitIsToldAndKeepsTheBatchesBeforeIt)
{
    const int computers = 300; // 600 files: a batch of 500, then one of 100
    for (int i = 0; i < computers; ++i) {
        const QString name = QStringLiteral("PC%1").arg(i, 3, 10, QLatin1Char('0'));
        writeInfo(name + ".org", InfoFileBuilder::completeComputer(name));
    }
    struct Commits
    {
        int calls = 0;
        int failFrom;
        int failTo;
    };
    const struct
    {
        const char* name;
        Commits commits;
        int currentsKept;
        int filesShown;
    } cases[] = {
        // The second batch fails, then commits when written again.
        {"once", {0, 2, 2}, 300, 600 + 100},
        // The second batch fails again, and so does its first file on its own.
        {"from then on", {0, 2, 1000}, 200, 600 + 100 + 1},
    };
    for (const auto& c : cases) {
        ScriptedUi::instance().clear();
        db.close();
        QFile::remove(folder.path("test.mdb"));
        folder.createDatabase(db);
        Commits commits = c.commits;
        sqlite3_commit_hook(
            db.handle(),
            [](void* data) {
                Commits& commits = *static_cast<Commits*>(data);
                ++commits.calls;
                return commits.calls >= commits.failFrom && commits.calls <= commits.failTo ? 1 : 0;
            },
            &commits);
        const Run run = import();
        sqlite3_commit_hook(db.handle(), nullptr, nullptr);
        EXPECT_FALSE(run.result) << c.name;
        EXPECT_TRUE(run.cancelMoreMsg) << c.name;
        ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1) << c.name;
        EXPECT_TRUE(ScriptedUi::instance().boxes().first().title.startsWith("Error# ")) << c.name;
        EXPECT_EQ(ScriptedUi::instance().boxes().first().flags, 16) << c.name;
        EXPECT_EQ(count("SELECT count(*) FROM Net WHERE ORGFileDate IS NOT NULL"), computers) << c.name;
        EXPECT_EQ(count("SELECT count(*) FROM Net WHERE INFFileDate IS NOT NULL"), c.currentsKept) << c.name;
        EXPECT_EQ(count("SELECT count(*) FROM PC"), computers + c.currentsKept) << c.name;
        EXPECT_TRUE(db.scalar("SELECT LastImportDate FROM Version").isNull()) << c.name;
        // The files written again show their progress as on the first pass, from the first of their batch.
        EXPECT_EQ(run.users.size(), c.filesShown) << c.name;
        EXPECT_EQ(run.users.value(600), "PC200.org") << c.name;
        EXPECT_EQ(run.sections.count("Finished.."), c.filesShown) << c.name;
    }
}

// The read-ahead counts the room a file's rows hold, and a written file gives all of it back: a slot
// that kept it would hold a dense file's worth for the rest of the run.
namespace {
// A collector that writes `versions` of one file in turn where it stands, until it is killed: in one
// write over the old bytes, or truncating the file first and then writing.
pid_t startRewriting(const QString& path, const std::vector<QByteArray>& versions, bool truncateFirst)
{
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    for (size_t k = 0;; ++k) {
        const QByteArray& text = versions[k % versions.size()];
        const int fd = ::open(native.constData(), O_WRONLY | (truncateFirst ? O_TRUNC : 0));
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
            ::close(fd);
        }
    }
}

void stop(pid_t child)
{
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}
} // namespace

// Collectors rewrite their files where they stand while the console reads them. A computer holds the
// rows of one version of its file, whole, or none; one without an .inf has both configurations from
// the same version. Once the writer stops, the next import takes the file whole.
TEST_F(ImportTest, AFileRewrittenByAForkedWriterIsTakenFromOneVersionWholeOrPassedOver)
{
    // Two versions of one size, longer than what is read ahead of the stamp check; each row names its version.
    std::vector<QByteArray> versions;
    for (const char version : {'A', 'B'}) {
        InfoFileBuilder file;
        file.section("NET").record("INFO0", {"TORN", "admin"});
        file.section("UNINSTALL").record("INFO0", {"400"});
        file.section("UNINSTALLDATA");
        for (int i = 0; i < 400; ++i)
            file.record(QString("INFO%1").arg(i),
                        {QString("Program %1 %2").arg(i, 3, 10, QChar('0')).arg(version), "u"});
        versions.push_back(file.bytes());
    }
    ASSERT_EQ(versions[0].size(), versions[1].size());
    ASSERT_GT(versions[0].size(), 2 * cINIReader::kStartBytes);
    const QString path = folder.write("inf/TORN.ORG", versions[0]);
    // Two writes within one tick of the file system's clock leave the same times: a file that changed
    // within the settle time is read once it has stayed as it was that long, one that changes while it
    // is read is passed over.
    files::setSettleTime(100'000'000);
    const auto atRest = qScopeGuard([] { files::setSettleTime(0); });
    const QString rows = "SELECT ConfID, count(*), count(DISTINCT substr(\"Program Name\", -1)), "
                         "min(substr(\"Program Name\", -1)) FROM UninstallData GROUP BY ConfID";
    for (const bool truncateFirst : {false, true}) {
        const pid_t writer = startRewriting(path, versions, truncateFirst);
        ASSERT_GT(writer, 0);
        for (int run = 0; run < 25; ++run) {
            import();
            RecordSet configurations;
            configurations.open(db, rows);
            QSet<QString> versionsHeld;
            for (; !configurations.eof(); configurations.moveNext()) {
                EXPECT_EQ(configurations.field(1).value.toInt(), 400) << "truncating " << truncateFirst;
                EXPECT_EQ(configurations.field(2).value.toInt(), 1) << "truncating " << truncateFirst;
                versionsHeld << configurations.field(3).text();
            }
            EXPECT_LE(versionsHeld.size(), 1) << "truncating " << truncateFirst;
        }
        stop(writer);
    }

    folder.write("inf/TORN.ORG", versions[1]);
    const Run later = import();
    EXPECT_TRUE(later.skipped.isEmpty()) << later.skipped.join('\n').toStdString();
    EXPECT_EQ(text("SELECT group_concat(n) FROM (SELECT count(*) || substr(\"Program Name\", -1) AS n FROM "
                   "UninstallData GROUP BY ConfID, substr(\"Program Name\", -1))"),
              "400B,400B");
}

// An .org without an .inf serves both configurations from one version of it. A run keeps such texts up
// to a bound; past it the file is read again for the current configuration, which it serves only if
// it is still the version the original came from, and is passed over if not.
TEST_F(ImportTest, AnOrgPastTheBoundOfKeptTextsServesBothConfigurationsFromOneVersion)
{
    const auto version = [](const char* program) {
        InfoFileBuilder file;
        file.section("NET").record("INFO0", {"PC1", "admin"});
        file.section("UNINSTALL").record("INFO0", {"1"});
        file.section("UNINSTALLDATA").record("INFO0", {program, "u"});
        return file.bytes();
    };
    struct Case
    {
        qsizetype bound;
        bool rewrittenMeanwhile;
        const char* programs; // by configuration
        QStringList skipped;
    };
    const Case cases[] = {
        {cQelImport::KeptTextBound, true, "0:Program A,1:Program A", {}},
        {0, false, "0:Program A,1:Program A", {}},
        {0, true, "0:Program A", {"PC1.org: changed while it was read"}},
    };
    for (const Case& c : cases) {
        TestFolder files;
        Database inventory;
        files.createDatabase(inventory);
        files.write("inf/PC1.org", version("Program A"), kFileTime);
        cQelImport engine(inventory, {1, 0});
        engine.setKeptTextBound(c.bound);
        // The collector rewrites the file once its original has been read and is being written.
        bool rewritten = false;
        QObject::connect(&engine, &cQelImport::DoneSoFarUsers, [&](const QString&, double) {
            if (c.rewrittenMeanwhile && !rewritten)
                files.write("inf/PC1.org", version("Program B"), kFileTime);
            rewritten = true;
        });
        bool cancelMoreMsg = false;
        ASSERT_TRUE(engine.ImportInfData(files.path("inf"), {}, cancelMoreMsg));
        QStringList skipped;
        for (const cQelImport::SkippedFile& file : engine.skippedFiles())
            skipped << file.name + ": " + file.reason;
        EXPECT_EQ(skipped, c.skipped) << "bound " << c.bound;
        RecordSet programs;
        programs.open(inventory, "SELECT group_concat(ConfID || ':' || \"Program Name\") FROM "
                                 "(SELECT ConfID, \"Program Name\" FROM UninstallData ORDER BY ConfID)");
        EXPECT_EQ(programs.field(0).text(), c.programs) << "bound " << c.bound;
    }
}

// A file changed moments ago may still be in its writer's hands, whatever time its writer's clock gave
// it: the run waits until it is at rest and takes it then. One that changed again meanwhile is passed
// over as still being written, never imported in part, and the next run takes it; one that stayed empty
// has no computer name.
TEST_F(ImportTest, AFileChangedMomentsAgoIsTakenOnceAtRest)
{
    files::setSettleTime(300'000'000);
    const auto atRest = qScopeGuard([] { files::setSettleTime(0); });
    const QDateTime aheadClock = QDateTime::currentDateTime().addSecs(3 * 3600);
    writeInfo("WHOLE.org", InfoFileBuilder::completeComputer("WHOLE"), aheadClock);
    folder.write("inf/WHOLE.pnf", InfoFileBuilder::personal({"Room 12"}).bytes());
    const QByteArray half = InfoFileBuilder::completeComputer("HALF").bytes();
    folder.write("inf/HALF.org", half.left(half.size() / 2), aheadClock);
    folder.write("inf/GROWING.org", {});
    folder.write("inf/EMPTY.org", {});
    // While the run waits, HALF's collector writes the rest and GROWING's keeps writing.
    QTimer writers;
    QObject::connect(&writers, &QTimer::timeout, [&] {
        folder.write("inf/HALF.org", half, aheadClock);
        QFile growing(folder.path("inf/GROWING.org"));
        if (growing.open(QIODevice::Append))
            growing.write("[NET]\r\n");
    });
    writers.start(50);
    const Run run = import();
    writers.stop();
    EXPECT_EQ(run.skipped,
              QStringList({"EMPTY.org: no computer name", "GROWING.org: still being written (changed moments ago)",
                           "HALF.org: still being written (changed moments ago)"}));
    EXPECT_EQ(text("SELECT group_concat(COMPUTERNAME) FROM Net"), "WHOLE");
    EXPECT_EQ(count("SELECT count(*) FROM PC"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM Personal"), 1);

    const Run later = import();
    EXPECT_EQ(later.skipped, QStringList({"EMPTY.org: no computer name", "GROWING.org: no computer name"}));
    EXPECT_EQ(text("SELECT group_concat(COMPUTERNAME) FROM (SELECT COMPUTERNAME FROM Net ORDER BY 1)"), "HALF,WHOLE");
    EXPECT_EQ(count("SELECT count(*) FROM UninstallData WHERE COMPUTERNAME = 'HALF'"),
              count("SELECT count(*) FROM UninstallData WHERE COMPUTERNAME = 'WHOLE'"));
}

TEST(RowValues, ReleaseGivesTheRoomOfTheRowsBack)
{
    RowValues rows;
    for (int i = 0; i < 100000; ++i)
        rows.addUtf8("a");
    EXPECT_GE(rows.memory(), size_t(100000) * 17);
    rows.clear();
    EXPECT_GE(rows.memory(), size_t(100000) * 17); // kept for the next rows of the file
    rows.release();
    EXPECT_EQ(rows.memory(), size_t(0));
}

// Files whose rows weigh many times the file: a reader ends its piece once the piece holds its share
// of the read-ahead's bound and the writer reads the rest itself, so the rows held stay within the
// bound and a file more, and every file is still written once, in order.
TEST(ImportRun, HeavyFilesStayWithinTheReadAheadBound)
{
    TestFolder folder;
    Database db;
    folder.createDatabase(db);
    const size_t files = 120;
    std::atomic<size_t> held{0};
    std::atomic<size_t> peak{0};
    std::atomic<size_t> heaviest{0};
    ImportRun run(
        db, files,
        [&](size_t, ParsedFile& parsed) {
            for (int k = 0; k < 40000; ++k)
                parsed.lists[0].addInteger(k);
            const size_t weight = parsed.memory();
            const size_t now = held += weight;
            for (size_t before = peak.load(); now > before && !peak.compare_exchange_weak(before, now);) {
            }
            for (size_t before = heaviest.load(); weight > before && !heaviest.compare_exchange_weak(before, weight);) {
            }
        },
        3);
    std::vector<size_t> written;
    run.run(
        [&](size_t file, ParsedFile& parsed) {
            written.push_back(file);
            EXPECT_EQ(parsed.lists[0].size(), size_t(40000));
            held -= parsed.memory();
        },
        [] {});
    std::vector<size_t> inOrder(files);
    std::iota(inOrder.begin(), inOrder.end(), size_t(0));
    EXPECT_EQ(written, inOrder);
    EXPECT_LE(peak.load(), ImportRun::kMemoryAhead + 2 * heaviest.load());
}
