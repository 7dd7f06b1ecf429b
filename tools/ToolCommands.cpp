#include "ToolCommands.h"

#include "AppError.h"
#include "AppPaths.h"
#include "BrowserView.h"
#include "ListView.h"
#include "TreeNavigation.h"
#include "Workspace.h"

ToolCommands::ToolCommands(Workspace& workspace, Hooks hooks)
    : m_workspace(workspace), m_context{workspace.session,
                                        workspace.progress,
                                        workspace.commands,
                                        [&navigation = workspace.navigation] { navigation.OpenQelDatabase(); },
                                        workspace.window,
                                        paths::dataFolder()},
      m_backup(m_context), m_originals(m_context, std::move(hooks.mnuQuickImport_Click), hooks.mnuViewOptions_Click),
      m_removal(m_context), m_markers(m_context, hooks.mnuViewOptions_Click), m_fullExport(m_context)
{
}

ComputerChooser ToolCommands::machineChooser(bool useList) const
{
    return [&workspace = m_workspace, useList] {
        const TreeNode* node = workspace.view.selectedNode();
        if (!node)
            throw AppError(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        if (node->kind == NodeKind::Computer)
            return ComputerTarget::one(node->computerName);
        const ListView* list = useList ? workspace.view.lvListView() : nullptr;
        if (!list || !list->hasSelectedRows())
            return ComputerTarget::all();
        // The rows' own texts name their computers (the item text of the all-computers lists).
        QStringList texts;
        for (const int row : list->selectedRows())
            texts << list->text(row);
        return ComputerTarget::rows(texts);
    };
}

void ToolCommands::mnuPopFullExport_Click()
{
    m_fullExport.run(FullExport::Form::Csv, machineChooser(false), m_workspace.navigation.ShowConf);
}

void ToolCommands::mnuPopTxtlExport_Click()
{
    m_fullExport.run(FullExport::Form::Text, machineChooser(false), m_workspace.navigation.ShowConf);
}
