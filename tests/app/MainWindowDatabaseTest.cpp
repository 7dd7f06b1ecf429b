#include "Clock.h"
#include "Database.h"
#include "DbSession.h"
#include "ScriptedUi.h"
#include "TempConfig.h"
#include "TreeNavigation.h"
#include "TreeView.h"
#include "frmMain.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// The main window on a working database in a temporary data folder.
class MainWindowDatabase : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptedUi::instance().clear();
        qputenv("VANDADMIN_DATA_DIR", data.path().toUtf8());
        Database db;
        data.createDatabase(db, QStringLiteral("Demodb.mdb"));
        // Names that look like node keys must still be computers of their own.
        for (const char* name : {"ALL", "MAIN", "A?B", "PC01"})
            db.execute("INSERT INTO Net (COMPUTERNAME, \"Logon Date\") VALUES (?, '20261201')",
                       {QString::fromLatin1(name)});
        db.execute("UPDATE Version SET LastImportDate = '20261214'");
    }
    void TearDown() override { qunsetenv("VANDADMIN_DATA_DIR"); }

    TempConfig config;
    TestFolder data;
};

} // namespace

TEST_F(MainWindowDatabase, LoadOpensTheWorkingDatabaseAndBuildsTheTree)
{
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    frmMain window;
    window.Form_Load();
    Clock::setFixed({});

    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
    EXPECT_TRUE(window.session().connection().isOpen());
    EXPECT_EQ(window.statusText(), "Database Open");
    EXPECT_TRUE(window.isMenuEnabled("mnuCloseDatabase"));
    EXPECT_FALSE(window.isMenuEnabled("mnuSelectDatabase"));
    EXPECT_EQ(window.tvTreeView()->count(), 15 + 14 * 4);
    EXPECT_EQ(window.pgbLoaded()->value(), 0);

    // Select a computer named "ALL": the node says which computer it is, whatever its key.
    TreeView& tree = *window.tvTreeView();
    int computerAll = -1;
    for (int node = 2; node < tree.count(); ++node) {
        if (tree.text(node) == u"ALL" && tree.parent(node) == 0)
            computerAll = node;
    }
    ASSERT_GE(computerAll, 0);
    tree.select(computerAll);
    ASSERT_NE(window.selectedNode(), nullptr);
    EXPECT_EQ(window.selectedNode()->kind, NodeKind::Computer);
    EXPECT_EQ(window.selectedNode()->computerName, "ALL");
    EXPECT_EQ(window.selectedNode()->key, "ALL?MAIN");
    window.navigation().tvTreeView_NodeClick(*window.selectedNode());
    EXPECT_EQ(window.navigation().LastNodeKey(), "ALL?MAIN");
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());

    // Close, then the no-database state; closing twice does nothing.
    window.session().mnuCloseDatabase_Click();
    window.session().mnuCloseDatabase_Click();
    EXPECT_FALSE(window.session().connection().isOpen());
    EXPECT_EQ(window.tvTreeView()->count(), 0);
    EXPECT_TRUE(window.isMenuEnabled("mnuSelectDatabase"));
    EXPECT_FALSE(window.isMenuEnabled("mnuImport"));
    EXPECT_TRUE(window.isMenuEnabled("mnuRestore"));
}
