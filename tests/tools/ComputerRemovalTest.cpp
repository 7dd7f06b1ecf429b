/*
 * Runs the delete and remove-completely commands against three computers and eight import files.
 * Each test checks the confirmation box, the Net rows left, the files left and the count of tree
 * rebuilds. Delete only drops rows. Remove also takes each case spelling of a computer's
 * information files. Crafted names drop their row but touch no file.
 */
#include "FileNames.h"
#include "MachineCommandsFixture.h"

#include <sys/stat.h>

namespace {

class ComputerRemovalTest : public MachineCommandsTest
{
protected:
    void SetUp() override
    {
        MachineCommandsTest::SetUp();
        // Besides the three computers' files, VANDPRO.INI and notes.txt belong to no computer, so
        // even remove-all must leave them.
        openComputers({"PC1", "PC2", "O'Brien"});
        for (const char* name : {"import/PC1.ORG", "import/pc1.inf", "import/Pc1.Pnf", "import/PC2.org",
                                 "import/pc2.PNF", "import/O'BRIEN.inf", "import/VANDPRO.INI", "import/notes.txt"})
            folder.write(name, "x");
    }
};

TEST_F(ComputerRemovalTest, DeleteOfAComputerNodeAsksNamesItAndKeepsItsFiles)
{
    view.selectComputer("PC1", "DRV");
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileDelete_Click();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "You are about to DELETE Machine PC1 from the database! Continue?");
    EXPECT_EQ(ui.boxes()[0].title, "Delete Selected Machine?");
    // The expected flags are the sum of the button set, the icon and the default button.
    EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNo + Ui::Critical + Ui::DefaultButton2);
    EXPECT_EQ(computers(), QStringList({"O'Brien", "PC2"}));
    EXPECT_EQ(importFiles().size(), 8);
    EXPECT_EQ(view.treeBuilds, 1);
}

TEST_F(ComputerRemovalTest, AnsweredNoNothingChangesAndTheTreeStays)
{
    view.selectComputer("PC1");
    ui.queueAnswer(Ui::No);
    commands.mnuFileRemoveComp_Click();
    EXPECT_EQ(computers().size(), 3);
    EXPECT_EQ(importFiles().size(), 8);
    // No rebuild shows the tree is refreshed only after a confirmed change.
    EXPECT_EQ(view.treeBuilds, 0);
}

TEST_F(ComputerRemovalTest, DeleteOnTheRootWithoutSelectionEmptiesNet)
{
    view.selectRoot();
    // An empty index list means no row is selected, so the root's delete takes every machine.
    view.fillList({"PC1", "PC2"}, {});
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileDelete_Click();
    EXPECT_EQ(boxTitles(), QStringList({"Delete MACHINES!!"}));
    EXPECT_EQ(ui.boxes()[0].text, "Are you sure you want to DELETE ALL MACHINES from the database?");
    EXPECT_TRUE(computers().isEmpty());
    EXPECT_EQ(importFiles().size(), 8);
    EXPECT_EQ(view.treeBuilds, 1);
}

TEST_F(ComputerRemovalTest, RemoveOfOneComputerTakesEveryCaseVariantOfItsFiles)
{
    // This adds a fourth PC1 file, so 9 files go down to 5, with PC1.INF and pc1.inf both removed.
    folder.write("import/PC1.INF", "second spelling");
    view.selectComputer("PC1");
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileRemoveComp_Click();
    EXPECT_EQ(ui.boxes()[0].text, "You are about to REMOVE Machine PC1 Completely! Are you sure you want to continue?");
    EXPECT_EQ(ui.boxes()[0].title, "Remove Selected Machine Completely?");
    EXPECT_EQ(importFiles(), QStringList({"O'BRIEN.inf", "PC2.org", "VANDPRO.INI", "notes.txt", "pc2.PNF"}));
    EXPECT_EQ(computers(), QStringList({"O'Brien", "PC2"}));
}

// A link in the shared folder goes itself; what it points to stays. A FIFO goes without being opened.
TEST_F(ComputerRemovalTest, RemoveTakesALinkItselfNeverWhatItPointsTo)
{
    const QString outside = folder.write("home/.bashrc", "the administrator's");
    QFile::remove(folder.path("import/PC1.ORG"));
    QFile::remove(folder.path("import/pc1.inf"));
    ASSERT_TRUE(QFile::link(outside, folder.path("import/PC1.ORG")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("import/pc1.inf")).constData(), 0600), 0);
    view.selectComputer("PC1");
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileRemoveComp_Click();
    // The list left matches a plain removal, so both the link and the FIFO counted as PC1's files.
    EXPECT_EQ(importFiles(), QStringList({"O'BRIEN.inf", "PC2.org", "VANDPRO.INI", "notes.txt", "pc2.PNF"}));
    EXPECT_EQ(readAll(outside), "the administrator's");
}

TEST_F(ComputerRemovalTest, SelectedRowsOfACategoryListHandleEachComputerOnce)
{
    // Three rows of PC1 then one of the computer whose name holds a quote.
    view.selectAll("UNI");
    // Row 4 (PC2) is left unselected. The three PC1 rows still give one box and one rebuild.
    view.fillList({"PC1", "PC1", "PC1", "O'Brien", "PC2"}, {0, 1, 2, 3});
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileRemoveComp_Click();
    EXPECT_EQ(ui.boxes()[0].title, "Remove Selected Machines Completely?");
    EXPECT_EQ(ui.boxes()[0].text, "You are about to DELETE all the Selected Machines COMPLETELY ! This is not "
                                  "reversable are you sure you want to continue?");
    EXPECT_EQ(computers(), QStringList({"PC2"}));
    EXPECT_EQ(importFiles(), QStringList({"PC2.org", "VANDPRO.INI", "notes.txt", "pc2.PNF"}));
    EXPECT_EQ(view.treeBuilds, 1);
}

TEST_F(ComputerRemovalTest, DeleteOfSelectedRowsAsksOnce)
{
    view.selectRoot();
    // Rows 1 and 2 go, and row 0, PC1, stays.
    view.fillList({"PC1", "PC2", "O'Brien"}, {1, 2});
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileDelete_Click();
    EXPECT_EQ(boxTitles(), QStringList({"Delete Selected Machines?"}));
    EXPECT_EQ(ui.boxes()[0].text, "You are about to DELETE the selected machines! Continue?");
    EXPECT_EQ(computers(), QStringList({"PC1"}));
}

TEST_F(ComputerRemovalTest, RemoveAllTakesEveryInformationFileInAnyCase)
{
    view.selectAll();
    ui.queueAnswer(Ui::Yes);
    // With no computer selected, all six computer files go in every letter case.
    commands.mnuFileRemoveComp_Click();
    EXPECT_EQ(ui.boxes()[0].text, "Are you sure you want to REMOVE ALL MACHINES COMPLETELY? This is not reversible!");
    EXPECT_EQ(ui.boxes()[0].title, "Remove MACHINES Completely!");
    EXPECT_EQ(importFiles(), QStringList({"VANDPRO.INI", "notes.txt"}));
    EXPECT_TRUE(computers().isEmpty());
}

TEST_F(ComputerRemovalTest, AComputerNamedAllIsOneComputer)
{
    Database db;
    db.open(session.databasePath());
    // The row is added through a second connection to the session's file, giving four computers.
    db.execute("INSERT INTO Net (COMPUTERNAME) VALUES ('ALL')");
    view.selectComputer("ALL");
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileDelete_Click();
    EXPECT_EQ(ui.boxes()[0].title, "Delete Selected Machine?");
    // Only the row named ALL goes, and the other three stay.
    EXPECT_EQ(computers(), QStringList({"O'Brien", "PC1", "PC2"}));
}

TEST_F(ComputerRemovalTest, WithoutASelectedNodeTheCommandsSayError91)
{
    commands.mnuFileDelete_Click();
    commands.mnuFileRemoveComp_Click();
    // Each command shows its own "Error #91" box and changes nothing.
    EXPECT_EQ(boxTitles(), QStringList({"Error #91", "Error #91"}));
    EXPECT_EQ(computers().size(), 3);
    EXPECT_EQ(view.treeBuilds, 0);
}

TEST_F(ComputerRemovalTest, WithoutAnImportFolderOnlyRowsGo)
{
    // An empty import folder setting skips the files, and no second box follows the confirmation.
    settings.hold(Setting::ImportDir, QString());
    view.selectComputer("PC1");
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileRemoveComp_Click();
    EXPECT_EQ(computers(), QStringList({"O'Brien", "PC2"}));
    EXPECT_EQ(importFiles().size(), 8);
    EXPECT_EQ(boxTitles().size(), 1);
}

// Names that would reach outside the folder or match many files form no path.
struct CraftedName
{
    // The label becomes the test's name suffix through the lambda below.
    const char* label;
    const char* name;
};

class CraftedNameTest : public MachineCommandsTest, public ::testing::WithParamInterface<CraftedName>
{
};

TEST_P(CraftedNameTest, TouchesNoFileAndSaysSo)
{
    const QString name = GetParam().name;
    openComputers({name, "PC1"});
    // x.ORG and x.pnf sit outside the import folder, where "../x" would reach. The import files
    // give a wildcard name something to match.
    folder.write("x.ORG", "outside");
    folder.write("import/a.ORG", "a");
    folder.write("import/PC1.ORG", "pc1");
    folder.write("x.pnf", "outside");
    const QStringList before = importFiles();

    view.selectComputer(name);
    ui.queueAnswer(Ui::Yes);
    commands.mnuFileRemoveComp_Click();
    EXPECT_EQ(computers(), QStringList({"PC1"}));
    EXPECT_EQ(importFiles(), before);
    EXPECT_EQ(readAll(folder.path("x.ORG")), "outside");
    // The row still goes, and a second box lists the name whose files were left.
    ASSERT_EQ(boxTitles(), QStringList({"Remove Selected Machine Completely?", "Files Not Removed"}));
    // One line per name, whatever it holds.
    EXPECT_TRUE(ui.boxes()[1].text.endsWith("\n\n" + files::shownName(name))) << ui.boxes()[1].text.toStdString();
    EXPECT_FALSE(files::shownName(name).contains(u'\n'));
    EXPECT_EQ(view.treeBuilds, 1);

    // The recorded boxes are reset so that this part is checked on its own. With the same node
    // selected, this command must end in one box and write nothing inside or beside the import
    // folder.
    ui.clear();
    commands.mnuPopPersonal_Click(0);
    EXPECT_EQ(boxTitles(), QStringList({"Marking Failed"}));
    EXPECT_EQ(importFiles(), before);
    EXPECT_EQ(readAll(folder.path("x.pnf")), "outside");
}

// With these labels, a test is named, for example,
// "Names/CraftedNameTest.TouchesNoFileAndSaysSo/ParentPath".
INSTANTIATE_TEST_SUITE_P(Names, CraftedNameTest,
                         ::testing::Values(CraftedName{"ParentPath", "../x"}, CraftedName{"Colon", "a:b"},
                                           CraftedName{"Wildcard", "*"}, CraftedName{"Question", "a?"},
                                           CraftedName{"Dot", "."}, CraftedName{"DotDot", ".."},
                                           CraftedName{"Control", "a\tb"}, CraftedName{"LineBreak", "a\r\nPC1"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
