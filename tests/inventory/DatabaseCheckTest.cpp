#include "DatabaseCheck.h"

#include "AppError.h"
#include "CraftedDatabases.h"
#include "Database.h"
#include "TestFolder.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using CraftedDatabases::Crafted;

TEST(DatabaseCheck, SoundDatabaseGivesItsVersionRow)
{
    TestFolder folder;
    Database db;
    db.open(CraftedDatabases::sound(folder, "sound.mdb"));
    const std::optional<DatabaseCheck::VersionRow> version = DatabaseCheck::checkedVersion(db);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->number, "1.20");
    EXPECT_EQ(version->compatibility, "1.20;");
    EXPECT_EQ(version->lastImportDate.toString(), "20240310");
    EXPECT_TRUE(version->fitsThisProgram());
}

class UnsoundDatabaseTest : public ::testing::TestWithParam<Crafted>
{
};

TEST_P(UnsoundDatabaseTest, IsRefusedWithTheReason)
{
    TestFolder folder;
    Database db;
    db.open(GetParam().make(folder, "crafted.mdb"));
    try {
        DatabaseCheck::checkedVersion(db);
        FAIL() << "accepted";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.description().contains(QLatin1String(GetParam().says))) << error.description().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Crafted, UnsoundDatabaseTest, ::testing::ValuesIn(CraftedDatabases::unsound()),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(DatabaseCheck, CheckPastItsTimeLimitIsStoppedAndSaysSo)
{
    TestFolder folder;
    Database db;
    db.open(CraftedDatabases::sound(folder, "sound.mdb"));
    try {
        DatabaseCheck::checkedVersion(db, std::chrono::milliseconds(0));
        FAIL() << "accepted";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 9);
        EXPECT_TRUE(error.description().contains("took longer than 0 seconds and was stopped"))
            << error.description().toStdString();
    }
    // The limit ends with the check: the connection works on as before.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Net").toInt(), 2);
}

// What the whole check found goes with its file through the console's own rename, and no further: a
// write into it (its modification time set back or not), or another file of the same bytes under the
// checked name, is not the file that was checked.
TEST(DatabaseCheck, CheckedFileIsKnownThroughARenameOnly)
{
    TestFolder folder;
    const QString path = CraftedDatabases::sound(folder, "checked.mdb");
    DatabaseCheck::CheckedFile checked = DatabaseCheck::checkWhole(path, Companions::Played);
    ASSERT_TRUE(checked.version.has_value());
    EXPECT_EQ(checked.version->number, "1.20");
    {
        // Rewritten in place after its check, its modification time set back as it was.
        const DatabaseCheck::CheckedFile elsewhere = DatabaseCheck::checkWhole(path, Companions::Played);
        struct stat before
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        {
            // Bytes of a page past the header: size and header stay as checked.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(file.size() - 64));
            ASSERT_EQ(file.write(QByteArray(16, 'X')), 16);
        }
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        Database db;
        db.open(path);
        EXPECT_FALSE(DatabaseCheck::isSameFile(db, elsewhere));
        checked = DatabaseCheck::checkWhole(path, Companions::Played);
    }
    const QString moved = folder.path("moved.mdb");
    ASSERT_TRUE(QFile::rename(path, moved));
    DatabaseCheck::followRename(checked, moved);
    {
        Database db;
        db.open(moved);
        EXPECT_TRUE(DatabaseCheck::isSameFile(db, checked));
        db.execute("UPDATE Version SET LastImportDate = '20240311'");
        EXPECT_FALSE(DatabaseCheck::isSameFile(db, checked));
    }
    ASSERT_TRUE(QFile::copy(moved, path));
    Database copy;
    copy.open(path);
    EXPECT_FALSE(DatabaseCheck::isSameFile(copy, checked));
    EXPECT_THROW(DatabaseCheck::checkSameFile(copy, checked), AppError);
}

// The check on its own thread refuses what the check on the connection refuses, with the same reason.
TEST_P(UnsoundDatabaseTest, IsRefusedOnItsOwnThreadWithTheReason)
{
    TestFolder folder;
    const QString path = GetParam().make(folder, "crafted.mdb");
    try {
        DatabaseCheck::checkWhole(path, Companions::Ignored);
        FAIL() << "accepted";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.description().contains(QLatin1String(GetParam().says))) << error.description().toStdString();
    }
}

// SQLite writes whole pages and nothing after them; one page more may come from a copying tool.
TEST(DatabaseCheck, FileLargerThanItsPagesAndOnePageIsRefused)
{
    TestFolder folder;
    const QString sound = CraftedDatabases::sound(folder, "sound.mdb");
    const qint64 page = CraftedDatabases::pageSizeOf(sound);
    const struct
    {
        qint64 added;
        bool accepted;
    } cases[] = {{0, true}, {100, true}, {page, true}, {page + 1, false}, {64 << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        const QString path = folder.path(QString("zeros%1.mdb").arg(c.added));
        ASSERT_TRUE(QFile::copy(sound, path));
        QFile file(path);
        ASSERT_TRUE(file.resize(file.size() + c.added));
        Database db;
        db.open(path);
        try {
            DatabaseCheck::checkedVersion(db);
            EXPECT_TRUE(c.accepted);
        } catch (const AppError& error) {
            EXPECT_FALSE(c.accepted);
            const qint64 size = QFileInfo(path).size();
            EXPECT_EQ(error.description(), QString("the file is %1 bytes long, more than its %2 pages of %3 bytes")
                                               .arg(size)
                                               .arg((size - c.added) / page)
                                               .arg(page));
        }
    }
}

// A backup's database is judged by its header before it is written: the same rule, and the same words.
TEST(DatabaseCheck, FileStartGivesTheSizeOfItsPages)
{
    TestFolder folder;
    const QString path = CraftedDatabases::sound(folder, "sound.mdb");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(100);
    const qint64 size = file.size();
    const qint64 page = CraftedDatabases::pageSizeOf(path);

    EXPECT_NO_THROW(DatabaseCheck::checkFileStart(header, quint64(size)));
    EXPECT_NO_THROW(DatabaseCheck::checkFileStart(header, quint64(size + page)));
    try {
        DatabaseCheck::checkFileStart(header, quint64(size) + (4ULL << 30));
        FAIL() << "accepted";
    } catch (const AppError& error) {
        EXPECT_EQ(error.description(), QString("the file is %1 bytes long, more than its %2 pages of %3 bytes")
                                           .arg(quint64(size) + (4ULL << 30))
                                           .arg(size / page)
                                           .arg(page));
    }

    // A header whose page count is stale, as an SQLite before 3.7.0 leaves it, or missing vouches for no
    // size: SQLite would take trailing bytes for pages, so it is refused whatever the size.
    QByteArray stale = header;
    stale[95] = char(stale[95] + 1);
    QByteArray noCount = header;
    noCount.replace(28, 4, QByteArray(4, '\0'));
    for (const QByteArray& start : {stale, noCount}) {
        for (const quint64 bytes : {quint64(size), quint64(size) + (4ULL << 30)}) {
            try {
                DatabaseCheck::checkFileStart(start, bytes);
                ADD_FAILURE() << "accepted " << bytes;
            } catch (const AppError& error) {
                EXPECT_TRUE(error.description().startsWith("the database's header does not give its page count"));
            }
        }
    }

    QByteArray badPageSize = header;
    badPageSize[16] = 0;
    badPageSize[17] = char(100);
    for (const QByteArray& start : {QByteArray(5000, '\x7f'), header.left(99), badPageSize}) {
        try {
            DatabaseCheck::checkFileStart(start, 5000);
            ADD_FAILURE() << "accepted " << start.left(20).toHex().toStdString();
        } catch (const AppError& error) {
            EXPECT_EQ(error.number(), 26);
            EXPECT_EQ(error.description(), "file is not a database");
        }
    }
}
