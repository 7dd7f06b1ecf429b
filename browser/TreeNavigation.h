#pragma once

#include "TreeNode.h"

#include <QString>
#include <optional>

class BrowserView;
class CommandStateTarget;
class DbSession;
class ProgressDisplay;

// The inventory tree and the navigation in it: rebuilding the tree from table Net, dispatching a
// node click to its view with its command states, and the switch between the original (0) and the
// current (1) configuration. The main window owns one and forwards its handlers to it.
class TreeNavigation
{
public:
    TreeNavigation(DbSession& session, BrowserView& view, ProgressDisplay& progress, CommandStateTarget& commands);

    // The configuration shown: 0 original, 1 current. Every start shows the current one.
    int showConf() const { return ShowConf; }
    // Sets it without marking or refreshing anything; a switch is mnuConfig_Click.
    void setShowConf(int index) { ShowConf = index; }
    long ComputerCount = 0;
    // Key of the node whose view was last requested; empty after a rebuild.
    QString LastNodeKey() const { return m_lastNode ? m_lastNode->key() : QString(); }

    void OpenQelDatabase();
    void mnuViewRefresh_Click() { OpenQelDatabase(); }
    // A click on a node, or a node reached with the keyboard.
    void tvTreeView_NodeClick(const TreeNode& node);
    // Button 2 opens the tree's context menu; no node gets selected.
    void tvTreeView_MouseUp(int button);

    void mnuConfig_Click(int index);
    void mnuPopConfig_Click(int index) { mnuConfig_Click(index); }
    void mnuPopRConfig_Click(int index) { mnuPopConfig_Click(index); }
    void mnuPopRefresh_Click() { mnuViewRefresh_Click(); }
    void mnuPopRRefresh_Click() { mnuViewRefresh_Click(); }

private:
    void dispatch(const TreeNode& node);
    void unsupportedNode();

    DbSession& m_session;
    BrowserView& m_view;
    ProgressDisplay& m_progress;
    CommandStateTarget& m_commands;
    std::optional<TreeNode> m_lastNode;
    int ShowConf = 1;
    bool m_configChecked[2] = {false, false};
};
