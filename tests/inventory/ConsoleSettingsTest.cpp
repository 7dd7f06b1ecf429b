#include "ConsoleSettings.h"
#include "StoredSettings.h"
#include "TempConfig.h"

#include <gtest/gtest.h>
#include <iterator>

namespace {

// A store as consoles before this one wrote it, by the names its values have always had: every
// setting loads from it.
TEST(ConsoleSettings, LoadsAStoreWrittenByEarlierConsoles)
{
    TempConfig config;
    const std::pair<const char*, const char*> written[] = {
        {"USER_LI", "admin:x;"}, {"ImportDir", "/inv/data"}, {"BackupDir", "/backups"}, {"Database", "/db/a.mdb"},
        {"ImportTime", "2"},     {"ImportTimeNum", "12"},    {"MainLeft", "1500"},      {"MainTop", "1600"},
        {"MainWidth", "7000"},   {"MainHeight", "7100"},     {"ShowConf", "1"},         {"ViewProg", "0"},
        {"ViewStatus", "0"},     {"ViewTool", "0"},          {"ViewLineUp", "0"},       {"ViewMode", "1"},
        {"APPPATH", "/prog"},
    };
    ASSERT_EQ(std::size(written), ConsoleSettings::Count);
    for (const auto& [key, text] : written)
        ASSERT_TRUE(SaveSetting(QString::fromLatin1(key), QString::fromLatin1(text)));

    ConsoleSettings settings;
    settings.load();
    for (const Setting setting :
         {Setting::USER_LI, Setting::ImportDir, Setting::BackupDir, Setting::Database, Setting::APPPATH})
        EXPECT_EQ(settings.text(setting), stored(setting)) << ConsoleSettings::key(setting).toStdString();
    EXPECT_EQ(settings.text(Setting::ImportDir), "/inv/data");
    EXPECT_EQ(settings.int16(Setting::ImportTime), 2);
    EXPECT_EQ(settings.int16(Setting::ImportTimeNum), 12);
    EXPECT_EQ(settings.single(Setting::MainLeft), 1500);
    EXPECT_EQ(settings.single(Setting::MainTop), 1600);
    EXPECT_EQ(settings.single(Setting::MainWidth), 7000);
    EXPECT_EQ(settings.single(Setting::MainHeight), 7100);
    EXPECT_EQ(settings.int16(Setting::ShowConf), 1);
    for (const Setting toggle : {Setting::ViewProg, Setting::ViewStatus, Setting::ViewTool, Setting::ViewLineUp})
        EXPECT_FALSE(settings.truth(toggle)) << ConsoleSettings::key(toggle).toStdString();
    EXPECT_EQ(settings.int16(Setting::ViewMode), 1);
}

// A first start, or one after "\CLEAR": the window at 1000, 1000, 6500 by 6500 twips in report view
// with every bar shown, no folders and a time frame of 0 seconds.
TEST(ConsoleSettings, AnEmptyStoreGivesTheDefaults)
{
    TempConfig config;
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "made");
        ConsoleSettings settings;
        if (loaded)
            settings.load();
        for (const Setting setting :
             {Setting::USER_LI, Setting::ImportDir, Setting::BackupDir, Setting::Database, Setting::APPPATH})
            EXPECT_EQ(settings.text(setting), QString());
        EXPECT_EQ(settings.int16(Setting::ImportTime), 0);
        EXPECT_EQ(settings.int16(Setting::ImportTimeNum), 0);
        EXPECT_EQ(settings.single(Setting::MainLeft), 1000);
        EXPECT_EQ(settings.single(Setting::MainTop), 1000);
        EXPECT_EQ(settings.single(Setting::MainWidth), 6500);
        EXPECT_EQ(settings.single(Setting::MainHeight), 6500);
        EXPECT_EQ(settings.int16(Setting::ShowConf), 0);
        for (const Setting toggle : {Setting::ViewProg, Setting::ViewStatus, Setting::ViewTool, Setting::ViewLineUp})
            EXPECT_TRUE(settings.truth(toggle));
        EXPECT_EQ(settings.int16(Setting::ViewMode), 3);
    }
}

// Every kind of read: what is stored, what it reads as; a stored text that does not convert or lies
// outside the entry's range reads as the entry's default.
TEST(ConsoleSettings, TypedReadsConvertOrFallBackToTheDefault)
{
    TempConfig config;
    struct Case
    {
        const char* stored;    // nullptr: missing
        int16_t importTimeNum; // 16-bit, default 0, 0 to 32767
        int16_t importTime;    // 16-bit, default 0, 0 to 3
        bool viewTool;         // truth value, default true
        float mainWidth;       // single, default 6500, 1 to 1000000
        int viewMode;          // leading number, 0 to 3, default 3
    };
    // Halves go to the even neighbour ("30.5", "31.5"); only the view mode takes a leading number ("2abc").
    const Case cases[] = {
        {nullptr, 0, 0, true, 6500, 3},   {"30.5", 30, 0, true, 30.5f, 3}, {"31.5", 32, 0, true, 31.5f, 3},
        {" 2 ", 2, 2, true, 2, 2},        {"0", 0, 0, false, 6500, 0},     {"2abc", 0, 0, true, 6500, 2},
        {"abc", 0, 0, true, 6500, 0},     {"7", 7, 0, true, 7, 3},         {"40000", 0, 0, true, 40000, 3},
        {"-1", 0, 0, true, 6500, 3},      {"True", 0, 0, true, 6500, 0},   {"", 0, 0, true, 6500, 0},
        {"2000000", 0, 0, true, 6500, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        for (const Setting setting :
             {Setting::ImportTimeNum, Setting::ImportTime, Setting::ViewTool, Setting::MainWidth, Setting::ViewMode}) {
            if (c.stored)
                storeRaw(setting, QString::fromLatin1(c.stored));
            else
                settings::deleteSetting(ConsoleSettings::key(setting));
        }
        ConsoleSettings settings;
        settings.load();
        EXPECT_EQ(settings.int16(Setting::ImportTimeNum), c.importTimeNum);
        EXPECT_EQ(settings.int16(Setting::ImportTime), c.importTime);
        EXPECT_EQ(settings.truth(Setting::ViewTool), c.viewTool);
        EXPECT_FLOAT_EQ(settings.single(Setting::MainWidth), c.mainWidth);
        EXPECT_EQ(settings.int16(Setting::ViewMode), c.viewMode);
    }
}

// Saved values are stored in the forms the store has always held, and are in force as the next load
// reads them.
TEST(ConsoleSettings, SavesInTheStoredFormsAndPutsTheValuesInForce)
{
    TempConfig config;
    ConsoleSettings settings;
    ASSERT_TRUE(settings.save({{Setting::ViewTool, false},
                               {Setting::ViewProg, true},
                               {Setting::MainLeft, 1234.5},
                               {Setting::ImportTimeNum, 12},
                               {Setting::ImportTime, 9},
                               {Setting::ImportDir, "/inv/data"}}));
    EXPECT_EQ(stored(Setting::ViewTool), "0");
    EXPECT_EQ(stored(Setting::ViewProg), "1");
    EXPECT_EQ(stored(Setting::MainLeft), "1234.5");
    EXPECT_EQ(stored(Setting::ImportTimeNum), "12");
    EXPECT_EQ(stored(Setting::ImportTime), "0"); // 9 is no unit: stored as the default, as a load reads it
    EXPECT_EQ(stored(Setting::ImportDir), "/inv/data");

    ConsoleSettings loaded;
    loaded.load();
    for (const ConsoleSettings* in : {&settings, &loaded}) {
        EXPECT_FALSE(in->truth(Setting::ViewTool));
        EXPECT_TRUE(in->truth(Setting::ViewProg));
        EXPECT_FLOAT_EQ(in->single(Setting::MainLeft), 1234.5f);
        EXPECT_EQ(in->int16(Setting::ImportTimeNum), 12);
        EXPECT_EQ(in->int16(Setting::ImportTime), 0);
        EXPECT_EQ(in->text(Setting::ImportDir), "/inv/data");
    }
}

TEST(ConsoleSettings, AFailedSaveStoresNoneAndChangesNothingInForce)
{
    TempConfig config;
    ConsoleSettings settings;
    ASSERT_TRUE(settings.save(Setting::BackupDir, "/backups"));
    TestFolder blocked;
    blocked.write("file", "x");
    const QByteArray old = qgetenv("VANDADMIN_CONFIG_DIR");
    qputenv("VANDADMIN_CONFIG_DIR", blocked.path("file/config").toUtf8());
    const bool saved = settings.save({{Setting::ImportDir, "/inv"}, {Setting::BackupDir, "/elsewhere"}});
    qputenv("VANDADMIN_CONFIG_DIR", old);
    EXPECT_FALSE(saved);
    EXPECT_EQ(settings.text(Setting::ImportDir), QString());
    EXPECT_EQ(settings.text(Setting::BackupDir), "/backups");
    EXPECT_EQ(stored(Setting::ImportDir, "none"), "none");
    EXPECT_EQ(stored(Setting::BackupDir), "/backups");
}

TEST(ConsoleSettings, AHeldValueIsInForceButNotStored)
{
    TempConfig config;
    ConsoleSettings settings;
    ASSERT_TRUE(settings.save(Setting::ImportDir, "/stored"));
    settings.hold(Setting::ImportDir, "/held");
    settings.hold(Setting::ViewMode, 7);
    EXPECT_EQ(settings.text(Setting::ImportDir), "/held");
    EXPECT_EQ(settings.storedText(Setting::ImportDir), "/stored");
    EXPECT_EQ(stored(Setting::ImportDir), "/stored");
    EXPECT_EQ(settings.int16(Setting::ViewMode), 3); // as a load would read it
    EXPECT_EQ(stored(Setting::ViewMode, "none"), "none");
}

} // namespace
