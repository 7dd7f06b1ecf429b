/*
 * Checks the settings store behind GetSetting and SaveSetting, and the conversions that read
 * stored texts. Each store test sets up a TempConfig so that values go to a temporary place, and
 * key names match in any case, as saving "folder" and reading "Folder" shows. The conversion test
 * runs one table through three converters, each returning false instead of a value when the text
 * does not convert.
 */
#include "Settings.h"
#include "KeyStore.h"
#include "TempConfig.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(Settings, MissingValuesGiveTheDefault)
{
    // The temporary configuration is in use until it goes out of scope at the end of the test.
    TempConfig config;
    EXPECT_EQ(GetSetting(QStringLiteral("Left"), QStringLiteral("1000")), QStringLiteral("1000"));
    // With no default given, a missing value reads as an empty string.
    EXPECT_EQ(GetSetting(QStringLiteral("Folder")), QString());
    SaveSetting(QStringLiteral("folder"), QStringLiteral("/inv/data"));
    EXPECT_EQ(GetSetting(QStringLiteral("Folder")), QStringLiteral("/inv/data"));
}

// What each conversion makes of a stored text; nullopt where it does not convert.
TEST(Settings, StoredTextsConvertOrSayTheyDoNot)
{
    // One stored text and what each of the three converters should make of it.
    struct Case
    {
        const char* stored;
        std::optional<float> single;
        std::optional<int16_t> int16; // halves go to the even neighbour
        std::optional<bool> truth;
    };
    // "30.5" gives 30 and "31.5" gives 32, halves going to the even neighbour; "40000" is a float
    // but no int16; "1e39" is too large for a float yet counts as true.
    const Case cases[] = {
        {"30.5", 30.5f, 30, true}, {"31.5", 31.5f, 32, true}, {" 2 ", 2, 2, true},        {"0", 0, 0, false},
        {"-0.5", -0.5f, 0, true},  {"2abc", {}, {}, {}},      {"40000", 40000, {}, true}, {"true", {}, {}, true},
        {"FALSE", {}, {}, false},  {"", {}, {}, {}},          {"1e39", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString text = QString::fromLatin1(c.stored);
        float single = 0;
        int16_t int16 = 0;
        bool truth = false;
        // A false return becomes nullopt, so one comparison checks both whether the text converted
        // and to what.
        EXPECT_EQ(settings::toSingle(text, single) ? std::optional(single) : std::nullopt, c.single);
        EXPECT_EQ(settings::toInt16Strict(text, int16) ? std::optional(int16) : std::nullopt, c.int16);
        EXPECT_EQ(settings::toTruth(text, truth) ? std::optional(truth) : std::nullopt, c.truth);
    }
}

TEST(Settings, TheSectionOrOneOfItsValuesCanBeRemoved)
{
    TempConfig config;
    for (const char* key : {"List", "Folder", "Left"})
        SaveSetting(QString::fromLatin1(key), QStringLiteral("x"));

    // Removes one key, named in another case than it was saved; the other keys stay.
    settings::deleteSetting(QStringLiteral("list"));
    EXPECT_EQ(GetSetting(QStringLiteral("List"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(GetSetting(QStringLiteral("Folder")), QStringLiteral("x"));

    // Removes the whole section, so its key is gone and every value reads as its default.
    settings::clearSettingsSection();
    EXPECT_FALSE(KeyStore().keyExists(settingsSectionPath()));
    EXPECT_EQ(GetSetting(QStringLiteral("Left"), QStringLiteral("1000")), QStringLiteral("1000"));

    // Neither fails on an empty store.
    settings::clearSettingsSection();
    // Deleting a key from a store that no longer has the section does not fail either.
    settings::deleteSetting(QStringLiteral("List"));
    EXPECT_FALSE(KeyStore().keyExists(settingsSectionPath()));
}

} // namespace

TEST(Settings, SaveSettingSaysWhetherTheStoreWasWritten)
{
    TempConfig config;
    EXPECT_TRUE(SaveSetting("Folder", "/inv"));
    EXPECT_EQ(GetSetting("Folder"), "/inv");
    TestFolder blocked;
    blocked.write("file", "x");
    // Keeps the old value of the variable, then points the configuration folder below a regular
    // file so the store cannot be written.
    const QByteArray old = qgetenv("VANDADMIN_CONFIG_DIR");
    qputenv("VANDADMIN_CONFIG_DIR", blocked.path("file/config").toUtf8());
    EXPECT_FALSE(SaveSetting("Folder", "/other"));
    // Restores the variable for the tests that follow.
    qputenv("VANDADMIN_CONFIG_DIR", old);
}
