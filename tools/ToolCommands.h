#pragma once

#include "ComputerRemoval.h"
#include "DatabaseBackup.h"
#include "FullExport.h"
#include "OriginalsUpdate.h"
#include "PersonalMarkers.h"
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
    void mnuFileDelete_Click() { m_removal.mnuFileDelete_Click(machineChooser(true)); }
    void mnuFileRemoveComp_Click() { m_removal.mnuFileRemoveComp_Click(machineChooser(true)); }
    void mnuPopPersonal_Click(int Index) { m_markers.mnuPopPersonal_Click(Index, machineChooser(true)); }
    void mnuPopFullExport_Click();
    void mnuPopTxtlExport_Click();
    void mnuPing_Click() { m_ping.mnuPing_Click(); }
    void mnuPingPrivate_Click() { m_ping.mnuPingPrivate_Click(); }
    bool BackupOrgFiles(const QString& folder, QWidget* owner, QString& archiveName)
    {
        return m_originals.BackupOrgFiles(folder, owner, archiveName);
    }

private:
    // The computers of the node shown: a computer node names its computer; the root, "ALL" and the
    // all-computers categories mean every computer, or with `useList` the selected rows' computers.
    ComputerChooser machineChooser(bool useList) const;

    Workspace& m_workspace;
    ToolContext m_context;
    DatabaseBackup m_backup;
    OriginalsUpdate m_originals;
    ComputerRemoval m_removal;
    PersonalMarkers m_markers;
    FullExport m_fullExport;
    PingCommands m_ping;
};
