#pragma once

#include "BrowserView.h"
#include "CategoryViews.h"
#include "CommandStates.h"
#include "ConsoleSettings.h"
#include "DbSessionView.h"
#include "ImageList.h"
#include "ProgressDisplay.h"
#include "TreeNode.h"
#include "Workspace.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AdminCommands;
class DbSession;
class ImportCommands;
class ListCommands;
class ListView;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class ReportCommands;
class ToolCommands;
class TreeNavigation;
class TreeView;

// The console's main window: menus, context menus, toolbar, tree and list around a splitter,
// progress and status bars. It keeps only its own handlers; every other command lives in the
// command object of its subsystem, to which the menu table binds the item.
class frmMain : public QMainWindow,
                public ProgressDisplay,
                public CommandStateTarget,
                public DbSessionView,
                public BrowserView
{
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's steps: load reads the settings and opens the database; unload (run by closing)
    // closes the other windows and saves the settings.
    void Form_Load();
    void Form_Paint();
    void Form_Resize();
    void Form_Unload();
    // Runs the open sequence while the session's FirstActivate is set.
    virtual void Form_Activate();

    void SizeControls(double x);
    double splitterLeft() const { return m_splitterLeft; }

    QProgressBar* pgbLoaded() const { return m_progress; }
    QToolBar* tbToolBar() const { return m_toolBar; }
    const ImageList& imlTree() const { return m_treeImages; }
    // The context menus `mnuPopup` and `mnuPopupR`, opened as pop-ups only.
    QMenu* popupMenu(const QString& name) const;

    // Menu items, sub menus and context-menu items by name (and index for the control arrays).
    // A disabled menu disables every item below it, shortcuts included; each item keeps its own state
    // for when its menu is enabled again.
    QAction* menuItem(const QString& name, int index = -1) const;
    void setMenuEnabled(const QString& name, bool enabled, int index = -1);
    bool isMenuEnabled(const QString& name, int index = -1) const;
    void setMenuVisible(const QString& name, bool visible, int index = -1);
    // Toolbar buttons by index (1 to 15, separators included) or by key.
    QAction* toolButton(int index) const;
    QAction* toolButton(const QString& key) const;
    // Every item name the command tables may use: menu items as "name" or "name(index)", toolbar
    // buttons as "tbToolBar:key".
    QStringList commandNames() const;

    bool SplitterMoving = false;

    // The objects that own the commands, as the menu table binds them.
    frmMain& window() { return *this; }
    ConsoleSettings& settings() { return m_settings; }
    DbSession& session() const { return *m_session; }
    TreeNavigation& navigation() const { return *m_navigation; }
    CategoryViews& views() const { return *m_views; }
    ListCommands& listCommands() const { return *m_listCommands; }
    ImportCommands& importCommands() const { return *m_importCommands; }
    ToolCommands& toolCommands() const { return *m_toolCommands; }
    ReportCommands& reportCommands() const { return *m_reportCommands; }
    AdminCommands& adminCommands() const { return *m_adminCommands; }
    Workspace& workspace() { return m_workspace; }

    // ProgressDisplay
    void setStatusText(const QString& text) override;
    QString statusText() const override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;

    // CommandStateTarget: "mnuExport", "mnuPopPersonal(0)", "tbToolBar:Import".
    void setCommandEnabled(const QString& item, bool enabled) override;
    void setCommandChecked(const QString& item, bool checked) override;

    // DbSessionView
    void OpenQelDatabase() override;
    void clearTreeAndList() override;
    void mnuConfig_Click(int Index) override;
    int16_t showConf() const override;

    // BrowserView
    TreeView* tvTreeView() const override { return m_tree; }
    ListView* lvListView() const override { return m_list; }
    const TreeNode* selectedNode() const override;
    void setTreeNodes(std::vector<TreeNode> nodes) override;
    void clearListItems() override;
    void clearList() override;
    void showTreePopupMenu() override;
    void showListPopupMenu(bool pingVisible, bool pingEnabled) override;
    const std::vector<TreeNode>& treeNodes() const override { return m_nodes; }
    void selectTreeNode(int index) override;
    void FlagPopup(bool Setting, bool rMenu) override;
    // The category views fill lvListView.
    void DisplayUsers() override { m_views->DisplayUsers(); }
    void Get_Main(const QString& sComputerName, int iConfID) override { m_views->Get_Main(sComputerName, iConfID); }
    void Get_All(const QString& code, int iConfID) override { m_views->Get_All(code, iConfID); }
    void Get_One(const QString& code, const QString& sComputerName, int iConfID) override
    {
        m_views->Get_One(code, sComputerName, iConfID);
    }

    // Toolbar dispatch by the button's key, to the handler of a menu item.
    void tbToolBar_ButtonClick(const QString& key);
    // Runs the handler the menu table binds to `item` ("mnuCopy", "mnuConfig(1)").
    void runCommand(const QString& item);

    // This window's own commands.
    void mnuProgress_Click();
    void mnuViewStatusBar_Click();
    void mnuViewToolbar_Click();
    void mnuViewLineUpIcons_Click();
    void mnuListViewMode_Click(int Index);
    void mnuFileClose_Click();

protected:
    // Closes the shared recordset and the connection at unload.
    void closeDatabase();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }
    // Called with the item's name before each command runs.
    virtual void commandRun(const QString& /*item*/) {}

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildImages();
    void registerItem(const QString& name, int index, QAction* action, QAction* parent);
    void applyEnabled(QAction* action);
    void toggleBar(const QString& item, QWidget* bar, Setting setting);
    void unloadOtherWindows();
    void updateClock();
    const TreeNode* nodeAt(int index) const;
    QRect keptOnScreen(const QRect& placement) const;

    struct ItemState
    {
        QAction* parent = nullptr;
        QList<QAction*> children;
        bool ownEnabled = true;
    };

    TreeView* m_tree;
    ListView* m_list;
    QProgressBar* m_progress;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_grip;
    QWidget* m_dragBar;
    QLabel* m_statusPanel = nullptr;
    QLabel* m_datePanel = nullptr;
    QLabel* m_timePanel = nullptr;
    ImageList m_treeImages;
    QList<QIcon> m_toolIcons;
    QHash<QString, QAction*> m_items;
    QHash<QAction*, ItemState> m_states;
    QHash<QString, QMenu*> m_popups;
    QHash<QString, std::function<void(frmMain&)>> m_commands;
    QList<QAction*> m_buttons;
    ConsoleSettings m_settings;
    std::unique_ptr<DbSession> m_session;
    std::unique_ptr<CategoryViews> m_views;
    std::unique_ptr<TreeNavigation> m_navigation;
    Workspace m_workspace;
    std::unique_ptr<ListCommands> m_listCommands;
    std::unique_ptr<ImportCommands> m_importCommands;
    std::unique_ptr<ToolCommands> m_toolCommands;
    std::unique_ptr<ReportCommands> m_reportCommands;
    std::unique_ptr<AdminCommands> m_adminCommands;
    // The nodes of tvTreeView; the control keys each node by its position here.
    std::vector<TreeNode> m_nodes;
    // Since pgbLoaded last painted a moved value.
    QElapsedTimer m_progressPainted;
    double m_splitterLeft = 2500;
    bool m_unloaded = false;
};
