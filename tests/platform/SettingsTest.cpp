#include "KeyStore.h"
#include "Settings.h"
#include "TempConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(Settings, MissingValuesGiveTheDefaultAsText)
{
    TempConfig config;
    EXPECT_EQ(GetSetting(QStringLiteral("MainLeft"), 1000), QStringLiteral("1000"));
    EXPECT_EQ(GetSetting(QStringLiteral("ImportDir")), QString());
    SaveSetting(QStringLiteral("importdir"), QStringLiteral("/inv/data"));
    EXPECT_EQ(GetSetting(QStringLiteral("ImportDir")), QStringLiteral("/inv/data"));
}

// Every typed read: what is stored, what it reads as; a stored text that does not convert or lies
// outside the key's range reads as the key's default.
TEST(Settings, TypedReadsConvertOrFallBackToTheDefault)
{
    TempConfig config;
    struct Case
    {
        const char* stored; // nullptr: missing
        int16_t importTimeNum; // 16-bit, default 0, 0 to 32767
        int16_t importTime;    // 16-bit, default 0, 0 to 3
        bool viewTool;         // truth value, default true
        float mainWidth;       // single, default 6500
        int viewMode;          // leading number, 0 to 3, default 3
    };
    const Case cases[] = {
        {nullptr, 0, 0, true, 6500, 3},
        {"30.5", 30, 0, true, 30.5f, 3}, // halves go to the even neighbour
        {"31.5", 32, 0, true, 31.5f, 3},
        {" 2 ", 2, 2, true, 2, 2},
        {"0", 0, 0, false, 0, 0},
        {"2abc", 0, 0, true, 6500, 2}, // only the view mode takes a leading number
        {"abc", 0, 0, true, 6500, 0},
        {"7", 7, 0, true, 7, 3},
        {"40000", 0, 0, true, 40000, 3},
        {"-1", 0, 0, true, 6500, 3},
        {"True", 0, 0, true, 6500, 0},
        {"", 0, 0, true, 6500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        for (const char* key : {"ImportTimeNum", "ImportTime", "ViewTool", "MainWidth", "ViewMode"}) {
            if (c.stored)
                SaveSetting(QString::fromLatin1(key), QString::fromLatin1(c.stored));
            else
                settings::clearSettingsSection();
        }
        EXPECT_EQ(settings::readInt16(QStringLiteral("ImportTimeNum"), 0, 0, INT16_MAX), c.importTimeNum);
        EXPECT_EQ(settings::readInt16(QStringLiteral("ImportTime"), 0, 0, 3), c.importTime);
        EXPECT_EQ(settings::readTruth(QStringLiteral("ViewTool"), true), c.viewTool);
        EXPECT_FLOAT_EQ(settings::readSingle(QStringLiteral("MainWidth"), 6500, 0, 1e6f), c.mainWidth);
        EXPECT_EQ(settings::readViewMode(), c.viewMode);
    }
}

TEST(Settings, ClearRemovesTheSectionAndPasswordOnlyTheAdministratorList)
{
    TempConfig config;
    for (const char* key : {"USER_LI", "ImportDir", "MainLeft", "ViewMode"})
        SaveSetting(QString::fromLatin1(key), QStringLiteral("x"));

    settings::deleteAdminList();
    EXPECT_EQ(GetSetting(QStringLiteral("USER_LI")), QString());
    EXPECT_EQ(GetSetting(QStringLiteral("ImportDir")), QStringLiteral("x"));
    EXPECT_EQ(GetSetting(QStringLiteral("ViewMode")), QStringLiteral("x"));

    settings::clearSettingsSection();
    EXPECT_FALSE(KeyStore().keyExists(settingsSectionPath()));
    EXPECT_EQ(GetSetting(QStringLiteral("MainLeft"), 1000), QStringLiteral("1000"));
    EXPECT_EQ(settings::readViewMode(), 3);

    // Neither switch fails on an empty store.
    settings::clearSettingsSection();
    settings::deleteAdminList();
    EXPECT_FALSE(KeyStore().keyExists(settingsSectionPath()));
}

} // namespace

TEST(Settings, SaveSettingSaysWhetherTheStoreWasWritten)
{
    TempConfig config;
    EXPECT_TRUE(SaveSetting("ImportDir", "/inv"));
    EXPECT_EQ(GetSetting("ImportDir"), "/inv");
    TestFolder blocked;
    blocked.write("file", "x");
    const QByteArray old = qgetenv("VANDADMIN_CONFIG_DIR");
    qputenv("VANDADMIN_CONFIG_DIR", blocked.path("file/config").toUtf8());
    EXPECT_FALSE(SaveSetting("ImportDir", "/other"));
    qputenv("VANDADMIN_CONFIG_DIR", old);
}
