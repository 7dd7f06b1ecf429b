#pragma once

#include "ReportDefinition.h"

#include <QString>
#include <memory>
#include <vector>

class DatabaseConnection;
class ReportObject;

// The PC configuration report: every computer of Net with five subreports (processor and memory,
// input devices, operating system, drives, printers) of one configuration, linked by computer name.
namespace PcConfigReport {

struct Source
{
    QString subreport; // empty for the main report
    QString sql;
};

// The `CRPPC` definition.
std::shared_ptr<const ReportDefinition> definition();
// The six queries in the order they are opened: the main report's, then SubPC, SubIO, SubOS,
// SubDrives, SubPrinters.
std::vector<Source> sources(int confId);
// Runs the six queries and binds their rows: the main rows to the report, each subreport's rows by
// its exact name; a subreport of another name stays unbound. Throws AppError.
void bind(ReportObject& report, DatabaseConnection& db, int confId);

} // namespace PcConfigReport
