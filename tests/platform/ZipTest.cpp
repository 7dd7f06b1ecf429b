/*
 * Checks ZipFiles, which writes an archive of one literal file or of a folder's matching files,
 * and RunUnzip, which extracts an archive into a folder. Archives are checked by listing their
 * entries through libzip, by extracting them again, and where the zip and unzip tools are
 * installed, by those tools; hostile or foreign archives are built entry by entry with
 * writeRawArchive. The ZipTest fixture clears the scripted UI before each test, so the message
 * boxes it records and the answers queued for it belong to that test alone. Archives must appear
 * under their name only when complete, and extraction must write base names inside the target
 * folder only.
 */
#include "Zip.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "RegularFile.h"
#include "ScriptedUi.h"
#include "SmallFileSystem.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// The text "<missing>" for a file that cannot be opened keeps a missing file from comparing equal
// to an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lists the entry names in archive order, or the single name "<not an archive>" when libzip cannot
// open the file.
QStringList entryNames(const QString& archivePath)
{
    QStringList names;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {QStringLiteral("<not an archive>")};
    // Entries are indexed from 0, and each name is taken as UTF-8.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    // zip_discard closes the archive without writing anything back.
    zip_discard(archive);
    return names;
}

// An archive of raw entries, as a hostile or foreign program may write them.
struct RawEntry
{
    // Stored as the entry's name unchecked; a name ending in '/' becomes a folder entry.
    QByteArray name;
    QByteArray content;
    mode_t unixType = 0;  // S_IFLNK, S_IFCHR ...; 0 for DOS attributes
    bool rawName = false; // the name's bytes as they are, without the UTF-8 flag
};

// Writes each entry through libzip just as given, so names with "..", leading slashes, backslashes
// or control bytes reach the archive unchanged.
void writeRawArchive(const QString& path, const std::vector<RawEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const RawEntry& entry : entries) {
        zip_int64_t index = 0;
        // With ZIP_FL_ENC_RAW the name is stored without the UTF-8 flag, so a reader takes its
        // bytes in the legacy code page.
        const zip_flags_t encoding = entry.rawName ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_UTF_8;
        if (entry.name.endsWith('/')) {
            index = zip_dir_add(archive, entry.name.constData(), encoding);
        } else {
            // With a last argument of 0 libzip does not free the buffer; it reads it when the
            // archive is closed, while entries is still alive.
            zip_source_t* source = zip_source_buffer(archive, entry.content.constData(), entry.content.size(), 0);
            index = zip_file_add(archive, entry.name.constData(), source, encoding);
        }
        ASSERT_GE(index, 0) << entry.name.constData() << ": " << zip_strerror(archive);
        // A Unix type needs the Unix host system, whose external attributes keep the mode in their
        // high 16 bits: S_IFLNK | 0777 is 0120777, stored shifted left by 16.
        const zip_uint8_t system = entry.unixType ? ZIP_OPSYS_UNIX : ZIP_OPSYS_DOS;
        const zip_uint32_t attributes = entry.unixType ? zip_uint32_t(entry.unixType | 0777) << 16 : 0;
        // DOS entries get attributes of 0, with no type bits at all.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, system, attributes);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// True when the program is found on the search path; the tests that run zip or unzip skip
// otherwise.
bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

class ZipTest : public ::testing::Test
{
protected:
    // ScriptedUi is one shared instance, so boxes and queued answers left by an earlier test are
    // cleared first.
    void SetUp() override { ui.clear(); }

    // The texts of the message boxes recorded since SetUp, in the order they were shown.
    QStringList errorBoxes() const
    {
        QStringList texts;
        for (const ScriptedUi::Box& box : ui.boxes())
            texts << box.text;
        return texts;
    }

    ScriptedUi& ui = ScriptedUi::instance();
    TestFolder folder;
};

TEST_F(ZipTest, WildcardTakesMatchingFilesOfTheFolderByBaseName)
{
    // A.ORG and b.org match by base name in either case; sub/D.ORG lies below the folder and
    // E.ORG.d is a folder, so neither is taken.
    folder.write("in/A.ORG", "a");
    folder.write("in/b.org", "b");
    folder.write("in/c.inf", "c");
    folder.write("in/sub/D.ORG", "d");
    QDir().mkpath(folder.path("in/E.ORG.d"));
    // The folder may be shared: a link is not followed to a private file, and a FIFO does not hang.
    const QByteArray in = QFile::encodeName(folder.path("in"));
    // F.ORG is a link to a file outside the folder and G.ORG a FIFO; both match the pattern but
    // must be passed over.
    ASSERT_EQ(::symlink(QFile::encodeName(folder.write("private", "secret")).constData(), in + "/F.ORG"), 0);
    ASSERT_EQ(::mkfifo(in + "/G.ORG", 0600), 0);

    ASSERT_TRUE(ZipFiles(ZipFileSpec::wildcard(folder.path("in"), "*.ORG"), folder.path("orgs.zip")));
    // Only the two regular files, named by their base names alone.
    EXPECT_EQ(entryNames(folder.path("orgs.zip")), (QStringList{"A.ORG", "b.org"}));
    // A new archive holds inventory data: private to its owner.
    EXPECT_EQ(QFileInfo(folder.path("orgs.zip")).permissions() & 0x0077, 0);
}

TEST_F(ZipTest, LiteralPathIsNeverAWildcard)
{
    // '[', ']' and '*' are wildcard characters; in a literal spec they are only part of the name,
    // so db1x.mdb, which the pattern would match, stays out.
    const QString database = folder.write("db[1]*.mdb", "literal");
    folder.write("db1x.mdb", "other");

    ASSERT_TRUE(ZipFiles(ZipFileSpec::literal(database), folder.path("backup.zbk")));
    EXPECT_EQ(entryNames(folder.path("backup.zbk")), QStringList{"db[1]*.mdb"});
    // The user's own database may be reached through a link; the entry keeps the name chosen.
    ASSERT_TRUE(QFile::link(database, folder.path("linked.mdb")));
    // The entry is named after the link, not after the file it leads to.
    ASSERT_TRUE(ZipFiles(ZipFileSpec::literal(folder.path("linked.mdb")), folder.path("linked.zbk")));
    EXPECT_EQ(entryNames(folder.path("linked.zbk")), QStringList{"linked.mdb"});
}

TEST_F(ZipTest, NothingToArchiveKeepsTheOldArchive)
{
    QDir().mkpath(folder.path("empty"));
    // An archive that the failed calls below must leave byte for byte.
    ASSERT_TRUE(ZipFiles(ZipFileSpec::literal(folder.write("x.mdb", "x")), folder.path("old.zip")));
    const QByteArray before = readAll(folder.path("old.zip"));

    // An empty match fails, leaves old.zip as it was and never creates new.zip; no message box is
    // shown for it.
    EXPECT_FALSE(ZipFiles(ZipFileSpec::wildcard(folder.path("empty"), "*.ORG"), folder.path("old.zip")));
    EXPECT_FALSE(ZipFiles(ZipFileSpec::wildcard(folder.path("empty"), "*.ORG"), folder.path("new.zip")));
    EXPECT_EQ(readAll(folder.path("old.zip")), before);
    EXPECT_FALSE(QFileInfo::exists(folder.path("new.zip")));
    EXPECT_TRUE(ui.boxes().isEmpty());
}

// The permission bits of whatever the path leads to, without its type bits, or 0 when stat fails.
mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A kill at any moment of a backup leaves no archive, or the old one whole, under the chosen name.
TEST_F(ZipTest, NoArchiveStandsUnderItsNameUntilItIsComplete)
{
    // Enough data for the write to last over several progress calls.
    QByteArray content;
    for (int i = 0; i < 50000; ++i)
        content += QByteArray::number(i * 7919) + ";";
    const QString source = folder.write("data/Demodb.mdb", content);
    QDir().mkpath(folder.path("backups"));
    const QString archive = folder.path("backups/first.zbk");
    int looks = 0;
    // The callback runs while the archive is written, and each time the chosen name must not exist
    // yet, so the archive is written elsewhere and only moved in once complete.
    ASSERT_TRUE(ZipFiles(ZipFileSpec::literal(source), archive, [&](double) {
        ++looks;
        EXPECT_FALSE(QFileInfo::exists(archive));
    }));
    EXPECT_GT(looks, 0);
    // No temporary file is left beside the archive, hidden ones included.
    EXPECT_EQ(QDir(folder.path("backups")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"first.zbk"});
    // A new archive is readable and writable by its owner alone.
    EXPECT_EQ(modeOf(archive), 0600u);

    // Replaced: the old archive stays whole while the new one is written, which then keeps its rights.
    ASSERT_EQ(::chmod(QFile::encodeName(archive).constData(), 0640), 0);
    // The archive has just been set to 0640; the replacement must keep that mode, not take the
    // 0600 of a new one.
    const QByteArray before = readAll(archive);
    folder.write("data/Demodb.mdb", content + "more");
    // Every progress call still finds the old archive whole under its name.
    ASSERT_TRUE(ZipFiles(ZipFileSpec::literal(source), archive, [&](double) { EXPECT_EQ(readAll(archive), before); }));
    EXPECT_NE(readAll(archive), before);
    EXPECT_EQ(modeOf(archive), 0640u);
    EXPECT_EQ(QDir(folder.path("backups")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"first.zbk"});
}

TEST_F(ZipTest, FailedWriteLeavesNoArchiveAndTheOldOneWhole)
{
    const QString source = folder.write("x.mdb", "x");
    folder.write("plain", "a file, not a folder");
    // The folder part of the path is a regular file, so no archive can be written there.
    EXPECT_FALSE(ZipFiles(ZipFileSpec::literal(source), folder.path("plain/backup.zbk")));

    QDir().mkpath(folder.path("taken.zbk"));
    // A folder stands under the archive's name; it must stay a folder.
    EXPECT_FALSE(ZipFiles(ZipFileSpec::literal(source), folder.path("taken.zbk")));
    EXPECT_TRUE(QFileInfo(folder.path("taken.zbk")).isDir());

    // A source that vanishes while the archive is written: the archive there before stays as it was.
    ASSERT_TRUE(ZipFiles(ZipFileSpec::literal(source), folder.path("old.zbk")));
    const QByteArray before = readAll(folder.path("old.zbk"));
    bool removed = false;
    // The source is removed at the first progress call, after which the write must fail.
    EXPECT_FALSE(ZipFiles(ZipFileSpec::literal(source), folder.path("old.zbk"), [&](double) {
        if (!removed)
            removed = QFile::remove(source);
    }));
    EXPECT_TRUE(removed);
    EXPECT_EQ(readAll(folder.path("old.zbk")), before);
    // x.mdb is gone, and no temporary from any of the failures is left beside the two files.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"old.zbk", "plain"}));
}

TEST_F(ZipTest, RoundTripReportsProgressAndPassesTheZipToolsTest)
{
    // Repetitive text long enough to compress well and to be reported on more than once.
    QByteArray content;
    for (int i = 0; i < 20000; ++i)
        content += QByteArray::number(i) + " some inventory text\r\n";
    const QString database = folder.write("data/Demodb.mdb", content);
    double last = -1;
    int calls = 0;
    // Progress never goes down, and its last value is 1.0 for the whole.
    ASSERT_TRUE(ZipFiles(ZipFileSpec::literal(database), folder.path("b.zbk"), [&](double done) {
        EXPECT_GE(done, last);
        last = done;
        ++calls;
    }));
    EXPECT_GT(calls, 0);
    EXPECT_DOUBLE_EQ(last, 1.0);

    QDir().mkpath(folder.path("out"));
    // With false as the third argument nothing is asked before an existing file is replaced.
    const UnzipResult result = RunUnzip(folder.path("b.zbk"), folder.path("out"), false);
    ASSERT_EQ(result.code, ZipCode::Ok);
    EXPECT_EQ(result.extracted, QStringList{"Demodb.mdb"});
    EXPECT_EQ(readAll(folder.path("out/Demodb.mdb")), content);

    // The rest has the unzip tool test the archive, and is skipped where the tool is missing.
    if (!haveTool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    QProcess unzip;
    // unzip -t checks each entry's data without extracting it.
    unzip.start("unzip", {"-t", folder.path("b.zbk")});
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().constData();
}

// A name that is not UTF-8 is archived under its own bytes, which the unzip tool gives back.
TEST_F(ZipTest, ANameThatIsNotUtf8IsArchivedAsItsBytes)
{
    QDir().mkpath(folder.path("in"));
    // A name holding the lone byte 0xE9, which is not UTF-8, after the folder's own bytes.
    const QByteArray raw = QFile::encodeName(folder.path("in")) + "/BAD\xE9.ORG";
    // decodeName gives a QString that encodes back to the same bytes, so the file gets exactly
    // that name.
    ASSERT_TRUE(files::writeAtomically(files::decodeName(raw), "original"));
    folder.write("in/PC1.ORG", "pc1");
    ASSERT_TRUE(ZipFiles(ZipFileSpec::wildcard(folder.path("in"), "*.ORG"), folder.path("orgs.zip")));

    if (!haveTool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    QProcess unzip;
    // The tool extracts into out, where the name must come back as its raw bytes.
    unzip.start("unzip", {"-q", folder.path("orgs.zip"), "-d", folder.path("out")});
    ASSERT_TRUE(unzip.waitForFinished());
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().constData();
    QByteArray content;
    // The path is built again from bytes, since no UTF-8 QString spells that name.
    ASSERT_TRUE(files::readRegularFile(files::decodeName(QFile::encodeName(folder.path("out")) + "/BAD\xE9.ORG"), 100,
                                       content));
    EXPECT_EQ(content, "original");
    EXPECT_EQ(readAll(folder.path("out/PC1.ORG")), "pc1");
}

TEST_F(ZipTest, ArchiveOfTheZipToolExtracts)
{
    if (!haveTool("zip"))
        GTEST_SKIP() << "zip is not installed";
    folder.write("src/Demodb.mdb", QByteArray(100000, 'x'));
    QProcess zip;
    zip.setWorkingDirectory(folder.path());
    // -r also stores the folder entry src/ beside src/Demodb.mdb, and -6 asks for a middle level
    // of compression.
    zip.start("zip", {"-q", "-6", "-r", "tool.zbk", "src"});
    ASSERT_TRUE(zip.waitForFinished());
    ASSERT_EQ(zip.exitCode(), 0);

    QDir().mkpath(folder.path("out"));
    const UnzipResult result = RunUnzip(folder.path("tool.zbk"), folder.path("out"), false);
    ASSERT_EQ(result.code, ZipCode::Ok);
    EXPECT_EQ(result.extracted, QStringList{"Demodb.mdb"}); // the folder entry "src/" is passed over
    EXPECT_EQ(readAll(folder.path("out/Demodb.mdb")), QByteArray(100000, 'x'));
}

// One hostile entry per case: what lands in the folder, and nothing anywhere else.
struct SlipCase
{
    // Names the case in the test's name.
    const char* title;
    RawEntry entry;
    // Compared with the entry names RunUnzip reports and with what the folder holds.
    const char* written; // the file expected in the folder, or "" for none
};

// Runs each SlipCase on a fresh ZipTest fixture.
class ZipSlipTest : public ZipTest, public ::testing::WithParamInterface<SlipCase>
{
};

TEST_P(ZipSlipTest, WritesOnlyABaseNameInsideTheFolder)
{
    const SlipCase& c = GetParam();
    // The target lies two levels deep, so an entry escaping by ../.. would land in a or a/b and be
    // seen there.
    QDir().mkpath(folder.path("a/b/out"));
    writeRawArchive(folder.path("a/b/hostile.zip"), {c.entry});

    const UnzipResult result = RunUnzip(folder.path("a/b/hostile.zip"), folder.path("a/b/out"), false);
    ASSERT_EQ(result.code, ZipCode::Ok);
    // An empty written means no file may land at all.
    const QStringList expected = QString::fromLatin1(c.written).isEmpty() ? QStringList{} : QStringList{c.written};
    EXPECT_EQ(result.extracted, expected);
    EXPECT_EQ(
        QDir(folder.path("a/b/out")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        expected);
    for (const QString& file : expected) {
        // An extracted file is a regular file holding the entry's content, never a link.
        EXPECT_FALSE(QFileInfo(folder.path("a/b/out/" + file)).isSymLink());
        EXPECT_EQ(readAll(folder.path("a/b/out/" + file)), c.entry.content);
    }
    // Nothing beside the folder, above it, or at the root of the file system.
    EXPECT_EQ(QDir(folder.path("a/b")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"hostile.zip", "out"}));
    // Only b in a and only the archive and out in a/b: nothing climbed out by "..".
    EXPECT_EQ(QDir(folder.path("a")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"b"});
    // Nor at the absolute path that the Absolute case names.
    EXPECT_FALSE(QFileInfo::exists("/abs/evil3"));
}

// Folder parts, ".." parts and leading slashes or backslashes all drop away to the base name;
// folders, names that are or end in "..", links and devices write nothing; a raw name is read in
// code page 437; a Unix entry typed as regular is written.
INSTANTIATE_TEST_SUITE_P(Entries, ZipSlipTest,
                         ::testing::Values(SlipCase{"FolderNames", {"x/y/demo.mdb", "db"}, "demo.mdb"},
                                           SlipCase{"ParentSlash", {"../../evil1", "1"}, "evil1"},
                                           SlipCase{"ParentBackslash", {"..\\..\\evil2", "2"}, "evil2"},
                                           SlipCase{"Absolute", {"/abs/evil3", "3"}, "evil3"},
                                           SlipCase{"Folder", {"dir/", ""}, ""}, SlipCase{"DotDot", {"..", "x"}, ""},
                                           SlipCase{"EndsInDotDot", {"a/..", "x"}, ""},
                                           // Old archives name their entries in code page 437, where 0x01 is a glyph.
                                           SlipCase{"Cp437ControlByte", {"bad\x01name", "x", 0, true}, "bad\u263Aname"},
                                           SlipCase{"SymbolicLink", {"lnk", "/etc/passwd", S_IFLNK}, ""},
                                           SlipCase{"Device", {"dev", "", S_IFCHR}, ""},
                                           SlipCase{"UnixPlainFile", {"plain.mdb", "p", S_IFREG}, "plain.mdb"}),
                         [](const ::testing::TestParamInfo<SlipCase>& info) { return std::string(info.param.title); });

TEST_F(ZipTest, FirstOfTwoEntriesOfOneNameWinsAndExistingFilesStay)
{
    // Both entries come down to the base name X.MDB, and kept.txt already exists in out.
    writeRawArchive(folder.path("twice.zip"), {{"a/X.MDB", "A"}, {"b/X.MDB", "B"}, {"kept.txt", "new"}});
    folder.write("out/kept.txt", "old");

    const UnzipResult result = RunUnzip(folder.path("twice.zip"), folder.path("out"), false);
    ASSERT_EQ(result.code, ZipCode::Ok);
    // Only the first X.MDB is written; kept.txt is left as it was without any prompt and is not
    // counted as extracted.
    EXPECT_EQ(result.extracted, QStringList{"X.MDB"});
    EXPECT_EQ(readAll(folder.path("out/X.MDB")), "A");
    EXPECT_EQ(readAll(folder.path("out/kept.txt")), "old");
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(ZipTest, FirstMatchingWritesThatEntryAlone)
{
    // Entries before and after the one the pattern should take, among them a link whose name also
    // ends in .mdb.
    writeRawArchive(folder.path("backup.zbk"), {{"readme.txt", "hello"},
                                                {"lnk.mdb", "/etc/passwd", S_IFLNK},
                                                {"junk.bin", QByteArray(200000, 'j')},
                                                {"a/Demodb.MDB", "first"},
                                                {"b/second.mdb", "second"}});
    QDir().mkpath(folder.path("out"));
    // The fifth argument is a pattern; the first entry whose name matches it is written and the
    // rest are passed over.
    const UnzipResult result = RunUnzip(folder.path("backup.zbk"), folder.path("out"), false, {}, "*.MDB");
    ASSERT_EQ(result.code, ZipCode::Ok);
    EXPECT_EQ(result.extracted, QStringList{"Demodb.MDB"});
    EXPECT_EQ(QDir(folder.path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Demodb.MDB"});
    // The content is that of a/Demodb.MDB, written under its base name only.
    EXPECT_EQ(readAll(folder.path("out/Demodb.MDB")), "first");

    // No entry matches: nothing is written, and that is no failure.
    const UnzipResult none = RunUnzip(folder.path("backup.zbk"), folder.path("out"), false, {}, "*.ORG");
    // A pattern that matches nothing is still Ok, with nothing extracted.
    EXPECT_EQ(none.code, ZipCode::Ok);
    EXPECT_TRUE(none.extracted.isEmpty());
}

// An entry is judged by its first bytes before any of it is written; a refused first match is not
// replaced by the next one.
TEST_F(ZipTest, EntryThatTheCheckRefusesIsNotWritten)
{
    const QByteArray large(200000, 'j');
    writeRawArchive(folder.path("backup.zbk"), {{"small.txt", "tiny"}, {"a.mdb", large}, {"b.mdb", "second"}});
    QDir().mkpath(folder.path("out"));
    QList<QPair<QByteArray, quint64>> seen;
    // The check gets an entry's first bytes and its full size and says whether the entry may be
    // written; this one records each call and allows less than 1000 bytes.
    const auto refuseLarge = [&seen](QByteArrayView start, quint64 size) {
        seen.append({start.toByteArray(), size});
        return size < 1000;
    };
    const UnzipResult first = RunUnzip(folder.path("backup.zbk"), folder.path("out"), false, {}, "*.MDB", refuseLarge);
    EXPECT_EQ(first.code, ZipCode::Ok);
    EXPECT_TRUE(first.extracted.isEmpty());
    // Only a.mdb, the first match, was checked; once refused, b.mdb is not tried in its place.
    ASSERT_EQ(seen.size(), 1);
    // It got ZipEntryStartSize bytes from the start and the full size of 200000.
    EXPECT_EQ(seen[0].first, large.left(ZipEntryStartSize));
    EXPECT_EQ(seen[0].second, quint64(large.size()));

    seen.clear();
    // With no pattern every entry is checked in turn, and only a.mdb is refused.
    const UnzipResult all = RunUnzip(folder.path("backup.zbk"), folder.path("out"), false, {}, {}, refuseLarge);
    EXPECT_EQ(all.code, ZipCode::Ok);
    EXPECT_EQ(all.extracted, (QStringList{"small.txt", "b.mdb"}));
    EXPECT_EQ(seen.size(), 3);
    // An entry shorter than ZipEntryStartSize is passed in whole.
    EXPECT_EQ(seen[0].first, "tiny"); // all of a shorter entry
    EXPECT_EQ(QDir(folder.path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"b.mdb", "small.txt"}));
}

// An entry whose name holds a line break is not written, and is told with the character it holds.
TEST_F(ZipTest, EntryNamedWithALineBreakIsToldWhyItIsNotWritten)
{
    // Both names hold a newline; only the one matching *.MDB is reported in passedOver.
    writeRawArchive(folder.path("backup.zbk"), {{"notes\n.txt", "other"}, {"Demo\ndb.mdb", "database"}});
    QDir().mkpath(folder.path("out"));
    const UnzipResult result = RunUnzip(folder.path("backup.zbk"), folder.path("out"), false, {}, "*.MDB");
    EXPECT_EQ(result.code, ZipCode::Ok);
    EXPECT_TRUE(result.extracted.isEmpty());
    ASSERT_EQ(result.passedOver.size(), size_t(1));
    EXPECT_EQ(result.passedOver[0].name, "Demo\ndb.mdb");
    // The reason shows the newline escaped as \n, so it stays on one line.
    EXPECT_EQ(result.passedOver[0].reason, "its name holds the control character \\n");
    EXPECT_TRUE(QDir(folder.path("out")).isEmpty());
}

// On a real small file system: what is written must leave the margin free; what is not written counts for nothing.
TEST_F(ZipTest, ExtractionLeavesTheMarginFree)
{
    const qint64 megabyte = 1024 * 1024;
    // The sizes below are made for a 64 MB margin on a 70 MB file system.
    ASSERT_EQ(files::FreeSpaceMargin, quint64(64 * megabyte)); // the sizes below are made for it
    writeRawArchive(folder.path("big.zip"), {{"big.mdb", QByteArray(10 * megabyte, '\0')}});
    writeRawArchive(folder.path("mixed.zip"),
                    {{"junk.bin", QByteArray(10 * megabyte, '\0')}, {"db.mdb", QByteArray(megabyte, 'd')}});
    // A 70 MB tmpfs mounted at small; the test skips where none can be mounted.
    const SmallFileSystem small(folder.path("small"), 70LL << 20);
    if (!small.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";

    // Writing the 10 MB entry would leave under 64 MB of the 70 free, so each archive fails as out
    // of space and leaves nothing in small, not even the 1 MB db.mdb of mixed.zip.
    for (const char* archive : {"big.zip", "mixed.zip"}) {
        const UnzipResult refused = RunUnzip(folder.path(archive), folder.path("small"), false);
        EXPECT_EQ(refused.code, ZipCode::WriteError) << archive;
        EXPECT_TRUE(refused.outOfSpace) << archive;
        EXPECT_TRUE(refused.extracted.isEmpty()) << archive;
        EXPECT_EQ(QDir(folder.path("small")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{})
            << archive;
    }
    // Limited to *.mdb, only the 1 MB file is written, leaving well over the margin free;
    // junk.bin, not written, counts for nothing.
    const UnzipResult database = RunUnzip(folder.path("mixed.zip"), folder.path("small"), false, {}, "*.mdb");
    EXPECT_EQ(database.code, ZipCode::Ok);
    EXPECT_FALSE(database.outOfSpace);
    EXPECT_EQ(database.extracted, QStringList{"db.mdb"});
}

TEST_F(ZipTest, PromptAsksBeforeReplacingAnExistingFile)
{
    writeRawArchive(folder.path("p.zip"), {{"one", "new1"}, {"two", "new2"}, {"three", "new3"}});
    folder.write("out/one", "old1");
    folder.write("out/two", "old2");
    folder.write("out/three", "old3");
    // Yes replaces the first file; Cancel on the second keeps it and every later one, with no
    // further question.
    ui.queueAnswer(Ui::Yes);
    ui.queueAnswer(Ui::Cancel); // replace none from here on

    // true asks before each existing file is replaced.
    ASSERT_EQ(RunUnzip(folder.path("p.zip"), folder.path("out"), true).code, ZipCode::Ok);
    EXPECT_EQ(readAll(folder.path("out/one")), "new1");
    EXPECT_EQ(readAll(folder.path("out/two")), "old2");
    EXPECT_EQ(readAll(folder.path("out/three")), "old3");
    // Two boxes, the one answered Yes and the one answered Cancel; three was never asked about.
    ASSERT_EQ(ui.boxes().size(), 2);
    EXPECT_EQ(ui.boxes()[0].text, "Overwrite one?");
    // A yes, no and cancel question box.
    EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNoCancel + Ui::Question);
    EXPECT_EQ(QDir(folder.path("out")).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
}

TEST_F(ZipTest, PromptShowsTheNameOnOneLine)
{
    // U+2028 is a line separator, which a box could show as a break.
    const QString name = QString::fromUtf8("two\u2028lines");
    writeRawArchive(folder.path("p.zip"), {{name.toUtf8(), "new"}});
    folder.write("out/" + name, "old");
    ui.queueAnswer(Ui::No);

    ASSERT_EQ(RunUnzip(folder.path("p.zip"), folder.path("out"), true).code, ZipCode::Ok);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Overwrite two\\u2028lines?");
}

// A damaged archive of each kind fails without asking anything and leaves nothing half written.
struct BadArchive
{
    const char* title;
    // Builds the damaged archive in the given folder; the Missing case writes nothing.
    std::function<void(const TestFolder&)> make; // writes "bad.zip"
};

// Runs each BadArchive on a fresh ZipTest fixture.
class BadArchiveTest : public ZipTest, public ::testing::WithParamInterface<BadArchive>
{
};

TEST_P(BadArchiveTest, FailsAndWritesNothing)
{
    GetParam().make(folder);
    QDir().mkpath(folder.path("out"));

    const UnzipResult result = RunUnzip(folder.path("bad.zip"), folder.path("out"), false);
    // Any code but Ok, without running out of space, with nothing extracted, no box shown and out
    // left empty.
    EXPECT_NE(result.code, ZipCode::Ok);
    EXPECT_FALSE(result.outOfSpace);
    EXPECT_TRUE(result.extracted.isEmpty());
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_EQ(QDir(folder.path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

// Writes a small real archive with ZipFiles and returns its bytes, the base of the damaged cases.
QByteArray goodArchive(const TestFolder& folder)
{
    QByteArray content;
    for (int i = 0; i < 5000; ++i)
        content += QByteArray::number(i * 7919) + ";";
    folder.write("src/Demodb.mdb", content);
    EXPECT_TRUE(ZipFiles(ZipFileSpec::literal(folder.path("src/Demodb.mdb")), folder.path("good.zip")));
    return readAll(folder.path("good.zip"));
}

// Offset of the first entry's data: after the local header and its name and extra field.
int dataOffset(const QByteArray& archive)
{
    // Reads a little-endian 16-bit value at a byte offset.
    const auto le16 = [&](int at) { return int(uchar(archive[at])) | int(uchar(archive[at + 1])) << 8; };
    // The local header is 30 bytes, with the name length at offset 26 and the extra field length
    // at 28: a 10-byte name with no extra field gives 40.
    return 30 + le16(26) + le16(28);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadArchiveTest,
    ::testing::Values(BadArchive{"Missing", [](const TestFolder&) {}},
                      BadArchive{"RandomBytes",
                                 [](const TestFolder& f) {
                                     // 4096 bytes of a fixed pattern with no archive structure.
                                     QByteArray noise;
                                     for (int i = 0; i < 4096; ++i)
                                         noise += char((i * 131 + 7) % 251);
                                     f.write("bad.zip", noise);
                                 }},
                      BadArchive{"Truncated",
                                 [](const TestFolder& f) {
                                     const QByteArray whole = goodArchive(f);
                                     // Half the archive, so the central directory at its end is
                                     // cut off.
                                     f.write("bad.zip", whole.left(whole.size() / 2));
                                 }},
                      BadArchive{"DamagedData",
                                 [](const TestFolder& f) {
                                     QByteArray whole = goodArchive(f);
                                     const int at = dataOffset(whole);
                                     // Inverts 30 bytes from 10 bytes into the first entry's data,
                                     // so the headers stay readable and only the data is damaged.
                                     for (int i = at + 10; i < at + 40; ++i)
                                         whole[i] = char(~whole[i]);
                                     f.write("bad.zip", whole);
                                 }},
                      BadArchive{
                          "Encrypted",
                          [](const TestFolder& f) {
                              f.write("secret.mdb", "secret");
                              int error = 0;
                              zip_t* archive = zip_open(QFile::encodeName(f.path("bad.zip")).constData(),
                                                        ZIP_CREATE | ZIP_TRUNCATE, &error);
                              // The whole of secret.mdb, from offset 0 with length -1, is the
                              // entry's source.
                              zip_source_t* source = zip_source_file_create(
                                  QFile::encodeName(f.path("secret.mdb")).constData(), 0, -1, nullptr);
                              const zip_int64_t index = zip_file_add(archive, "secret.mdb", source, 0);
                              // AES-256 with a password that RunUnzip is never given.
                              ASSERT_EQ(zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "pw"), 0);
                              ASSERT_EQ(zip_close(archive), 0);
                          }}),
    [](const ::testing::TestParamInfo<BadArchive>& info) { return std::string(info.param.title); });

} // namespace
