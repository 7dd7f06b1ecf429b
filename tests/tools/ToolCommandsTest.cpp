#include "ToolCommands.h"
#include "BrowserView.h"
#include "ToolsFixture.h"
#include "TreeNavigation.h"
#include "Workspace.h"

#include <QDir>

namespace {

// The tree and list as the command object reaches them through the workspace.
class FakeView : public BrowserView
{
public:
    TreeView* tvTreeView() const override { return nullptr; }
    ListView* lvListView() const override { return nullptr; }
    const TreeNode* selectedNode() const override { return nullptr; }
    void FlagPopup(bool, bool) override {}
    void setTreeNodes(const std::vector<TreeNode>& nodes) override
    {
        ++treeBuilds;
        nodeCount = nodes.size();
    }
    void clearListItems() override {}
    void clearList() override {}
    void showTreePopupMenu() override {}
    void showListPopupMenu(bool, bool) override {}
    const std::vector<TreeNode>& treeNodes() const override { return noNodes; }
    void selectTreeNode(int) override {}
    void DisplayUsers() override {}
    void Get_Main(const QString&, int) override {}
    void Get_All(const QString&, int) override {}
    void Get_One(const QString&, const QString&, int) override {}

    int treeBuilds = 0;
    size_t nodeCount = 0;
    const std::vector<TreeNode> noNodes; // the tree is counted, not kept
};

class ToolCommandsTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        qputenv("VANDADMIN_DATA_DIR", folder.path("data").toUtf8());
        open(makeDatabase("live.mdb", {"PC1", "PC2"}));
    }
    void TearDown() override
    {
        qunsetenv("VANDADMIN_DATA_DIR");
        ToolsTest::TearDown();
    }

    FakeView view;
    TreeNavigation navigation{session, view, console, console};
    Workspace workspace{session, navigation, view, console, console, nullptr, settings};
    int imports = 0;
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
    EXPECT_TRUE(QDir(folder.path("data")).isEmpty());
}

TEST_F(ToolCommandsTest, CommitRunsTheQuickImport)
{
    settings.hold(Setting::ImportDir, folder.path("import"));
    folder.write("import/PC1.INF", "new1");
    ui.queueAnswer(Ui::No);
    ui.queueAnswer(Ui::Yes);
    commands.mnuCommit_Click();
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(readAll(folder.path("import/PC1.ORG")), "new1");
}

} // namespace
