/*
 * Holds the shared test doubles and fixture for the browser tests. RecordingMainWindow stands in
 * for the main window behind four interfaces (browser, session view, progress display and command
 * state target) and records every call in lists and maps that tests compare. BrowserTest connects
 * one real DbSession and one real TreeNavigation to that recorder, creates a database file in a
 * test folder and fixes the clock. Members are built in declaration order, so the folder and the
 * recorder exist before the session and navigation that take them.
 */
#pragma once

#include "AppError.h"
#include "BrowserView.h"
#include "Clock.h"
#include "DbSession.h"
#include "DbSessionView.h"
#include "FlagPopup.h"
#include "ProgressDisplay.h"
#include "ScriptedUi.h"
#include "TestFolder.h"
#include "TreeNavigation.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

// The main window as the tree and its navigation see it: records every call.
class RecordingMainWindow : public BrowserView, public DbSessionView, public ProgressDisplay, public CommandStateTarget
{
public:
    // Returns the last status set, or an empty string before any was set.
    QString statusText() const override { return statuses.isEmpty() ? QString() : statuses.last(); }
    // Reports no tree, list or selected node, so code that needs real widgets must be tested on
    // them directly.
    TreeView* tvTreeView() const override { return nullptr; }
    ListView* lvListView() const override { return nullptr; }
    const TreeNode* selectedNode() const override { return nullptr; }
    // Only the latest state per item is kept; the order of calls is not recorded here.
    void setCommandEnabled(const QString& item, bool enabled) override { states[item] = enabled; }
    void setStatusText(const QString& text) override { statuses << text; }
    void setProgressMaximum(int maximum) override { progress << QStringLiteral("max %1").arg(maximum); }
    void setProgressValue(int value) override { progress << QString::number(value); }
    void setTreeNodes(std::vector<TreeNode> newNodes) override
    {
        nodes = std::move(newNodes);
        ++treeBuilds;
    }
    void clearListItems() override { calls << "clearListItems"; }
    void clearList() override { calls << "clearList"; }
    void showTreePopupMenu() override { calls << "mnuPopup"; }
    void showListPopupMenu(bool, bool) override { calls << "mnuPopupR"; }
    const std::vector<TreeNode>& treeNodes() const override { return nodes; }
    void selectTreeNode(int index) override { calls << QStringLiteral("selectTreeNode(%1)").arg(index); }
    // checks keeps the latest checked state per item, and checkOrder keeps every call in order for
    // tests of sequence.
    void setCommandChecked(const QString& item, bool checked) override
    {
        checks[item] = checked;
        checkOrder << item;
    }
    // Records the call, then still applies the real popup flag logic, so states and checks show
    // its effect.
    void FlagPopup(bool setting, bool rMenu) override
    {
        calls << QStringLiteral("FlagPopup(%1,%2)").arg(int(setting)).arg(int(rMenu));
        applyFlagPopup(*this, setting, rMenu);
    }
    void DisplayUsers() override { calls << "DisplayUsers"; }
    void Get_Main(const QString& name, int conf) override
    {
        calls << QStringLiteral("Get_Main(%1,%2)").arg(name).arg(conf);
    }
    // Records the call under the name the dispatcher uses: for code "CPU" and configuration 1 the
    // entry is "Get_CPU_All(1)".
    void Get_All(const QString& code, int conf) override
    {
        calls << QStringLiteral("%1(%2)").arg(viewProcedureName(code, true)).arg(conf);
        // The call is recorded before the throw, so a failing view still shows up in calls.
        if (failingView == code)
            throw AppError(3021, "Either BOF or EOF is True.");
    }
    void Get_One(const QString& code, const QString& name, int conf) override
    {
        calls << QStringLiteral("%1(%2,%3)").arg(viewProcedureName(code, false), name).arg(conf);
    }

    // DbSessionView
    void OpenQelDatabase() override {}
    void clearTreeAndList() override {}
    void mnuConfig_Click(int) override {}
    // Always reports configuration 1, whatever a test selected.
    int16_t showConf() const override { return 1; }

    QStringList calls, statuses, progress, checkOrder;
    QMap<QString, bool> states, checks;
    std::vector<TreeNode> nodes;
    int treeBuilds = 0;
    // Empty means no view throws.
    QString failingView;
};

// An open inventory database with the given Net rows (name, logon date), on a fixed clock.
class BrowserTest : public ::testing::Test
{
protected:
    // The clock is fixed, so logon ages computed from it do not depend on when the tests run.
    void SetUp() override
    {
        ui.clear();
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    }
    // Undoes the fixed clock with an invalid QDateTime after each test.
    void TearDown() override { Clock::setFixed(QDateTime()); }

    // Net rows go in through a separate Database handle, which the inner block closes before
    // CheckDatabase opens the file through the session.
    void openWith(const QList<QPair<QString, QVariant>>& computers)
    {
        {
            Database db;
            session.selectDatabase(folder.createDatabase(db));
            for (const auto& [name, logonDate] : computers)
                db.execute("INSERT INTO Net (COMPUTERNAME, \"Logon Date\") VALUES (?, ?)", {name, logonDate});
        }
        ASSERT_TRUE(session.CheckDatabase(session.databasePath()));
    }

    // occurrence skips that many earlier nodes with the same key. A key that is not found throws,
    // so the test fails and names the key.
    const TreeNode& node(const QString& key, int occurrence = 0) const
    {
        for (const TreeNode& n : window.nodes)
            if (n.key() == key && occurrence-- == 0)
                return n;
        throw std::runtime_error("no node " + key.toStdString());
    }
    // parent is an index into nodes; at() throws when it is out of range.
    QString parentOf(const QString& key) const { return window.nodes.at(size_t(node(key).parent)).key(); }

    ScriptedUi& ui = ScriptedUi::instance();
    TestFolder folder;
    RecordingMainWindow window;
    // Declared after folder and window, which it takes at construction.
    DbSession session{window, window, window, nullptr, folder.path()};
    TreeNavigation navigation{session, window, window, window};
};
