/*
 * Checks that the backup, restore and commit tool commands rebuild the tree and run the quick
 * import through the Workspace, on a database of PC1 and PC2 that SetUp opens.
 */
#include "ToolCommands.h"
#include "FakeBrowserView.h"
#include "TempDataFolder.h"
#include "ToolsFixture.h"
#include "TreeNavigation.h"
#include "Workspace.h"

#include <QDir>

namespace {

class ToolCommandsTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        open(makeDatabase("live.mdb", {"PC1", "PC2"}));
    }
    TempDataFolder dataFolder{folder.path("data")};

    FakeBrowserView view;
    TreeNavigation navigation{session, view, console, console};
    Workspace workspace{session, navigation, view, console, console, nullptr, settings};
    int imports = 0;
    // The first hook counts quick imports, so the commit test can see that one ran.
    ToolCommands commands{workspace, {[this] { ++imports; }, {}}};
};

TEST_F(ToolCommandsTest, BackupAndRestoreRebuildTheTree)
{
    ui.queueFile(folder.path("b.zbk"));
    commands.mnuBackup_Click();
    EXPECT_EQ(view.treeBuilds, 1);
    EXPECT_GT(view.nodeCount, 2u);
    EXPECT_TRUE(console.statuses.contains("Database Open."));

    ui.queueFile(folder.path("b.zbk"));
    ui.queueAnswer(Ui::Yes);
    commands.mnuRestore_Click();
    EXPECT_EQ(console.treeBuilds, 1); // through the session's open sequence
    EXPECT_EQ(console.statuses.last(), "Database Open");
    // The data folder is left empty after the restore.
    EXPECT_TRUE(QDir(folder.path("data")).isEmpty());
}

TEST_F(ToolCommandsTest, CommitRunsTheQuickImport)
{
    settings.hold(Setting::ImportDir, folder.path("import"));
    folder.write("import/PC1.INF", "new1");
    // No to the first question and Yes to the second lets the import run; the INF's content is
    // then found in PC1.ORG.
    ui.queueAnswer(Ui::No);
    ui.queueAnswer(Ui::Yes);
    commands.mnuCommit_Click();
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(readAll(folder.path("import/PC1.ORG")), "new1");
}

} // namespace
