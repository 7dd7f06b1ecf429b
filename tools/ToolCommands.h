#pragma once

struct Workspace;

// The commands of the maintenance, export and network tools.
class ToolCommands
{
public:
    explicit ToolCommands(Workspace& workspace);

    void mnuCopy_Click() {}
    void mnuExport_Click() {}
    void mnuFileDelete_Click() {}
    void mnuFileRemoveComp_Click() {}
    void mnuPopPersonal_Click(int /*Index*/) {}
    void mnuPopFullExport_Click() {}
    void mnuPopTxtlExport_Click() {}
    void mnuCommit_Click() {}
    void mnuBackup_Click() {}
    void mnuRestore_Click() {}
    void mnuPing_Click() {}
    void mnuPingPrivate_Click() {}

private:
    Workspace& m_workspace;
};
