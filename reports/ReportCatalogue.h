#pragma once

#include "ReportDefinition.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The fixed reports of the Report menu: one table of definition, query, caption and group-tree flag.
namespace ReportCatalogue {

enum Id {
    BasicUser,
    DetailUser,
    Logon,
    RAM,
    FixedDrive,
    CPU,
    Office,
    OS,
    Uninstall,
    ODBC,
    DeviceConflict,
    ChartUserOS,
    NetPrinter,
    NetDrive,
    NetProtocol,
    Count
};

struct Entry
{
    Id id;
    QString menuItem; // the menu item's name, "mnuRepBasicUser" ...
    QString caption;  // the menu caption, also the report window's caption
    std::shared_ptr<const ReportDefinition> definition;
    bool displayGroupTree;
    QString sql; // "{c}" stands for the shown configuration
    // Result columns the rows are sorted by as they are read, as "ORDER BY" them in `sql` would sort
    // them (ReportRows::fromQuery): a report of a million rows shows sooner than when SQLite sorts them.
    // Empty for the reports whose query orders its rows itself.
    QStringList order;
};

const std::vector<Entry>& entries();
const Entry& entry(Id id);
// The entry's SQL with the configuration written in as a number.
QString query(const Entry& entry, int showConf);

} // namespace ReportCatalogue
