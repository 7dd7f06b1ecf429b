#include "ListCommands.h"

#include "BrowserView.h"
#include "Clock.h"
#include "DbSession.h"
#include "Settings.h"
#include "TreeNavigation.h"
#include "Ui.h"
#include "Workspace.h"
#include "frmProperties.h"
#include "frmSystemProp.h"

ListCommands::ListCommands(Workspace& workspace) : m_workspace(workspace) {}

void ListCommands::mnuProperties_Click()
{
    // Without a selected node, or on a category node, there is nothing to show.
    try {
        const TreeNode* node = m_workspace.view.selectedNode();
        if (!node)
            return;
        if (node->kind == NodeKind::Root || (node->kind == NodeKind::AllComputers && node->code.isEmpty())) {
            frmSystemProp window(
                frmSystemProp::Values{m_workspace.session.LastImportText, m_workspace.navigation.ComputerCount,
                                      m_workspace.session.DatabasePath, ImportDir, BackupDir, Clock::today()},
                m_workspace.window);
            Ui::current().showModal(window, m_workspace.window);
        } else if (node->kind == NodeKind::Computer && node->code == QLatin1String("MAIN")) {
            // The node carries the stored name, so a name that itself holds "?MAIN" stays whole.
            frmProperties window(m_workspace.session, m_workspace.window);
            window.ConfID = m_workspace.navigation.ShowConf;
            window.sCompName = node->computerName;
            Ui::current().showModal(window, m_workspace.window);
        }
    } catch (...) {
    }
}
