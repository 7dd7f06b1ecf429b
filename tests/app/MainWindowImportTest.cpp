/*
 * Tests importing through the main window. The fixture empties Net, writes one complete info file,
 * PC07.org, into an inf folder, and stores that folder as the import directory. One test clicks
 * the toolbar's Import and expects the computer in the tree, with the progress bar, status and
 * stored import time back at rest. The other feeds one file's progress straight in and checks the
 * status text and the bar.
 */
#include "Clock.h"
#include "Database.h"
#include "DbSession.h"
#include "ImportCommands.h"
#include "InfoFileBuilder.h"
#include "ListView.h"
#include "MainWindowFixture.h"
#include "ScriptedUi.h"
#include "StoredSettings.h"
#include "TreeView.h"
#include "frmMain.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// The main window on an empty working database, with a saved import folder holding one computer.
class MainWindowImport : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Database db;
        createWorkingDatabase(db, {});
        // This clears any rows the created database already holds in Net, so PC07 can reach the
        // tree only by import.
        db.execute("DELETE FROM Net");
        data.write("inf/PC07.org", InfoFileBuilder::completeComputer("PC07").bytes());
        storeRaw(Setting::ImportDir, data.path("inf"));
    }
    bool treeHasComputer(const frmMain& window, const QString& name) const
    {
        const TreeView& tree = *window.tvTreeView();
        // Every node at any depth is compared by its shown text.
        for (int node = 0; node < tree.count(); ++node)
            if (tree.text(node) == name)
                return true;
        return false;
    }
};

} // namespace

TEST_F(MainWindowImport, TheToolbarButtonImportsAndTheTreeShowsTheNewComputer)
{
    frmMain window;
    window.Form_Load();
    ASSERT_FALSE(treeHasComputer(window, "PC07"));

    window.tbToolBar_ButtonClick(QStringLiteral("Import"));

    EXPECT_TRUE(treeHasComputer(window, "PC07"));
    EXPECT_EQ(window.pgbLoaded()->value(), 0);
    EXPECT_EQ(window.statusText(), "Database Open");
    EXPECT_EQ(window.settings().int16(Setting::ImportTime), 0);
    EXPECT_EQ(window.settings().int16(Setting::ImportTimeNum), 0);
    EXPECT_FALSE(ScriptedUi::instance().busy());
}

TEST_F(MainWindowImport, ProgressShowsInTheStatusBarFileByFile)
{
    frmMain window;
    window.Form_Load();
    // A fraction of 0.5 shows as 50 on the progress bar.
    window.importCommands().cImport_DoneSoFarUsers(QStringLiteral("PC07.org"), 0.5);
    EXPECT_EQ(window.statusText(), "Import Status : PC07.org");
    EXPECT_EQ(window.pgbLoaded()->value(), 50);
}
