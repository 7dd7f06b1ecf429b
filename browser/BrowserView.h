#pragma once

#include "CommandStates.h"
#include "FlagPopup.h"
#include "TreeNode.h"

#include <QString>
#include <vector>

// What the tree and its navigation need of the main window. Category views that do not exist yet
// may do nothing.
class BrowserView : public CommandStateTarget
{
public:
    virtual void setStatusText(const QString& text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;

    // Replaces every node of tvTreeView by `nodes` (in order; parents come before children). Keys
    // need not be unique: a node is identified by its position and its own fields.
    virtual void setTreeNodes(const std::vector<TreeNode>& nodes) = 0;
    // Removes the rows of lvListView; its column headers stay.
    virtual void clearListItems() = 0;
    // Removes the rows and the column headers of lvListView.
    virtual void clearList() = 0;
    // Opens the tree's context menu mnuPopup at the mouse.
    virtual void showTreePopupMenu() = 0;

    // Check mark of a menu item ("mnuConfig(0)") or pressed state of a toolbar button
    // ("tbToolBar:ConfID1"; the configuration buttons form one exclusive group).
    virtual void setCommandChecked(const QString& item, bool checked) = 0;

    // Machine actions for the node shown.
    virtual void FlagPopup(bool Setting, bool rMenu) { applyFlagPopup(*this, Setting, rMenu); }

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
