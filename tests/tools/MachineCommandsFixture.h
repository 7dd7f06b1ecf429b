/*
 * Fixture for the machine command tests: MachineView lets a test choose the tree's selected node
 * and fill the list, and MachineCommandsTest builds a TreeNavigation, a Workspace and ToolCommands
 * over the session, that view and the console. SetUp creates an import folder and holds it in the
 * settings.
 */
#pragma once

#include "FakeBrowserView.h"
#include "ListView.h"
#include "TempDataFolder.h"
#include "ToolCommands.h"
#include "ToolsFixture.h"
#include "TreeNavigation.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

// The tree's selected node and the list as the machine commands read them.
class MachineView : public FakeBrowserView
{
public:
    // The inherited list pointer is aimed at the owned ListView, which lives as long as the view.
    MachineView() { list = m_list.get(); }

    void selectRoot() { select({"", "", -1, false, NodeKind::Root, "", ""}); }
    void selectAll(const QString& code = QString()) { select({"", "", 0, false, NodeKind::AllComputers, "", code}); }
    void selectComputer(const QString& name, const QString& code = "MAIN")
    {
        select({name, "", 0, false, NodeKind::Computer, name, code});
    }
    // List rows with these texts; `selected` holds the rows to select.
    void fillList(const QStringList& texts, const QList<int>& selected)
    {
        list->clearItems();
        list->clearColumns();
        list->addColumn("Computer Name");
        for (int i = 0; i < texts.size(); ++i)
            list->addItem(texts[i] + "?MULTI?UNI?" + QString::number(i), texts[i]);
        for (const int row : selected)
            list->setSelected(row, true);
    }

private:
    std::unique_ptr<ListView> m_list = std::make_unique<ListView>();
};

// A database of computers, an import folder and the command object over them.
class MachineCommandsTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        QDir().mkpath(folder.path("import"));
        settings.hold(Setting::ImportDir, folder.path("import"));
    }
    void openComputers(const QStringList& computers) { open(makeDatabase("live.mdb", computers)); }
    QStringList importFiles() const
    {
        // Folders and system entries are listed too, so FIFOs and directories show up; the second
        // sort compares names case-sensitively.
        QStringList names = QDir(folder.path("import"))
                                .entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        names.sort();
        return names;
    }
    QStringList computers() { return computersIn(session.databasePath()); }

    // Members are built in declaration order, and navigation, workspace and commands each take
    // references to the ones above them, so that order must stay.
    TempDataFolder dataFolder{folder.path("data")};
    MachineView view;
    TreeNavigation navigation{session, view, console, console};
    Workspace workspace{session, navigation, view, console, console, nullptr, settings};
    int optionsShown = 0;
    // The second callback counts how often the options dialog is asked for.
    ToolCommands commands{workspace, {{}, [this] { ++optionsShown; }}};
};
