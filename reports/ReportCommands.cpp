/*
 * Turns Report menu clicks into report windows. Each fixed report goes through openFixedReport,
 * which looks up its catalogue entry, closes the report window already shown and builds a new one
 * from the entry's definition, query, row order, group-tree flag and caption. The PC-configuration
 * and comparison windows go through ShowReportForm, each with a QPointer member and a factory that
 * builds a maximized window. Custom reports run as a modal dialog. Every window gets the one
 * ReportPrinting object, so the destructor closes them all before that object is destroyed.
 */
#include "ReportCommands.h"

#include "AppError.h"
#include "AppPaths.h"
#include "DbSession.h"
#include "Printers.h"
#include "ReportObject.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "ShowReportForm.h"
#include "TreeNavigation.h"
#include "Ui.h"
#include "Workspace.h"
#include "frmAllReports.h"
#include "frmCRPCompare.h"
#include "frmCRPPC.h"
#include "frmCustomReports.h"

#include <QDir>
#include <QPointer>

// Without a backend passed in, the system's printers are used.
ReportCommands::ReportCommands(Workspace& workspace, std::unique_ptr<PrinterBackend> printers)
    : m_workspace(workspace),
      m_printing(std::make_unique<ReportPrinting>(printers ? std::move(printers) : PrinterBackend::system()))
{
    // A query's folder for temporary files that a console killed meanwhile left behind, empty (its files
    // go with the process).
    QDir().rmdir(ReportRows::tempFolder());
}

ReportCommands::~ReportCommands()
{
    // Report windows use the printing object; none may outlive it.
    frmAllReports::UnloadAll();
    // A QPointer reads null once its window is destroyed, and deleting null does nothing, so a
    // window the user already closed is not deleted twice.
    delete m_pcConfig.data();
    delete m_compare.data();
}

void ReportCommands::openFixedReport(ReportCatalogue::Id id)
{
    const ReportCatalogue::Entry& entry = ReportCatalogue::entry(id);
    // An AppError while building or showing the window ends in an error box; the report shown
    // before is already gone by then.
    try {
        // One report window at a time: the one shown goes first.
        frmAllReports::UnloadAll();
        auto* window = new frmAllReports(m_workspace.session.connection(), *m_printing, m_workspace.window);
        window->Report = std::make_shared<ReportObject>(entry.definition);
        // The configuration is read at each click, so the window shows whichever one the main
        // window shows at that moment.
        window->QueryString = ReportCatalogue::query(entry, m_workspace.navigation.showConf());
        window->QueryOrder = entry.order;
        window->DisplayGroupTree = entry.displayGroupTree;
        window->setWindowTitle(entry.caption);
        window->showMaximized();
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void ReportCommands::mnuRepBasicUser_Click()
{
    openFixedReport(ReportCatalogue::BasicUser);
}
void ReportCommands::mnuRepUserDetailed_Click()
{
    openFixedReport(ReportCatalogue::DetailUser);
}
void ReportCommands::mnuRepUserLogon_Click()
{
    openFixedReport(ReportCatalogue::Logon);
}
void ReportCommands::mnuRepUserPCConfig_Click()
{
    // The configuration shown goes in as the argument, as the comparison windows get their
    // mismatch flag.
    ShowReportForm(m_pcConfig, m_workspace.navigation.showConf(), [this] {
        auto* window = new frmCRPPC(m_workspace.session.connection(), *m_printing, m_workspace.window);
        window->setWindowState(Qt::WindowMaximized);
        return window;
    });
}
void ReportCommands::mnuRepRAM_Click()
{
    openFixedReport(ReportCatalogue::RAM);
}
void ReportCommands::mnuRepFixedDrive_Click()
{
    openFixedReport(ReportCatalogue::FixedDrive);
}
void ReportCommands::mnuRepCPU_Click()
{
    openFixedReport(ReportCatalogue::CPU);
}
void ReportCommands::mnuRepOffice_Click()
{
    openFixedReport(ReportCatalogue::Office);
}
void ReportCommands::mnuRepOS_Click()
{
    openFixedReport(ReportCatalogue::OS);
}
void ReportCommands::mnuRepUninstall_Click()
{
    openFixedReport(ReportCatalogue::Uninstall);
}
void ReportCommands::mnuRepODBC_Click()
{
    openFixedReport(ReportCatalogue::ODBC);
}
void ReportCommands::mnuRepDeviceConf_Click()
{
    openFixedReport(ReportCatalogue::DeviceConflict);
}
void ReportCommands::openComparison(int mismatchesOnly)
{
    // mismatchesOnly is 0 from Compare and 1 from the mismatches-only item.
    ShowReportForm(m_compare, mismatchesOnly, [this] {
        auto* window =
            new frmCRPCompare(m_workspace.session.connection(), m_workspace.settings, *m_printing, m_workspace.window);
        window->setWindowState(Qt::WindowMaximized);
        return window;
    });
}

void ReportCommands::mnuCompare_Click()
{
    openComparison(0);
}
void ReportCommands::mnuCompareMis_Click()
{
    openComparison(1);
}
void ReportCommands::mnuRepUserAgainsOS_Click()
{
    openFixedReport(ReportCatalogue::ChartUserOS);
}
void ReportCommands::mnuRepNetPrinters_Click()
{
    openFixedReport(ReportCatalogue::NetPrinter);
}
void ReportCommands::mnuRepNetDrives_Click()
{
    openFixedReport(ReportCatalogue::NetDrive);
}
void ReportCommands::mnuRepNetProtocol_Click()
{
    openFixedReport(ReportCatalogue::NetProtocol);
}
void ReportCommands::mnuCustomReport_Click()
{
    // The dialog lives on the stack only while showModal runs; it gets the program folder as well
    // as the connection and printing object.
    frmCustomReports dialog(m_workspace.session.connection(), *m_printing, paths::programFolder(), m_workspace.window);
    Ui::current().showModal(dialog, m_workspace.window);
}
