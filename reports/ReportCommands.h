/*
 * Declares the object behind the Report menu, with one handler per menu item, all of which share
 * one workspace and one printing object. The fixed reports go through one private helper, and the
 * two comparison items go through another.
 */
#pragma once

#include "ReportCatalogue.h"

#include <QPointer>
#include <memory>

class PrinterBackend;
class ReportPrinting;
class frmCRPCompare;
class frmCRPPC;
struct Workspace;

// The Report menu's commands. Each fixed report opens in the one report window, replacing the report
// shown, with the configuration the main window shows.
class ReportCommands
{
public:
    // A null `printers` means the system's printer backend.
    explicit ReportCommands(Workspace& workspace, std::unique_ptr<PrinterBackend> printers = nullptr);
    ~ReportCommands();
    // Copying is removed: the object owns the printing object and tracks its windows.
    ReportCommands(const ReportCommands&) = delete;
    ReportCommands& operator=(const ReportCommands&) = delete;

    void mnuRepBasicUser_Click();
    void mnuRepUserDetailed_Click();
    void mnuRepUserLogon_Click();
    void mnuRepUserPCConfig_Click();
    void mnuRepRAM_Click();
    void mnuRepFixedDrive_Click();
    void mnuRepCPU_Click();
    void mnuRepOffice_Click();
    void mnuRepOS_Click();
    void mnuRepUninstall_Click();
    void mnuRepODBC_Click();
    void mnuRepDeviceConf_Click();
    void mnuCompare_Click();
    void mnuCompareMis_Click();
    void mnuRepUserAgainsOS_Click();
    void mnuRepNetPrinters_Click();
    void mnuRepNetDrives_Click();
    void mnuRepNetProtocol_Click();
    void mnuCustomReport_Click();

private:
    void openFixedReport(ReportCatalogue::Id id);
    void openComparison(int mismatchesOnly);

    Workspace& m_workspace;
    // Owned here and lent by reference to every report window, so it must outlive them.
    std::unique_ptr<ReportPrinting> m_printing;
    // Null until the window is first shown, and null again once that window is destroyed.
    QPointer<frmCRPPC> m_pcConfig;
    QPointer<frmCRPCompare> m_compare;
};
