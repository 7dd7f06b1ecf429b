/*
 * Tests the logon dialog, the password verification dialog and the administrator editor against
 * the scripted UI and a temporary config. queueModal answers a Verify Password dialog, queueInput
 * answers the name prompt and queueAnswer a question box, each before the action that opens it. A
 * logon with no stored list goes through verification and creates the list; a list that is
 * present, even unreadable, is checked instead. CurrentUser is a global set on success and cleared
 * around each test, and BlockedConfig makes saves fail.
 */
#include "AdminList.h"
#include "PasswordHash.h"
#include "ScriptedUi.h"
#include "StoredSettings.h"
#include "TempConfig.h"
#include "frmLogin.h"
#include "frmLoginVerify.h"
#include "frmUsers.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString hashOf(const QString& password)
{
    return PasswordHash::make(password, 1000);
}

// Points the key store at a folder below a regular file, so every write fails.
class BlockedConfig
{
public:
    // The old value is put back by the destructor; the config path lies below a regular file, so
    // its folder cannot be created.
    BlockedConfig() : m_old(qgetenv("VANDADMIN_CONFIG_DIR"))
    {
        m_folder.write("file", "x");
        qputenv("VANDADMIN_CONFIG_DIR", m_folder.path("file/config").toUtf8());
    }
    ~BlockedConfig() { qputenv("VANDADMIN_CONFIG_DIR", m_old); }

private:
    QByteArray m_old;
    TestFolder m_folder;
};

class LogonTest : public ::testing::Test
{
protected:
    // CurrentUser is cleared both before and after each test so no test sees a user left by
    // another.
    void SetUp() override
    {
        ui().clear();
        CurrentUser.clear();
    }
    void TearDown() override { CurrentUser.clear(); }

    static ScriptedUi& ui() { return ScriptedUi::instance(); }

    // Answers "Verify Password" with these two boxes and OK, or with Cancel.
    static void verifyWith(const QString& fresh, const QString& retyped, bool ok = true)
    {
        // Captured by value because the callback runs later, when the dialog opens, after
        // verifyWith has returned; it hands back the dialog's result as the modal answer.
        ui().queueModal([=](QDialog& dialog) {
            auto& verify = dynamic_cast<frmLoginVerify&>(dialog);
            verify.txtOldPassword->setText(fresh);
            verify.txtPassword->setText(retyped);
            (ok ? verify.cmdOK : verify.cmdCancel)->click();
            return verify.result();
        });
    }

    static void logOn(frmLogin& login, const QString& name, const QString& password)
    {
        login.txtUserName->setText(name);
        login.txtPassword->setText(password);
        // The click runs the whole logon check, including any queued verification, before
        // returning.
        login.cmdOK->click();
    }

    TempConfig config;
    ConsoleSettings settings;
};

// With no stored list, Verify Password opens with the typed password filled in; retyping it logs
// on and stores a one-entry list in hashed form, without the plain password.
TEST_F(LogonTest, FirstLogonAsksAgainAndCreatesTheList)
{
    QString prefilled;
    ui().queueModal([&prefilled](QDialog& dialog) {
        auto& verify = dynamic_cast<frmLoginVerify&>(dialog);
        prefilled = verify.txtOldPassword->text();
        verify.txtPassword->setText("pw1");
        verify.cmdOK->click();
        return verify.result();
    });
    frmLogin login(settings);
    logOn(login, "boss", "pw1");
    EXPECT_EQ(prefilled, "pw1");
    EXPECT_TRUE(login.OK);
    EXPECT_EQ(CurrentUser, "boss");
    const AdminList list = AdminList::load(settings);
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.find("boss", "pw1"), 0);
    EXPECT_FALSE(stored(Setting::USER_LI).contains("pw1"));
}

// The verified password is the one stored, so the list gets "changed" while the typed "typed" no
// longer matches, and logon fails with the invalid password box.
TEST_F(LogonTest, FirstLogonWithAChangedPasswordStoresItAndThenFails)
{
    verifyWith("changed", "changed");
    frmLogin login(settings);
    logOn(login, "boss", "typed");
    EXPECT_EQ(AdminList::load(settings).find("boss", "changed"), 0);
    EXPECT_FALSE(login.OK);
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "Invalid Password, try again!");
    EXPECT_EQ(ui().boxes()[0].title, "Login");
    EXPECT_EQ(ui().boxes()[0].flags, 0);
}

// Cancelling leaves USER_LI unset, which stored() shows by returning the given default, and the
// window stays open with no box.
TEST_F(LogonTest, CancelledVerificationStoresNothing)
{
    verifyWith("pw", "pw", false);
    frmLogin login(settings);
    login.show();
    logOn(login, "boss", "pw");
    EXPECT_FALSE(login.OK);
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(stored(Setting::USER_LI, "none"), "none");
    EXPECT_TRUE(ui().boxes().isEmpty());
}

// Once a list exists, the name must match exactly and in case, and failures show a box each
// without opening Verify Password.
TEST_F(LogonTest, WrongPasswordOrNameIsRefused)
{
    ASSERT_TRUE(settings.save(Setting::USER_LI, "admin:" + hashOf("right") + ";"));
    const std::pair<QString, QString> attempts[] = {{"admin", "wrong"}, {"Admin", "right"}, {"dmin", "right"}};
    for (const auto& [name, password] : attempts) {
        frmLogin login(settings);
        logOn(login, name, password);
        EXPECT_FALSE(login.OK) << name.toStdString();
    }
    EXPECT_EQ(ui().boxes().size(), 3);
    EXPECT_TRUE(ui().calls().isEmpty());
    frmLogin login(settings);
    logOn(login, "admin", "right");
    EXPECT_TRUE(login.OK);
    EXPECT_EQ(CurrentUser, "admin");
}

TEST_F(LogonTest, EmptyFieldsAreAskedFor)
{
    struct Case
    {
        QString name, password, text, title;
    };
    const Case cases[] = {{"", "pw", "Please enter your user name", "No User Name"},
                          {"boss", "", "Please enter a password!", "No Password"}};
    // Each case is checked in a fresh dialog after clearing the record, so exactly one Question
    // box belongs to it.
    for (const Case& c : cases) {
        ui().clear();
        frmLogin login(settings);
        logOn(login, c.name, c.password);
        ASSERT_EQ(ui().boxes().size(), 1);
        EXPECT_EQ(ui().boxes()[0].text, c.text);
        EXPECT_EQ(ui().boxes()[0].title, c.title);
        EXPECT_EQ(ui().boxes()[0].flags, Ui::Question);
        EXPECT_FALSE(login.OK);
    }
}

// Stored text with no readable entry is not taken as a first logon: no verification, a Critical
// box, and the text kept unchanged, so the name typed does not become an administrator.
TEST_F(LogonTest, AListThatCannotBeReadIsNoFirstLogon)
{
    ASSERT_TRUE(settings.save(Setting::USER_LI, "admin:scrambled;"));
    frmLogin login(settings);
    logOn(login, "intruder", "pw");
    EXPECT_FALSE(login.OK);
    EXPECT_TRUE(ui().calls().isEmpty()); // no "Verify Password"
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].flags, Ui::Critical);
    EXPECT_EQ(stored(Setting::USER_LI), "admin:scrambled;");
}

// The verification answer is queued before saves are blocked; the list cannot be written, so logon
// fails and says so.
TEST_F(LogonTest, FirstLogonThatCannotBeStoredSaysSo)
{
    verifyWith("pw", "pw");
    BlockedConfig blocked;
    frmLogin login(settings);
    logOn(login, "boss", "pw");
    EXPECT_FALSE(login.OK);
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "The administrator list could not be saved.");
}

// OK with both fields empty gives the Critical "No password" box, and two different passwords give
// the "Verify" box; LoginSucceeded stays false.
TEST_F(LogonTest, VerifyDialogMessages)
{
    frmLoginVerify verify;
    verify.cmdOK->click();
    verify.txtOldPassword->setText("a");
    verify.txtPassword->setText("b");
    verify.cmdOK->click();
    ASSERT_EQ(ui().boxes().size(), 2);
    EXPECT_EQ(ui().boxes()[0].text, "Please enter a password in both fields!");
    EXPECT_EQ(ui().boxes()[0].title, "No password");
    EXPECT_EQ(ui().boxes()[0].flags, Ui::Critical);
    EXPECT_EQ(ui().boxes()[1].text, "Passwords don't match!");
    EXPECT_EQ(ui().boxes()[1].title, "Verify");
    EXPECT_FALSE(verify.LoginSucceeded);
}

class UsersTest : public LogonTest
{
protected:
    // Stores administrators u0, u1 ... with the passwords p0, p1 ...
    QString storeAdministrators(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("u%1:%2;").arg(i).arg(hashOf(QStringLiteral("p%1").arg(i)));
        EXPECT_TRUE(settings.save(Setting::USER_LI, text));
        return text;
    }

    static QStringList names(const frmUsers& users)
    {
        QStringList result;
        for (int i = 0; i < users.LSTUsers->count(); ++i)
            result << users.LSTUsers->item(i)->text();
        return result;
    }
};

// Loading marks nothing as changed and leaves the edit frame off until a row is chosen; choosing
// fills the name but never the password, and Update waits for an edit.
TEST_F(UsersTest, LoadsTheListWithNothingToSave)
{
    storeAdministrators(3);
    frmUsers users(settings);
    EXPECT_EQ(names(users), QStringList({"u0", "u1", "u2"}));
    EXPECT_FALSE(users.btnUpply->isEnabled());
    EXPECT_FALSE(users.FRMEdit->isEnabled());
    users.LSTUsers->setCurrentRow(1);
    EXPECT_TRUE(users.FRMEdit->isEnabled());
    EXPECT_EQ(users.txtName->text(), "u1");
    EXPECT_TRUE(users.txtPassword->text().isEmpty());
    EXPECT_FALSE(users.btnUpdate->isEnabled());
}

// At the limit, Add shows the box at once and never prompts for a name.
TEST_F(UsersTest, TenAdministratorsAreTheLimit)
{
    storeAdministrators(10);
    frmUsers users(settings);
    users.btnAdd->click();
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "Sorry! You can only add 10 users.");
    EXPECT_EQ(ui().boxes()[0].title, "Exceeding 10 Users");
    EXPECT_EQ(ui().boxes()[0].flags, Ui::Question);
    EXPECT_TRUE(ui().calls().isEmpty());
    EXPECT_EQ(users.LSTUsers->count(), 10);
}

// The new name is added as row 2 and selected, with apply enabled; after apply the stored text
// still begins with the old entries unchanged, and the new entry's password is its name.
TEST_F(UsersTest, AddedAdministratorLogsOnWithTheNameAsPassword)
{
    const QString before = storeAdministrators(2);
    frmUsers users(settings);
    ui().queueInput("newbie");
    users.btnAdd->click();
    ASSERT_EQ(ui().calls().size(), 1);
    EXPECT_EQ(ui().calls()[0].title, "Add User");
    EXPECT_EQ(ui().calls()[0].detail,
              "Please enter a valid logon name. Please note that the password and the name will be the same.");
    EXPECT_EQ(users.LSTUsers->currentRow(), 2);
    EXPECT_EQ(users.txtName->text(), "newbie");
    EXPECT_TRUE(users.btnUpply->isEnabled());
    users.btnUpply->click();
    const QString after = stored(Setting::USER_LI);
    EXPECT_TRUE(after.startsWith(before)); // the others keep their stored forms
    EXPECT_EQ(AdminList::load(settings).find("newbie", "newbie"), 2);
}

// Each name with a separator gives a box and is not added; an empty answer adds nothing and gives
// no box, hence two boxes. Update refuses such a name with a third box.
TEST_F(UsersTest, NamesThatWouldBreakTheListAreRefused)
{
    storeAdministrators(1);
    frmUsers users(settings);
    for (const QString name : {"a:b", "a;b"}) {
        ui().queueInput(name);
        users.btnAdd->click();
    }
    ui().queueInput(QString());
    users.btnAdd->click();
    EXPECT_EQ(names(users), QStringList({"u0"}));
    EXPECT_EQ(ui().boxes().size(), 2);
    EXPECT_FALSE(users.btnUpply->isEnabled());

    users.LSTUsers->setCurrentRow(0);
    users.txtName->setText("x;y");
    users.txtPassword->setText("pw");
    users.btnUpdate->click();
    EXPECT_EQ(names(users), QStringList({"u0"}));
    EXPECT_EQ(ui().boxes().size(), 3);
}

// Deleting turns the edit frame off; apply saves and closes, and dropping up to the first
// semicolon turns "u0:h0;u1:h1;u2:h2;" into "u1:h1;u2:h2;".
TEST_F(UsersTest, DeleteTheFirstOfThreeAndSave)
{
    const QString before = storeAdministrators(3);
    frmUsers users(settings);
    users.show();
    users.LSTUsers->setCurrentRow(0);
    users.BTNDelete->click();
    EXPECT_EQ(names(users), QStringList({"u1", "u2"}));
    EXPECT_FALSE(users.FRMEdit->isEnabled());
    users.btnUpply->click();
    EXPECT_FALSE(users.isVisible());
    EXPECT_EQ(stored(Setting::USER_LI), before.section(';', 1));
}

// Apply refuses an empty list with a Critical box, keeps the window and leaves the stored text as
// it was.
TEST_F(UsersTest, DeletingEveryoneCannotBeSaved)
{
    const QString before = storeAdministrators(2);
    frmUsers users(settings);
    users.show();
    for (int i = 0; i < 2; ++i) {
        users.LSTUsers->setCurrentRow(0);
        users.BTNDelete->click();
    }
    users.btnUpply->click();
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "You have to have at least one login name and password!");
    EXPECT_EQ(ui().boxes()[0].title, "Can't accept changes!");
    EXPECT_EQ(ui().boxes()[0].flags, Ui::Critical);
    EXPECT_TRUE(users.isVisible());
    EXPECT_EQ(stored(Setting::USER_LI), before);
}

// Update with an empty password shows an Exclamation box and enables nothing; with a password it
// renames the entry, disables Update again, and apply stores the new password hashed while u0
// keeps its own.
TEST_F(UsersTest, ChangeNeedsAPasswordAndStoresItHashed)
{
    storeAdministrators(2);
    frmUsers users(settings);
    users.LSTUsers->setCurrentRow(1);
    users.txtName->setText("renamed");
    users.btnUpdate->click();
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "Please enter a password of at least one character.");
    EXPECT_EQ(ui().boxes()[0].flags, Ui::Exclamation);
    EXPECT_FALSE(users.btnUpply->isEnabled());
    users.txtPassword->setText("fresh");
    users.btnUpdate->click();
    EXPECT_EQ(names(users), QStringList({"u0", "renamed"}));
    EXPECT_FALSE(users.btnUpdate->isEnabled());
    users.btnUpply->click();
    const AdminList list = AdminList::load(settings);
    EXPECT_EQ(list.find("renamed", "fresh"), 1);
    EXPECT_EQ(list.find("u0", "p0"), 0);
    EXPECT_FALSE(stored(Setting::USER_LI).contains("fresh"));
}

// Esc with nothing changed keeps the window open; after a delete it saves the change and closes.
TEST_F(UsersTest, EscSavesOnlyWhenThereIsSomethingToSave)
{
    const QString before = storeAdministrators(2);
    frmUsers users(settings);
    users.show();
    QTest::keyClick(&users, Qt::Key_Escape);
    EXPECT_TRUE(users.isVisible());
    users.LSTUsers->setCurrentRow(0);
    users.BTNDelete->click();
    QTest::keyClick(&users, Qt::Key_Escape);
    EXPECT_FALSE(users.isVisible());
    EXPECT_EQ(stored(Setting::USER_LI), before.section(';', 1));
}

// With unsaved changes, Close asks first: No keeps the window, Yes on the window's own close
// discards the changes and leaves the stored text as before.
TEST_F(UsersTest, CloseAsksBeforeDiscardingChanges)
{
    const QString before = storeAdministrators(2);
    frmUsers users(settings);
    users.show();
    users.LSTUsers->setCurrentRow(0);
    users.BTNDelete->click();
    ui().queueAnswer(Ui::No);
    users.btnClose->click();
    EXPECT_TRUE(users.isVisible());
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].text, "Do you want to discard the changes you have made?");
    EXPECT_EQ(ui().boxes()[0].title, "Discard changes?");
    EXPECT_EQ(ui().boxes()[0].flags, 276);
    ui().queueAnswer(Ui::Yes);
    users.close(); // the window's close button is "&Close"
    EXPECT_FALSE(users.isVisible());
    EXPECT_EQ(ui().boxes().size(), 2);
    EXPECT_EQ(stored(Setting::USER_LI), before);
}

// With nothing changed, Close hides the window without asking.
TEST_F(UsersTest, CloseWithoutChangesDoesNotAsk)
{
    storeAdministrators(1);
    frmUsers users(settings);
    users.show();
    users.btnClose->click();
    EXPECT_FALSE(users.isVisible());
    EXPECT_TRUE(ui().boxes().isEmpty());
}

// Saves are blocked only after Add, so just the apply fails: a Critical box, the window stays, and
// apply remains enabled for another try.
TEST_F(UsersTest, AFailedSaveSaysSoAndKeepsTheWindow)
{
    storeAdministrators(1);
    frmUsers users(settings);
    users.show();
    ui().queueInput("second");
    users.btnAdd->click();
    BlockedConfig blocked;
    users.btnUpply->click();
    EXPECT_TRUE(users.isVisible());
    ASSERT_EQ(ui().boxes().size(), 1);
    EXPECT_EQ(ui().boxes()[0].flags, Ui::Critical);
    EXPECT_TRUE(users.btnUpply->isEnabled());
}

} // namespace
