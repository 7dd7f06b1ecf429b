#include "DatabaseCheck.h"

#include "AppError.h"
#include "CraftedDatabases.h"
#include "Database.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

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

    // Extra tables, views and columns' letter case are the owner's affair.
    db.executeScript("CREATE TABLE Notes (x); CREATE VIEW Everything AS SELECT * FROM Net;");
    EXPECT_TRUE(DatabaseCheck::checkedVersion(db).has_value());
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
