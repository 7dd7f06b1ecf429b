/*
 * Builds the main window's menu bar, its two context menus and its toolbar from two static tables,
 * and sends every click to a handler through one name-keyed map. buildMenus walks the menu table
 * in order, creates each menu or action, registers it, and stores in m_commands a closure that
 * calls the handler on the subsystem object the row names, reached through an accessor of frmMain.
 * buildToolBar walks the button table; each button names a menu item, and tbToolBar_ButtonClick
 * hands that name to runCommand, so a button and its menu item share one handler. Buttons take
 * their pictures from m_toolIcons, which must be filled before buildToolBar runs, and runCommand
 * finds nothing until buildMenus has filled m_commands.
 */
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

// Turns an accessor of frmMain and a handler of the object it returns into an Action. The closure
// holds only the two member pointers and fetches the owner from the window on each call. This
// overload takes a non-const accessor such as window() and a handler without an index, so it
// ignores the index it receives (-1 for items outside a control array).
template <typename Owner, typename Window> Action on(Owner& (Window::*owner)(), void (Owner::*handler)())
{
    // (w.*owner)() calls the accessor on the window passed in; the handler is then called through
    // its member pointer on the returned object.
    return [owner, handler](frmMain& w, int) { ((w.*owner)().*handler)(); };
}
// Same, for the const accessors such as session() and navigation(), which still return non-const
// references to objects held by unique_ptr.
template <typename Owner, typename Window> Action on(Owner& (Window::*owner)() const, void (Owner::*handler)())
{
    return [owner, handler](frmMain& w, int) { ((w.*owner)().*handler)(); };
}
// Indexed handler: the row's index is passed through, so the row mnuListViewMode with index 2
// calls mnuListViewMode_Click(2).
template <typename Owner, typename Window> Action on(Owner& (Window::*owner)(), void (Owner::*handler)(int))
{
    return [owner, handler](frmMain& w, int index) { ((w.*owner)().*handler)(index); };
}
// Const accessor with an indexed handler, as for mnuConfig(0) and mnuConfig(1), which reach
// TreeNavigation::mnuConfig_Click with 0 and 1.
template <typename Owner, typename Window> Action on(Owner& (Window::*owner)() const, void (Owner::*handler)(int))
{
    return [owner, handler](frmMain& w, int index) { ((w.*owner)().*handler)(index); };
}
// A context-menu item that forwards to a menu command with a fixed index.
template <typename Owner> Action with(Owner& (frmMain::*owner)() const, void (Owner::*handler)(int), int index)
{
    // The item's own index is dropped in favour of the fixed one: mnuPopRPersonal has index -1 but
    // calls mnuPopPersonal_Click(0), the same call as mnuPopPersonal(0) in the other context menu.
    return [owner, handler, index](frmMain& w, int) { ((w.*owner)().*handler)(index); };
}

// One row of the menu table. buildMenus reads the rows in order and finds a row's parent among the
// menus it has already built, so a parent row must come before its children.
struct Entry
{
    // Defaults to a plain item, so most rows set only parent, name, caption, action and perhaps
    // shortcut.
    Kind kind = Kind::Item;
    const char* parent = ""; // the menu it is in; "" for a menu of the bar or a popup menu
    // Has no default, so every row gives it. Rows of one control array share the name and differ
    // only by index; a separator's name is registered but gets no command.
    const char* name;
    int index = -1; // of an item of a control array
    // Null for separators, which QString::fromUtf8 turns into an empty caption; an & marks the
    // mnemonic letter.
    const char* caption = nullptr;
    // Left empty for menus and separators, whose rows buildMenus leaves before reading it.
    Action action;
    // Text read by QKeySequence, such as "Ctrl+I" or "Shift+Del"; null leaves the item without a
    // shortcut.
    const char* shortcut = nullptr;
};

// Built once, on the first call, as a function-local static and returned by reference. The row
// order is the order in which items appear in their menus.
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
    // Each helper fixes both the accessor and the handler's signature, so the member pointer's
    // type picks the matching on() overload; own and ownIndexed bind window(), which returns
    // frmMain itself.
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
    // The four e-mail captions point into mailCaptions through constData. Both arrays are statics
    // of this function, initialised in this order on the first call, so those pointers stay valid
    // for as long as the table is used.
    static const std::vector<Entry> table = {
        {.kind = Kind::Top, .name = "mnuFile", .caption = "&File"},
        {.parent = "mnuFile",
         .name = "mnuSelectDatabase",
         .caption = "&Select Database",
         .action = db(&D::mnuSelectDatabase_Click)},
        {.parent = "mnuFile",
         .name = "mnuNewDatabase",
         .caption = "Create a &New Database",
         .action = db(&D::mnuNewDatabase_Click)},
        {.parent = "mnuFile",
         .name = "mnuCloseDatabase",
         .caption = "&Close Database",
         .action = db(&D::mnuCloseDatabase_Click)},
        {.kind = Kind::Separator, .parent = "mnuFile", .name = "mnuFileBar3"},
        {.parent = "mnuFile",
         .name = "mnuImport",
         .caption = "&Import",
         .action = imports(&I::mnuImport_Click),
         .shortcut = "Ctrl+I"},
        {.parent = "mnuFile",
         .name = "mnuQuickImport",
         .caption = "&Quick Import",
         .action = imports(&I::mnuQuickImport_Click),
         .shortcut = "F12"},
        {.parent = "mnuFile",
         .name = "mnuExport",
         .caption = "&Export",
         .action = tool(&T::mnuExport_Click),
         .shortcut = "Ctrl+E"},
        {.kind = Kind::Separator, .parent = "mnuFile", .name = "mnuFileBar5"},
        {.kind = Kind::Sub, .parent = "mnuFile", .name = "mnuPreferences", .caption = "&Preferences"},
        {.parent = "mnuPreferences",
         .name = "mnuViewOptions",
         .caption = "&Options",
         .action = admin(&A::mnuViewOptions_Click),
         .shortcut = "Ctrl+P"},
        {.parent = "mnuPreferences",
         .name = "mnuUsers",
         .caption = "Admin Users",
         .action = admin(&A::mnuUsers_Click),
         .shortcut = "Ctrl+A"},
        {.kind = Kind::Sub, .parent = "mnuFile", .name = "mnuMBackup", .caption = "Backup"},
        {.parent = "mnuMBackup",
         .name = "mnuBackup",
         .caption = "Backup Database",
         .action = tool(&T::mnuBackup_Click),
         .shortcut = "Ctrl+B"},
        {.parent = "mnuMBackup",
         .name = "mnuRestore",
         .caption = "Restore Database",
         .action = tool(&T::mnuRestore_Click),
         .shortcut = "Ctrl+R"},
        {.kind = Kind::Separator, .parent = "mnuFile", .name = "mnuFileBar5a"},
        {.parent = "mnuFile",
         .name = "mnuFileClose",
         .caption = "E&xit",
         .action = own(&M::mnuFileClose_Click),
         .shortcut = "Ctrl+X"},

        {.kind = Kind::Top, .name = "mnuEdit", .caption = "&Edit"},
        {.parent = "mnuEdit",
         .name = "mnuCopy",
         .caption = "Copy",
         .action = tool(&T::mnuCopy_Click),
         .shortcut = "Ctrl+C"},
        {.parent = "mnuEdit",
         .name = "mnuFileDelete",
         .caption = "Delete",
         .action = tool(&T::mnuFileDelete_Click),
         .shortcut = "Del"},
        {.parent = "mnuEdit",
         .name = "mnuFileRemoveComp",
         .caption = "Remove Completely",
         .action = tool(&T::mnuFileRemoveComp_Click),
         .shortcut = "Shift+Del"},
        {.kind = Kind::Separator, .parent = "mnuEdit", .name = "mnuEditBar2aa"},
        {.parent = "mnuEdit",
         .name = "mnuProperties",
         .caption = "Properties",
         .action = list(&L::mnuProperties_Click),
         .shortcut = "F11"},

        {.kind = Kind::Top, .name = "mnuView", .caption = "&View"},
        {.kind = Kind::Sub, .parent = "mnuView", .name = "mnuTools", .caption = "&Tools"},
        {.parent = "mnuTools",
         .name = "mnuPing",
         .caption = "Ping All (TCP/IP Only)",
         .action = tool(&T::mnuPing_Click)},
        {.kind = Kind::Separator, .parent = "mnuTools", .name = "mnuSplitToolsSub"},
        {.parent = "mnuTools",
         .name = "mnuCommit",
         .caption = "Update Original Configurations",
         .action = tool(&T::mnuCommit_Click)},
        {.kind = Kind::Separator, .parent = "mnuView", .name = "mnuSplitTools"},
        {.kind = Kind::Toggle,
         .parent = "mnuView",
         .name = "mnuViewToolbar",
         .caption = "&Toolbar",
         .action = own(&M::mnuViewToolbar_Click)},
        {.kind = Kind::Toggle,
         .parent = "mnuView",
         .name = "mnuViewStatusBar",
         .caption = "Status &Bar",
         .action = own(&M::mnuViewStatusBar_Click)},
        {.kind = Kind::Toggle,
         .parent = "mnuView",
         .name = "mnuProgress",
         .caption = "&Progress Bar",
         .action = own(&M::mnuProgress_Click)},
        {.kind = Kind::Separator, .parent = "mnuView", .name = "mnuViewBar2"},
        {.kind = Kind::Mode,
         .parent = "mnuView",
         .name = "mnuListViewMode",
         .index = 0,
         .caption = "Lar&ge Icons",
         .action = ownIndexed(&M::mnuListViewMode_Click),
         .shortcut = "F6"},
        {.kind = Kind::Mode,
         .parent = "mnuView",
         .name = "mnuListViewMode",
         .index = 1,
         .caption = "S&mall Icons",
         .action = ownIndexed(&M::mnuListViewMode_Click),
         .shortcut = "F7"},
        {.kind = Kind::Mode,
         .parent = "mnuView",
         .name = "mnuListViewMode",
         .index = 2,
         .caption = "&List",
         .action = ownIndexed(&M::mnuListViewMode_Click),
         .shortcut = "F8"},
        {.kind = Kind::Mode,
         .parent = "mnuView",
         .name = "mnuListViewMode",
         .index = 3,
         .caption = "&Details",
         .action = ownIndexed(&M::mnuListViewMode_Click),
         .shortcut = "F9"},
        {.kind = Kind::Separator, .parent = "mnuView", .name = "mnuViewBar3"},
        {.kind = Kind::Toggle,
         .parent = "mnuView",
         .name = "mnuViewLineUpIcons",
         .caption = "Li&ne Up Icons",
         .action = own(&M::mnuViewLineUpIcons_Click)},
        {.kind = Kind::Separator, .parent = "mnuView", .name = "mnuViewBar4a"},
        {.kind = Kind::Sub, .parent = "mnuView", .name = "mnuShow", .caption = "&Show"},
        {.kind = Kind::Check,
         .parent = "mnuShow",
         .name = "mnuConfig",
         .index = 0,
         .caption = "Original Configuration",
         .action = navIndexed(&N::mnuConfig_Click),
         .shortcut = "Ctrl+O"},
        {.kind = Kind::Check,
         .parent = "mnuShow",
         .name = "mnuConfig",
         .index = 1,
         .caption = "Current Configuration",
         .action = navIndexed(&N::mnuConfig_Click),
         .shortcut = "Ctrl+U"},
        {.kind = Kind::Separator, .parent = "mnuView", .name = "mnuViewBar4"},
        {.parent = "mnuView",
         .name = "mnuViewRefresh",
         .caption = "&Refresh",
         .action = nav(&N::mnuViewRefresh_Click),
         .shortcut = "F5"},

        {.kind = Kind::Top, .name = "MNUReport", .caption = "&Report"},
        {.kind = Kind::Sub, .parent = "MNUReport", .name = "mnuRepUser", .caption = "User Reports"},
        {.parent = "mnuRepUser",
         .name = "mnuRepBasicUser",
         .caption = "Basic User Info",
         .action = report(&R::mnuRepBasicUser_Click)},
        {.parent = "mnuRepUser",
         .name = "mnuRepUserDetailed",
         .caption = "Detailed User Info",
         .action = report(&R::mnuRepUserDetailed_Click)},
        {.parent = "mnuRepUser",
         .name = "mnuRepUserLogon",
         .caption = "User Logon",
         .action = report(&R::mnuRepUserLogon_Click)},
        {.parent = "mnuRepUser",
         .name = "mnuRepUserPCConfig",
         .caption = "User PC Configuration",
         .action = report(&R::mnuRepUserPCConfig_Click)},
        {.kind = Kind::Sub, .parent = "MNUReport", .name = "mnuRepHardware", .caption = "Hardware Reports"},
        {.parent = "mnuRepHardware",
         .name = "mnuRepRAM",
         .caption = "Random Access Memory (RAM)",
         .action = report(&R::mnuRepRAM_Click)},
        {.parent = "mnuRepHardware",
         .name = "mnuRepFixedDrive",
         .caption = "Fixed Drive",
         .action = report(&R::mnuRepFixedDrive_Click)},
        {.parent = "mnuRepHardware",
         .name = "mnuRepCPU",
         .caption = "Central Processing Unit (CPU)",
         .action = report(&R::mnuRepCPU_Click)},
        {.kind = Kind::Sub, .parent = "MNUReport", .name = "mnuRepSoftware", .caption = "Software Reports"},
        {.parent = "mnuRepSoftware",
         .name = "mnuRepOffice",
         .caption = "Microsoft Office",
         .action = report(&R::mnuRepOffice_Click)},
        {.parent = "mnuRepSoftware",
         .name = "mnuRepOS",
         .caption = "Operating System",
         .action = report(&R::mnuRepOS_Click)},
        {.parent = "mnuRepSoftware",
         .name = "mnuRepUninstall",
         .caption = "Installed Software",
         .action = report(&R::mnuRepUninstall_Click)},
        {.parent = "mnuRepSoftware",
         .name = "mnuRepODBC",
         .caption = "ODBC Drivers",
         .action = report(&R::mnuRepODBC_Click)},
        {.kind = Kind::Sub, .parent = "MNUReport", .name = "mnuRepFault", .caption = "Fault Reports"},
        {.parent = "mnuRepFault",
         .name = "mnuRepDeviceConf",
         .caption = "Device Conflicts",
         .action = report(&R::mnuRepDeviceConf_Click)},
        {.parent = "mnuRepFault",
         .name = "mnuCompare",
         .caption = "Comparison (all)",
         .action = report(&R::mnuCompare_Click)},
        {.parent = "mnuRepFault",
         .name = "mnuCompareMis",
         .caption = "Comparison (mismatches)",
         .action = report(&R::mnuCompareMis_Click)},
        {.kind = Kind::Sub, .parent = "MNUReport", .name = "mnuRepStats", .caption = "Chart Reports"},
        {.parent = "mnuRepStats",
         .name = "mnuRepUserAgainsOS",
         .caption = "Proportional OS Graph",
         .action = report(&R::mnuRepUserAgainsOS_Click)},
        {.kind = Kind::Sub, .parent = "MNUReport", .name = "mnuRepNetwork", .caption = "Network Reports"},
        {.parent = "mnuRepNetwork",
         .name = "mnuRepNetPrinters",
         .caption = "Mapped Printers",
         .action = report(&R::mnuRepNetPrinters_Click)},
        {.parent = "mnuRepNetwork",
         .name = "mnuRepNetDrives",
         .caption = "Mapped Drives",
         .action = report(&R::mnuRepNetDrives_Click)},
        {.parent = "mnuRepNetwork",
         .name = "mnuRepNetProtocol",
         .caption = "Network Protocol",
         .action = report(&R::mnuRepNetProtocol_Click)},
        {.kind = Kind::Separator, .parent = "MNUReport", .name = "mnuSplit10"},
        {.parent = "MNUReport",
         .name = "mnuCustomReport",
         .caption = "Custom Reports",
         .action = report(&R::mnuCustomReport_Click)},

        {.kind = Kind::Top, .name = "mnuHelp", .caption = "&Help"},
        {.parent = "mnuHelp",
         .name = "mnuHelpContents",
         .caption = "&Contents",
         .action = admin(&A::mnuHelpContents_Click)},
        {.parent = "mnuHelp",
         .name = "mnuHelpSearch",
         .caption = "&Search For Help On...",
         .action = admin(&A::mnuHelpSearch_Click)},
        {.kind = Kind::Separator, .parent = "mnuHelp", .name = "mnuHelpBar1"},
        {.kind = Kind::Sub, .parent = "mnuHelp", .name = "mnuOzuWebMenu", .caption = "Harvoline on the web"},
        {.parent = "mnuOzuWebMenu",
         .name = "mnuOzuWeb",
         .index = 0,
         .caption = "Harvoline Home Page",
         .action = adminIndexed(&A::mnuOzuWeb_Click)},
        {.kind = Kind::Separator, .parent = "mnuOzuWebMenu", .name = "mnuSplitHelp2"},
        {.parent = "mnuOzuWebMenu",
         .name = "mnuOzuEmail",
         .index = 0,
         .caption = mailCaptions[0].constData(),
         .action = adminIndexed(&A::mnuOzuEmail_Click)},
        {.parent = "mnuOzuWebMenu",
         .name = "mnuOzuEmail",
         .index = 1,
         .caption = mailCaptions[1].constData(),
         .action = adminIndexed(&A::mnuOzuEmail_Click)},
        {.parent = "mnuOzuWebMenu",
         .name = "mnuOzuEmail",
         .index = 2,
         .caption = mailCaptions[2].constData(),
         .action = adminIndexed(&A::mnuOzuEmail_Click)},
        {.parent = "mnuOzuWebMenu",
         .name = "mnuOzuEmail",
         .index = 3,
         .caption = mailCaptions[3].constData(),
         .action = adminIndexed(&A::mnuOzuEmail_Click)},
        {.kind = Kind::Separator, .parent = "mnuHelp", .name = "mnuSplitHelp1"},
        {.parent = "mnuHelp",
         .name = "mnuHelpAbout",
         .caption = "&About Vand Pro Admin...",
         .action = admin(&A::mnuHelpAbout_Click)},

        {.kind = Kind::Popup, .name = "mnuPopup", .caption = "Popup"},
        {.parent = "mnuPopup",
         .name = "mnuPopPersonal",
         .index = 0,
         .caption = "Mark to Retrieve Personal Info",
         .action = toolIndexed(&T::mnuPopPersonal_Click)},
        {.parent = "mnuPopup",
         .name = "mnuPopPersonal",
         .index = 1,
         .caption = "UnMark to Retrieve Personal Info",
         .action = toolIndexed(&T::mnuPopPersonal_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopup", .name = "mnuFileBarPop1a"},
        {.parent = "mnuPopup",
         .name = "mnuPopFullExport",
         .caption = "Full Export",
         .action = tool(&T::mnuPopFullExport_Click)},
        {.parent = "mnuPopup",
         .name = "mnuPopTxtlExport",
         .caption = "Export To Text",
         .action = tool(&T::mnuPopTxtlExport_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopup", .name = "mnuFileBarPop1"},
        {.parent = "mnuPopup", .name = "mnuPopRefresh", .caption = "Refresh", .action = nav(&N::mnuPopRefresh_Click)},
        {.kind = Kind::Sub, .parent = "mnuPopup", .name = "mnuPopShow", .caption = "Show"},
        {.kind = Kind::Check,
         .parent = "mnuPopShow",
         .name = "mnuPopConfig",
         .index = 0,
         .caption = "Original Configuration",
         .action = navIndexed(&N::mnuPopConfig_Click)},
        {.kind = Kind::Check,
         .parent = "mnuPopShow",
         .name = "mnuPopConfig",
         .index = 1,
         .caption = "Current Configuration",
         .action = navIndexed(&N::mnuPopConfig_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopup", .name = "mnuFileBarPop2"},
        {.parent = "mnuPopup", .name = "mnuPopCopy", .caption = "Copy", .action = tool(&T::mnuCopy_Click)},
        {.parent = "mnuPopup", .name = "mnuPopDelete", .caption = "Delete", .action = tool(&T::mnuFileDelete_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopup", .name = "mnuFileBarPop3"},
        {.parent = "mnuPopup",
         .name = "mnuRemove",
         .caption = "Remove Completely",
         .action = tool(&T::mnuFileRemoveComp_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopup", .name = "mnuFileBarPop4"},
        {.parent = "mnuPopup",
         .name = "mnuPopProperties",
         .caption = "Properties",
         .action = list(&L::mnuProperties_Click)},

        {.kind = Kind::Popup, .name = "mnuPopupR", .caption = "PopupR"},
        {.parent = "mnuPopupR", .name = "mnuPingPrivate", .caption = "Ping", .action = tool(&T::mnuPingPrivate_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopupR", .name = "mnuPingMarker"},
        {.parent = "mnuPopupR",
         .name = "mnuPopRPersonal",
         .caption = "Mark to Retrieve Personal Info",
         .action = with(&M::toolCommands, &T::mnuPopPersonal_Click, 0)},
        {.parent = "mnuPopupR",
         .name = "mnuPopRUnPersonal",
         .caption = "UnMark to Retrieve Personal Info",
         .action = with(&M::toolCommands, &T::mnuPopPersonal_Click, 1)},
        {.kind = Kind::Separator, .parent = "mnuPopupR", .name = "mnuPopRMarkers1"},
        {.parent = "mnuPopupR",
         .name = "mnuPopRImport",
         .caption = "Import",
         .action = imports(&I::mnuPopRImport_Click)},
        {.parent = "mnuPopupR", .name = "mnuPopRExport", .caption = "Export", .action = tool(&T::mnuExport_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopupR", .name = "mnuPopRMarkers1a"},
        {.parent = "mnuPopupR",
         .name = "mnuPopRRefresh",
         .caption = "Refresh",
         .action = nav(&N::mnuPopRRefresh_Click)},
        {.kind = Kind::Sub, .parent = "mnuPopupR", .name = "mnuPopRShow", .caption = "Show"},
        {.kind = Kind::Check,
         .parent = "mnuPopRShow",
         .name = "mnuPopRConfig",
         .index = 0,
         .caption = "Original Configuration",
         .action = navIndexed(&N::mnuPopRConfig_Click)},
        {.kind = Kind::Check,
         .parent = "mnuPopRShow",
         .name = "mnuPopRConfig",
         .index = 1,
         .caption = "Current Configuration",
         .action = navIndexed(&N::mnuPopRConfig_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopupR", .name = "mnuFileBarPopR1"},
        {.parent = "mnuPopupR", .name = "mnuPopRCopy", .caption = "Copy", .action = tool(&T::mnuCopy_Click)},
        {.parent = "mnuPopupR", .name = "mnuPopRDelete", .caption = "Delete", .action = tool(&T::mnuFileDelete_Click)},
        {.kind = Kind::Separator, .parent = "mnuPopupR", .name = "mnuFileBarPopR2"},
        {.parent = "mnuPopupR",
         .name = "mnuPopRRemove",
         .caption = "Remove Completely",
         .action = tool(&T::mnuFileRemoveComp_Click)},
    };
    return table;
}

// One toolbar slot. The table order becomes the order of m_buttons, which holds the separators
// too.
struct Button
{
    const char* key = nullptr; // nullptr: a separator
    const char* tip = nullptr;
    int image = 0;              // 1-based into the toolbar pictures
    int group = 0;              // buttons of one group release each other; 0 none
    const char* item = nullptr; // the menu item whose handler the button runs, as runCommand names it
};

// Fifteen slots, five of them separators, built once like the menu table; image numbers run 1 to
// 10 across the ten keyed buttons.
const std::vector<Button>& buttonTable()
{
    // A value-initialised Button has a null key, which is how buildToolBar and
    // tbToolBar_ButtonClick recognise a separator; each separator slot is a copy of this one
    // object.
    static const Button separator{};
    // Group 1 holds the four list modes and group 2 the two configuration choices. Each item
    // string is a command key, with the index in parentheses for a control-array item.
    static const std::vector<Button> table = {
        separator,
        {.key = "Copy", .tip = "Copy (Ctrl-C)", .image = 1, .item = "mnuCopy"},
        {.key = "Delete", .tip = "Delete (Del)", .image = 2, .item = "mnuFileDelete"},
        separator,
        {.key = "ViewLarge", .tip = "Large Icon View (F6)", .image = 3, .group = 1, .item = "mnuListViewMode(0)"},
        {.key = "ViewSmall", .tip = "Small Icon View (F7)", .image = 4, .group = 1, .item = "mnuListViewMode(1)"},
        {.key = "ViewList", .tip = "List View (F8)", .image = 5, .group = 1, .item = "mnuListViewMode(2)"},
        {.key = "ViewDetails", .tip = "Details View (F9)", .image = 6, .group = 1, .item = "mnuListViewMode(3)"},
        separator,
        {.key = "Import", .tip = "Quick Import (F12)", .image = 7, .item = "mnuQuickImport"},
        separator,
        {.key = "ConfID0",
         .tip = "Show Original Configuration (Ctrl-O)",
         .image = 8,
         .group = 2,
         .item = "mnuConfig(0)"},
        {.key = "ConfID1",
         .tip = "Show Current Configuration (Ctrl-U)",
         .image = 9,
         .group = 2,
         .item = "mnuConfig(1)"},
        separator,
        {.key = "Props", .tip = "Properties (F11)", .image = 10, .item = "mnuProperties"},
    };
    return table;
}

} // namespace

// Creates the menus and actions in table order. The local map keeps the QMenu built for each Top,
// Popup and Sub row so that later rows can find their parent. All Mode rows share one
// QActionGroup, so the four list modes exclude each other.
void frmMain::buildMenus()
{
    QHash<QString, QMenu*> menus;
    QActionGroup* modes = new QActionGroup(this);
    for (const Entry& entry : menuTable()) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        // A Top or Popup row has an empty parent name, which finds no menu, so parentMenu and
        // parentAction are null for it.
        QMenu* parentMenu = menus.value(QString::fromLatin1(entry.parent));
        QAction* parentAction = parentMenu ? parentMenu->menuAction() : nullptr;
        // Menus get no command: they are registered for enabling and visibility, and a click on a
        // menu only opens it.
        if (entry.kind == Kind::Top || entry.kind == Kind::Popup || entry.kind == Kind::Sub) {
            // Top menus join the menu bar and Sub menus their parent menu. Popup menus stay
            // detached children of the window and are reached only through m_popups.
            QMenu* menu = entry.kind == Kind::Top   ? menuBar()->addMenu(caption)
                          : entry.kind == Kind::Sub ? parentMenu->addMenu(caption)
                                                    : new QMenu(caption, this);
            menu->setObjectName(name);
            menus.insert(name, menu);
            if (entry.kind == Kind::Popup)
                m_popups.insert(name, menu);
            // The menu's own QAction stands for it in registerItem, with the parent menu's action
            // as its parent, which is the link the enabled state of a subtree follows.
            registerItem(name, -1, menu->menuAction(), parentAction);
            continue;
        }
        // Separators are registered like items, with the row's index, but stop at the next check
        // with no shortcut, check state or command.
        QAction* action = entry.kind == Kind::Separator ? parentMenu->addSeparator() : parentMenu->addAction(caption);
        registerItem(name, entry.index, action, parentAction);
        if (entry.kind == Kind::Separator)
            continue;
        if (entry.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        // Toggle, Mode and Check rows are checkable, and only Toggle rows start checked.
        action->setCheckable(entry.kind == Kind::Toggle || entry.kind == Kind::Mode || entry.kind == Kind::Check);
        if (entry.kind == Kind::Toggle)
            action->setChecked(true);
        // QActionGroup is exclusive by default, so checking one mode unchecks the previous one.
        if (entry.kind == Kind::Mode)
            action->setActionGroup(modes);
        // The key is the action's objectName as registerItem left it, since buildMenus sets none
        // on an item. runCommand and the toolbar's item strings look commands up by that key, and
        // the closure keeps the row's Action and index by value.
        m_commands.insert(action->objectName(),
                          [run = entry.action, index = entry.index](frmMain& w) { run(w, index); });
        // Qt flips a checkable action's state before it emits triggered, for a click and for a
        // shortcut. Undoing that flip lets the handler find the state as it was: a checked Toolbar
        // item that is clicked is set back to checked, and its handler then clears it. Mode items
        // keep Qt's change, which the group makes exclusive.
        connect(action, &QAction::triggered, this, [this, kind = entry.kind, action] {
            // A toggle's handler flips the check itself, as when the load runs it; a check shows
            // what its handler sets, not the click.
            if (kind == Kind::Toggle || kind == Kind::Check)
                action->setChecked(!action->isChecked());
            runCommand(action->objectName());
        });
    }
}

// Adds a toolbar that cannot be moved or floated, with 16-pixel icons, and one action per table
// row. Every action, separators included, goes into m_buttons in table order.
void frmMain::buildToolBar()
{
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    // A group is created the first time its number appears and is shared by later buttons with
    // that number; buttons with group 0 stay plain actions that cannot be checked.
    QHash<int, QActionGroup*> groups;
    for (const Button& button : buttonTable()) {
        if (!button.key) {
            m_buttons << m_toolBar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(button.key);
        // image is 1-based, so image 3 takes m_toolIcons[2]; QList::value returns an empty icon
        // when the list is shorter.
        QAction* action = m_toolBar->addAction(m_toolIcons.value(button.image - 1), QString());
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(button.tip));
        // A button shows only its picture: a screen reader reads its tooltip.
        m_toolBar->widgetForAction(action)->setAccessibleName(action->toolTip());
        // Grouped buttons can be checked and exclude each other within their group: clicking
        // ViewSmall unchecks ViewLarge. Unlike the menu's Check items, the button keeps Qt's check
        // change.
        if (button.group) {
            QActionGroup*& group = groups[button.group];
            if (!group)
                group = new QActionGroup(this);
            action->setCheckable(true);
            action->setActionGroup(group);
        }
        // The key is captured by value, and the click goes through the table lookup in
        // tbToolBar_ButtonClick rather than straight to a handler.
        connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        m_buttons << action;
    }
}

// Scans the fifteen slots for the key; an unknown key matches no row and the call does nothing.
// Only the handler runs: this path does not change the menu item's check state.
void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    // A button runs its menu item's handler whatever that item's enabled state; separators have no key.
    for (const Button& button : buttonTable()) {
        if (button.key && key == QLatin1String(button.key)) {
            // For example, key "ViewList" runs "mnuListViewMode(2)", the same closure the List
            // menu item and its F8 shortcut reach.
            runCommand(QString::fromLatin1(button.item));
            return;
        }
    }
}

// Looks the item up in the map that buildMenus filled. An unknown name stops a debug build at the
// assertion; otherwise the call returns at once, so commandRun never hears of a command that did
// not run.
void frmMain::runCommand(const QString& item)
{
    const auto command = m_commands.find(item);
    Q_ASSERT_X(command != m_commands.end(), "runCommand", qPrintable(item));
    if (command == m_commands.end())
        return;
    // commandRun gets the name before the handler runs. Its default does nothing, and a subclass
    // can use it to act on every command, whether it comes from a menu, a shortcut or the toolbar.
    commandRun(item);
    // The closure calls the handler with the row's index; for example, mnuConfig(1) reaches
    // TreeNavigation::mnuConfig_Click(1).
    command.value()(*this);
}
