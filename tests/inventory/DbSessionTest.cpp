/*
 * Tests DbSession's database lifecycle against a fake main window and a ScriptedUi that records
 * message boxes and file dialogs and answers them from queued replies. Each test builds databases
 * in a TestFolder under a fixed clock, drives CheckDatabase, selectDatabase with openAndReport,
 * the menu click handlers, Relink or Form_Activate, and then checks the boxes shown, the window's
 * status texts and menu states, and the files left on disk. Compile-time checks pin that the
 * connection handed to commands can be neither closed nor reopened. Several cases cover files that
 * must be refused without being changed, including a journal left beside a database that was
 * already checked.
 */
#include "DbSession.h"
#include "AppError.h"
#include "Clock.h"
#include "CraftedDatabases.h"
#include "DbSessionView.h"
#include "InventorySchema.h"
#include "MenuStates.h"
#include "ProgressDisplay.h"
#include "ScriptedUi.h"
#include "TestFolder.h"
#include "ThreadedSuites.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <type_traits>

// Their code runs threads of its own: the ThreadSanitizer stage runs them.
THREADED_SUITE(DbSessionTest);

namespace {

// What commands are handed of the session can neither close nor reopen its connection, and is no
// Database that could.
template <typename Connection>
concept OpensAndCloses = requires(Connection& connection)
{
    connection.close();
    connection.open(QString());
};
using HandedConnection = std::remove_reference_t<decltype(std::declval<DbSession&>().connection())>;
// Database itself satisfies the concept, which keeps the next assertion meaningful: a concept that
// matched nothing would let the negative check pass for any type. HandedConnection is the type
// connection() yields with its reference stripped, the very type commands receive.
static_assert(OpensAndCloses<Database>);
static_assert(!OpensAndCloses<HandedConnection>);
// Ruling out conversion to Database& stops a caller from binding the handed connection to a
// Database reference and reaching close or open through it, which the concept check alone would
// not catch.
static_assert(!std::is_convertible_v<HandedConnection&, Database&>);

// One object stands in for all three interfaces DbSession takes, since the fixture passes it three
// times. It records menu states by item, every status text in order and the indexes passed to
// mnuConfig_Click, and it counts tree builds and clears so tests can tell which sequences ran.
class FakeMainWindow : public DbSessionView, public ProgressDisplay, public CommandStateTarget
{
public:
    // A later call for the same item overwrites the earlier one, so states holds the last value
    // each item was given.
    void setCommandEnabled(const QString& item, bool enabled) override { states[item] = enabled; }
    void setCommandChecked(const QString&, bool) override {}
    void setStatusText(const QString& text) override { statuses << text; }
    QString statusText() const override { return status(); }
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void OpenQelDatabase() override { ++treeBuilds; }
    void clearTreeAndList() override { ++clears; }
    void mnuConfig_Click(int index) override { configClicks << index; }
    // Returns 1 on every call.
    int16_t showConf() const override { return 1; }

    // Gives an empty QString before any status is set, so tests may read it on a fresh window.
    QString status() const { return statuses.isEmpty() ? QString() : statuses.last(); }
    // QMap::value yields false for an absent key, so a window whose menus were never set reads as
    // having no database menus. True needs mnuCloseDatabase enabled and mnuSelectDatabase disabled
    // or unset.
    bool databaseMenus() const { return states.value("mnuCloseDatabase") && !states.value("mnuSelectDatabase"); }

    QMap<QString, bool> states;
    QStringList statuses;
    QList<int> configClicks;
    int treeBuilds = 0;
    int clears = 0;
};

class DbSessionTest : public ::testing::Test
{
protected:
    // ScriptedUi is a shared instance, so its record and queues are cleared before each test. The
    // clock is fixed at 2024-03-10 12:00, the day the data-age cases count from. Writing
    // prog/.keep makes the prog folder exist before the template database is created in it for the
    // new-database tests.
    void SetUp() override
    {
        ui.clear();
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
        folder.write("prog/.keep", "");
        InventorySchema::createDatabase(folder.path("prog/Template.kdb"));
    }
    // Handing Clock a null QDateTime undoes the fixed time after each test.
    void TearDown() override { Clock::setFixed(QDateTime()); }

    // A database with the given Version row (or none), closed again.
    QString database(const QString& name, const QVariantList& versionRow)
    {
        // Version is emptied first, so the file ends with exactly the given row or none. A row
        // holds the version, the supported-versions text quoted in the refusal box and the last
        // import date, e.g. {"1.10", "1.10;1.20;", QVariant()}. db closes when it leaves scope at
        // return.
        Database db;
        const QString path = folder.createDatabase(db, name);
        db.execute("DELETE FROM Version");
        if (!versionRow.isEmpty())
            db.execute("INSERT INTO Version VALUES (?, ?, ?)", versionRow);
        return path;
    }

    // The titles, or the filters, of the open dialogs shown so far.
    QStringList openDialogs(QString ScriptedUi::Call::*part = &ScriptedUi::Call::title) const
    {
        QStringList shown;
        for (const ScriptedUi::Call& call : ui.calls())
            if (call.kind == "open")
                shown << call.*part;
        return shown;
    }

    ScriptedUi& ui = ScriptedUi::instance();
    TestFolder folder;
    FakeMainWindow window;
    // The fake window is passed as view, progress display and command target; the fourth argument
    // is null, and the program folder is prog, where SetUp put the template.
    DbSession session{window, window, window, nullptr, folder.path("prog")};
};

} // namespace

// One row of the version table: the Version row written (empty for none), whether CheckDatabase
// accepts it and leaves the connection open, and whether exactly one refusal box appears.
struct VersionCase
{
    const char* name;
    QVariantList row; // empty: no Version row
    bool accepted;
    bool box;
};

class VersionTest : public DbSessionTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(VersionTest, AcceptsOnlyCompatibleVersions)
{
    const VersionCase& c = GetParam();
    QString path = database("v.mdb", c.row);
    EXPECT_EQ(session.CheckDatabase(path), c.accepted);
    // The connection stays open only on acceptance, and the check alone never opens the recordset.
    EXPECT_EQ(session.connection().isOpen(), c.accepted);
    EXPECT_FALSE(session.recordset().isOpen());
    ASSERT_EQ(ui.boxes().size(), c.box ? 1 : 0);
    if (c.box) {
        // The refusal text quotes the second Version column, the supported-versions list, so the
        // box for ListedLastWithoutSemicolon ends in "1.10;1.20 only."
        EXPECT_EQ(ui.boxes()[0].text, "Not a VAND database or database is not a compatible version. This database "
                                      "supports the following versions : " +
                                          c.row[1].toString() + " only.");
        EXPECT_EQ(ui.boxes()[0].flags, 16);
        EXPECT_EQ(ui.boxes()[0].title, "Not a VAND Database.");
    }
}

// Equal is accepted even with "x" as its list. Listed and ListedLastWithoutSemicolon differ only
// in the trailing semicolon, and only Listed is accepted. An empty Version table is refused
// without any box. The lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionTest,
    ::testing::Values(VersionCase{"Equal", {"1.20", "x", QVariant()}, true, false},
                      VersionCase{"Listed", {"1.10", "1.10;1.20;", QVariant()}, true, false},
                      VersionCase{"ListedLastWithoutSemicolon", {"1.10", "1.10;1.20", QVariant()}, false, true},
                      VersionCase{"EmptyVersionTable", {}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbSessionTest, FileThatIsNoDatabaseIsRejectedAndClosed)
{
    // A line of text repeated 20 times gives a file that exists and has content but is no
    // database; it must be refused with Error #26 and its connection left closed.
    QString text = folder.write("not-a-db.mdb", QByteArray("hello, this is text, not a database file.\n").repeated(20));
    EXPECT_FALSE(session.CheckDatabase(text));
    EXPECT_FALSE(session.connection().isOpen());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].title, "Error #26");
    EXPECT_TRUE(ui.boxes()[0].text.startsWith("This is either not a VAND database or it's an incompatible database."
                                              "\r\n\r\nIf you are sure it's a VAND database try repairing it.\r\n\r\n"
                                              "Error Description: "));

    // A path that does not exist is refused with a different box, Error #14, and the check must
    // not create the file along the way.
    QString missing = folder.path("missing.mdb");
    EXPECT_FALSE(session.CheckDatabase(missing));
    EXPECT_EQ(ui.boxes().last().title, "Error #14");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// LastImportDate for the Version row, the text lastImportText() should then give, the expected
// last status and the number of beeps.
struct AgeCase
{
    const char* name;
    QVariant lastImportDate;
    QString lastImportText;
    QString status;
    int beeps;
};

class DataAgeTest : public DbSessionTest, public ::testing::WithParamInterface<AgeCase>
{
};

TEST_P(DataAgeTest, ReportsTheAgeOfTheData)
{
    const AgeCase& c = GetParam();
    // Version 1.20 listed as "1.20;" is accepted, so every case reaches the age report; each
    // accepted open builds the tree once and switches to the database menus.
    session.selectDatabase(database("age.mdb", {"1.20", "1.20;", c.lastImportDate}));
    EXPECT_TRUE(session.openAndReport());
    EXPECT_EQ(session.lastImportText(), c.lastImportText);
    EXPECT_EQ(window.status(), c.status);
    EXPECT_EQ(ui.beeps(), c.beeps);
    EXPECT_EQ(window.treeBuilds, 1);
    EXPECT_TRUE(window.databaseMenus());
}

// With the clock at 2024-03-10, 20240308 is 2 days old and brings the status "Your data is  2
// day(s) old." with its two spaces, and one beep. Today's date and a null date both report
// "Database Open" without a beep, the null one shown as "n/a".
INSTANTIATE_TEST_SUITE_P(Table, DataAgeTest,
                         ::testing::Values(AgeCase{"Null", QVariant(), "n/a", "Database Open", 0},
                                           AgeCase{"Today", "20240310", "2024-03-10", "Database Open", 0},
                                           AgeCase{"TwoDaysAgo", "20240308", "2024-03-08",
                                                   "Your data is  2 day(s) old.", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbSessionTest, IncompatibleDatabaseLeavesTheNoDatabaseState)
{
    // A row of 1.10 listed only as "1.10;" is refused, so openAndReport fails and leaves the
    // no-database state: status "Incompatible database", path cleared, no database menus and no
    // tree build.
    session.selectDatabase(database("old.mdb", {"1.10", "1.10;", QVariant()}));
    EXPECT_FALSE(session.openAndReport());
    EXPECT_EQ(window.status(), "Incompatible database");
    EXPECT_TRUE(session.databasePath().isEmpty());
    EXPECT_FALSE(window.databaseMenus());
    EXPECT_EQ(window.treeBuilds, 0);
}

// Both tables have 41 entries naming the same items in the same order. Only mnuFile, mnuView and
// mnuHelp are enabled in both, mnuSelectDatabase and mnuNewDatabase only without a database, and
// every other item only with one. databaseOpen never touches mnuRestore.
TEST_F(DbSessionTest, MenuTablesSetExactlyTheirItemsInOrder)
{
    const auto& off = MenuStates::noDatabase();
    const auto& on = MenuStates::databaseOpen();
    ASSERT_EQ(off.size(), 41u);
    ASSERT_EQ(on.size(), 41u);
    EXPECT_EQ(off.front().item, "mnuFile");
    EXPECT_EQ(off[6].item, "tbToolBar:Import");
    EXPECT_EQ(off.back().item, "tbToolBar:Delete");
    const QStringList bothEnabled{"mnuFile", "mnuView", "mnuHelp"};
    for (size_t i = 0; i < off.size(); ++i) {
        EXPECT_EQ(off[i].item, on[i].item);
        if (bothEnabled.contains(off[i].item))
            EXPECT_TRUE(off[i].enabled && on[i].enabled) << off[i].item.toStdString();
        else if (off[i].item == "mnuSelectDatabase" || off[i].item == "mnuNewDatabase")
            EXPECT_TRUE(off[i].enabled && !on[i].enabled);
        else
            EXPECT_TRUE(!off[i].enabled && on[i].enabled) << off[i].item.toStdString();
    }
    for (const CommandState& state : on)
        EXPECT_NE(state.item, "mnuRestore");
}

#ifdef QT_NO_DEBUG // debug builds stop at an unknown item instead
TEST_F(DbSessionTest, MenuStatesStopQuietlyAtAFailingItem)
{
    struct Failing : FakeMainWindow
    {
        void setCommandEnabled(const QString& item, bool enabled) override
        {
            if (item == "mnuImport")
                throw AppError(91, "no such item");
            FakeMainWindow::setCommandEnabled(item, enabled);
        }
    } failing;
    // Failing throws on mnuImport and records every other item. Four recorded states mean
    // mnuImport is fifth in the databaseOpen table and nothing after it is set, and no exception
    // reaches the test.
    applyCommandStates(failing, MenuStates::databaseOpen());
    EXPECT_EQ(failing.states.size(), 4);
}
#endif

TEST_F(DbSessionTest, NewDatabaseOntoExistingFileAnsweredNoTouchesNothing)
{
    const QString existing = folder.write("keep.mdb", "precious");
    const QDateTime stamp = QFileInfo(existing).lastModified();
    // The file dialog takes the queued path and the overwrite question takes the answer No.
    ui.queueFile(existing);
    ui.queueAnswer(Ui::No);
    session.mnuNewDatabase_Click();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Are you sure you want to overwrite " + existing + " ?");
    EXPECT_EQ(ui.boxes()[0].flags, 276);
    EXPECT_EQ(ui.boxes()[0].title, "Overwrite?");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "precious");
    // Same content and same modification time show the file was neither rewritten nor touched; no
    // database path is set, and the new-database dialog was the only open dialog shown.
    EXPECT_EQ(QFileInfo(existing).lastModified(), stamp);
    EXPECT_TRUE(session.databasePath().isEmpty());
    EXPECT_EQ(openDialogs(), QStringList{"Please select a new database name"});
}

TEST_F(DbSessionTest, NewDatabaseOntoTheTemplateIsRefused)
{
    // Choosing the template itself is refused with Error#75 even after Yes to overwriting, and the
    // template keeps its content.
    ui.queueFile(session.templatePath());
    ui.queueAnswer(Ui::Yes);
    session.mnuNewDatabase_Click();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].title, "Error#75");
    EXPECT_EQ(ui.boxes()[0].flags, 16);
    EXPECT_TRUE(QFileInfo(session.templatePath()).size() > 0);
    EXPECT_TRUE(session.databasePath().isEmpty());
}

TEST_F(DbSessionTest, NewDatabaseIsAnOwnerWritableCopyWithoutStaleJournal)
{
    // The template is made read-only for everyone, so the owner write bit on the copy cannot come
    // from copying the template's mode.
    QFile::setPermissions(session.templatePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString target = folder.write("new.mdb", "old contents");
    // A leftover journal beside the target must be gone after creation, so it cannot be played
    // into the new copy.
    folder.write("new.mdb-journal", "stale journal");
    ui.queueFile(target);
    ui.queueAnswer(Ui::Yes);
    session.mnuNewDatabase_Click();
    const QFile::Permissions mode = QFileInfo(target).permissions();
    EXPECT_TRUE(mode.testFlag(QFile::WriteOwner));
    EXPECT_EQ(int(mode & 0x0077), 0); // nothing for group and others
    EXPECT_FALSE(QFileInfo::exists(target + "-journal"));
    EXPECT_EQ(session.databasePath(), target);
    EXPECT_TRUE(session.connection().isOpen());
    // Two boxes: the overwrite question answered Yes, then the success notice.
    ASSERT_EQ(ui.boxes().size(), 2);
    EXPECT_EQ(ui.boxes()[1].text, "Database '" + target + "' created and opened successfully.");
    EXPECT_EQ(ui.boxes()[1].title, "Created successfully!");
    EXPECT_EQ(ui.boxes()[1].flags, 32);
}

TEST_F(DbSessionTest, NewDatabaseWithoutTemplateCopiesNothing)
{
    // Without a template no overwrite question appears and x.mdb is never created; the one box
    // names the prog folder as the place for Template.kdb.
    QFile::remove(session.templatePath());
    ui.queueFile(folder.path("x.mdb"));
    session.mnuNewDatabase_Click();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].title, "Template.kdb Not Found");
    EXPECT_EQ(ui.boxes()[0].flags, 32);
    EXPECT_EQ(ui.boxes()[0].text, "VAND Admin is not installed properly! Please find the 'Template.kdb' file and "
                                  "move it to the '" +
                                      folder.path("prog") +
                                      "' directory. If you can't find this file, please re-install the VAND admin "
                                      "module.");
    EXPECT_FALSE(QFileInfo::exists(folder.path("x.mdb")));
}

TEST_F(DbSessionTest, CloseThenSelectReopens)
{
    // LastImportDate equals the fixed clock's day, so opening shows no age warning and no box.
    const QString path = database("inv.mdb", {"1.20", "1.20;", "20240310"});
    session.selectDatabase(path);
    ASSERT_TRUE(session.openAndReport());
    // Closing clears the tree and list once, closes the connection, empties the path and restores
    // the no-database menus.
    session.mnuCloseDatabase_Click();
    EXPECT_TRUE(window.statuses.contains("Database closed..."));
    EXPECT_FALSE(session.connection().isOpen());
    EXPECT_TRUE(session.databasePath().isEmpty());
    EXPECT_FALSE(window.databaseMenus());
    EXPECT_EQ(window.clears, 1);
    session.mnuCloseDatabase_Click(); // closing again does nothing harmful

    ui.queueFile(path);
    // The queued path answers the select dialog, so the database opens again and adds a second
    // tree build.
    session.mnuSelectDatabase_Click();
    EXPECT_EQ(openDialogs(), QStringList{"Please select a database..."});
    EXPECT_EQ(openDialogs(&ScriptedUi::Call::detail), QStringList{"VAND Database (*.mdb)|*.MDB"});
    EXPECT_EQ(window.status(), "Database Open");
    EXPECT_EQ(session.databasePath(), path);
    EXPECT_EQ(window.treeBuilds, 2);
    EXPECT_TRUE(window.databaseMenus());
    EXPECT_TRUE(ui.boxes().isEmpty());
}

namespace {
// A file that cannot be opened gives "<missing>", so a file that vanishes differs from an empty
// one in the byte comparisons.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A hot journal that would give the database at `path` a trigger emptying PC on every insert into Net,
// made on a copy and left beside the database; a folder others may write to holds it.
QByteArray hotJournalWithTrigger(const TestFolder& folder, const QString& path)
{
    // The copy gets the trigger Wipe, then one transaction drops it and empties PC. The journal is
    // read while that transaction is still open, before ROLLBACK ends it, so it holds the earlier
    // pages with the trigger, and the copy itself ends as it was after the trigger was added.
    const QString copy = folder.path("shared/attacker.mdb");
    QFile::copy(path, copy);
    Database db;
    db.open(copy);
    db.execute("CREATE TRIGGER Wipe AFTER INSERT ON Net BEGIN DELETE FROM PC; END");
    // Pages spilled while the change runs leave the journal of the copy as it was, trigger and all.
    db.execute("PRAGMA cache_size = 1");
    db.execute("BEGIN");
    db.execute("DROP TRIGGER Wipe");
    db.execute("DELETE FROM PC");
    const QByteArray journal = bytesOf(copy + "-journal");
    db.execute("ROLLBACK");
    return journal;
}
} // namespace

// A selected file is checked whole, as a restored one is: each unsound kind is refused and told.
TEST_F(DbSessionTest, SelectedUnsoundDatabaseIsRefused)
{
    // Each crafted file goes through the select dialog on a cleared record, so every assertion
    // sees only that file's box and statuses.
    for (const CraftedDatabases::Crafted& crafted : CraftedDatabases::unsound()) {
        SCOPED_TRACE(crafted.title);
        ui.clear();
        window.statuses.clear();
        const QString path = crafted.make(folder, QString::fromLatin1(crafted.title) + ".mdb");
        const QByteArray before = bytesOf(path);
        ui.queueFile(path);
        session.mnuSelectDatabase_Click();
        // The check writes nothing, beside the file either.
        EXPECT_EQ(bytesOf(path), before);
        // None of the journal, WAL or shared-memory companions may appear beside the checked file.
        for (const char* companion : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(path + companion)) << companion;
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_TRUE(ui.boxes()[0].title.startsWith("Error #"));
        EXPECT_TRUE(ui.boxes()[0].text.contains(QLatin1String(crafted.says))) << ui.boxes()[0].text.toStdString();
        EXPECT_EQ(window.status(), "Not a VAND Database ...");
        EXPECT_TRUE(session.databasePath().isEmpty());
        EXPECT_FALSE(session.connection().isOpen());
        EXPECT_EQ(window.treeBuilds, 0);
    }
}

// A database in a folder that others may write to stays as it was checked: a journal left beside it
// later is never played in, and writes go on without its trigger.
TEST_F(DbSessionTest, JournalLeftBesideACheckedDatabaseIsNeverPlayedIn)
{
    // The shared folder is created through its .keep file and then opened up to others, the
    // condition this test is about.
    folder.write("shared/.keep", "");
    ASSERT_TRUE(QFile::setPermissions(folder.path("shared"), QFileDevice::Permissions(0x7777)));
    Database db;
    const QString path = folder.createDatabase(db, "shared/inventory.mdb");
    // 2000 rows, each with a 40-character CPU name, spread PC over many pages, so emptying it in
    // hotJournalWithTrigger yields a sizeable journal, as checked below.
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO PC (COMPUTERNAME, ConfID, \"CPU API Name\") SELECT 'PC' || i, 1, printf('%.40c', 'x') "
               "FROM n");
    db.close();
    // While clean, the database passes the check and stays open on the session's connection.
    ASSERT_TRUE(session.CheckDatabase(path));

    const QByteArray journal = hotJournalWithTrigger(folder, path);
    ASSERT_GT(journal.size(), 512);
    folder.write("shared/inventory.mdb-journal", journal);
    // This insert into Net would fire Wipe if the journal had been played in; afterwards the
    // trigger is still absent and PC still holds its 2000 rows.
    session.connection().execute("INSERT INTO Net (COMPUTERNAME) VALUES ('NEW')");
    EXPECT_EQ(session.connection().scalar("SELECT count(*) FROM sqlite_master WHERE name = 'Wipe'").toInt(), 0);
    EXPECT_EQ(session.connection().scalar("SELECT count(*) FROM PC").toInt(), 2000);
    session.CloseQelDatabase(false);

    // Chosen with the journal beside it, the database is refused and both stay byte for byte.
    folder.write("shared/inventory.mdb-journal", journal);
    const QByteArray before = bytesOf(path);
    EXPECT_FALSE(session.CheckDatabase(path));
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.contains("inventory.mdb-journal' lies beside the database"))
        << ui.boxes()[0].text.toStdString();
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(bytesOf(path + "-journal"), journal);
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
}

TEST_F(DbSessionTest, CancelledSelectChangesNothing)
{
    // No file is queued, so the dialog is cancelled: the status goes to the prompt and back to
    // empty, and no menu state is set.
    session.mnuSelectDatabase_Click();
    EXPECT_EQ(window.statuses, (QStringList{"Select VAND Database ...", ""}));
    EXPECT_TRUE(session.databasePath().isEmpty());
    EXPECT_TRUE(window.states.isEmpty());
}

TEST_F(DbSessionTest, FailedRelinkAfterAnOpenDatabaseLeavesNoDatabaseState)
{
    session.selectDatabase(database("inv.mdb", {"1.20", "1.20;", QVariant()}));
    ASSERT_TRUE(session.openAndReport());
    // Selecting an incompatible database while another is open, then relinking, ends in the
    // no-database state: connection closed, path empty, tree and list cleared once.
    session.selectDatabase(database("old.mdb", {"1.10", "1.10;", QVariant()}));
    session.Relink();
    EXPECT_EQ(window.status(), "Not a VAND Database ...");
    EXPECT_TRUE(session.databasePath().isEmpty());
    EXPECT_FALSE(session.connection().isOpen());
    EXPECT_FALSE(window.databaseMenus());
    EXPECT_EQ(window.clears, 1);
}

TEST_F(DbSessionTest, RefreshReadsTheDateAnImportWrote)
{
    session.refreshLastImportText(); // no database: nothing to read
    EXPECT_EQ(session.lastImportText(), "n/a");
    ASSERT_TRUE(session.CheckDatabase(database("inv.mdb", {"1.20", "1.20;", QVariant()})));
    // The date is written straight through the connection, as an import would, and
    // refreshLastImportText reads it back formatted as 2024-03-09.
    session.connection().execute("UPDATE Version SET LastImportDate = '20240309'");
    session.refreshLastImportText();
    EXPECT_EQ(session.lastImportText(), "2024-03-09");
}

TEST_F(DbSessionTest, FirstActivationWithoutDatabaseAsks)
{
    // openAtNextActivation arms the check for the next Form_Activate only; that activation clears
    // it, calls mnuConfig_Click(1), reports no database and asks whether to open one. With no
    // answer queued, no open dialog follows.
    session.openAtNextActivation();
    session.Form_Activate();
    EXPECT_FALSE(session.opensAtNextActivation());
    EXPECT_EQ(window.configClicks, QList<int>{1});
    EXPECT_EQ(window.status(), "No database selected");
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "You have no default database selected. Start the open database dialog ?");
    EXPECT_EQ(ui.boxes()[0].flags, 36);
    EXPECT_EQ(ui.boxes()[0].title, "Open Database ?");
    EXPECT_FALSE(window.databaseMenus());
    EXPECT_TRUE(openDialogs().isEmpty());

    session.Form_Activate(); // only once after each openAtNextActivation
    EXPECT_EQ(ui.boxes().size(), 1);
}
