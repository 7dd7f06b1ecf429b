#pragma once

struct Workspace;

// The commands of the Report menu.
class ReportCommands
{
public:
    explicit ReportCommands(Workspace& workspace);

    void mnuRepBasicUser_Click() {}
    void mnuRepUserDetailed_Click() {}
    void mnuRepUserLogon_Click() {}
    void mnuRepUserPCConfig_Click() {}
    void mnuRepRAM_Click() {}
    void mnuRepFixedDrive_Click() {}
    void mnuRepCPU_Click() {}
    void mnuRepOffice_Click() {}
    void mnuRepOS_Click() {}
    void mnuRepUninstall_Click() {}
    void mnuRepODBC_Click() {}
    void mnuRepDeviceConf_Click() {}
    void mnuCompare_Click() {}
    void mnuCompareMis_Click() {}
    void mnuRepUserAgainsOS_Click() {}
    void mnuRepNetPrinters_Click() {}
    void mnuRepNetDrives_Click() {}
    void mnuRepNetProtocol_Click() {}
    void mnuCustomReport_Click() {}

private:
    Workspace& m_workspace;
};
