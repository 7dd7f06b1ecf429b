#pragma once

#include "DatabaseBackup.h"
#include "OriginalsUpdate.h"
#include "PingCommands.h"
#include "ToolContext.h"

#include <functional>

class QWidget;
struct Workspace;

// Commands of the maintenance tools that the main window's menus run.
class ToolCommands
{
public:
    // What the tools call of other folders' commands.
    struct Hooks
    {
        std::function<void()> mnuQuickImport_Click;
        std::function<void()> mnuViewOptions_Click;
    };

    explicit ToolCommands(Workspace& workspace, Hooks hooks = {});

    void mnuBackup_Click() { m_backup.backup(); }
    void mnuRestore_Click() { m_backup.restore(); }
    void mnuCommit_Click() { m_originals.commit(); }
    // The shown list to the clipboard (tab-separated) or into a CSV file: the selected rows, or
    // every row when none is selected.
    void mnuCopy_Click();
    void mnuExport_Click();
    // The commands still to come.
    void mnuFileDelete_Click() {}
    void mnuFileRemoveComp_Click() {}
    void mnuPopPersonal_Click(int /*Index*/) {}
    void mnuPopFullExport_Click() {}
    void mnuPopTxtlExport_Click() {}
    void mnuPing_Click() { m_ping.mnuPing_Click(); }
    void mnuPingPrivate_Click() { m_ping.mnuPingPrivate_Click(); }
    bool BackupOrgFiles(const QString& folder, QWidget* owner, QString& archiveName)
    {
        return m_originals.BackupOrgFiles(folder, owner, archiveName);
    }

private:
    Workspace& m_workspace;
    ToolContext m_context;
    DatabaseBackup m_backup;
    OriginalsUpdate m_originals;
    PingCommands m_ping;
};
