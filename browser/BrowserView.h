#pragma once

#include "TreeNode.h"

#include <QString>
#include <vector>

class ListView;
class TreeView;

// What the tree, its navigation and the commands acting on the shown list need of the main window's
// two panes.
class BrowserView
{
public:
    virtual ~BrowserView() = default;

    virtual TreeView* tvTreeView() const = 0;
    virtual ListView* lvListView() const = 0;
    // The node the tree's selection stands for; nullptr when no node is selected.
    virtual const TreeNode* selectedNode() const = 0;

    // Replaces every node of tvTreeView by `nodes` (in order; parents come before children). Keys
    // need not be unique: a node is identified by its position and its own fields.
    virtual void setTreeNodes(std::vector<TreeNode> nodes) = 0;
    // Removes the rows of lvListView; its column headers stay.
    virtual void clearListItems() = 0;
    // Removes the rows and the column headers of lvListView.
    virtual void clearList() = 0;
    // Opens the tree's context menu mnuPopup at the mouse.
    virtual void showTreePopupMenu() = 0;
    // Opens the list's context menu mnuPopupR at the mouse, with its "Ping" item and the separator
    // below it shown or hidden and enabled or not.
    virtual void showListPopupMenu(bool pingVisible, bool pingEnabled) = 0;
    // The nodes of tvTreeView in index order, as setTreeNodes gave them.
    virtual const std::vector<TreeNode>& treeNodes() const = 0;
    // Expands and selects node `index` of treeNodes(), without running its click.
    virtual void selectTreeNode(int index) = 0;

    // Machine actions for the node shown (see applyFlagPopup).
    virtual void FlagPopup(bool Setting, bool rMenu) = 0;

    // The views that fill lvListView; they throw AppError on failure.
    virtual void DisplayUsers() = 0;
    virtual void Get_Main(const QString& sComputerName, int iConfID) = 0;
    // Get_<code>_All (for DRVDETAIL: Get_DRVDETIAL_All).
    virtual void Get_All(const QString& code, int iConfID) = 0;
    // Get_<code> (for DRVDETAIL: Get_DRVDETIAL).
    virtual void Get_One(const QString& code, const QString& sComputerName, int iConfID) = 0;
};

// The procedure name of a category view, as the main window names its members.
QString viewProcedureName(const QString& code, bool allComputers);
