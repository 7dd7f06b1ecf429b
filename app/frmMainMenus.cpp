#include "frmMain.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <functional>

namespace {

enum class Kind { Top, Popup, Sub, Item, Toggle, Mode, Separator };
using Plain = void (frmMain::*)();
using Indexed = void (frmMain::*)(int);

struct Entry
{
    Kind kind;
    const char* parent;
    const char* name;
    const char* caption = nullptr;
    const char* shortcut = nullptr;
    Plain plain = nullptr;
    Indexed indexed = nullptr;
    int index = -1;
};

Entry top(const char* name, const char* caption) { return {Kind::Top, "", name, caption}; }
Entry popup(const char* name, const char* caption) { return {Kind::Popup, "", name, caption}; }
Entry sub(const char* parent, const char* name, const char* caption) { return {Kind::Sub, parent, name, caption}; }
Entry bar(const char* parent, const char* name) { return {Kind::Separator, parent, name}; }
Entry item(const char* parent, const char* name, const char* caption, Plain handler, const char* shortcut = nullptr)
{
    return {Kind::Item, parent, name, caption, shortcut, handler};
}
Entry indexed(const char* parent, const char* name, int index, const char* caption, Indexed handler,
              const char* shortcut = nullptr, Kind kind = Kind::Item)
{
    return {kind, parent, name, caption, shortcut, nullptr, handler, index};
}
Entry toggle(const char* parent, const char* name, const char* caption, Plain handler)
{
    return {Kind::Toggle, parent, name, caption, nullptr, handler};
}

// The maker's two offices, as the e-mail items name them.
#define FIRST_OFFICE "Head Office"
#define SECOND_OFFICE "Branch Office"

const std::vector<Entry>& menuTable()
{
    using M = frmMain;
    static const std::vector<Entry> table = {
        top("mnuFile", "&File"),
        item("mnuFile", "mnuSelectDatabase", "&Select Database", &M::mnuSelectDatabase_Click),
        item("mnuFile", "mnuNewDatabase", "Create a &New Database", &M::mnuNewDatabase_Click),
        item("mnuFile", "mnuCloseDatabase", "&Close Database", &M::mnuCloseDatabase_Click),
        bar("mnuFile", "mnuFileBar3"),
        item("mnuFile", "mnuImport", "&Import", &M::mnuImport_Click, "Ctrl+I"),
        item("mnuFile", "mnuQuickImport", "&Quick Import", &M::mnuQuickImport_Click, "F12"),
        item("mnuFile", "mnuExport", "&Export", &M::mnuExport_Click, "Ctrl+E"),
        bar("mnuFile", "mnuFileBar5"),
        sub("mnuFile", "mnuPreferences", "&Preferences"),
        item("mnuPreferences", "mnuViewOptions", "&Options", &M::mnuViewOptions_Click, "Ctrl+P"),
        item("mnuPreferences", "mnuUsers", "Admin Users", &M::mnuUsers_Click, "Ctrl+A"),
        sub("mnuFile", "mnuMBackup", "Backup"),
        item("mnuMBackup", "mnuBackup", "Backup Database", &M::mnuBackup_Click, "Ctrl+B"),
        item("mnuMBackup", "mnuRestore", "Restore Database", &M::mnuRestore_Click, "Ctrl+R"),
        bar("mnuFile", "mnuFileBar5a"),
        item("mnuFile", "mnuFileClose", "E&xit", &M::mnuFileClose_Click, "Ctrl+X"),

        top("mnuEdit", "&Edit"),
        item("mnuEdit", "mnuCopy", "Copy", &M::mnuCopy_Click, "Ctrl+C"),
        item("mnuEdit", "mnuFileDelete", "Delete", &M::mnuFileDelete_Click, "Del"),
        item("mnuEdit", "mnuFileRemoveComp", "Remove Completely", &M::mnuFileRemoveComp_Click, "Shift+Del"),
        bar("mnuEdit", "mnuEditBar2aa"),
        item("mnuEdit", "mnuProperties", "Properties", &M::mnuProperties_Click, "F11"),

        top("mnuView", "&View"),
        sub("mnuView", "mnuTools", "&Tools"),
        item("mnuTools", "mnuPing", "Ping All (TCP/IP Only)", &M::mnuPing_Click),
        bar("mnuTools", "mnuSplitToolsSub"),
        item("mnuTools", "mnuCommit", "Update Original Configurations", &M::mnuCommit_Click),
        bar("mnuView", "mnuSplitTools"),
        toggle("mnuView", "mnuViewToolbar", "&Toolbar", &M::mnuViewToolbar_Click),
        toggle("mnuView", "mnuViewStatusBar", "Status &Bar", &M::mnuViewStatusBar_Click),
        toggle("mnuView", "mnuProgress", "&Progress Bar", &M::mnuProgress_Click),
        bar("mnuView", "mnuViewBar2"),
        indexed("mnuView", "mnuListViewMode", 0, "Lar&ge Icons", &M::mnuListViewMode_Click, "F6", Kind::Mode),
        indexed("mnuView", "mnuListViewMode", 1, "S&mall Icons", &M::mnuListViewMode_Click, "F7", Kind::Mode),
        indexed("mnuView", "mnuListViewMode", 2, "&List", &M::mnuListViewMode_Click, "F8", Kind::Mode),
        indexed("mnuView", "mnuListViewMode", 3, "&Details", &M::mnuListViewMode_Click, "F9", Kind::Mode),
        bar("mnuView", "mnuViewBar3"),
        toggle("mnuView", "mnuViewLineUpIcons", "Li&ne Up Icons", &M::mnuViewLineUpIcons_Click),
        bar("mnuView", "mnuViewBar4a"),
        sub("mnuView", "mnuShow", "&Show"),
        indexed("mnuShow", "mnuConfig", 0, "Original Configuration", &M::mnuConfig_Click, "Ctrl+O"),
        indexed("mnuShow", "mnuConfig", 1, "Current Configuration", &M::mnuConfig_Click, "Ctrl+U"),
        bar("mnuView", "mnuViewBar4"),
        item("mnuView", "mnuViewRefresh", "&Refresh", &M::mnuViewRefresh_Click, "F5"),

        top("MNUReport", "&Report"),
        sub("MNUReport", "mnuRepUser", "User Reports"),
        item("mnuRepUser", "mnuRepBasicUser", "Basic User Info", &M::mnuRepBasicUser_Click),
        item("mnuRepUser", "mnuRepUserDetailed", "Detailed User Info", &M::mnuRepUserDetailed_Click),
        item("mnuRepUser", "mnuRepUserLogon", "User Logon", &M::mnuRepUserLogon_Click),
        item("mnuRepUser", "mnuRepUserPCConfig", "User PC Configuration", &M::mnuRepUserPCConfig_Click),
        sub("MNUReport", "mnuRepHardware", "Hardware Reports"),
        item("mnuRepHardware", "mnuRepRAM", "Random Access Memory (RAM)", &M::mnuRepRAM_Click),
        item("mnuRepHardware", "mnuRepFixedDrive", "Fixed Drive", &M::mnuRepFixedDrive_Click),
        item("mnuRepHardware", "mnuRepCPU", "Central Processing Unit (CPU)", &M::mnuRepCPU_Click),
        sub("MNUReport", "mnuRepSoftware", "Software Reports"),
        item("mnuRepSoftware", "mnuRepOffice", "Microsoft Office", &M::mnuRepOffice_Click),
        item("mnuRepSoftware", "mnuRepOS", "Operating System", &M::mnuRepOS_Click),
        item("mnuRepSoftware", "mnuRepUninstall", "Installed Software", &M::mnuRepUninstall_Click),
        item("mnuRepSoftware", "mnuRepODBC", "ODBC Drivers", &M::mnuRepODBC_Click),
        sub("MNUReport", "mnuRepFault", "Fault Reports"),
        item("mnuRepFault", "mnuRepDeviceConf", "Device Conflicts", &M::mnuRepDeviceConf_Click),
        item("mnuRepFault", "mnuCompare", "Comparison (all)", &M::mnuCompare_Click),
        item("mnuRepFault", "mnuCompareMis", "Comparison (mismatches)", &M::mnuCompareMis_Click),
        sub("MNUReport", "mnuRepStats", "Chart Reports"),
        item("mnuRepStats", "mnuRepUserAgainsOS", "Proportional OS Graph", &M::mnuRepUserAgainsOS_Click),
        sub("MNUReport", "mnuRepNetwork", "Network Reports"),
        item("mnuRepNetwork", "mnuRepNetPrinters", "Mapped Printers", &M::mnuRepNetPrinters_Click),
        item("mnuRepNetwork", "mnuRepNetDrives", "Mapped Drives", &M::mnuRepNetDrives_Click),
        item("mnuRepNetwork", "mnuRepNetProtocol", "Network Protocol", &M::mnuRepNetProtocol_Click),
        bar("MNUReport", "mnuSplit10"),
        item("MNUReport", "mnuCustomReport", "Custom Reports", &M::mnuCustomReport_Click),

        top("mnuHelp", "&Help"),
        item("mnuHelp", "mnuHelpContents", "&Contents", &M::mnuHelpContents_Click),
        item("mnuHelp", "mnuHelpSearch", "&Search For Help On...", &M::mnuHelpSearch_Click),
        bar("mnuHelp", "mnuHelpBar1"),
        sub("mnuHelp", "mnuOzuWebMenu", "Harvoline on the web"),
        indexed("mnuOzuWebMenu", "mnuOzuWeb", 0, "Harvoline Home Page", &M::mnuOzuWeb_Click),
        bar("mnuOzuWebMenu", "mnuSplitHelp2"),
        indexed("mnuOzuWebMenu", "mnuOzuEmail", 0, "Email Harvoline Sales (" FIRST_OFFICE ")", &M::mnuOzuEmail_Click),
        indexed("mnuOzuWebMenu", "mnuOzuEmail", 1, "Email Harvoline Support (" FIRST_OFFICE ")", &M::mnuOzuEmail_Click),
        indexed("mnuOzuWebMenu", "mnuOzuEmail", 2, "Email Harvoline Sales (" SECOND_OFFICE ")", &M::mnuOzuEmail_Click),
        indexed("mnuOzuWebMenu", "mnuOzuEmail", 3, "Email Harvoline Support (" SECOND_OFFICE ")",
                &M::mnuOzuEmail_Click),
        bar("mnuHelp", "mnuSplitHelp1"),
        item("mnuHelp", "mnuHelpAbout", "&About Vand Pro Admin...", &M::mnuHelpAbout_Click),

        popup("mnuPopup", "Popup"),
        indexed("mnuPopup", "mnuPopPersonal", 0, "Mark to Retrieve Personal Info", &M::mnuPopPersonal_Click),
        indexed("mnuPopup", "mnuPopPersonal", 1, "UnMark to Retrieve Personal Info", &M::mnuPopPersonal_Click),
        bar("mnuPopup", "mnuFileBarPop1a"),
        item("mnuPopup", "mnuPopFullExport", "Full Export", &M::mnuPopFullExport_Click),
        item("mnuPopup", "mnuPopTxtlExport", "Export To Text", &M::mnuPopTxtlExport_Click),
        bar("mnuPopup", "mnuFileBarPop1"),
        item("mnuPopup", "mnuPopRefresh", "Refresh", &M::mnuPopRefresh_Click),
        sub("mnuPopup", "mnuPopShow", "Show"),
        indexed("mnuPopShow", "mnuPopConfig", 0, "Original Configuration", &M::mnuPopConfig_Click),
        indexed("mnuPopShow", "mnuPopConfig", 1, "Current Configuration", &M::mnuPopConfig_Click),
        bar("mnuPopup", "mnuFileBarPop2"),
        item("mnuPopup", "mnuPopCopy", "Copy", &M::mnuPopCopy_Click),
        item("mnuPopup", "mnuPopDelete", "Delete", &M::mnuPopDelete_Click),
        bar("mnuPopup", "mnuFileBarPop3"),
        item("mnuPopup", "mnuRemove", "Remove Completely", &M::mnuRemove_Click),
        bar("mnuPopup", "mnuFileBarPop4"),
        item("mnuPopup", "mnuPopProperties", "Properties", &M::mnuPopProperties_Click),

        popup("mnuPopupR", "PopupR"),
        item("mnuPopupR", "mnuPingPrivate", "Ping", &M::mnuPingPrivate_Click),
        bar("mnuPopupR", "mnuPingMarker"),
        item("mnuPopupR", "mnuPopRPersonal", "Mark to Retrieve Personal Info", &M::mnuPopRPersonal_Click),
        item("mnuPopupR", "mnuPopRUnPersonal", "UnMark to Retrieve Personal Info", &M::mnuPopRUnPersonal_Click),
        bar("mnuPopupR", "mnuPopRMarkers1"),
        item("mnuPopupR", "mnuPopRImport", "Import", &M::mnuPopRImport_Click),
        item("mnuPopupR", "mnuPopRExport", "Export", &M::mnuPopRExport_Click),
        bar("mnuPopupR", "mnuPopRMarkers1a"),
        item("mnuPopupR", "mnuPopRRefresh", "Refresh", &M::mnuPopRRefresh_Click),
        sub("mnuPopupR", "mnuPopRShow", "Show"),
        indexed("mnuPopRShow", "mnuPopRConfig", 0, "Original Configuration", &M::mnuPopRConfig_Click),
        indexed("mnuPopRShow", "mnuPopRConfig", 1, "Current Configuration", &M::mnuPopRConfig_Click),
        bar("mnuPopupR", "mnuFileBarPopR1"),
        item("mnuPopupR", "mnuPopRCopy", "Copy", &M::mnuPopRCopy_Click),
        item("mnuPopupR", "mnuPopRDelete", "Delete", &M::mnuPopRDelete_Click),
        bar("mnuPopupR", "mnuFileBarPopR2"),
        item("mnuPopupR", "mnuPopRRemove", "Remove Completely", &M::mnuPopRRemove_Click),
    };
    return table;
}

struct Button
{
    const char* key; // nullptr: a separator
    const char* tip;
    int image; // 1-based into the toolbar pictures
    int group; // buttons of one group release each other; 0 none
};

const std::vector<Button>& buttonTable()
{
    static const std::vector<Button> table = {
        {nullptr, nullptr, 0, 0},
        {"Copy", "Copy (Ctrl-C)", 1, 0},
        {"Delete", "Delete (Del)", 2, 0},
        {nullptr, nullptr, 0, 0},
        {"ViewLarge", "Large Icon View (F6)", 3, 1},
        {"ViewSmall", "Small Icon View (F7)", 4, 1},
        {"ViewList", "List View (F8)", 5, 1},
        {"ViewDetails", "Details View (F9)", 6, 1},
        {nullptr, nullptr, 0, 0},
        {"Import", "Quick Import (F12)", 7, 0},
        {nullptr, nullptr, 0, 0},
        {"ConfID0", "Show Original Configuration (Ctrl-O)", 8, 2},
        {"ConfID1", "Show Current Configuration (Ctrl-U)", 9, 2},
        {nullptr, nullptr, 0, 0},
        {"Props", "Properties (F11)", 10, 0},
    };
    return table;
}

} // namespace

void frmMain::buildMenus()
{
    QHash<QString, QMenu*> menus;
    QActionGroup* modes = new QActionGroup(this);
    for (const Entry& entry : menuTable()) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        QMenu* parentMenu = menus.value(QString::fromLatin1(entry.parent));
        QAction* parentAction = parentMenu ? parentMenu->menuAction() : nullptr;
        if (entry.kind == Kind::Top || entry.kind == Kind::Popup || entry.kind == Kind::Sub) {
            QMenu* menu = entry.kind == Kind::Top   ? menuBar()->addMenu(caption)
                          : entry.kind == Kind::Sub ? parentMenu->addMenu(caption)
                                                    : new QMenu(caption, this);
            menu->setObjectName(name);
            menus.insert(name, menu);
            if (entry.kind == Kind::Popup)
                m_popups.insert(name, menu);
            registerItem(name, -1, menu->menuAction(), parentAction);
            continue;
        }
        QAction* action = entry.kind == Kind::Separator ? parentMenu->addSeparator() : parentMenu->addAction(caption);
        registerItem(name, entry.index, action, parentAction);
        if (entry.kind == Kind::Separator)
            continue;
        if (entry.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        action->setCheckable(entry.kind == Kind::Toggle || entry.kind == Kind::Mode);
        if (entry.kind == Kind::Toggle)
            action->setChecked(true);
        if (entry.kind == Kind::Mode)
            action->setActionGroup(modes);
        connect(action, &QAction::triggered, this, [this, entry, action] {
            // A toggle's handler flips the check itself, as when the load runs it.
            if (entry.kind == Kind::Toggle)
                action->setChecked(!action->isChecked());
            if (entry.plain)
                (this->*entry.plain)();
            else
                (this->*entry.indexed)(entry.index);
        });
    }
}

void frmMain::buildToolBar()
{
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    QHash<int, QActionGroup*> groups;
    for (const Button& button : buttonTable()) {
        if (!button.key) {
            m_buttons << m_toolBar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(button.key);
        QAction* action = m_toolBar->addAction(m_toolIcons.value(button.image - 1), QString());
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(button.tip));
        if (button.group) {
            QActionGroup*& group = groups[button.group];
            if (!group)
                group = new QActionGroup(this);
            action->setCheckable(true);
            action->setActionGroup(group);
        }
        connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        m_buttons << action;
    }
}

void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    static const QHash<QString, std::function<void(frmMain*)>> dispatch = {
        {QStringLiteral("Copy"), &frmMain::mnuCopy_Click},
        {QStringLiteral("Delete"), &frmMain::mnuFileDelete_Click},
        {QStringLiteral("ViewLarge"), [](frmMain* w) { w->mnuListViewMode_Click(0); }},
        {QStringLiteral("ViewSmall"), [](frmMain* w) { w->mnuListViewMode_Click(1); }},
        {QStringLiteral("ViewList"), [](frmMain* w) { w->mnuListViewMode_Click(2); }},
        {QStringLiteral("ViewDetails"), [](frmMain* w) { w->mnuListViewMode_Click(3); }},
        {QStringLiteral("Import"), &frmMain::mnuQuickImport_Click},
        {QStringLiteral("ConfID0"), [](frmMain* w) { w->mnuConfig_Click(0); }},
        {QStringLiteral("ConfID1"), [](frmMain* w) { w->mnuConfig_Click(1); }},
        {QStringLiteral("Props"), &frmMain::mnuProperties_Click},
    };
    const auto handler = dispatch.find(key);
    if (handler != dispatch.end())
        handler.value()(this);
}
