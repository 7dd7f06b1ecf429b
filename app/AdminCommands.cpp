/*
 * Routes the main window's administrator menu commands to modal dialogs, the help window and the
 * desktop's link handler, each reading what it needs from the shared Workspace. The help window is
 * made on first demand and kept in a guarded pointer, so later commands reuse it. The destructor
 * deletes it if it still exists.
 */
#include "AdminCommands.h"

#include "AppPaths.h"
#include "FileNames.h"
#include "MakerInfo.h"
#include "Ui.h"
#include "Workspace.h"
#include "frmAbout.h"
#include "frmHelp.h"
#include "frmOptions.h"
#include "frmUsers.h"

#include <QFileInfo>

AdminCommands::AdminCommands(Workspace& workspace) : m_workspace(workspace) {}

AdminCommands::~AdminCommands()
{
    delete m_help.data();
}

void AdminCommands::mnuUsers_Click()
{
    frmUsers users(m_workspace.settings);
    Ui::current().showModal(users, nullptr);
}

void AdminCommands::mnuViewOptions_Click()
{
    frmOptions options(m_workspace.session, m_workspace.settings, m_workspace.window);
    Ui::current().showModal(options, m_workspace.window);
}

void AdminCommands::mnuHelpContents_Click()
{
    showHelp(false);
}

void AdminCommands::mnuHelpSearch_Click()
{
    showHelp(true);
}

void AdminCommands::showHelp(bool search)
{
    // The help ships with the program and stays beside it.
    const QString folder = paths::helpFolder();
    const QString contents = files::joinPath(folder, frmHelp::ContentsPage);
    if (!QFileInfo(contents).isFile()) {
        Ui::current().msgBox(QStringLiteral("The help file ") + contents +
                             QStringLiteral(" was not found. Please reinstall the program to restore its help."));
        return;
    }
    // QPointer turns null once the help window is destroyed elsewhere, so a deleted help window is
    // made again here rather than used.
    if (!m_help)
        m_help = new frmHelp(folder, m_workspace.window);
    search ? m_help->showSearch() : m_help->showContents();
}

void AdminCommands::mnuOzuWeb_Click(int Index)
{
    // Only index 0 has a link; any other index does nothing.
    if (Index == 0)
        maker::openLink(maker::webUrl(maker::webHost));
}

void AdminCommands::mnuOzuEmail_Click(int Index)
{
    const QString addresses[] = {maker::firstOfficeSales, maker::firstOfficeSupport, maker::secondOfficeSales,
                                 maker::secondOfficeSupport};
    // The index picks one of the four addresses in array order; any other index does nothing
    // rather than read past the array.
    if (Index >= 0 && Index < 4)
        maker::openLink(maker::mailUrl(addresses[Index]));
}

void AdminCommands::mnuHelpAbout_Click()
{
    frmAbout about;
    Ui::current().showModal(about, nullptr);
}
