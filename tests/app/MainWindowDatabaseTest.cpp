/*
 * Tests the main window against a working database that the fixture creates in a temporary data
 * folder. The first test loads the window under a fixed clock. It checks the open-database state,
 * the tree and a computer whose name looks like a node key, then closes twice into the no-database
 * state. The second test adds enough computers to make the tree scroll, scrolls it to the bottom,
 * and expects a refresh to show the rebuilt tree from its top.
 */
#include "Clock.h"
#include "Database.h"
#include "DbSession.h"
#include "MainWindowFixture.h"
#include "ScriptedUi.h"
#include "TreeNavigation.h"
#include "TreeView.h"
#include "frmMain.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The main window on a working database in a temporary data folder.
class MainWindowDatabase : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Database db;
        // Names that look like node keys must still be computers of their own.
        createWorkingDatabase(db, {"ALL", "MAIN", "A?B", "PC01"});
        // The last import date is the same day the first test fixes the clock to, and that test
        // expects no message box at load.
        db.execute("UPDATE Version SET LastImportDate = '20261214'");
    }
};

} // namespace

TEST_F(MainWindowDatabase, LoadOpensTheWorkingDatabaseAndBuildsTheTree)
{
    // The clock is fixed only around Form_Load; an empty QDateTime is passed afterwards.
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    frmMain window;
    window.Form_Load();
    Clock::setFixed({});

    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
    EXPECT_TRUE(window.session().connection().isOpen());
    EXPECT_EQ(window.statusText(), "Database Open");
    EXPECT_TRUE(window.isMenuEnabled("mnuCloseDatabase"));
    EXPECT_FALSE(window.isMenuEnabled("mnuSelectDatabase"));
    // 15 + 14 * 4 gives 71 nodes in all.
    EXPECT_EQ(window.tvTreeView()->count(), 15 + 14 * 4);
    EXPECT_EQ(window.pgbLoaded()->value(), 0);

    // Select a computer named "ALL": the node says which computer it is, whatever its key.
    TreeView& tree = *window.tvTreeView();
    int computerAll = -1;
    // A match counts only when its parent is node 0, and the last such node wins, so a node with
    // other parentage that also reads ALL is not taken.
    for (int node = 2; node < tree.count(); ++node) {
        if (tree.text(node) == u"ALL" && tree.parent(node) == 0)
            computerAll = node;
    }
    ASSERT_GE(computerAll, 0);
    tree.select(computerAll);
    ASSERT_NE(window.selectedNode(), nullptr);
    EXPECT_EQ(window.selectedNode()->kind, NodeKind::Computer);
    EXPECT_EQ(window.selectedNode()->computerName, "ALL");
    // The key reads ALL?MAIN, yet kind and computerName still name the computer ALL.
    EXPECT_EQ(window.selectedNode()->key(), "ALL?MAIN");
    window.navigation().tvTreeView_NodeClick(*window.selectedNode());
    EXPECT_EQ(window.navigation().LastNodeKey(), "ALL?MAIN");
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());

    // Close, then the no-database state; closing twice does nothing.
    window.session().mnuCloseDatabase_Click();
    // The second close must leave the state of the first one unchanged.
    window.session().mnuCloseDatabase_Click();
    EXPECT_FALSE(window.session().connection().isOpen());
    EXPECT_EQ(window.tvTreeView()->count(), 0);
    EXPECT_TRUE(window.isMenuEnabled("mnuSelectDatabase"));
    EXPECT_FALSE(window.isMenuEnabled("mnuImport"));
    EXPECT_TRUE(window.isMenuEnabled("mnuRestore"));
}

TEST_F(MainWindowDatabase, ARebuiltTreeShowsFromItsTop)
{
    {
        Database db;
        db.open(data.path("Demodb.mdb"));
        // 200 computers, PC00000 to PC00199 zero-padded to five digits, give the tree more rows
        // than a 600 by 300 window shows.
        for (int n = 0; n < 200; ++n)
            db.execute("INSERT INTO Net (COMPUTERNAME) VALUES (?)", {QStringLiteral("PC%1").arg(n, 5, 10, QChar('0'))});
    }
    frmMain window;
    window.Form_Load();
    window.resize(600, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTreeView& view = *window.tvTreeView()->view();
    view.scrollToBottom();
    ASSERT_GT(view.verticalScrollBar()->value(), 0);

    window.navigation().mnuViewRefresh_Click();
    // Pending events are processed so that the rebuild's scroll and layout apply before the scroll
    // bar is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    // The centre of the first row must lie inside the viewport, not merely the scroll value being
    // 0.
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(view.model()->index(0, 0)).center()));
}
