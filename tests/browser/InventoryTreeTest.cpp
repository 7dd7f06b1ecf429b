/*
 * Tests that opening the inventory database builds the browser tree from the Net table. The tree
 * has a root node, then a fourteen-node all-computers group, then fourteen nodes per computer, and
 * each computer's image depends on how old its logon date is. The tests also check the age
 * classing on its own and that clicks keep computers apart when their names look like tree keys. A
 * failing build must keep the nodes built so far and report an error box.
 */
#include "InventoryTree.h"
#include "BrowserFixture.h"

TEST_F(BrowserTest, EmptyNetGivesTheRootAlone)
{
    openWith({});
    // Statuses are cleared first, so the check below sees only what the open itself adds; with no
    // Net rows that is nothing.
    window.statuses.clear();
    navigation.OpenQelDatabase();
    ASSERT_EQ(window.nodes.size(), 1u);
    EXPECT_EQ(window.nodes[0].key(), "MAIN");
    EXPECT_EQ(window.nodes[0].text, "10 Mar 2024");
    EXPECT_EQ(window.nodes[0].imageKey, "PC_MAIN");
    EXPECT_TRUE(window.nodes[0].expanded);
    EXPECT_EQ(navigation.ComputerCount, 0);
    EXPECT_TRUE(window.statuses.isEmpty());
    EXPECT_TRUE(window.progress.isEmpty());
}

TEST_F(BrowserTest, FiveComputersWithEveryAgeClass)
{
    openWith(
        {{"WS1", "20240310"}, {"WS2", QVariant()}, {"WS3", "20240309"}, {"WS4 ", "20240303"}, {"WS5", "20240302"}});
    session.connection().execute("UPDATE Version SET LastImportDate = '20240310'");
    session.refreshLastImportText();
    ASSERT_EQ(session.lastImportText(), "2024-03-10");
    navigation.OpenQelDatabase();

    // One root plus the 14 all-computers nodes (ALL and its 13 children) make 15, then 14 per
    // computer: 15 + 14 * 5 = 85.
    ASSERT_EQ(window.nodes.size(), 15u + 14u * 5u);
    EXPECT_EQ(navigation.ComputerCount, 5);
    EXPECT_EQ(session.lastImportText(), "n/a");
    EXPECT_EQ(window.statuses.last(), "Database Open.");
    // Progress gets the computer count as its maximum, one step per computer, then a reset to 0.
    EXPECT_EQ(window.progress, (QStringList{"max 5", "1", "2", "3", "4", "5", "0"}));
    EXPECT_FALSE(session.recordset().isOpen());

    const QStringList allKeys{"ALL",        "ALL?CPU", "ALL?DEV",       "ALL?DEVDISP", "ALL?DEVMB",
                              "ALL?DEVNET", "ALL?DRV", "ALL?DRVDETAIL", "ALL?IO",      "ALL?MSO",
                              "ALL?ODB",    "ALL?OS",  "ALL?PRN",       "ALL?UNI"};
    for (int i = 0; i < allKeys.size(); ++i)
        EXPECT_EQ(window.nodes[size_t(i) + 1].key(), allKeys[i]);
    EXPECT_EQ(parentOf("ALL?DEVMB"), "ALL?DEV");
    EXPECT_EQ(parentOf("ALL?DRVDETAIL"), "ALL?DRV");
    EXPECT_EQ(node("ALL?UNI").text, "Installed Software");
    EXPECT_EQ(node("ALL?UNI").imageKey, "PC_UNINSTALL");

    // Against 2024-03-10, the same day and a null date give PC_1, one day back PC_2, seven days
    // PC_3 and eight days PC_4.
    const QStringList images{"PC_1", "PC_1", "PC_2", "PC_3", "PC_4"};
    const QStringList names{"WS1", "WS2", "WS3", "WS4 ", "WS5"};
    for (int c = 0; c < 5; ++c) {
        // Computer c starts at 15 + 14 * c, so its UNI node, the last of its 14, lies 13 further
        // on.
        const TreeNode& computer = window.nodes[size_t(15 + 14 * c)];
        EXPECT_EQ(computer.key(), names[c] + "?MAIN");
        EXPECT_EQ(computer.text, names[c]);
        EXPECT_EQ(computer.imageKey, images[c]);
        EXPECT_EQ(computer.parent, 0);
        EXPECT_FALSE(computer.expanded);
        EXPECT_EQ(window.nodes[size_t(15 + 14 * c + 13)].key(), names[c] + "?UNI");
    }
    // The trailing space in "WS4 " is kept in the keys and in computerName.
    EXPECT_EQ(parentOf("WS4 ?DEVNET"), "WS4 ?DEV");
    EXPECT_EQ(node("WS4 ?DEVNET").computerName, "WS4 ");
}

TEST(AgeClass, Table)
{
    const QDate today(2024, 3, 10);
    // Ages counted against 2024-03-10: class 1 for null, today or a later date; 2 for one day
    // back; 3 for six or seven days; 4 for eight days or an empty string. The spaced date still
    // counts as one day back.
    const struct
    {
        QVariant date;
        int expected;
    } cases[] = {{QVariant(), 1}, {"20240310", 1}, {"20250101", 1}, {"20240309", 2},  {"20240304", 3},
                 {"20240303", 3}, {"20240302", 4}, {"", 4},         {"2024 03 09", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(InventoryTree::ageClass(c.date, today), c.expected) << c.date.toString().toStdString();
}

TEST_F(BrowserTest, ComputersNamedLikeTreeKeysBuildAndDispatchAlone)
{
    openWith({{"ALL", "20240310"}, {"MAIN", "20240310"}, {"A?B", "20240310"}});
    navigation.OpenQelDatabase();
    ASSERT_EQ(window.nodes.size(), 15u + 14u * 3u);
    // Computer names such as ALL, MAIN or A?B build without any message box.
    EXPECT_TRUE(ui.boxes().isEmpty());

    // ALL?CPU is the key both of the all-computers node and of the computer named ALL; the second
    // argument picks which occurrence, and each must reach its own view.
    navigation.tvTreeView_NodeClick(node("ALL?CPU", 0)); // all computers
    navigation.tvTreeView_NodeClick(node("ALL?CPU", 1)); // the computer "ALL"
    navigation.tvTreeView_NodeClick(node("MAIN?MAIN"));
    navigation.tvTreeView_NodeClick(node("A?B?DEVDISP"));
    navigation.tvTreeView_NodeClick(node("A?B?DRV"));
    EXPECT_EQ(
        window.calls.filter(QRegularExpression("^Get_")),
        (QStringList{"Get_CPU_All(1)", "Get_CPU(ALL,1)", "Get_Main(MAIN,1)", "Get_DEVDISP(A?B,1)", "Get_DRV(A?B,1)"}));
}

TEST_F(BrowserTest, FailedBuildKeepsTheNodesAndReports)
{
    // A Net table without the logon column fails at the first row.
    openWith({{"WS1", "20240310"}});
    session.connection().execute("ALTER TABLE Net RENAME COLUMN \"Logon Date\" TO Other");
    navigation.OpenQelDatabase();
    // The 15 nodes added before the first computer row stay in the tree.
    EXPECT_EQ(window.nodes.size(), 15u);
    EXPECT_EQ(window.statuses.last(), "Error opening database...");
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].title.startsWith("Error# "));
    EXPECT_EQ(ui.boxes()[0].flags, 16);
}
