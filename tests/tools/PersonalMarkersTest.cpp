/*
 * Checks the popup command that marks computers for personal-information retrieval and unmarks
 * them. A marker is an empty "<name>.pnf" in the import folder. The all-computers list shows
 * "Marked" for an empty marker, "Retrieved" for a marker file with content, and nothing where
 * there is no file. Command 0 marks and command 1 unmarks. The tests choose computers in three
 * ways: a single selected computer, the root (every computer of Net, after a question) and
 * selected list rows. Each test reads the outcome from the message boxes, the files left in the
 * import folder and the states the list then shows.
 */
#include "CategoryViews.h"
#include "MachineCommandsFixture.h"

#include <QFile>

namespace {

class PersonalMarkersTest : public MachineCommandsTest
{
protected:
    void SetUp() override
    {
        MachineCommandsTest::SetUp();
        // Three computers, so that each test can show which of them a command touched and which it
        // left alone.
        openComputers({"PC1", "PC2", "PC3"});
    }
    // The "Retrieve Personal Info" column of the all-computers list, per computer.
    QMap<QString, QString> shownStates()
    {
        // A fresh list and views on each call, so the states come from the import folder as it is
        // now and not from an earlier display; column 3 holds the retrieval state.
        ListView list;
        CategoryViews views(session, list, console, settings);
        views.DisplayUsers();
        QMap<QString, QString> states;
        for (int row = 0; row < list.count(); ++row)
            states[list.text(row)] = list.subItem(row, 3);
        return states;
    }
    using States = QMap<QString, QString>;
};

TEST_F(PersonalMarkersTest, MarkingOneComputerReplacesItsDetailsWithOneEmptyMarker)
{
    // Two case variants of PC1's marker, both with content: marking must leave just one file,
    // spelled "PC1.pnf", and empty it.
    folder.write("import/pc1.PNF", "[DETAIL]\r\nTXTINPUT0=Ann\r\n");
    folder.write("import/Pc1.Pnf", "more");
    folder.write("import/PC2.pnf", "[DETAIL]\r\n");
    view.selectComputer("PC1", "CPU");
    commands.mnuPopPersonal_Click(0);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Next time machine 'PC1' starts up, it will be asked to enter personal detail.");
    EXPECT_EQ(ui.boxes()[0].title, "Machine Marked");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Question);
    EXPECT_EQ(importFiles(), QStringList({"PC1.pnf", "PC2.pnf"}));
    EXPECT_EQ(QFileInfo(folder.path("import/PC1.pnf")).size(), 0);
    EXPECT_EQ(shownStates(), (States{{"PC1", "Marked"}, {"PC2", "Retrieved"}, {"PC3", ""}}));
    // The tree is rebuilt once after a successful mark.
    EXPECT_EQ(view.treeBuilds, 1);

    ui.clear();
    commands.mnuPopPersonal_Click(1);
    EXPECT_EQ(ui.boxes()[0].text, "Machine 'PC1' was successfully Unmarked for personal information retrieval.");
    EXPECT_EQ(ui.boxes()[0].title, "Machine Unmarked");
    EXPECT_EQ(shownStates(), (States{{"PC1", ""}, {"PC2", "Retrieved"}, {"PC3", ""}}));

    // Unmarking what is not marked still reports success.
    ui.clear();
    commands.mnuPopPersonal_Click(1);
    EXPECT_EQ(boxTitles(), QStringList({"Machine Unmarked"}));
}

TEST_F(PersonalMarkersTest, MarkingAllAsksAndMarksEveryComputerOfNet)
{
    view.selectRoot();
    view.fillList({"PC1"}, {}); // the list need not show every computer
    // Yes confirms the question that marking from the root asks first.
    ui.queueAnswer(Ui::Yes);
    commands.mnuPopPersonal_Click(0);
    ASSERT_EQ(boxTitles(), QStringList({"Mark All?", "All Marked"}));
    EXPECT_EQ(ui.boxes()[0].text, "Are you sure your want to mark all machines to retrieve personal information?");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNo + Ui::Question + Ui::DefaultButton2);
    EXPECT_EQ(ui.boxes()[1].text, "All machines are marked for personal information retrieval!");
    // All three computers are marked although the list showed only PC1.
    EXPECT_EQ(shownStates(), (States{{"PC1", "Marked"}, {"PC2", "Marked"}, {"PC3", "Marked"}}));

    ui.clear();
    // No to the unmark question leaves all three markers in place.
    ui.queueAnswer(Ui::No);
    commands.mnuPopPersonal_Click(1);
    EXPECT_EQ(boxTitles(), QStringList({"Unmark All?"}));
    EXPECT_EQ(ui.boxes()[0].text, "Are you sure your want to unmark all machines for personal information retrieval?");
    EXPECT_EQ(importFiles().size(), 3);

    ui.clear();
    ui.queueAnswer(Ui::Yes);
    commands.mnuPopPersonal_Click(1);
    EXPECT_EQ(boxTitles(), QStringList({"Unmark All?", "All Unmarked"}));
    EXPECT_EQ(ui.boxes()[1].text, "All machines are unmarked for personal information retrieval!");
    EXPECT_TRUE(importFiles().isEmpty());
}

TEST_F(PersonalMarkersTest, SelectedRowsAreMarkedWithoutAQuestion)
{
    view.selectAll("UNI");
    // PC1 stands in two selected rows and still ends with a single marker; PC2's row is not
    // selected, so it gets none.
    view.fillList({"PC1", "PC1", "PC3", "PC2"}, {0, 1, 2});
    commands.mnuPopPersonal_Click(0);
    EXPECT_EQ(boxTitles(), QStringList({"Marked Ok"}));
    EXPECT_EQ(ui.boxes()[0].text, "Machines marked successfully !");
    EXPECT_EQ(shownStates(), (States{{"PC1", "Marked"}, {"PC2", ""}, {"PC3", "Marked"}}));

    ui.clear();
    commands.mnuPopPersonal_Click(1);
    EXPECT_EQ(boxTitles(), QStringList({"Unmarked Ok"}));
    EXPECT_EQ(ui.boxes()[0].text, "Machines unmarked successfully !");
    // Unmarking the same selection removes the markers of PC1 and PC3, and PC2 had none to remove.
    EXPECT_TRUE(importFiles().isEmpty());
}

TEST_F(PersonalMarkersTest, WithoutAnImportFolderOnlyTheOptionsAreOffered)
{
    // An empty import folder setting stops the command before any file work; the queued Yes opens
    // the options once, and the tree is not rebuilt.
    settings.hold(Setting::ImportDir, QString());
    view.selectComputer("PC1");
    ui.queueAnswer(Ui::Yes);
    commands.mnuPopPersonal_Click(0);
    EXPECT_EQ(boxTitles(), QStringList({"Start Options"}));
    EXPECT_EQ(ui.boxes()[0].text, "You haven't specified the INF directory path. Start the Options Dialog?");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::YesNo + Ui::Question);
    EXPECT_EQ(optionsShown, 1);
    EXPECT_TRUE(importFiles().isEmpty());
    EXPECT_EQ(view.treeBuilds, 0);
}

TEST_F(PersonalMarkersTest, WithoutASelectedNodeError91)
{
    // No node is selected in the view, so the only result is a box titled "Error #91" and no
    // marker.
    commands.mnuPopPersonal_Click(0);
    EXPECT_EQ(boxTitles(), QStringList({"Error #91"}));
    EXPECT_TRUE(importFiles().isEmpty());
}

TEST_F(PersonalMarkersTest, AMarkerThatCannotBeMadeIsReportedByComputer)
{
    // A folder stands where PC2's marker must go.
    QDir().mkpath(folder.path("import/PC2.pnf/inside"));
    view.selectRoot();
    view.fillList({"PC1", "PC2", "PC3"}, {0, 1, 2});
    // The failure for PC2 does not stop the markers of PC1 and PC3, and the tree is still rebuilt;
    // the critical box names the failed computer after a blank line.
    commands.mnuPopPersonal_Click(0);
    ASSERT_EQ(boxTitles(), QStringList({"Marking Failed"}));
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Critical);
    EXPECT_TRUE(ui.boxes()[0].text.endsWith("\n\nPC2"));
    EXPECT_EQ(QFileInfo(folder.path("import/PC1.pnf")).size(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder.path("import/PC3.pnf")));
    EXPECT_EQ(view.treeBuilds, 1);
}

// The marker of a 240-character computer name is made and removed: nothing on the way needs a longer
// name.
TEST_F(PersonalMarkersTest, TheMarkerOfALongComputerNameIsMadeAndRemoved)
{
    const QString name(240, u'M');
    view.selectComputer(name);
    commands.mnuPopPersonal_Click(0);
    EXPECT_EQ(boxTitles(), QStringList({"Machine Marked"}));
    EXPECT_EQ(importFiles(), QStringList({name + ".pnf"}));
    ui.clear();
    commands.mnuPopPersonal_Click(1);
    EXPECT_EQ(boxTitles(), QStringList({"Machine Unmarked"}));
    EXPECT_TRUE(importFiles().isEmpty());
}

TEST_F(PersonalMarkersTest, AMarkerIsNeverWrittenThroughALink)
{
    folder.write("secret.txt", "keep me");
    // A symbolic link, under a case variant of PC1's marker name, points at a file outside the
    // import folder.
    ASSERT_TRUE(QFile::link(folder.path("secret.txt"), folder.path("import/PC1.PNF")));
    view.selectComputer("PC1");
    commands.mnuPopPersonal_Click(0);
    EXPECT_EQ(boxTitles(), QStringList({"Machine Marked"}));
    // The linked file keeps its content: the link is replaced by a plain empty PC1.pnf rather than
    // written through.
    EXPECT_EQ(readAll(folder.path("secret.txt")), "keep me");
    EXPECT_EQ(importFiles(), QStringList({"PC1.pnf"}));
    EXPECT_FALSE(QFileInfo(folder.path("import/PC1.pnf")).isSymLink());
    EXPECT_EQ(QFileInfo(folder.path("import/PC1.pnf")).size(), 0);
}

} // namespace
