/*
 * Tests the salted password hash and the administrator list, a text of name:stored; entries. The
 * hash tests check the stored form's shape, its salt and what verify refuses. The list tests parse
 * texts with damaged entries, check that toText writes back what parse reads, that find matches
 * whole entries only, the limit on entries, and storage under USER_LI through ConsoleSettings.
 */
#include "AdminList.h"
#include "PasswordHash.h"
#include "StoredSettings.h"
#include "TempConfig.h"

#include <gtest/gtest.h>

namespace {

// Cheap stored forms for the tests.
QString hashOf(const QString& password)
{
    // 1000 iterations keeps these tests quick; the count travels inside the stored form, as the
    // prefix check below shows, so verify does not depend on the default.
    return PasswordHash::make(password, 1000);
}

TEST(PasswordHash, VerifiesOnlyTheRightPassword)
{
    const QString stored = hashOf("s3cret");
    EXPECT_TRUE(PasswordHash::verify("s3cret", stored));
    EXPECT_FALSE(PasswordHash::verify("s3cre", stored));
    EXPECT_FALSE(PasswordHash::verify("S3cret", stored));
    // An empty password never verifies, not even against the hash made from the empty string.
    EXPECT_FALSE(PasswordHash::verify("", stored));
    EXPECT_FALSE(PasswordHash::verify("", hashOf("")));
    EXPECT_FALSE(PasswordHash::verify("s3cret", "s3cret"));
}

TEST(PasswordHash, SaltMakesEveryStoredFormDifferentAndFitTheList)
{
    const QString first = PasswordHash::make("same", 1000);
    const QString second = PasswordHash::make("same", 1000);
    // Two stored forms of the same password differ, so each carries its own salt.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith("pbkdf2-sha256$1000$"));
    // Neither of the list's separators may appear, or an entry would split when parsed.
    EXPECT_FALSE(first.contains(':'));
    EXPECT_FALSE(first.contains(';'));
    // Field 1 of the $-separated form is the iteration count.
    EXPECT_EQ(PasswordHash::make("x").section('$', 1, 1).toInt(), PasswordHash::DefaultIterations);
}

TEST(PasswordHash, RefusesStoredFormsItDidNotWrite)
{
    const QString good = hashOf("pw");
    // Refused in turn: empty, plain text, another algorithm, a missing last field, a zero count,
    // an oversized count, an extra field, and a last field with characters the hash cannot
    // contain.
    const QStringList bad = {"",
                             "pw",
                             "md5$1000$AAAA$BBBB",
                             good.section('$', 0, 2),
                             "pbkdf2-sha256$0$" + good.section('$', 2),
                             "pbkdf2-sha256$99999999$" + good.section('$', 2),
                             good + "$x",
                             good.section('$', 0, 2) + "$!!!!"};
    for (const QString& stored : bad) {
        EXPECT_FALSE(PasswordHash::isStoredForm(stored)) << stored.toStdString();
        EXPECT_FALSE(PasswordHash::verify("pw", stored)) << stored.toStdString();
    }
    EXPECT_TRUE(PasswordHash::isStoredForm(good));
}

struct ParseCase
{
    const char* name;
    QString text;
    QStringList names;
};

TEST(AdminList, ParsesTheTextFormAndWritesItBack)
{
    const QString h1 = hashOf("one");
    const QString h2 = hashOf("two");
    QString eleven;
    QStringList ten;
    // Builds eleven entries u0 to u10 with one hash; only u0 to u9 are expected back.
    for (int i = 0; i < 11; ++i) {
        eleven += QStringLiteral("u%1:%2;").arg(i).arg(h1);
        if (i < 10)
            ten << QStringLiteral("u%1").arg(i);
    }
    const ParseCase cases[] = {
        {"empty", "", {}},
        {"two entries", "a:" + h1 + ";b:" + h2 + ";", {"a", "b"}},
        {"without the last semicolon", "a:" + h1 + ";b:" + h2, {"a", "b"}},
        {"malformed entry skipped", "a:" + h1 + ";garbage;b:" + h2 + ";", {"a", "b"}},
        {"empty name skipped", ":" + h1 + ";b:" + h2 + ";", {"b"}},
        {"foreign stored form skipped", "a:plain;b:" + h2 + ";", {"b"}},
        {"first ten of eleven", eleven, ten},
    };
    // toText must write every kept entry as name:stored; with a closing semicolon even when the
    // input lacked one, parsing that output must give the same text, and hadText reports only
    // whether the input was non-empty.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AdminList list = AdminList::parse(c.text);
        QStringList names;
        QString expectedText;
        for (const AdminList::Entry& entry : list.entries()) {
            names << entry.name;
            expectedText += entry.name + ":" + entry.stored + ";";
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(list.toText(), expectedText);
        EXPECT_EQ(AdminList::parse(list.toText()).toText(), list.toText());
        EXPECT_EQ(list.hadText(), !c.text.isEmpty());
    }
}

// find needs the exact, case-sensitive name and the password of that same entry; findByPassword
// returns the matching index and -1 for an empty password.
TEST(AdminList, FindsWholeEntriesOnly)
{
    AdminList list = AdminList::parse("admin:" + hashOf("pass") + ";admin2:" + hashOf("other") + ";");
    EXPECT_EQ(list.find("admin", "pass"), 0);
    EXPECT_EQ(list.find("admin2", "other"), 1);
    EXPECT_EQ(list.find("dmin", "pass"), -1);
    EXPECT_EQ(list.find("Admin", "pass"), -1);
    EXPECT_EQ(list.find("admin", "pas"), -1);
    EXPECT_EQ(list.find("admin", "other"), -1);
    EXPECT_EQ(list.find("admin2", "pass"), -1);
    EXPECT_EQ(list.findByPassword("other"), 1);
    EXPECT_EQ(list.findByPassword(""), -1);
}

TEST(AdminList, RefusesNamesThatWouldBreakTheList)
{
    AdminList list;
    for (const QString name : {"", "a:b", "a;b"})
        EXPECT_FALSE(list.add(name, "pw"));
    // Adding stops at MaxEntries; the eleventh entry is refused.
    for (int i = 0; i < AdminList::MaxEntries; ++i)
        EXPECT_TRUE(list.addStored(QStringLiteral("u%1").arg(i), hashOf("pw")));
    EXPECT_FALSE(list.addStored("eleventh", hashOf("pw")));
}

// A fresh config loads an empty list with no text; after save, USER_LI holds exactly toText, and a
// separately loaded ConsoleSettings finds the entry too, so it reached storage.
TEST(AdminList, LivesInSettingUserLi)
{
    TempConfig config;
    ConsoleSettings settings;
    EXPECT_TRUE(AdminList::load(settings).isEmpty());
    EXPECT_FALSE(AdminList::load(settings).hadText());
    AdminList list;
    ASSERT_TRUE(list.addStored("admin", hashOf("pw")));
    ASSERT_TRUE(list.save(settings));
    EXPECT_EQ(stored(Setting::USER_LI), list.toText());
    EXPECT_EQ(AdminList::load(settings).find("admin", "pw"), 0);
    ConsoleSettings loaded;
    loaded.load();
    EXPECT_EQ(AdminList::load(loaded).find("admin", "pw"), 0);
}

} // namespace
