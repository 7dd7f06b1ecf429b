/*
 * Tests the computer properties sheet, the system properties window, the data age text and the
 * properties command, using a database filled by the inventory script. PropertiesTest opens a
 * sheet for a computer name and configuration, switches its tabs and reads control texts by object
 * name, and flattens list views into comparable row and header strings. The tests show that a tab
 * is filled only when it is first shown and only once per opening. They also show that missing
 * rows leave the starting texts, that devices are grouped by category, and that values are
 * formatted by column type. The command tests pick the window from the selected tree node.
 */
#include "BrowserFixture.h"
#include "FakeConsole.h"
#include "ListCommands.h"
#include "ListView.h"
#include "PropertySheetData.h"
#include "Settings.h"
#include "TreeView.h"
#include "frmProperties.h"
#include "frmSystemProp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>

namespace {

// One computer seen from both configurations, one without personal or CPU rows, and values that
// exercise the sheet's rules.
const char* const inventory = R"SQL(
INSERT INTO Net VALUES ('WS042', 'anna', '20240310', '08:00:00', '00A0C9', '19800101', '07:00:00', '20240310', '08:01:00', NULL, NULL);
INSERT INTO Net (COMPUTERNAME, "Logon Date") VALUES ('BARE', '20240309');
INSERT INTO Net (COMPUTERNAME, "Logon Date") VALUES ('O''Brien', '20240309');
INSERT INTO Personal VALUES ('WS042', 'Anna', 'Berg', 'ID7', 'E12', '555', 'Road 1', 'B', '2', '201', '556', 'A-9');
INSERT INTO Personal (COMPUTERNAME, Name) VALUES ('O''Brien', 'Pat');

INSERT INTO PC VALUES ('WS042', 1, 'Pentium', 1, 1, 'Intel', 'x86', 'MMX', '0', 'P II', '400', NULL, 1,
                       65536, 0, NULL, 1536, 4096, 2048, '1024x768', '32 bit', 1, 2, 1, 0, 3);
INSERT INTO PC (COMPUTERNAME, ConfID, "CPU API Name", "CPU DLL FPU", "CPU DLL MMX", RAM, "RAM Free", PAGE,
                "PAGE Free", VIRTUAL, "VIRTUAL Free") VALUES ('WS042', 0, 'Old CPU', 1, 0, 1024, 1024, 1024, 1024, 1024, 1024);

INSERT INTO DeviceData VALUES ('d1', 'WS042', 1, 'Display adapters', '00 00 00 00 ', 'Matrox', '19800101', 'IO 1', '11', NULL, 'M', 'X');
INSERT INTO DeviceData VALUES ('d2', 'WS042', 1, 'Display adapters', ' 01 02 ', 'Cirrus', '19990101', '', '', '', '', '');
INSERT INTO DeviceData VALUES ('d3', 'WS042', 1, 'Ports', '', 'COM1', NULL, '', '', '', '', '');
INSERT INTO DeviceData VALUES ('d4', 'WS042', 1, NULL, NULL, 'Thing', NULL, '', '', '', '', '');
INSERT INTO DeviceData VALUES ('d5', 'WS042', 0, 'Other', '', 'Old', '', '', '', '', '', '');

INSERT INTO DrivesData VALUES ('WS042', 1, 'C:', 'Fixed', 'NTFS', 1073741824, 0, 'SYS', '1A', '', 'anna');
INSERT INTO DrivesData VALUES ('WS042', 1, 'D:', 'Network', NULL, NULL, 2621440, '', '', '\\srv\x', 'anna');
INSERT INTO DrivesData VALUES ('WS042', 0, 'Z:', 'Old', '', 0, 0, '', '', '', '');

INSERT INTO Input VALUES ('WS042', 1, 'Std 101', 1, 31, 12, 'Logi', 3, NULL, 500);

INSERT INTO MSOffice VALUES ('WS042', 1, '9.0|', '|', NULL, '', 'Word 2000', 'Office 2000');
INSERT INTO UninstallData VALUES ('WS042', 0, 'Microsoft Office 2000 Professional', 'setup.exe');
INSERT INTO UninstallData VALUES ('WS042', 1, 'Zip Tool', 'unzip.exe /u');
INSERT INTO UninstallData VALUES ('WS042', 1, 'Editor', NULL);

INSERT INTO ODBCData VALUES ('WS042', 1, 'SQL Server', 'C:\sql.dll', '3.7');

INSERT INTO OS VALUES ('WS042', 1, '5.0', '2195', 'Normal', 1, 0, 'Win', 'D', 'S', 'Win2000', 'id', 'KEY-1', 'Yes', 'Anna', 'Co', 'Plus', 'SP4');

INSERT INTO PrinterData VALUES ('WS042', 1, 'R', 'Far', 'drv1', 'LPT9');
INSERT INTO PrinterData VALUES ('WS042', 1, 'L', 'Near', 'drv2', 'LPT1');
INSERT INTO PrinterData VALUES ('WS042', 1, 'l', 'Odd', 'drv3', 'LPT2');
)SQL";

// SetUp runs the base setup and openWith before the script, since the script runs on the session's
// connection.
class PropertiesTest : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        openWith({});
        session.connection().executeScript(QString::fromUtf8(inventory));
    }

    // Name and ConfID are set before show() because the caption and the first tab are read as soon
    // as this returns.
    std::unique_ptr<frmProperties> open(const QString& name, int confId)
    {
        auto window = std::make_unique<frmProperties>(session);
        window->sCompName = name;
        window->ConfID = confId;
        window->show();
        return window;
    }

    // Tries a label, then a line edit, then a plain text edit; throws when none exists, so a
    // mistyped control name fails the test instead of matching an empty text.
    static QString text(QWidget& window, const QString& name)
    {
        if (auto* label = window.findChild<QLabel*>(name))
            return label->text();
        if (auto* line = window.findChild<QLineEdit*>(name))
            return line->text();
        if (auto* lines = window.findChild<QPlainTextEdit*>(name))
            return lines->toPlainText();
        throw std::runtime_error("no control " + name.toStdString());
    }

    // Making a tab current is what makes the sheet fill it.
    static void showTab(frmProperties& window, int tab)
    {
        window.findChild<QTabWidget*>("tabInfo")->setCurrentIndex(tab);
    }

    // Each row becomes its cells joined by '|' with the image key in brackets, for example "SQL
    // Server|C:\sql.dll|3.7 [ODBC]".
    static QStringList rows(const ListView& list)
    {
        QStringList result;
        for (int row = 0; row < list.count(); ++row) {
            QStringList cells{list.text(row)};
            for (int column = 1; column < list.columnCount(); ++column)
                cells << list.subItem(row, column);
            result << cells.join('|') + " [" + list.imageKey(row) + "]";
        }
        return result;
    }
    // Each column becomes its caption and width, for example "Driver Version 1000".
    static QStringList headers(const ListView& list)
    {
        QStringList result;
        for (int column = 0; column < list.columnCount(); ++column)
            result << QStringLiteral("%1 %2").arg(list.columnText(column)).arg(list.columnWidth(column));
        return result;
    }
};

// Only ConfID 0 gives "Original Config"; 1 and also 2 give "Current Config".
TEST_F(PropertiesTest, CaptionNamesTheConfiguration)
{
    EXPECT_EQ(open("WS042", 0)->windowTitle(), "Properties for WS042 (Original Config)");
    EXPECT_EQ(open("WS042", 1)->windowTitle(), "Properties for WS042 (Current Config)");
    EXPECT_EQ(open("WS042", 2)->windowTitle(), "Properties for WS042 (Current Config)");
}

struct LabelCase
{
    int tab;
    const char* control;
    int confId;
    const char* expected;
};

TEST_F(PropertiesTest, LabelTabsShowTheirColumns)
{
    // Null Net columns show "n/a"; yes/no columns show "Yes", "No" or "" for Null; memory sizes
    // are divided by 1024 and rounded, so 65536 shows "64Mb" and 1536 shows "2Mb", while 0 shows
    // "". The ConfID 0 rows use the original PC row, and that configuration has no Input row.
    const LabelCase cases[] = {
        {0, "txtPers(0)", 1, "WS042"},    {0, "txtPers(2)", 1, "20240310"}, // dates as stored
        {0, "txtPers(5)", 1, "19800101"}, {0, "txtPers(9)", 1, "n/a"},
        {0, "txtPers(10)", 1, "n/a"},     {0, "txtPers(11)", 1, "Anna"},
        {0, "txtPers(16)", 1, "Road 1"},  {0, "txtPers(21)", 1, "A-9"},
        {0, "txtPers(3)", 0, "08:00:00"}, // Net and Personal whatever the configuration
        {1, "txtCpu(0)", 1, "Pentium"},   {1, "txtCpu(8)", 1, "400"},
        {1, "txtCpu(9)", 1, ""},                                    // yes/no by its type: Null
        {1, "txtCpu(10)", 1, "Yes"},                                // true
        {1, "txtCpu(11)", 1, "64Mb"},     {1, "txtCpu(12)", 1, ""}, // memory 0
        {1, "txtCpu(13)", 1, "n/a"},                                // a missing size does not stop the tab
        {1, "txtCpu(14)", 1, "2Mb"},      {1, "txtCpu(16)", 1, "2Mb"},
        {1, "txtCpu(17)", 1, "1024x768"}, {1, "txtCpu(23)", 1, "3"},
        {1, "txtCpu(0)", 0, "Old CPU"},   {1, "txtCpu(10)", 0, "No"},
        {1, "txtCpu(17)", 0, "n/a"},      {4, "txtIO(0)", 1, "Std 101"},
        {4, "txtIO(3)", 1, "12"},         {4, "txtIO(6)", 1, ""},
        {4, "txtIO(7)", 1, "500"},        {4, "txtIO(0)", 0, "n/a"},
        {7, "txtOS(0)", 1, "5.0"},        {7, "txtOS(3)", 1, "Yes"},
        {7, "txtOS(4)", 1, "No"},         {7, "txtOS(11)", 1, "Yes"},
        {7, "txtOS(15)", 1, "SP4"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 conf %2").arg(c.control).arg(c.confId).toStdString());
        // A fresh sheet for each case, so only the chosen tab and the first one have been filled.
        auto window = open("WS042", c.confId);
        showTab(*window, c.tab);
        EXPECT_EQ(text(*window, c.control), c.expected);
    }
}

// This computer has only a Net row, so the Personal and CPU boxes keep "n/a" and the Office boxes
// keep "-- Not Installed --", while txtPers(0) still comes from Net.
TEST_F(PropertiesTest, MissingRowsKeepTheStartingTexts)
{
    auto window = open("BARE", 1);
    for (int i = 11; i <= 21; ++i)
        EXPECT_EQ(text(*window, QStringLiteral("txtPers(%1)").arg(i)), "n/a");
    EXPECT_EQ(text(*window, "txtPers(0)"), "BARE");
    showTab(*window, 1);
    for (int i = 0; i <= 23; ++i)
        EXPECT_EQ(text(*window, QStringLiteral("txtCpu(%1)").arg(i)), "n/a");
    showTab(*window, 5);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(text(*window, QStringLiteral("txtOffice(%1)").arg(i)), "-- Not Installed --");
}

// The quote in the name must not break the lookup; the script stores it doubled.
TEST_F(PropertiesTest, NameWithQuoteIsFound)
{
    auto window = open("O'Brien", 1);
    EXPECT_EQ(text(*window, "txtPers(11)"), "Pat");
}

// After tabs 0, 1 and 3 have been shown, database changes do not appear on showing them again or
// on activation; only a new sheet queries again.
TEST_F(PropertiesTest, EachTabIsQueriedOncePerOpening)
{
    auto window = open("WS042", 1);
    showTab(*window, 1);
    showTab(*window, 3);
    session.connection().execute("UPDATE PC SET \"CPU API Name\"='New'");
    session.connection().execute("UPDATE Net SET \"Logon User Name\"='bob'");
    session.connection().execute(
        "INSERT INTO DrivesData (COMPUTERNAME, ConfID, \"Drive Root\") VALUES ('WS042', 1, 'E:')");
    showTab(*window, 0);
    showTab(*window, 1);
    showTab(*window, 3);
    window->Form_Activate();
    EXPECT_EQ(text(*window, "txtCpu(0)"), "Pentium");
    EXPECT_EQ(text(*window, "txtPers(1)"), "anna");
    // The drive list still holds the two rows from its first query, and its nine columns were not
    // added a second time.
    EXPECT_EQ(window->lvDrives->count(), 2);
    EXPECT_EQ(window->lvDrives->columnCount(), 9);

    auto again = open("WS042", 1);
    EXPECT_EQ(text(*again, "txtPers(1)"), "bob");
    showTab(*again, 1);
    EXPECT_EQ(text(*again, "txtCpu(0)"), "New");
}

// On opening, only the first tab is filled: the CPU box keeps "n/a" and the other lists are empty.
TEST_F(PropertiesTest, UnshownTabsStayUnfilled)
{
    auto window = open("WS042", 1);
    EXPECT_EQ(text(*window, "txtCpu(0)"), "n/a");
    EXPECT_EQ(window->lvUn->columnCount(), 0);
    EXPECT_EQ(window->tvDevices->count(), 0);
}

// Each category node takes the key of its first device, and devices sort by name inside it, so the
// node for the two display adapters is "d2", with d2 before d1. A null category sorts first. Only
// devices of the open configuration appear.
TEST_F(PropertiesTest, DeviceTreeGroupsByCategory)
{
    auto window = open("WS042", 1);
    showTab(*window, 2);
    TreeView& tree = *window->tvDevices;
    QStringList keys;
    for (int node = 0; node < tree.count(); ++node)
        keys << tree.key(node);
    // Null sorts first; its node shows "n/a".
    EXPECT_EQ(keys, QStringList({"d4", "d4?CHILD", "d2", "d2?CHILD", "d1?CHILD", "d3", "d3?CHILD"}));
    const auto node = [&](const char* key) { return tree.find(QString::fromLatin1(key)); };
    EXPECT_EQ(tree.text(node("d4")), "n/a");
    EXPECT_EQ(tree.text(node("d2")), "Display adapters");
    EXPECT_EQ(tree.children(node("d2")), (std::vector<int>{node("d2?CHILD"), node("d1?CHILD")}));
    // Category nodes are top-level, with parent -1.
    EXPECT_EQ(tree.parent(node("d2")), -1);
    EXPECT_EQ(tree.text(node("d1?CHILD")), "Matrox");
    EXPECT_EQ(tree.imageKey(node("d2")), "OS");
    // The child whose fifth column holds non-zero values gets "Pr_Yes"; all zeros, empty and null
    // give "Pr_No".
    EXPECT_EQ(tree.imageKey(node("d1?CHILD")), "Pr_No");
    EXPECT_EQ(tree.imageKey(node("d2?CHILD")), "Pr_Yes");
    EXPECT_EQ(tree.imageKey(node("d3?CHILD")), "Pr_No");
    EXPECT_EQ(tree.imageKey(node("d4?CHILD")), "Pr_No");
    EXPECT_EQ(node("d5?CHILD"), -1); // the other configuration
}

// Clicking a device fills seven boxes: "Yes" with the trimmed values in brackets, or "No"; a null
// detail shows "n/a". The rest are shown as stored.
TEST_F(PropertiesTest, DeviceClickShowsItsDetails)
{
    auto window = open("WS042", 1);
    showTab(*window, 2);
    window->tvDevices_NodeClick("d2?CHILD");
    EXPECT_EQ(text(*window, "txtDevice(0)"), "Yes (01 02)");
    EXPECT_EQ(text(*window, "txtDevice(1)"), "19990101");
    window->tvDevices_NodeClick("d1?CHILD");
    const QStringList expected{"No", "19800101", "IO 1", "11", "n/a", "M", "X"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(text(*window, QStringLiteral("txtDevice(%1)").arg(i)), expected[i]);
    // A category node, or a device of the other configuration, leaves the boxes as they are.
    window->tvDevices_NodeClick("d3");
    window->tvDevices_NodeClick("d5?CHILD");
    EXPECT_EQ(text(*window, "txtDevice(2)"), "IO 1");
}

// A version of "9.0|" shows "9.0"; "|", null and empty show "-- Not Installed --". The product
// name comes from the uninstall rows.
TEST_F(PropertiesTest, OfficeTab)
{
    auto window = open("WS042", 1);
    showTab(*window, 5);
    const QStringList expected{"9.0",
                               "-- Not Installed --",
                               "-- Not Installed --",
                               "-- Not Installed --",
                               "Word 2000",
                               "Microsoft Office 2000 Professional"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(text(*window, QStringLiteral("txtOffice(%1)").arg(i)), expected[i]);

    // No MSOffice row in the original configuration; the version is still found.
    auto original = open("WS042", 0);
    showTab(*original, 5);
    EXPECT_EQ(text(*original, "txtOffice(0)"), "-- Not Installed --");
    EXPECT_EQ(text(*original, "txtOffice(5)"), "Microsoft Office 2000 Professional");
}

// Drive sizes are shown in Mb: 1073741824 shows "1024Mb", 2621440 (2.5 Mb) shows "2Mb", 0 shows ""
// and null shows "n/a". Only rows of the open configuration appear, and a null uninstall string
// shows "n/a".
TEST_F(PropertiesTest, ListTabs)
{
    auto window = open("WS042", 1);
    for (int tab : {3, 6, 8, 9})
        showTab(*window, tab);
    EXPECT_EQ(
        headers(*window->lvDrives),
        QStringList({"Root Letter 1000", "Description 1000", "File system 1000", "Total Size 1000", "Free Space 1000",
                     "Drive Label 1000", "Drive Serial Number 1000", "Drive mapping 3000", "Connected As 3000"}));
    EXPECT_EQ(rows(*window->lvDrives), QStringList({"C:|Fixed|NTFS|1024Mb||SYS|1A||anna [DRIVE]",
                                                    "D:|Network|n/a|n/a|2Mb|||\\\\srv\\x|anna [DRIVE]"}));
    EXPECT_EQ(headers(*window->lvODBC), QStringList({"Driver Name 3300", "Driver Path 3000", "Driver Version 1000"}));
    EXPECT_EQ(rows(*window->lvODBC), QStringList({"SQL Server|C:\\sql.dll|3.7 [ODBC]"}));
    EXPECT_EQ(headers(*window->lvPrinter),
              QStringList({"Local/Remote 1000", "Printer Name 2000", "Printer Driver Name 2000", "Printer Port 2000"}));
    // Local printers first; "l" is no local mark (where it sorts is the database's collation).
    const QStringList printers = rows(*window->lvPrinter);
    ASSERT_EQ(printers.size(), 3);
    EXPECT_EQ(printers[0], "Local|Near|drv2|LPT1 [PRINTER]");
    EXPECT_TRUE(printers.contains("Remote|Far|drv1|LPT9 [PRINTER]"));
    EXPECT_TRUE(printers.contains("Remote|Odd|drv3|LPT2 [PRINTER]"));
    EXPECT_EQ(headers(*window->lvUn), QStringList({"Program Name 3000", "Uninstall String 5000"}));
    EXPECT_EQ(rows(*window->lvUn), QStringList({"Zip Tool|unzip.exe /u [UNINSTALL]", "Editor|n/a [UNINSTALL]"}));
}

// The age is the number of days from the given date to today, with a leading space when not
// negative and a minus sign for a later date; "n/a" in any case, an all-zero date, an empty string
// and an impossible day give "?". Counting one year back across a leap day gives 366.
TEST(DataAgeText, CountsDaysFromToday)
{
    const QDate today(2024, 3, 10);
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-08", " 2 days old"},
        {"2024-03-10", " 0 days old"},
        {"2024-03-13", "-3 days old"},
        {"n/a", "? days old"},
        {"N/A", "? days old"},
        {"0000-00-00", "? days old"},
        {"", "? days old"},
        {"2024-02-30", "? days old"},
        {"2023-03-10", " 366 days old"},
    };
    for (const auto& [last, expected] : cases)
        EXPECT_EQ(PropertySheetData::dataAgeText(last, today), expected) << last;
}

TEST(SystemProp, ShowsSixRows)
{
    // The six labels show the last import, its age against the given today, the computer count and
    // the three paths, in that order.
    frmSystemProp window({"2024-03-08", 0, "/data/inv.mdb", "/data/inf", "", QDate(2024, 3, 10)});
    const QStringList expected{"2024-03-08", " 2 days old", "0", "/data/inv.mdb", "/data/inf", ""};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblInfo(%1)").arg(i))->text(), expected[i]);
    EXPECT_EQ(window.windowTitle(), "System Properties");
}

// The console with a chosen tree selection.
class SelectingConsole : public FakeConsole
{
public:
    // Points into the optional, so the pointer is valid only while selected keeps that value.
    const TreeNode* selectedNode() const override { return selected ? &*selected : nullptr; }
    std::optional<TreeNode> selected;
};

// With configuration 0 shown, a computer node with code MAIN opens the sheet for its name taken
// verbatim, even with "?MAIN" in it; the root and all-computers nodes open System Properties with
// the computer count; a category node opens nothing.
TEST(PropertiesCommand, OpensTheWindowOfTheSelectedNode)
{
    ScriptedUi& ui = ScriptedUi::instance();
    SelectingConsole console;
    console.navigation.setShowConf(0);
    console.navigation.ComputerCount = 5;
    console.session.markLastImportUnknown("N/A");
    ListCommands commands(console.workspace);

    struct Case
    {
        TreeNode node;
        QString expected; // window title, or "" for no window
    };
    TreeNode computer{"WS042", "PC_1", 1, false, NodeKind::Computer, "WS042", "MAIN"};
    TreeNode category{"CPU/RAM etc.", "PC_CPU", 2, false, NodeKind::Computer, "WS042", "CPU"};
    TreeNode root{"10 Mar 2024", "PC_MAIN", -1, true, NodeKind::Root, "", ""};
    TreeNode all{"All", "PC_MAIN", 0, false, NodeKind::AllComputers, "", ""};
    TreeNode odd{"A?MAIN", "PC_1", 1, false, NodeKind::Computer, "A?MAIN", "MAIN"};
    const Case cases[] = {
        {computer, "Properties for WS042 (Original Config)"},
        {root, "System Properties"},
        {all, "System Properties"},
        {category, ""},
        {odd, "Properties for A?MAIN (Original Config)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node.key().toStdString());
        ui.clear();
        console.selected = c.node;
        QString title, count;
        // The queued handler stands in for the modal run: it calls Form_Load so the caption
        // exists, reads the title and count, and returns 0 as the dialog result.
        ui.queueModal([&](QDialog& window) {
            if (auto* sheet = qobject_cast<frmProperties*>(&window))
                sheet->Form_Load(); // the caption is set when the window loads
            title = window.windowTitle();
            if (auto* label = window.findChild<QLabel*>("lblInfo(2)"))
                count = label->text();
            return 0;
        });
        commands.mnuProperties_Click();
        EXPECT_EQ(title, c.expected);
        if (c.expected == "System Properties") {
            EXPECT_EQ(count, "5");
        }
    }
    // No selected node: nothing, silently.
    ui.clear();
    console.selected.reset();
    commands.mnuProperties_Click();
    EXPECT_TRUE(ui.calls().isEmpty());
}

} // namespace
