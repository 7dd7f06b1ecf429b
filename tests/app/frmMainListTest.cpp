/*
 * Drives the main window through its list view: popup menu items, mouse selection with modifiers,
 * double clicks that jump to tree nodes, and the focus state of a freshly built tree. The fixture
 * seeds a working database with three computers before each test. clickNode selects a tree node
 * and fires the navigation handler, as a user's click would. ScriptedUi records prompts and
 * answers modal sheets from queued callbacks, so no test waits on input.
 */
#include "Database.h"
#include "DbSession.h"
#include "ListCommands.h"
#include "ListView.h"
#include "MainWindowFixture.h"
#include "ScriptedUi.h"
#include "TreeNavigation.h"
#include "TreeView.h"
#include "frmMain.h"
#include "frmProperties.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

class MainWindowList : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Database db;
        // Seeds PC01, PC02 and PC03, the three computers the tests expect in the tree and the
        // list.
        createWorkingDatabase(db, {"PC01", "PC02", "PC03"});
    }

    void clickNode(frmMain& window, const QString& key)
    {
        const auto& nodes = window.treeNodes();
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].key() == key) {
                // Both steps are needed: select moves the tree's selection, and the handler is
                // what fills the list.
                window.tvTreeView()->select(int(i));
                window.navigation().tvTreeView_NodeClick(nodes[i]);
                return;
            }
        }
        // An unknown key fails the test rather than leaving the previous node in place.
        FAIL() << key.toStdString();
    }
};

} // namespace

TEST_F(MainWindowList, ThePopupItemsOfTheListRunTheirCommandsAndPingShowsUnderNetworkNodes)
{
    frmMain window;
    window.Form_Load();
    ScriptedUi& ui = ScriptedUi::instance();
    ui.clear();
    ListView& list = *window.lvListView();

    // The all-computers network list with one focused, selected row.
    clickNode(window, "ALL?DEVNET");
    // One row is added by hand with a multi-computer key and made current, so the popup has a
    // focused row to act on.
    list.addItem("PC01?MULTI?DEVNET?0", "PC01");
    list.reportView()->setCurrentIndex(list.model()->index(0, 0));
    QMenu* menu = window.popupMenu("mnuPopupR");
    // Button 2 is the right button here, which opens the mnuPopupR menu.
    window.listCommands().lvListView_MouseUp(2, 0, 0, 0);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(window.menuItem("mnuPingPrivate")->isVisible());
    EXPECT_TRUE(window.menuItem("mnuPingPrivate")->isEnabled());
    EXPECT_TRUE(window.menuItem("mnuPingMarker")->isVisible());
    menu->hide();

    // The forwarders, each through its real item.
    window.menuItem("mnuPopRCopy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().section("\r\n", 1, 1).section('\t', 0, 0), "PC01");
    // Clearing the clipboard keeps the next check from passing on the earlier text.
    QGuiApplication::clipboard()->clear();
    window.popupMenu("mnuPopup")->hide();
    window.menuItem("mnuPopCopy")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Computer Name\t"));
    window.menuItem("mnuPopRExport")->trigger();
    // Export asks for a filename through ScriptedUi, so one recorded call with that title shows
    // the item ran.
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.calls().first().title, "Please enter export filename");
    // mnuPopRConfig is an indexed item: items 0 and 1 each set showConf to their own index.
    window.menuItem("mnuPopRConfig", 0)->trigger();
    EXPECT_EQ(window.showConf(), 0);
    window.menuItem("mnuPopRConfig", 1)->trigger();
    EXPECT_EQ(window.showConf(), 1);
    QStringList opened;
    // The queued callback answers the next modal dialog, records which computer the property sheet
    // opened for, and returns 0 to close it.
    ui.queueModal([&](QDialog& sheet) {
        opened << dynamic_cast<frmProperties&>(sheet).sCompName;
        return 0;
    });
    clickNode(window, "PC02?MAIN");
    window.menuItem("mnuPopProperties")->trigger();
    EXPECT_EQ(opened, QStringList{"PC02"});
    window.menuItem("mnuPopRRefresh")->trigger();
    // Refresh rebuilds the tree, which leaves the last node key empty.
    EXPECT_EQ(window.navigation().LastNodeKey(), QString()); // the tree was rebuilt

    // Under another node Ping is hidden.
    clickNode(window, "PC02?CPU");
    // Under a CPU node the menu still opens, but both Ping items stay hidden.
    window.listCommands().lvListView_MouseUp(2, 0, 0, 0);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(window.menuItem("mnuPingPrivate")->isVisible());
    EXPECT_FALSE(window.menuItem("mnuPingMarker")->isVisible());
    menu->hide();

    // Mouse moves over the list reach the list commands.
    clickNode(window, "MAIN");
    // The window must be sized and shown so the rows have visual rects to aim the mouse at.
    window.resize(800, 600);
    window.show();
    QWidget* viewport = list.reportView()->viewport();
    const QPoint at = list.reportView()->visualRect(list.model()->index(1, 0)).center();
    QMouseEvent moved(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &moved);
    // HoverRow counts from 1, so model row 1 reads as 2, and the tooltip gives that row's
    // computer, PC02.
    EXPECT_EQ(window.listCommands().HoverRow, 2);
    EXPECT_EQ(viewport->toolTip(), "PC02");
}

TEST_F(MainWindowList, CtrlClicksAddAndRemoveRowsShiftClicksTakeARangeAndCopyTakesEverySelectedRow)
{
    frmMain window;
    window.Form_Load();
    clickNode(window, "MAIN");
    window.resize(800, 600);
    window.show();
    ListView& list = *window.lvListView();
    ASSERT_EQ(list.count(), 3);
    QTreeView* view = list.reportView();

    struct Click
    {
        int row;
        Qt::KeyboardModifiers keys;
        std::vector<int> selected;
    };
    // Each entry lists the rows expected to be selected after its click: Ctrl toggles, a plain
    // click starts over, and Shift takes a range.
    const Click clicks[] = {
        {0, Qt::NoModifier, {0}},
        {2, Qt::ControlModifier, {0, 2}},
        {1, Qt::ControlModifier, {0, 1, 2}},
        {0, Qt::ControlModifier, {1, 2}}, // a selected row goes out again
        {0, Qt::ControlModifier, {0, 1, 2}},
        {1, Qt::NoModifier, {1}},
        {2, Qt::ShiftModifier, {1, 2}},
        {0, Qt::ShiftModifier, {0, 1}}, // the range runs from the row last clicked alone
        {1, Qt::ControlModifier, {0}},
        {2, Qt::ControlModifier, {0, 2}},
    };
    for (const Click& click : clicks) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, click.keys,
                          view->visualRect(list.model()->index(click.row, 0)).center());
        EXPECT_EQ(list.selectedRows(), click.selected) << "row " << click.row << " keys " << click.keys;
    }

    window.menuItem("mnuCopy")->trigger();
    // Empty lines are dropped, leaving the header plus one line for each selected row, here rows 0
    // and 2.
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines[1].section('\t', 0, 0), list.text(0));
    EXPECT_EQ(lines[2].section('\t', 0, 0), list.text(2));
}

TEST_F(MainWindowList, ADoubleClickedRowSelectsItsNodeUnderACollapsedComputerAndShowsIt)
{
    frmMain window;
    window.Form_Load();
    // Three uninstall rows across two computers; PC02 owns two of them, which its node shows after
    // the jump.
    window.session().connection().execute(
        "INSERT INTO UninstallData VALUES ('PC01', 1, 'Zip', 'z'), ('PC02', 1, 'Tar', 't'), ('PC02', 1, 'Gz', 'g')");
    ListView& list = *window.lvListView();
    TreeView& tree = *window.tvTreeView();

    clickNode(window, "ALL?UNI");
    ASSERT_EQ(list.count(), 3);
    ASSERT_EQ(list.key(2), "PC02?MULTI?UNI?2");
    // The double click acts on the current row, so row 2, belonging to PC02, is made current
    // first.
    list.reportView()->setCurrentIndex(list.model()->index(2, 0));
    window.listCommands().lvListView_DblClick();

    ASSERT_NE(window.selectedNode(), nullptr);
    EXPECT_EQ(window.selectedNode()->key(), "PC02?UNI");
    const int node = tree.selectedNode();
    EXPECT_EQ(tree.text(node), "Installed Software");
    EXPECT_EQ(tree.text(tree.parent(node)), "PC02");
    EXPECT_FALSE(tree.isExpanded(tree.parent(node))); // the computer stays as it was
    EXPECT_EQ(tree.view()->currentIndex().data().toString(), "Installed Software");
    // The jump is recorded as the last node, and the list now holds only PC02's two programs.
    EXPECT_EQ(window.navigation().LastNodeKey(), "PC02?UNI");
    EXPECT_EQ(list.columnText(0), "Program Name");
    EXPECT_EQ(list.count(), 2);
    // No message box was raised along the way.
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
}

// A freshly built tree with the focus draws no node as current (the root would look selected), and
// the keys still reach its nodes: Down makes the root current and selects it.
TEST_F(MainWindowList, AFreshTreeWithTheFocusHasNoCurrentNodeUntilTheKeysMove)
{
    frmMain window;
    window.Form_Load();
    window.show();
    window.activateWindow();
    // Focus only moves into a window the system has made active, so the test waits for that before
    // setting it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTreeView* tree = window.tvTreeView()->view();
    tree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tree->hasFocus());
    EXPECT_FALSE(tree->currentIndex().isValid());
    EXPECT_EQ(window.tvTreeView()->selectedNode(), -1);

    // The first Down key makes node 0, the root, current and selected.
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(window.tvTreeView()->selectedNode(), 0);
    window.OpenQelDatabase(); // rebuilt: no current node again
    EXPECT_FALSE(tree->currentIndex().isValid());
    EXPECT_EQ(window.tvTreeView()->selectedNode(), -1);
}
