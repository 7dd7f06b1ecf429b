#include "ToolCommands.h"

#include "AppPaths.h"
#include "TreeNavigation.h"
#include "Workspace.h"

ToolCommands::ToolCommands(Workspace& workspace, Hooks hooks)
    : m_context{workspace.session,  workspace.progress,
                workspace.commands, [&navigation = workspace.navigation] { navigation.OpenQelDatabase(); },
                workspace.window,   paths::dataFolder()},
      m_backup(m_context),
      m_originals(m_context, std::move(hooks.mnuQuickImport_Click), std::move(hooks.mnuViewOptions_Click)),
      m_ping(workspace)
{
}
