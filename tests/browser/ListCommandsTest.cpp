/*
 * Tests the list-pane commands against a real list control and a fake pane that records popup
 * menus and view calls as strings. The fixture builds a tree of the root, the all-computers group
 * and three computers, and wires a navigation, a workspace and the commands over it. The tests
 * cover column sorting, finding the row under the mouse in report and icon modes, drilling from a
 * row's key to a tree node, the ping entry of the popup menu, and which properties sheet opens for
 * each node. Mouse positions are passed to the handlers in twips.
 */
#include "ListCommands.h"

#include "FakeConsole.h"
#include "InventoryTree.h"
#include "ListView.h"
#include "ScriptedUi.h"
#include "TreeNavigation.h"
#include "Twips.h"
#include "frmProperties.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The two panes as the list commands see them: a real list control and a tree of plain nodes.
class ListPane : public BrowserView
{
public:
    // No tree control exists here; tree state is the plain nodes vector with an index for the
    // selection.
    TreeView* tvTreeView() const override { return nullptr; }
    ListView* lvListView() const override { return list.get(); }
    const TreeNode* selectedNode() const override { return selected >= 0 ? &nodes[size_t(selected)] : nullptr; }
    void setTreeNodes(std::vector<TreeNode> newNodes) override { nodes = std::move(newNodes); }
    void clearListItems() override { list->clearItems(); }
    void clearList() override { list->clearItems(); }
    void showTreePopupMenu() override {}
    // Records whether the ping entry is shown and enabled, so a test can compare the menu as one
    // string.
    void showListPopupMenu(bool pingVisible, bool pingEnabled) override
    {
        popups << QStringLiteral("ping %1 %2").arg(pingVisible ? "shown" : "hidden", pingEnabled ? "on" : "off");
    }
    const std::vector<TreeNode>& treeNodes() const override { return nodes; }
    void selectTreeNode(int index) override { selected = index; }
    void FlagPopup(bool, bool) override {}
    void DisplayUsers() override { views << QStringLiteral("DisplayUsers"); }
    void Get_Main(const QString& name, int conf) override
    {
        views << QStringLiteral("Get_Main(%1,%2)").arg(name).arg(conf);
    }
    void Get_All(const QString& code, int) override { views << viewProcedureName(code, true); }
    void Get_One(const QString& code, const QString& name, int) override
    {
        views << QStringLiteral("%1(%2)").arg(viewProcedureName(code, false), name);
    }

    // Selects the first node with the key, or nothing when none matches, and returns the index.
    // For the duplicate key ALL?CPU this is the all-computers node, which is added before the
    // computers.
    int select(const QString& key)
    {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].key() == key)
                return selected = int(i);
        }
        return selected = -1;
    }

    std::unique_ptr<ListView> list = std::make_unique<ListView>();
    std::vector<TreeNode> nodes;
    int selected = -1;
    QStringList popups, views;
};

class ListCommandsTest : public testing::Test
{
protected:
    // The scripted UI is cleared so that boxes queued or shown by earlier tests do not count. The
    // computers are then added after the all-computers group, each with configuration 1.
    void SetUp() override
    {
        ui.clear();
        pane.nodes.push_back(InventoryTree::rootNode(QDate(2024, 3, 10)));
        InventoryTree::appendAllComputers(pane.nodes);
        for (const char* name : {"PC1", "A?B", "ALL"})
            InventoryTree::appendComputer(pane.nodes, QString::fromLatin1(name), 1);
    }

    ListView& list() { return *pane.list; }
    // A shown list of `rows` rows "row 0", "row 1" ... under the headers "Name" and "Size".
    void fillShown(int rows)
    {
        list().addColumn("Name", 2000);
        list().addColumn("Size", 1000);
        list().beginFill();
        for (int row = 0; row < rows; ++row)
            list().addItem(QString(), QStringLiteral("row %1").arg(row));
        list().endFill();
        list().resize(400, 300);
        list().show();
    }
    // Twips of the centre of `row` as the list shows it.
    QPointF centreOf(int row)
    {
        QAbstractItemView* view = list().viewMode() == ListView::Report
                                      ? static_cast<QAbstractItemView*>(list().reportView())
                                      : list().iconView();
        const QPoint pixels =
            view->viewport()->mapTo(&list(), view->visualRect(list().model()->index(row, 0)).center());
        return {twips::fromPixels(pixels.x()), twips::fromPixels(pixels.y())};
    }
    // A point 5 pixels into the header band, in twips.
    QPointF onHeader()
    {
        const QPoint pixels = list().reportView()->header()->mapTo(&list(), QPoint(5, 5));
        return {twips::fromPixels(pixels.x()), twips::fromPixels(pixels.y())};
    }
    void move(QPointF at) { commands.lvListView_MouseMove(0, 0, at.x(), at.y()); }
    void press(QPointF at, int button = 1) { commands.lvListView_MouseDown(button, 0, at.x(), at.y()); }
    QStringList texts()
    {
        QStringList shown;
        for (int row = 0; row < list().count(); ++row)
            shown << list().text(row);
        return shown;
    }

    // Members are built in declaration order, so each of navigation, workspace and commands is
    // built after the objects passed to it.
    ScriptedUi& ui = ScriptedUi::instance();
    FakeConsole console;
    ListPane pane;
    TreeNavigation navigation{console.session, pane, console, console};
    Workspace workspace{console.session, navigation, pane, console, console, &console.window, console.settings};
    ListCommands commands{workspace};
};

TEST_F(ListCommandsTest, ColumnClicksSortAsTextToggleTheOrderAndKeepItForLaterViews)
{
    list().addColumn("Name");
    list().addColumn("Speed");
    for (const auto& [name, speed] : {std::pair{"b", "9"}, {"C", "10"}, {"a", "200"}}) {
        const int row = list().addItem(QString(), name);
        list().setSubItem(row, 1, speed);
    }
    struct Click
    {
        int column;
        QStringList names;
    };
    // Columns count from 1. Sorting is by text and ignores case, so the speeds order as "10",
    // "200", "9".
    const Click clicks[] = {
        {1, {"a", "b", "C"}},                       // ascending, without regard to case
        {1, {"C", "b", "a"}},                       // the same column again: descending
        {1, {"a", "b", "C"}}, {2, {"C", "a", "b"}}, // another column ascending; "10" before "200" before "9"
        {9, {"C", "a", "b"}},                       // beyond the columns: the order stays
    };
    for (const Click& click : clicks) {
        commands.lvListView_ColumnClick(click.column);
        EXPECT_EQ(texts(), click.names) << "column " << click.column;
    }
    EXPECT_TRUE(ui.boxes().isEmpty());

    // The next view comes up sorted by the same column position and order.
    commands.lvListView_ColumnClick(2);
    // These two clicks leave column 2 descending, so the refill below comes up by value 3, 2, 1.
    commands.lvListView_ColumnClick(2);
    list().clearItems();
    list().beginFill();
    for (const auto& [name, value] : {std::pair{"x", "1"}, {"y", "3"}, {"z", "2"}}) {
        const int row = list().addItem(QString(), name);
        list().setSubItem(row, 1, value);
    }
    list().endFill();
    EXPECT_EQ(texts(), (QStringList{"y", "z", "x"}));
}

TEST_F(ListCommandsTest, HoverAndClickTakeTheRowUnderTheMouseInAScrolledList)
{
    fillShown(200);
    list().reportView()->scrollTo(list().model()->index(50, 0), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(list().firstVisibleRow(), 50);

    // The hover row counts from 1 at the first visible row: 53 - 50 + 1 = 4.
    move(centreOf(53));
    EXPECT_EQ(commands.TopIndex, 50);
    EXPECT_EQ(commands.HoverRow, 4);
    EXPECT_EQ(list().reportView()->viewport()->toolTip(), "row 53");
    press(centreOf(53));
    EXPECT_EQ(list().selectedRows(), std::vector<int>{53});

    // The header band of a scrolled list names the item just above the first visible one, and a
    // click there selects nothing.
    move(onHeader());
    // Hover row 0 means the header band, which names row 50 - 1 = 49.
    EXPECT_EQ(commands.HoverRow, 0);
    EXPECT_EQ(list().reportView()->viewport()->toolTip(), "row 49");
    press(onHeader());
    EXPECT_EQ(list().selectedRows(), std::vector<int>{53});
    // The right button selects nothing either.
    press(centreOf(55), 2);
    EXPECT_EQ(list().selectedRows(), std::vector<int>{53});

    // At the top there is no row above the first one, so the header band names nothing.
    list().reportView()->scrollToTop();
    move(onHeader());
    EXPECT_EQ(list().reportView()->viewport()->toolTip(), "n/a");
}

TEST_F(ListCommandsTest, TheRowUnderTheMouseHoldsInTheIconModesAndBelowTheLastRow)
{
    fillShown(500);
    for (const int mode : {ListView::Icon, ListView::SmallIcon, ListView::List}) {
        list().setViewMode(mode);
        list().clearItems();
        list().beginFill();
        for (int row = 0; row < 500; ++row)
            list().addItem(QString(), QStringLiteral("row %1").arg(row));
        list().endFill();
        // The event loop is run repeatedly so that all 500 icons are placed before positions are
        // taken.
        for (int batch = 0; batch < 20; ++batch)
            QCoreApplication::processEvents(); // the icons are laid out in batches
        list().iconView()->scrollTo(list().model()->index(300, 0));
        const int top = list().firstVisibleRow();
        EXPECT_GT(top, 0) << "mode " << mode;
        move(centreOf(300));
        EXPECT_EQ(commands.TopIndex, top);
        EXPECT_EQ(list().iconView()->viewport()->toolTip(), "row 300") << "mode " << mode;
        press(centreOf(300));
        EXPECT_TRUE(list().isSelected(300)) << "mode " << mode;
        list().iconView()->clearSelection();
    }

    list().setViewMode(ListView::Report);
    list().clearItems();
    list().addItem(QString(), "only");
    // The list keeps its 300-pixel height with a single row, so y = 250 falls below the last row.
    const QPoint below = list().reportView()->viewport()->mapTo(&list(), QPoint(5, 250));
    move({twips::fromPixels(below.x()), twips::fromPixels(below.y())});
    EXPECT_EQ(commands.HoverRow, -1);
    EXPECT_EQ(list().reportView()->viewport()->toolTip(), "n/a");
    press({twips::fromPixels(below.x()), twips::fromPixels(below.y())});
    EXPECT_TRUE(list().selectedRows().empty());
}

// One drill-down case: the key on the focused row, the tree node it should select and the message
// it should show.
struct DrillCase
{
    const char* name;
    const char* key;
    const char* node; // key of the node reached, "" for none
    const char* box;  // text of the message, "" for none
};

class DrillDown : public ListCommandsTest, public testing::WithParamInterface<DrillCase>
{
};

TEST_P(DrillDown, ReachesTheComputersNodeByTheFormOfTheKey)
{
    const DrillCase& c = GetParam();
    list().addColumn("Computer Name");
    const int row = list().addItem(QString::fromLatin1(c.key), "x");
    list().reportView()->setCurrentIndex(list().model()->index(row, 0));

    commands.lvListView_DblClick();

    // The selected node and the navigation's last node key must both match the expected node, or
    // be empty when nothing is reached.
    EXPECT_EQ(pane.selected >= 0 ? pane.nodes[size_t(pane.selected)].key() : QString(), QString::fromLatin1(c.node));
    EXPECT_EQ(navigation.LastNodeKey(), QString::fromLatin1(c.node));
    if (*c.box) {
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_EQ(ui.boxes().first().text, QString::fromLatin1(c.box));
        EXPECT_EQ(ui.boxes().first().flags, Ui::OkOnly);
    } else {
        EXPECT_TRUE(ui.boxes().isEmpty());
    }
}

// Plain keys "PC?CODE" reach that node. "PC?MULTI?CODE?n" reaches the computer's CODE node, and
// A?B shows that the computer name may itself contain '?'. A multi key without a row number, a
// computer with no node, a device-style key or no key at all reaches nothing and shows nothing. An
// unknown code shows the key in an OkOnly box.
INSTANTIATE_TEST_SUITE_P(
    EveryKeyForm, DrillDown,
    testing::Values(DrillCase{"ComputerList", "PC1?MAIN", "PC1?MAIN", ""}, DrillCase{"Cpu", "PC1?CPU", "PC1?CPU", ""},
                    DrillCase{"Drives", "PC1?DRV", "PC1?DRV", ""}, DrillCase{"Office", "PC1?MSO", "PC1?MSO", ""},
                    DrillCase{"System", "PC1?OS", "PC1?OS", ""}, DrillCase{"InputOutput", "PC1?IO", "PC1?IO", ""},
                    DrillCase{"Software", "PC1?MULTI?UNI?0", "PC1?UNI", ""},
                    DrillCase{"Devices", "PC1?MULTI?DEV?12", "PC1?DEV", ""},
                    DrillCase{"Motherboard", "PC1?MULTI?DEVMB?3", "PC1?DEVMB", ""},
                    DrillCase{"DriveDetail", "PC1?MULTI?DRVDETAIL?4", "PC1?DRVDETAIL", ""},
                    DrillCase{"Network", "PC1?MULTI?DEVNET?5", "PC1?DEVNET", ""},
                    DrillCase{"Printers", "PC1?MULTI?PRN?6", "PC1?PRN", ""},
                    DrillCase{"Display", "PC1?MULTI?DEVDISP?7", "PC1?DEVDISP", ""},
                    DrillCase{"Odbc", "PC1?MULTI?ODB?8", "PC1?ODB", ""},
                    DrillCase{"NameWithQuestionMark", "A?B?MULTI?UNI?9", "A?B?UNI", ""},
                    DrillCase{"ComputerNamedAll", "ALL?CPU", "ALL?CPU", ""},
                    DrillCase{"MultiWithoutRowNumber", "PC1?MULTI?DEVNET", "", ""},
                    DrillCase{"UnknownMultiCode", "PC1?MULTI?CPU?1", "", "PC1?MULTI?CPU?1"},
                    DrillCase{"UnknownCode", "PC1?XYZ", "", "PC1?XYZ"},
                    DrillCase{"NoNodeForTheComputer", "GONE?MAIN", "", ""},
                    DrillCase{"DeviceRow", "DEV_{1234}_PC1", "", ""}, DrillCase{"NoKey", "", "", ""}),
    [](const testing::TestParamInfo<DrillCase>& info) { return std::string(info.param.name); });

// Only the computer named ALL has the key ALL?MAIN, so the drill opens its main view and not the
// group.
TEST_F(ListCommandsTest, DrillDownToTheComputerNamedAllOpensThatComputerNotAllComputers)
{
    list().addColumn("Computer Name");
    list().addItem("ALL?MAIN", "ALL");
    list().reportView()->setCurrentIndex(list().model()->index(0, 0));
    commands.lvListView_DblClick();
    ASSERT_GE(pane.selected, 0);
    EXPECT_EQ(pane.nodes[size_t(pane.selected)].kind, NodeKind::Computer);
    EXPECT_EQ(pane.views, QStringList{"Get_Main(ALL,1)"});

    // Without a focused item a double click does nothing.
    pane.selected = -1;
    list().reportView()->setCurrentIndex(QModelIndex());
    commands.lvListView_DblClick();
    EXPECT_EQ(pane.selected, -1);
}

TEST_F(ListCommandsTest, PingIsShownOnlyUnderNetworkNodesAndEnabledWhenTheFocusedRowIsSelected)
{
    list().addColumn("Computer Name");
    list().addItem(QString(), "PC1");
    list().addItem(QString(), "PC2");
    // Selects a tree node and clears the list selection. It then optionally focuses a row, either
    // selecting it or leaving it unselected (NoUpdate), releases the given button and returns the
    // recorded menus.
    auto menuFor = [&](const char* node, int current, bool selected, int button = 2) {
        pane.popups.clear();
        pane.select(QString::fromLatin1(node));
        list().reportView()->selectionModel()->clear();
        if (current >= 0)
            list().reportView()->selectionModel()->setCurrentIndex(list().model()->index(current, 0),
                                                                   selected ? QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows
                                                                            : QItemSelectionModel::NoUpdate);
        commands.lvListView_MouseUp(button, 0, 0, 0);
        return pane.popups.join(',');
    };
    // Under a DEVNET node ping is shown, and it is enabled only when the focused row is also
    // selected. Elsewhere it is hidden and off. Under PC1?DEVNET no focused row means no menu,
    // while the root still gets one.
    EXPECT_EQ(menuFor("ALL?DEVNET", 0, true), "ping shown on");
    EXPECT_EQ(menuFor("PC1?DEVNET", 1, false), "ping shown off");
    EXPECT_EQ(menuFor("PC1?DEVNET", -1, false), ""); // no focused item: no menu
    EXPECT_EQ(menuFor("PC1?CPU", 0, true), "ping hidden off");
    EXPECT_EQ(menuFor("MAIN", -1, false), "ping hidden off");
    EXPECT_EQ(menuFor("ALL?DEVNET", 0, true, 1), ""); // the left button opens nothing
    pane.selected = -1;
    commands.lvListView_MouseUp(2, 0, 0, 0);
    EXPECT_TRUE(pane.popups.isEmpty()); // no node selected
}

TEST_F(ListCommandsTest, PropertiesOpenTheDatabaseOrTheComputersSheetForTheShownConfiguration)
{
    QStringList opened;
    // Queues a handler for the next modal dialog that records the computer name and configuration
    // of a computer sheet, or the object name of any other window, and returns 0.
    const auto record = [&] {
        ui.queueModal([&](QDialog& window) {
            if (auto* sheet = dynamic_cast<frmProperties*>(&window))
                opened << QStringLiteral("frmProperties(%1,%2)").arg(sheet->sCompName).arg(sheet->ConfID);
            else
                opened << window.objectName();
            return 0;
        });
    };
    // Configuration 0 is set for showing, and every computer sheet must carry it.
    navigation.setShowConf(0);
    // The root and the all-computers node open the system sheet, computer nodes open their own
    // sheet, and category nodes open nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"MAIN", "frmSystemProp"},
        {"ALL", "frmSystemProp"},
        {"PC1?MAIN", "frmProperties(PC1,0)"},
        {"A?B?MAIN", "frmProperties(A?B,0)"},
        {"ALL?MAIN", "frmProperties(ALL,0)"},
        {"PC1?CPU", ""},
        {"ALL?CPU", ""},
    };
    for (const auto& [node, window] : cases) {
        opened.clear();
        ASSERT_GE(pane.select(QString::fromLatin1(node)), 0) << node;
        record();
        commands.mnuProperties_Click();
        EXPECT_EQ(opened.join(','), QString::fromLatin1(window)) << node;
    }
    opened.clear();
    pane.selected = -1;
    commands.mnuProperties_Click();
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
