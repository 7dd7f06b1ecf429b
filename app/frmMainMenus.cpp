#include "frmMain.h"

#include "AdminCommands.h"
#include "DbSession.h"
#include "ImportCommands.h"
#include "ListCommands.h"
#include "MakerInfo.h"
#include "ReportCommands.h"
#include "ToolCommands.h"
#include "TreeNavigation.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <functional>

namespace {

// Item kinds: a Toggle's handler flips its own check; a Mode is one of the exclusive list modes; a
// Check shows a state its handler sets.
enum class Kind { Top, Popup, Sub, Item, Toggle, Mode, Check, Separator };
// A handler: a member of the object that owns the command, given the item's index.
using Action = std::function<void(frmMain&, int)>;

template <typename Owner, typename Window> Action on(Owner& (Window::*owner)(), void (Owner::*handler)())
{
    return [owner, handler](frmMain& w, int) { ((w.*owner)().*handler)(); };
}
template <typename Owner, typename Window> Action on(Owner& (Window::*owner)() const, void (Owner::*handler)())
{
    return [owner, handler](frmMain& w, int) { ((w.*owner)().*handler)(); };
}
template <typename Owner, typename Window> Action on(Owner& (Window::*owner)(), void (Owner::*handler)(int))
{
    return [owner, handler](frmMain& w, int index) { ((w.*owner)().*handler)(index); };
}
template <typename Owner, typename Window> Action on(Owner& (Window::*owner)() const, void (Owner::*handler)(int))
{
    return [owner, handler](frmMain& w, int index) { ((w.*owner)().*handler)(index); };
}
// A context-menu item that forwards to a menu command with a fixed index.
template <typename Owner> Action with(Owner& (frmMain::*owner)() const, void (Owner::*handler)(int), int index)
{
    return [owner, handler, index](frmMain& w, int) { ((w.*owner)().*handler)(index); };
}

struct Entry
{
    Kind kind;
    const char* parent;
    const char* name;
    const char* caption = nullptr;
    const char* shortcut = nullptr;
    Action action;
    int index = -1;
};

Entry top(const char* name, const char* caption)
{
    return {Kind::Top, "", name, caption, nullptr, {}};
}
Entry popup(const char* name, const char* caption)
{
    return {Kind::Popup, "", name, caption, nullptr, {}};
}
Entry sub(const char* parent, const char* name, const char* caption)
{
    return {Kind::Sub, parent, name, caption, nullptr, {}};
}
Entry bar(const char* parent, const char* name)
{
    return {Kind::Separator, parent, name, nullptr, nullptr, {}};
}
Entry item(const char* parent, const char* name, const char* caption, Action action, const char* shortcut = nullptr)
{
    return {Kind::Item, parent, name, caption, shortcut, std::move(action)};
}
Entry indexed(const char* parent, const char* name, int index, const char* caption, Action action,
              const char* shortcut = nullptr, Kind kind = Kind::Item)
{
    return {kind, parent, name, caption, shortcut, std::move(action), index};
}
Entry toggle(const char* parent, const char* name, const char* caption, Action action)
{
    return {Kind::Toggle, parent, name, caption, nullptr, std::move(action)};
}

const std::vector<Entry>& menuTable()
{
    using M = frmMain;
    using D = DbSession;
    using N = TreeNavigation;
    using L = ListCommands;
    using I = ImportCommands;
    using T = ToolCommands;
    using R = ReportCommands;
    using A = AdminCommands;
    const auto own = [](void (M::*handler)()) { return on(&M::window, handler); };
    const auto ownIndexed = [](void (M::*handler)(int)) { return on(&M::window, handler); };
    const auto db = [](void (D::*handler)()) { return on(&M::session, handler); };
    const auto nav = [](void (N::*handler)()) { return on(&M::navigation, handler); };
    const auto navIndexed = [](void (N::*handler)(int)) { return on(&M::navigation, handler); };
    const auto list = [](void (L::*handler)()) { return on(&M::listCommands, handler); };
    const auto imports = [](void (I::*handler)()) { return on(&M::importCommands, handler); };
    const auto tool = [](void (T::*handler)()) { return on(&M::toolCommands, handler); };
    const auto toolIndexed = [](void (T::*handler)(int)) { return on(&M::toolCommands, handler); };
    const auto report = [](void (R::*handler)()) { return on(&M::reportCommands, handler); };
    const auto admin = [](void (A::*handler)()) { return on(&M::adminCommands, handler); };
    const auto adminIndexed = [](void (A::*handler)(int)) { return on(&M::adminCommands, handler); };
    // The e-mail items name the maker's offices as the About window does.
    static const QByteArray mailCaptions[] = {
        "Email Harvoline Sales (" + maker::firstOffice.toUtf8() + ")",
        "Email Harvoline Support (" + maker::firstOffice.toUtf8() + ")",
        "Email Harvoline Sales (" + maker::secondOffice.toUtf8() + ")",
        "Email Harvoline Support (" + maker::secondOffice.toUtf8() + ")",
    };
    static const std::vector<Entry> table = {
        top("mnuFile", "&File"),
        item("mnuFile", "mnuSelectDatabase", "&Select Database", db(&D::mnuSelectDatabase_Click)),
        item("mnuFile", "mnuNewDatabase", "Create a &New Database", db(&D::mnuNewDatabase_Click)),
        item("mnuFile", "mnuCloseDatabase", "&Close Database", db(&D::mnuCloseDatabase_Click)),
        bar("mnuFile", "mnuFileBar3"),
        item("mnuFile", "mnuImport", "&Import", imports(&I::mnuImport_Click), "Ctrl+I"),
        item("mnuFile", "mnuQuickImport", "&Quick Import", imports(&I::mnuQuickImport_Click), "F12"),
        item("mnuFile", "mnuExport", "&Export", tool(&T::mnuExport_Click), "Ctrl+E"),
        bar("mnuFile", "mnuFileBar5"),
        sub("mnuFile", "mnuPreferences", "&Preferences"),
        item("mnuPreferences", "mnuViewOptions", "&Options", admin(&A::mnuViewOptions_Click), "Ctrl+P"),
        item("mnuPreferences", "mnuUsers", "Admin Users", admin(&A::mnuUsers_Click), "Ctrl+A"),
        sub("mnuFile", "mnuMBackup", "Backup"),
        item("mnuMBackup", "mnuBackup", "Backup Database", tool(&T::mnuBackup_Click), "Ctrl+B"),
        item("mnuMBackup", "mnuRestore", "Restore Database", tool(&T::mnuRestore_Click), "Ctrl+R"),
        bar("mnuFile", "mnuFileBar5a"),
        item("mnuFile", "mnuFileClose", "E&xit", own(&M::mnuFileClose_Click), "Ctrl+X"),

        top("mnuEdit", "&Edit"),
        item("mnuEdit", "mnuCopy", "Copy", tool(&T::mnuCopy_Click), "Ctrl+C"),
        item("mnuEdit", "mnuFileDelete", "Delete", tool(&T::mnuFileDelete_Click), "Del"),
        item("mnuEdit", "mnuFileRemoveComp", "Remove Completely", tool(&T::mnuFileRemoveComp_Click), "Shift+Del"),
        bar("mnuEdit", "mnuEditBar2aa"),
        item("mnuEdit", "mnuProperties", "Properties", list(&L::mnuProperties_Click), "F11"),

        top("mnuView", "&View"),
        sub("mnuView", "mnuTools", "&Tools"),
        item("mnuTools", "mnuPing", "Ping All (TCP/IP Only)", tool(&T::mnuPing_Click)),
        bar("mnuTools", "mnuSplitToolsSub"),
        item("mnuTools", "mnuCommit", "Update Original Configurations", tool(&T::mnuCommit_Click)),
        bar("mnuView", "mnuSplitTools"),
        toggle("mnuView", "mnuViewToolbar", "&Toolbar", own(&M::mnuViewToolbar_Click)),
        toggle("mnuView", "mnuViewStatusBar", "Status &Bar", own(&M::mnuViewStatusBar_Click)),
        toggle("mnuView", "mnuProgress", "&Progress Bar", own(&M::mnuProgress_Click)),
        bar("mnuView", "mnuViewBar2"),
        indexed("mnuView", "mnuListViewMode", 0, "Lar&ge Icons", ownIndexed(&M::mnuListViewMode_Click), "F6",
                Kind::Mode),
        indexed("mnuView", "mnuListViewMode", 1, "S&mall Icons", ownIndexed(&M::mnuListViewMode_Click), "F7",
                Kind::Mode),
        indexed("mnuView", "mnuListViewMode", 2, "&List", ownIndexed(&M::mnuListViewMode_Click), "F8", Kind::Mode),
        indexed("mnuView", "mnuListViewMode", 3, "&Details", ownIndexed(&M::mnuListViewMode_Click), "F9", Kind::Mode),
        bar("mnuView", "mnuViewBar3"),
        toggle("mnuView", "mnuViewLineUpIcons", "Li&ne Up Icons", own(&M::mnuViewLineUpIcons_Click)),
        bar("mnuView", "mnuViewBar4a"),
        sub("mnuView", "mnuShow", "&Show"),
        indexed("mnuShow", "mnuConfig", 0, "Original Configuration", navIndexed(&N::mnuConfig_Click), "Ctrl+O",
                Kind::Check),
        indexed("mnuShow", "mnuConfig", 1, "Current Configuration", navIndexed(&N::mnuConfig_Click), "Ctrl+U",
                Kind::Check),
        bar("mnuView", "mnuViewBar4"),
        item("mnuView", "mnuViewRefresh", "&Refresh", nav(&N::mnuViewRefresh_Click), "F5"),

        top("MNUReport", "&Report"),
        sub("MNUReport", "mnuRepUser", "User Reports"),
        item("mnuRepUser", "mnuRepBasicUser", "Basic User Info", report(&R::mnuRepBasicUser_Click)),
        item("mnuRepUser", "mnuRepUserDetailed", "Detailed User Info", report(&R::mnuRepUserDetailed_Click)),
        item("mnuRepUser", "mnuRepUserLogon", "User Logon", report(&R::mnuRepUserLogon_Click)),
        item("mnuRepUser", "mnuRepUserPCConfig", "User PC Configuration", report(&R::mnuRepUserPCConfig_Click)),
        sub("MNUReport", "mnuRepHardware", "Hardware Reports"),
        item("mnuRepHardware", "mnuRepRAM", "Random Access Memory (RAM)", report(&R::mnuRepRAM_Click)),
        item("mnuRepHardware", "mnuRepFixedDrive", "Fixed Drive", report(&R::mnuRepFixedDrive_Click)),
        item("mnuRepHardware", "mnuRepCPU", "Central Processing Unit (CPU)", report(&R::mnuRepCPU_Click)),
        sub("MNUReport", "mnuRepSoftware", "Software Reports"),
        item("mnuRepSoftware", "mnuRepOffice", "Microsoft Office", report(&R::mnuRepOffice_Click)),
        item("mnuRepSoftware", "mnuRepOS", "Operating System", report(&R::mnuRepOS_Click)),
        item("mnuRepSoftware", "mnuRepUninstall", "Installed Software", report(&R::mnuRepUninstall_Click)),
        item("mnuRepSoftware", "mnuRepODBC", "ODBC Drivers", report(&R::mnuRepODBC_Click)),
        sub("MNUReport", "mnuRepFault", "Fault Reports"),
        item("mnuRepFault", "mnuRepDeviceConf", "Device Conflicts", report(&R::mnuRepDeviceConf_Click)),
        item("mnuRepFault", "mnuCompare", "Comparison (all)", report(&R::mnuCompare_Click)),
        item("mnuRepFault", "mnuCompareMis", "Comparison (mismatches)", report(&R::mnuCompareMis_Click)),
        sub("MNUReport", "mnuRepStats", "Chart Reports"),
        item("mnuRepStats", "mnuRepUserAgainsOS", "Proportional OS Graph", report(&R::mnuRepUserAgainsOS_Click)),
        sub("MNUReport", "mnuRepNetwork", "Network Reports"),
        item("mnuRepNetwork", "mnuRepNetPrinters", "Mapped Printers", report(&R::mnuRepNetPrinters_Click)),
        item("mnuRepNetwork", "mnuRepNetDrives", "Mapped Drives", report(&R::mnuRepNetDrives_Click)),
        item("mnuRepNetwork", "mnuRepNetProtocol", "Network Protocol", report(&R::mnuRepNetProtocol_Click)),
        bar("MNUReport", "mnuSplit10"),
        item("MNUReport", "mnuCustomReport", "Custom Reports", report(&R::mnuCustomReport_Click)),

        top("mnuHelp", "&Help"),
        item("mnuHelp", "mnuHelpContents", "&Contents", admin(&A::mnuHelpContents_Click)),
        item("mnuHelp", "mnuHelpSearch", "&Search For Help On...", admin(&A::mnuHelpSearch_Click)),
        bar("mnuHelp", "mnuHelpBar1"),
        sub("mnuHelp", "mnuOzuWebMenu", "Harvoline on the web"),
        indexed("mnuOzuWebMenu", "mnuOzuWeb", 0, "Harvoline Home Page", adminIndexed(&A::mnuOzuWeb_Click)),
        bar("mnuOzuWebMenu", "mnuSplitHelp2"),
        indexed("mnuOzuWebMenu", "mnuOzuEmail", 0, mailCaptions[0].constData(), adminIndexed(&A::mnuOzuEmail_Click)),
        indexed("mnuOzuWebMenu", "mnuOzuEmail", 1, mailCaptions[1].constData(), adminIndexed(&A::mnuOzuEmail_Click)),
        indexed("mnuOzuWebMenu", "mnuOzuEmail", 2, mailCaptions[2].constData(), adminIndexed(&A::mnuOzuEmail_Click)),
        indexed("mnuOzuWebMenu", "mnuOzuEmail", 3, mailCaptions[3].constData(), adminIndexed(&A::mnuOzuEmail_Click)),
        bar("mnuHelp", "mnuSplitHelp1"),
        item("mnuHelp", "mnuHelpAbout", "&About Vand Pro Admin...", admin(&A::mnuHelpAbout_Click)),

        popup("mnuPopup", "Popup"),
        indexed("mnuPopup", "mnuPopPersonal", 0, "Mark to Retrieve Personal Info",
                toolIndexed(&T::mnuPopPersonal_Click)),
        indexed("mnuPopup", "mnuPopPersonal", 1, "UnMark to Retrieve Personal Info",
                toolIndexed(&T::mnuPopPersonal_Click)),
        bar("mnuPopup", "mnuFileBarPop1a"),
        item("mnuPopup", "mnuPopFullExport", "Full Export", tool(&T::mnuPopFullExport_Click)),
        item("mnuPopup", "mnuPopTxtlExport", "Export To Text", tool(&T::mnuPopTxtlExport_Click)),
        bar("mnuPopup", "mnuFileBarPop1"),
        item("mnuPopup", "mnuPopRefresh", "Refresh", nav(&N::mnuPopRefresh_Click)),
        sub("mnuPopup", "mnuPopShow", "Show"),
        indexed("mnuPopShow", "mnuPopConfig", 0, "Original Configuration", navIndexed(&N::mnuPopConfig_Click), nullptr,
                Kind::Check),
        indexed("mnuPopShow", "mnuPopConfig", 1, "Current Configuration", navIndexed(&N::mnuPopConfig_Click), nullptr,
                Kind::Check),
        bar("mnuPopup", "mnuFileBarPop2"),
        item("mnuPopup", "mnuPopCopy", "Copy", tool(&T::mnuCopy_Click)),
        item("mnuPopup", "mnuPopDelete", "Delete", tool(&T::mnuFileDelete_Click)),
        bar("mnuPopup", "mnuFileBarPop3"),
        item("mnuPopup", "mnuRemove", "Remove Completely", tool(&T::mnuFileRemoveComp_Click)),
        bar("mnuPopup", "mnuFileBarPop4"),
        item("mnuPopup", "mnuPopProperties", "Properties", list(&L::mnuProperties_Click)),

        popup("mnuPopupR", "PopupR"),
        item("mnuPopupR", "mnuPingPrivate", "Ping", tool(&T::mnuPingPrivate_Click)),
        bar("mnuPopupR", "mnuPingMarker"),
        item("mnuPopupR", "mnuPopRPersonal", "Mark to Retrieve Personal Info",
             with(&M::toolCommands, &T::mnuPopPersonal_Click, 0)),
        item("mnuPopupR", "mnuPopRUnPersonal", "UnMark to Retrieve Personal Info",
             with(&M::toolCommands, &T::mnuPopPersonal_Click, 1)),
        bar("mnuPopupR", "mnuPopRMarkers1"),
        item("mnuPopupR", "mnuPopRImport", "Import", imports(&I::mnuPopRImport_Click)),
        item("mnuPopupR", "mnuPopRExport", "Export", tool(&T::mnuExport_Click)),
        bar("mnuPopupR", "mnuPopRMarkers1a"),
        item("mnuPopupR", "mnuPopRRefresh", "Refresh", nav(&N::mnuPopRRefresh_Click)),
        sub("mnuPopupR", "mnuPopRShow", "Show"),
        indexed("mnuPopRShow", "mnuPopRConfig", 0, "Original Configuration", navIndexed(&N::mnuPopRConfig_Click),
                nullptr, Kind::Check),
        indexed("mnuPopRShow", "mnuPopRConfig", 1, "Current Configuration", navIndexed(&N::mnuPopRConfig_Click),
                nullptr, Kind::Check),
        bar("mnuPopupR", "mnuFileBarPopR1"),
        item("mnuPopupR", "mnuPopRCopy", "Copy", tool(&T::mnuCopy_Click)),
        item("mnuPopupR", "mnuPopRDelete", "Delete", tool(&T::mnuFileDelete_Click)),
        bar("mnuPopupR", "mnuFileBarPopR2"),
        item("mnuPopupR", "mnuPopRRemove", "Remove Completely", tool(&T::mnuFileRemoveComp_Click)),
    };
    return table;
}

struct Button
{
    const char* key; // nullptr: a separator
    const char* tip;
    int image;        // 1-based into the toolbar pictures
    int group;        // buttons of one group release each other; 0 none
    const char* item; // the menu item whose handler the button runs, as runCommand names it
};

const std::vector<Button>& buttonTable()
{
    static const Button separator = {nullptr, nullptr, 0, 0, nullptr};
    static const std::vector<Button> table = {
        separator,
        {"Copy", "Copy (Ctrl-C)", 1, 0, "mnuCopy"},
        {"Delete", "Delete (Del)", 2, 0, "mnuFileDelete"},
        separator,
        {"ViewLarge", "Large Icon View (F6)", 3, 1, "mnuListViewMode(0)"},
        {"ViewSmall", "Small Icon View (F7)", 4, 1, "mnuListViewMode(1)"},
        {"ViewList", "List View (F8)", 5, 1, "mnuListViewMode(2)"},
        {"ViewDetails", "Details View (F9)", 6, 1, "mnuListViewMode(3)"},
        separator,
        {"Import", "Quick Import (F12)", 7, 0, "mnuQuickImport"},
        separator,
        {"ConfID0", "Show Original Configuration (Ctrl-O)", 8, 2, "mnuConfig(0)"},
        {"ConfID1", "Show Current Configuration (Ctrl-U)", 9, 2, "mnuConfig(1)"},
        separator,
        {"Props", "Properties (F11)", 10, 0, "mnuProperties"},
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
        action->setCheckable(entry.kind == Kind::Toggle || entry.kind == Kind::Mode || entry.kind == Kind::Check);
        if (entry.kind == Kind::Toggle)
            action->setChecked(true);
        if (entry.kind == Kind::Mode)
            action->setActionGroup(modes);
        m_commands.insert(action->objectName(),
                          [run = entry.action, index = entry.index](frmMain& w) { run(w, index); });
        connect(action, &QAction::triggered, this, [this, kind = entry.kind, action] {
            // A toggle's handler flips the check itself, as when the load runs it; a check shows
            // what its handler sets, not the click.
            if (kind == Kind::Toggle || kind == Kind::Check)
                action->setChecked(!action->isChecked());
            runCommand(action->objectName());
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
    // A button runs its menu item's handler whatever that item's enabled state; separators have no key.
    for (const Button& button : buttonTable()) {
        if (button.key && key == QLatin1String(button.key)) {
            runCommand(QString::fromLatin1(button.item));
            return;
        }
    }
}

void frmMain::runCommand(const QString& item)
{
    const auto command = m_commands.find(item);
    Q_ASSERT_X(command != m_commands.end(), "runCommand", qPrintable(item));
    if (command == m_commands.end())
        return;
    commandRun(item);
    command.value()(*this);
}
