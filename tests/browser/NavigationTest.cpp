/*
 * Tests how the browser's navigation reacts to tree clicks, configuration switches and
 * right-clicks, using a fixture that records window calls, action states, check marks and message
 * boxes. Each test calls navigation methods directly and compares the recorded effects with tables
 * of expected results. dispatchCases builds one table from a few fixed nodes plus two nodes for
 * every category, one for all computers and one for a single computer. Several tests depend on the
 * navigation remembering the last clicked key, because a click on the same key again is skipped.
 */
#include "BrowserFixture.h"

namespace {

// Sets text and computerName to the same name and checks the key the node derives from its kind,
// name and code, so a table row with a wrong key fails as soon as it is built; a Computer named
// "PC7 " with code "MAIN" must give "PC7 ?MAIN", trailing space kept.
TreeNode makeNode(NodeKind kind, const QString& key, const QString& name = {}, const QString& code = {})
{
    TreeNode node;
    node.kind = kind;
    node.text = name;
    node.computerName = name;
    node.code = code;
    EXPECT_EQ(node.key(), key);
    return node;
}

// calls lists what must follow the "clearList" that every click records first; message says
// whether exactly one warning box is expected.
struct DispatchCase
{
    const char* name;
    TreeNode node;
    QStringList calls;
    bool message;
};

std::vector<DispatchCase> dispatchCases()
{
    // An unknown code adds a "FlagPopup(0,0)" and a warning box, both under all computers and
    // under one computer.
    std::vector<DispatchCase> cases{
        {"Main", makeNode(NodeKind::Root, "MAIN"), {"DisplayUsers", "FlagPopup(0,1)"}, false},
        {"All", makeNode(NodeKind::AllComputers, "ALL"), {"DisplayUsers", "FlagPopup(0,1)"}, false},
        {"AllMain", makeNode(NodeKind::AllComputers, "ALL?MAIN", {}, "MAIN"), {"FlagPopup(1,1)"}, false},
        {"AllUnknown",
         makeNode(NodeKind::AllComputers, "ALL?XYZ", {}, "XYZ"),
         {"FlagPopup(1,1)", "FlagPopup(0,0)"},
         true},
        {"Computer",
         makeNode(NodeKind::Computer, "PC7 ?MAIN", "PC7 ", "MAIN"),
         {"FlagPopup(1,0)", "FlagPopup(0,0)", "Get_Main(PC7 ,1)"},
         false},
        {"ComputerUnknown",
         makeNode(NodeKind::Computer, "WS042?XYZ", "WS042", "XYZ"),
         {"FlagPopup(1,0)", "FlagPopup(0,0)"},
         true},
    };
    // For each category, the all-computers node expects the "_All" view procedure with argument 1,
    // and the computer node expects the per-computer procedure with the name and 1.
    for (const Category& category : categories()) {
        const QString code = category.code;
        cases.push_back({category.code,
                         makeNode(NodeKind::AllComputers, "ALL?" + code, {}, code),
                         {"FlagPopup(1,1)", viewProcedureName(code, true) + "(1)"},
                         false});
        cases.push_back({category.code,
                         makeNode(NodeKind::Computer, "PC7 ?" + code, "PC7 ", code),
                         {"FlagPopup(1,0)", viewProcedureName(code, false) + "(PC7 ,1)"},
                         false});
    }
    return cases;
}

} // namespace

TEST_F(BrowserTest, DispatchTablePerKeyKind)
{
    // Calls and boxes are cleared before each case, so each comparison sees only this click.
    for (const DispatchCase& c : dispatchCases()) {
        SCOPED_TRACE(c.node.key().toStdString());
        window.calls.clear();
        ui.clear();
        navigation.tvTreeView_NodeClick(c.node);
        EXPECT_EQ(window.calls, QStringList{"clearList"} + c.calls);
        // The key is stored even when the code is not supported.
        EXPECT_EQ(navigation.LastNodeKey(), c.node.key());
        // ASSERT keeps boxes()[0] from being read when no box was shown.
        ASSERT_EQ(ui.boxes().size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(ui.boxes()[0].text, "You have clicked on a sub-tree that is not supported??");
            EXPECT_EQ(ui.boxes()[0].flags, 0);
        }
    }
    // The view procedure name keeps this exact spelling for the drive detail code, for both the
    // all-computers and the per-computer form.
    EXPECT_EQ(viewProcedureName("DRVDETAIL", true), "Get_DRVDETIAL_All");
    EXPECT_EQ(viewProcedureName("DRVDETAIL", false), "Get_DRVDETIAL");
}

TEST_F(BrowserTest, MachineActionsPerNodeKind)
{
    // treeActions covers actions on the selected machine; listActions covers actions on list rows.
    const struct
    {
        TreeNode node;
        bool treeActions;
        bool listActions;
    } cases[] = {
        {makeNode(NodeKind::Root, "MAIN"), true, true},
        {makeNode(NodeKind::AllComputers, "ALL?CPU", {}, "CPU"), false, true},
        {makeNode(NodeKind::Computer, "WS1?MAIN", "WS1", "MAIN"), true, false},
        {makeNode(NodeKind::Computer, "WS1?CPU", "WS1", "CPU"), false, false},
        {makeNode(NodeKind::Computer, "WS1?XYZ", "WS1", "XYZ"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node.key().toStdString());
        navigation.tvTreeView_NodeClick(c.node);
        // On as expected for the root and for a computer node with code MAIN or an unknown code;
        // off for a category code or under all computers.
        for (const char* item : {"mnuPopPersonal(0)", "mnuPopFullExport", "mnuExport", "mnuFileDelete",
                                 "mnuFileRemoveComp", "mnuProperties", "tbToolBar:Props"})
            EXPECT_EQ(window.states.value(item), c.treeActions) << item;
        // On only for the root and all-computers nodes.
        for (const char* item : {"mnuPopRPersonal", "mnuPopRImport", "mnuPopRDelete", "tbToolBar:Delete"})
            EXPECT_EQ(window.states.value(item), c.listActions) << item;
        // These stay enabled whatever node kind is clicked.
        for (const char* item : {"mnuPopRefresh", "mnuPopShow", "mnuPopCopy", "mnuCopy", "tbToolBar:Copy"})
            EXPECT_TRUE(window.states.value(item)) << item;
        EXPECT_FALSE(window.states.contains("mnuPopTxtlExport"));
    }
}

// The second click on the same key is skipped; a click on a different key shows the users again.
TEST_F(BrowserTest, SameNodeTwiceDoesNothing)
{
    const TreeNode all = makeNode(NodeKind::AllComputers, "ALL");
    navigation.tvTreeView_NodeClick(all);
    navigation.tvTreeView_NodeClick(all);
    EXPECT_EQ(window.calls.count("DisplayUsers"), 1);
    navigation.tvTreeView_NodeClick(makeNode(NodeKind::Root, "MAIN"));
    EXPECT_EQ(window.calls.count("DisplayUsers"), 2);
}

// A view that fails shows an error box with icon flags 16, yet the key is still stored, so the
// repeated click is skipped and the view runs once.
TEST_F(BrowserTest, FailingViewReportsAndKeepsTheKey)
{
    window.failingView = "CPU";
    const TreeNode cpu = makeNode(NodeKind::AllComputers, "ALL?CPU", {}, "CPU");
    navigation.tvTreeView_NodeClick(cpu);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].title, "Error#3021");
    EXPECT_EQ(ui.boxes()[0].text, "Either BOF or EOF is True.");
    EXPECT_EQ(ui.boxes()[0].flags, 16);
    EXPECT_EQ(navigation.LastNodeKey(), "ALL?CPU");
    navigation.tvTreeView_NodeClick(cpu);
    EXPECT_EQ(window.calls.count("Get_CPU_All(1)"), 1);
}

// Picking the configuration already shown only sets the check marks in a fixed order and the
// toolbar button; picking the other one rebuilds the tree, clears the last key and shows nothing.
TEST_F(BrowserTest, ConfigurationSwitch)
{
    openWith({{"WS1", "20240310"}});
    navigation.OpenQelDatabase();
    navigation.tvTreeView_NodeClick(node("WS1?CPU"));
    const int builds = window.treeBuilds;

    // The configuration already shown: marks and button only.
    navigation.mnuConfig_Click(1);
    EXPECT_EQ(window.checkOrder, (QStringList{"mnuConfig(0)", "mnuConfig(1)", "mnuPopConfig(0)", "mnuPopConfig(1)",
                                              "mnuPopRConfig(0)", "mnuPopRConfig(1)", "tbToolBar:ConfID1"}));
    EXPECT_TRUE(window.checks["mnuPopRConfig(1)"]);
    EXPECT_FALSE(window.checks["mnuConfig(0)"]);
    EXPECT_EQ(window.treeBuilds, builds);
    EXPECT_EQ(navigation.LastNodeKey(), "WS1?CPU");

    // The other one, through the list menu's forwarder: tree rebuilt, nothing shown.
    window.calls.clear();
    navigation.mnuPopRConfig_Click(0);
    EXPECT_EQ(navigation.showConf(), 0);
    EXPECT_EQ(window.treeBuilds, builds + 1);
    EXPECT_TRUE(navigation.LastNodeKey().isEmpty());
    EXPECT_TRUE(window.checks["mnuPopConfig(0)"]);
    EXPECT_TRUE(window.checks["tbToolBar:ConfID0"]);
    EXPECT_EQ(window.calls, QStringList{"clearListItems"});

    // The key was cleared by the switch, so this click runs again and passes configuration 0.
    navigation.tvTreeView_NodeClick(node("WS1?CPU"));
    EXPECT_EQ(window.calls.last(), "Get_CPU(WS1,0)");
}

// Button 1 does nothing; button 2 opens the tree popup menu and nothing else.
TEST_F(BrowserTest, RightClickOpensTheMenuOnly)
{
    navigation.tvTreeView_MouseUp(1);
    EXPECT_TRUE(window.calls.isEmpty());
    navigation.tvTreeView_MouseUp(2);
    EXPECT_EQ(window.calls, QStringList{"mnuPopup"});
}
