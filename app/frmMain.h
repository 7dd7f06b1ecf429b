#pragma once

#include "BrowserView.h"
#include "CategoryViews.h"
#include "DatabaseFileChooser.h"
#include "DbSessionView.h"
#include "ImageList.h"
#include "MainFrame.h"
#include "ProgressDisplay.h"
#include "TreeNode.h"

#include <QHash>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <vector>

class DbSession;
class ListView;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class TreeNavigation;
class TreeView;

// The console's main window: menus, context menus, toolbar, tree and list around a splitter,
// progress and status bars. Handlers whose work lives in other folders are thin members that those
// folders fill in.
class frmMain : public QMainWindow,
                public MainFrame,
                public BrowserView,
                public DbSessionView,
                public DatabaseFileChooser,
                public ProgressDisplay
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

    // Controls other folders work on.
    QWidget* frameWindow() override { return this; }
    void setStatusText(const QString& text) override;
    QString statusText() const override;
    QProgressBar* pgbLoaded() const override { return m_progress; }
    TreeView* tvTreeView() const override { return m_tree; }
    ListView* lvListView() const override { return m_list; }
    int16_t showConf() const override;
    QToolBar* tbToolBar() const { return m_toolBar; }
    const ImageList& imlTree() const { return m_treeImages; }
    // The context menus `mnuPopup` and `mnuPopupR`, opened as pop-ups only.
    QMenu* popupMenu(const QString& name) const;

    // Menu items, sub menus and context-menu items by name (and index for the control arrays).
    // A disabled menu disables every item below it, shortcuts included; each item keeps its own state
    // for when its menu is enabled again.
    QAction* menuItem(const QString& name, int index = -1) const;
    void setMenuEnabled(const QString& name, bool enabled, int index = -1) override;
    bool isMenuEnabled(const QString& name, int index = -1) const;
    void setMenuVisible(const QString& name, bool visible, int index = -1);
    // Toolbar buttons by index (1 to 15, separators included) or by key.
    QAction* toolButton(int index) const;
    QAction* toolButton(const QString& key) const;
    void setButtonEnabled(const QString& key, bool enabled) override;

    bool SplitterMoving = false;

    // The open database and the navigation in its tree.
    DbSession& session() const { return *m_session; }
    TreeNavigation& navigation() const { return *m_navigation; }
    // The node the tree's selection stands for; nullptr when no node is selected.
    const TreeNode* selectedNode() const;

    // Menu items and toolbar buttons named as the command tables name them: "mnuExport",
    // "mnuPopPersonal(0)", "tbToolBar:Import".
    void setCommandEnabled(const QString& item, bool enabled) override;
    void setCommandChecked(const QString& item, bool checked) override;

    // What the tree and the database session need of the window.
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void setTreeNodes(const std::vector<TreeNode>& nodes) override;
    void clearListItems() override;
    void clearList() override;
    void clearTreeAndList() override;
    void showTreePopupMenu() override;
    void OpenQelDatabase() override;
    QString ShowOpen(const QString& filter, const QString& title, const QString& defaultExtension,
                     const QString& initialDir) override;

    // The category views fill lvListView.
    void DisplayUsers() override { m_views->DisplayUsers(); }
    void Get_Main(const QString& sComputerName, int iConfID) override { m_views->Get_Main(sComputerName, iConfID); }
    void Get_All(const QString& code, int iConfID) override { m_views->Get_All(code, iConfID); }
    void Get_One(const QString& code, const QString& sComputerName, int iConfID) override
    {
        m_views->Get_One(code, sComputerName, iConfID);
    }
    CategoryViews& views() const { return *m_views; }

    // Toolbar dispatch by the button's key.
    void tbToolBar_ButtonClick(const QString& key);

    // This window's own commands.
    virtual void mnuProgress_Click();
    virtual void mnuViewStatusBar_Click();
    virtual void mnuViewToolbar_Click();
    virtual void mnuViewLineUpIcons_Click();
    virtual void mnuListViewMode_Click(int Index);
    virtual void mnuFileClose_Click();
    virtual void mnuHelpAbout_Click() {}
    virtual void mnuUsers_Click() {}
    virtual void mnuViewOptions_Click() {}

    // Database and import commands.
    virtual void mnuSelectDatabase_Click();
    virtual void mnuNewDatabase_Click();
    virtual void mnuCloseDatabase_Click();
    virtual void mnuImport_Click() {}
    virtual void mnuQuickImport_Click() {}
    virtual void mnuPopRImport_Click() {}

    // Tools: copy, export, delete, backup, markers, ping.
    virtual void mnuCopy_Click() {}
    virtual void mnuExport_Click() {}
    virtual void mnuFileDelete_Click() {}
    virtual void mnuFileRemoveComp_Click() {}
    virtual void mnuPopPersonal_Click(int /*Index*/) {}
    virtual void mnuCommit_Click() {}
    virtual void mnuBackup_Click() {}
    virtual void mnuRestore_Click() {}
    virtual void mnuPing_Click() {}
    virtual void mnuPingPrivate_Click() {}
    virtual void mnuPopFullExport_Click() {}
    virtual void mnuPopTxtlExport_Click() {}

    // Browser: tree, configurations, list context menu, properties.
    virtual void mnuViewRefresh_Click();
    void mnuConfig_Click(int Index) override;
    virtual void mnuPopConfig_Click(int Index);
    virtual void mnuPopRConfig_Click(int Index);
    virtual void mnuProperties_Click() {}
    virtual void mnuPopRefresh_Click();
    virtual void mnuPopCopy_Click() {}
    virtual void mnuPopDelete_Click() {}
    virtual void mnuRemove_Click() {}
    virtual void mnuPopProperties_Click() {}
    virtual void mnuPopRPersonal_Click() {}
    virtual void mnuPopRUnPersonal_Click() {}
    virtual void mnuPopRExport_Click() {}
    virtual void mnuPopRRefresh_Click();
    virtual void mnuPopRCopy_Click() {}
    virtual void mnuPopRDelete_Click() {}
    virtual void mnuPopRRemove_Click() {}

    // Reports.
    virtual void mnuRepBasicUser_Click() {}
    virtual void mnuRepUserDetailed_Click() {}
    virtual void mnuRepUserLogon_Click() {}
    virtual void mnuRepUserPCConfig_Click() {}
    virtual void mnuRepRAM_Click() {}
    virtual void mnuRepFixedDrive_Click() {}
    virtual void mnuRepCPU_Click() {}
    virtual void mnuRepOffice_Click() {}
    virtual void mnuRepOS_Click() {}
    virtual void mnuRepUninstall_Click() {}
    virtual void mnuRepODBC_Click() {}
    virtual void mnuRepDeviceConf_Click() {}
    virtual void mnuCompare_Click() {}
    virtual void mnuCompareMis_Click() {}
    virtual void mnuRepUserAgainsOS_Click() {}
    virtual void mnuRepNetPrinters_Click() {}
    virtual void mnuRepNetDrives_Click() {}
    virtual void mnuRepNetProtocol_Click() {}
    virtual void mnuCustomReport_Click() {}

    // Help and the maker's links.
    virtual void mnuHelpContents_Click() {}
    virtual void mnuHelpSearch_Click() {}
    virtual void mnuOzuWeb_Click(int /*Index*/) {}
    virtual void mnuOzuEmail_Click(int /*Index*/) {}

protected:
    // Closes the shared recordset and the connection at unload.
    void closeDatabase();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildImages();
    void registerItem(const QString& name, int index, QAction* action, QAction* parent);
    void applyEnabled(QAction* action);
    void toggleBar(const QString& item, QWidget* bar, const QString& setting);
    void unloadOtherWindows();
    void updateClock();
    const TreeNode* nodeAt(const QString& controlKey) const;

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
    QList<QAction*> m_buttons;
    std::unique_ptr<DbSession> m_session;
    std::unique_ptr<TreeNavigation> m_navigation;
    std::unique_ptr<CategoryViews> m_views;
    // The nodes of tvTreeView; the control keys each node by its position here.
    std::vector<TreeNode> m_nodes;
    double m_splitterLeft = 2500;
    bool m_unloaded = false;
};
