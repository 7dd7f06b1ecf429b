#pragma once

#include "BrowserView.h"

// The tree and list panes as the command objects reach them, doing nothing: a test sets the selected
// node and the list, and reads how often the tree was rebuilt.
class FakeBrowserView : public BrowserView
{
public:
    TreeView* tvTreeView() const override { return nullptr; }
    ListView* lvListView() const override { return list; }
    const TreeNode* selectedNode() const override { return hasNode ? &node : nullptr; }
    void setTreeNodes(std::vector<TreeNode> nodes) override
    {
        ++treeBuilds;
        nodeCount = nodes.size();
    }
    void clearListItems() override {}
    void clearList() override {}
    void showTreePopupMenu() override {}
    void showListPopupMenu(bool, bool) override {}
    const std::vector<TreeNode>& treeNodes() const override { return m_noNodes; }
    void selectTreeNode(int) override {}
    void FlagPopup(bool, bool) override {}
    void DisplayUsers() override {}
    void Get_Main(const QString&, int) override {}
    void Get_All(const QString&, int) override {}
    void Get_One(const QString&, const QString&, int) override {}

    void select(const TreeNode& chosen)
    {
        node = chosen;
        hasNode = true;
    }

    ListView* list = nullptr;
    TreeNode node;
    bool hasNode = false;
    int treeBuilds = 0;
    size_t nodeCount = 0;

private:
    const std::vector<TreeNode> m_noNodes; // the tree is counted, not kept
};
