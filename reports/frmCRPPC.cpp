/*
 * Shows the PC configuration report: prepare builds it from PcConfigReport's definition and binds
 * its rows for the window's ConfID, and the base window displays it.
 */
#include "frmCRPPC.h"

#include "PcConfigReport.h"
#include "ReportObject.h"

frmCRPPC::frmCRPPC(DatabaseConnection& connection, ReportPrinting& printing, QWidget* owner)
    : ReportWindow(connection, printing, owner, QStringLiteral("frmCRPPC"), QStringLiteral("PC Configuration Report"),
                   QStringLiteral("&File"))
{
    addCommonCommands();
}

std::unique_ptr<ReportObject> frmCRPPC::prepare(DatabaseConnection& connection)
{
    auto report = std::make_unique<ReportObject>(PcConfigReport::definition());
    PcConfigReport::bind(*report, connection, ConfID);
    return report;
}
