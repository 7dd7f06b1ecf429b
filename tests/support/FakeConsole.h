#pragma once

#include "BrowserView.h"
#include "CommandStates.h"
#include "ConsoleSettings.h"
#include "DbSession.h"
#include "DbSessionView.h"
#include "ProgressDisplay.h"
#include "TreeNavigation.h"
#include "Workspace.h"

#include <QStringList>
#include <QWidget>

// A console without its main window, for the command objects: records the status texts (which
// tell each re-link of the database: "Checking VAND Database ...").
class FakeConsole : public DbSessionView, public BrowserView, public ProgressDisplay, public CommandStateTarget
{
public:
    FakeConsole() : session(*this, *this, *this, nullptr, QString()), navigation(session, *this, *this, *this) {}

    int relinks() const { return static_cast<int>(statusTexts.count(QStringLiteral("Checking VAND Database ..."))); }

    void setCommandEnabled(const QString&, bool) override {}
    void setCommandChecked(const QString&, bool) override {}
    void setStatusText(const QString& text) override { statusTexts << text; }
    QString statusText() const override { return statusTexts.isEmpty() ? QString() : statusTexts.last(); }
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void OpenQelDatabase() override {}
    void clearTreeAndList() override {}
    void mnuConfig_Click(int) override {}
    int16_t showConf() const override { return 1; }
    void setTreeNodes(const std::vector<TreeNode>&) override {}
    void clearListItems() override {}
    void clearList() override {}
    void showTreePopupMenu() override {}
    void showListPopupMenu(bool, bool) override {}
    const std::vector<TreeNode>& treeNodes() const override { return noNodes; }
    void selectTreeNode(int) override {}
    void FlagPopup(bool, bool) override {}
    TreeView* tvTreeView() const override { return nullptr; }
    ListView* lvListView() const override { return nullptr; }
    const TreeNode* selectedNode() const override { return nullptr; }
    void DisplayUsers() override {}
    void Get_Main(const QString&, int) override {}
    void Get_All(const QString&, int) override {}
    void Get_One(const QString&, const QString&, int) override {}

    QStringList statusTexts;
    const std::vector<TreeNode> noNodes; // a console without a tree
    DbSession session;
    TreeNavigation navigation;
    QWidget window;
    ConsoleSettings settings;
    Workspace workspace{session, navigation, *this, *this, *this, &window, settings};
};
