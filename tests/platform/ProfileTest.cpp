/*
 * Checks Profile, which reads and writes an INI file by the Windows profile rules: section and key
 * names match in any case, values lose surrounding blanks and one pair of quotes, and the text on
 * disk is Windows-1252. Each test writes a file into a fresh TestFolder, builds a Profile from its
 * path, then compares what value() returns or the bytes that save() leaves on disk. A save is
 * expected to rewrite only the lines of keys that were set and to append new keys and sections. It
 * must also leave links, FIFOs and oversized files untouched, giving the reason through
 * readError() or save()'s error text.
 */
#include "Profile.h"
#include "TestFolder.h"
#include "Text.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Comments, another section, lower-case names, a quoted value, a blank line between sections and
// Windows-1252 text ("é" 0xE9, "€" 0x80).
const QByteArray fixture = "; settings of the collectors\r\n"
                           "[Other]\r\n"
                           "DELAYTIMER=99\r\n"
                           "Note=caf\xE9 \x80 5\r\n"
                           "\r\n"
                           "[startup]\r\n"
                           "; how long to wait\r\n"
                           "  delaytimer = 45  \r\n"
                           "AgreePath=\"\\\\server\\share\\agr\xE9\xE9ment.txt\"\r\n"
                           "PINGSOUND='1'\r\n"
                           "\r\n"
                           "[Last]\r\n"
                           "x=1";

TEST(Profile, ReadsValuesByWindowsRules)
{
    TestFolder folder;
    // The file is read when the Profile is built; existed() tells whether there was one to read.
    const Profile profile(folder.write("VANDPRO.INI", fixture));
    EXPECT_TRUE(profile.existed());
    // Both names differ in case from the file, and the value had blanks around '=' and at its end;
    // the DELAYTIMER=99 of [Other] must not be found for [startup].
    EXPECT_EQ(profile.value("STARTUP", "DELAYTIMER"), "45");
    // The double quotes are dropped, the backslashes stay as they are, and the 0xE9 bytes decode
    // through Windows-1252.
    EXPECT_EQ(profile.value("StartUp", "agreepath"), QString::fromUtf8("\\\\server\\share\\agr\u00e9\u00e9ment.txt"));
    // Single quotes are dropped as double ones are.
    EXPECT_EQ(profile.value("STARTUP", "PINGSOUND"), "1");
    // 0x80 decodes to the euro sign U+20AC, not to a control character as Latin-1 would give.
    EXPECT_EQ(profile.value("OTHER", "note"), QString::fromUtf8("caf\u00e9 \u20ac 5"));
    // A key missing from a section that exists gives the third argument, as a missing section does
    // below.
    EXPECT_EQ(profile.value("STARTUP", "ASKNEWUSERINFO", "0"), "0");
    EXPECT_EQ(profile.value("Missing", "x", "d"), "d");
    // A comment is no key.
    EXPECT_EQ(profile.value("STARTUP", "; how long to wait", "none"), "none");
}

TEST(Profile, ChangingOneKeyKeepsEveryOtherByte)
{
    TestFolder folder;
    const QString path = folder.write("VANDPRO.INI", fixture);
    Profile profile(path);
    // setValue only changes the profile in memory; nothing reaches the disk before save().
    profile.setValue("STARTUP", "DELAYTIMER", "30");
    ASSERT_TRUE(profile.save());
    QByteArray expected = fixture;
    // Only the changed line is rewritten, without its indent or the blanks around '='; comments,
    // other sections, the CRLF ends and the last line without an end stay byte for byte.
    expected.replace("  delaytimer = 45  \r\n", "delaytimer=30\r\n");
    EXPECT_EQ(readAll(path), expected);
    // A new Profile reads the saved file again, so the value is checked as stored.
    EXPECT_EQ(Profile(path).value("startup", "delaytimer"), "30");
}

// The same with the LF or CR line ends an editor may leave: the file is read line by line, and the
// lines added end as its own do.
TEST(Profile, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd)
{
    TestFolder folder;
    // Each pass writes the fixture with one kind of line end; the expected bytes are built with
    // CRLF and converted to the same end before they are compared.
    for (const QByteArray end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(end.toHex().toStdString());
        const QString path = folder.write("VANDPRO.INI", QByteArray(fixture).replace("\r\n", end));
        Profile profile(path);
        EXPECT_EQ(profile.value("STARTUP", "DELAYTIMER"), "45");
        // A new key in an existing section goes right after that section's last key, before the
        // blank line that closes it.
        profile.setValue("STARTUP", "ASKNEWUSERINFO", "1");
        // [Last] is the final section and its line x=1 has no line end, so one is added before
        // y=2.
        profile.setValue("Last", "y", "2");
        // A section that does not exist is appended at the end of the file, and é is stored as the
        // single byte 0xE9.
        profile.setValue("Extra", "z", "caf\u00e9");
        ASSERT_TRUE(profile.save());
        QByteArray expected = fixture;
        expected.replace("PINGSOUND='1'\r\n", "PINGSOUND='1'\r\nASKNEWUSERINFO=1\r\n");
        // The line end that x=1 lacked, then y=2, then the new section.
        expected += "\r\ny=2\r\n[Extra]\r\nz=caf\xE9\r\n";
        EXPECT_EQ(readAll(path), expected.replace("\r\n", end));
        const Profile again(path);
        EXPECT_EQ(again.value("startup", "asknewuserinfo"), "1");
        EXPECT_EQ(again.value("extra", "Z"), QString::fromUtf8("caf\u00e9"));
    }
}

TEST(Profile, MissingFileIsCreatedWithWindowsLineEnds)
{
    TestFolder folder;
    // path() names a file in the folder without creating it.
    const QString path = folder.path("VANDPRO.INI");
    Profile profile(path);
    // No file was there, so existed() is false, yet the profile can still be filled and saved.
    EXPECT_FALSE(profile.existed());
    profile.setValue("STARTUP", "DELAYTIMER", "5");
    // The CR and LF inside the value are each written as a space, so the value cannot start a new
    // line in the file.
    profile.setValue("STARTUP", "AGREEPATH", "a\r\nb");
    ASSERT_TRUE(profile.save());
    // A file made from nothing uses CRLF and holds the keys in the order they were set.
    EXPECT_EQ(readAll(path), QByteArray("[STARTUP]\r\nDELAYTIMER=5\r\nAGREEPATH=a  b\r\n"));
}

TEST(Profile, LongValuesAreCutAt511Characters)
{
    TestFolder folder;
    // One key whose value is 600 characters long.
    const QString path = folder.write("A.INI", "[S]\r\nk=" + QByteArray(600, 'x') + "\r\n");
    // value() gives back only the first 511 characters.
    EXPECT_EQ(Profile(path).value("S", "k").size(), 511);
}

TEST(Profile, NeverWritesThroughASymbolicLink)
{
    TestFolder folder;
    const QString target = folder.write("target.txt", "keep me");
    // VANDPRO.INI becomes a symbolic link to target.txt.
    ASSERT_TRUE(QFile::link(target, folder.path("VANDPRO.INI")));
    Profile profile(folder.path("VANDPRO.INI"));
    profile.setValue("STARTUP", "DELAYTIMER", "5");
    QString error;
    // save() refuses the link and fills in the error text.
    EXPECT_FALSE(profile.save(&error));
    EXPECT_FALSE(error.isEmpty());
    // The target keeps its bytes, and the link is not replaced by a regular file either.
    EXPECT_EQ(readAll(target), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo(folder.path("VANDPRO.INI")).isSymLink());
}

// Others write into the folder of the collectors' file: whatever stands in its place that is no small
// regular file is passed over at once, says why, reads as empty and is never written over.
TEST(Profile, PassesOverWhatIsNoSmallRegularFileAndLeavesItAlone)
{
    // Each kind of file that stands in the way, with the reason readError() gives; save() gives
    // the same reason after the file's name.
    const struct
    {
        const char* kind;
        const char* error;
    } cases[] = {
        {"fifo", "not a regular file"},
        {"link to /dev/zero", "a symbolic link, which is not followed"},
        {"link to a file", "a symbolic link, which is not followed"},
        {"100 MB", "larger than 1 MB"},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        const QString path = folder.path("VANDPRO.INI");
        // The path in the file system's encoding, for the POSIX calls below.
        const QByteArray native = QFile::encodeName(path);
        const QString kind = QString::fromLatin1(c.kind);
        // A link to a regular file is made here directly; the other kinds are planted by
        // plantOddFile under the same path.
        if (kind == "link to a file") {
            const QString target = folder.write("target.ini", "[STARTUP]\r\nDELAYTIMER=5\r\n");
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
        } else {
            ASSERT_TRUE(plantOddFile(path, kind, "[STARTUP]\r\nDELAYTIMER=5\r\n")) << c.kind;
        }
        struct stat before
        {
        };
        // lstat describes the FIFO or link itself, not what it leads to, so its inode and size
        // identify what stands there now.
        ASSERT_EQ(::lstat(native.constData(), &before), 0);

        Profile profile(path);
        EXPECT_FALSE(profile.existed()) << c.kind;
        EXPECT_EQ(profile.readError(), c.error) << c.kind;
        // Nothing was read, so the default comes back even where the link's target holds
        // DELAYTIMER=5.
        EXPECT_EQ(profile.value("STARTUP", "DELAYTIMER", "30"), "30") << c.kind;
        profile.setValue("STARTUP", "DELAYTIMER", "60");
        QString error;
        EXPECT_FALSE(profile.save(&error)) << c.kind;
        // The save error is the file's name, a colon, then the reason readError() gave.
        EXPECT_EQ(error, QStringLiteral("VANDPRO.INI: ") + c.error) << c.kind;
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(native.constData(), &after), 0);
        // Same inode and size after save(): what stood there was neither replaced nor written
        // into.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.kind;
        EXPECT_EQ(after.st_size, before.st_size) << c.kind;
    }
}

TEST(Profile, AFailedWriteSaysSo)
{
    TestFolder folder;
    folder.write("file", "x");
    // A regular file stands where a folder of the path should be, so the profile cannot be
    // created.
    Profile profile(folder.path("file/VANDPRO.INI"));
    profile.setValue("STARTUP", "DELAYTIMER", "5");
    QString error;
    // The failure is returned and the error text is filled, not left empty.
    EXPECT_FALSE(profile.save(&error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
