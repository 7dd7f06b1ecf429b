/*
 * Builds the fixed catalogue of printable reports once, and hands out its entries and their
 * queries. build() writes each report as a Row using designated initializers. Its add lambda
 * copies the caption into the definition's title, shares the definition as a const object and
 * appends the Entry. entries() keeps the list in a function-local static, so the list is built on
 * the first call and reused after that. entry() picks an entry by its Id, and query() fills a
 * chosen configuration number into an entry's SQL.
 */
#include "ReportCatalogue.h"

namespace ReportCatalogue {
namespace {

using namespace ReportTables;
// Short alias for the alignment argument that the right-aligned number columns below pass to col.
constexpr auto R = Qt::AlignRight;

// Moves the definition into a shared const object, so every copy of an Entry points at the same
// definition and no holder can change it.
std::shared_ptr<const ReportDefinition> make(ReportDefinition definition)
{
    return std::make_shared<const ReportDefinition>(std::move(definition));
}

// An entry as the table below writes it, before its definition is shared.
struct Row
{
    Id id;
    const char* menuItem;
    const char* caption;
    ReportDefinition definition;
    bool displayGroupTree;
    // May hold the placeholder {c}, which query() replaces with a configuration number; entries
    // without it ignore the number.
    const char* sql;
    // Field names; empty by default. Only the Installed Software entry sets it, and its SQL is the
    // only one here with no ORDER BY and a group field other than the computer.
    QStringList order = {};
};

// The eleven fields of the Net table, shared by Basic User Info and User Logon, which both read
// that table and so describe the same fields.
std::vector<ReportField> netFields()
{
    return {text("COMPUTERNAME", 20), text("Logon User Name", 20), text("Logon Date", 8),  text("Logon Time", 8),
            text("MAC Address", 15),  text("ORGFileDate", 8),      text("ORGFileTime", 8), text("INFFileDate", 8),
            text("INFFileTime", 8),   text("PNFFileDate", 8),      text("PNFFileTime", 8)};
}

// Adds the entries one by one. entry() finds an entry only by its position in the returned list,
// so the order of the add calls must match the numbers of their Ids. Inserting or removing one
// shifts every entry after it.
std::vector<Entry> build()
{
    std::vector<Entry> list;
    // The caption is the report's title too.
    const auto add = [&list](Row row) {
        // The title is set here from the caption, so no Row needs to repeat its caption inside its
        // definition.
        row.definition.title = QString::fromLatin1(row.caption);
        // row is a by-value parameter, so its definition and order can be moved out rather than
        // copied. The char literals become QStrings through Latin-1.
        list.push_back({row.id, QString::fromLatin1(row.menuItem), QString::fromLatin1(row.caption),
                        make(std::move(row.definition)), row.displayGroupTree, QString::fromLatin1(row.sql),
                        std::move(row.order)});
    };

    // No group field and no {c}: lists every Net row, whatever configuration is shown, sorted by
    // computer name.
    add({
        .id = BasicUser,
        .menuItem = "mnuRepBasicUser",
        .caption = "Basic User Info",
        .definition =
            {
                .name = "CRPBasicUser",
                .table = "Net",
                .fields = netFields(),
                .columns = {col("COMPUTERNAME", "Computer", 3), col("Logon User Name", "Logon User", 3),
                            col("Logon Date", "Logon Date", 2, CellFormat::Date8), col("Logon Time", "Logon Time", 2),
                            col("MAC Address", "MAC Address", 3)},
            },
        .displayGroupTree = false,
        .sql = "SELECT * FROM NET ORDER BY COMPUTERNAME",
    });

    // Nine columns, so it is printed on a landscape page. The query sorts by surname, then name,
    // and has no {c}, so every configuration gives the same rows.
    add({
        .id = DetailUser,
        .menuItem = "mnuRepUserDetailed",
        .caption = "Detailed User Info",
        .definition =
            {
                .name = "CRPDetailUser",
                .table = "Personal",
                .fields = {text("COMPUTERNAME", 50), text("Name", 50), text("Surname", 50), text("ID", 50),
                           text("EmployeeNumber", 50), text("PhoneH", 50), text("HomeAddress", 255),
                           text("Building", 50), text("Floor", 50), text("Office", 50), text("PhoneW", 50),
                           text("AssetNumber", 50)},
                .columns = {col("Surname", "Surname", 3), col("Name", "Name", 3), col("COMPUTERNAME", "Computer", 3),
                            col("EmployeeNumber", "Employee No.", 2), col("Building", "Building", 2),
                            col("Floor", "Floor", 1), col("Office", "Office", 1), col("PhoneW", "Work Phone", 2),
                            col("AssetNumber", "Asset No.", 2)},
                .landscape = true,
            },
        .displayGroupTree = false,
        .sql = "SELECT * FROM PERSONAL ORDER BY Surname, Name",
    });

    // Grouped by logon date. The query's ORDER BY runs that field descending, and the bands keep
    // such an order, so the newest date's group comes first. Within a date, rows go newest time
    // first, then by computer.
    add({
        .id = Logon,
        .menuItem = "mnuRepUserLogon",
        .caption = "User Logon",
        .definition =
            {
                .name = "CRPLogon",
                .table = "Net",
                .fields = netFields(),
                .columns = {col("COMPUTERNAME", "Computer", 3), col("Logon User Name", "Logon User", 3),
                            col("Logon Time", "Logon Time", 2)},
                .groupField = "Logon Date",
                .groupFormat = CellFormat::Date8,
            },
        .displayGroupTree = true,
        .sql = "SELECT * FROM NET ORDER BY [Logon Date] DESC, [Logon Time] DESC, COMPUTERNAME",
    });

    // Joins NET to PC for one configuration and groups by the RAM size. The ORDER BY PC.RAM DESC
    // puts the largest size's group first, with computers sorted inside each group.
    add({
        .id = RAM,
        .menuItem = "mnuRepRAM",
        .caption = "Random Access Memory (RAM)",
        .definition =
            {
                .name = "CRPRAM",
                .table = "RAM_Report",
                .fields = {text("COMPUTERNAME", 50), text("Logon User Name", 50), number("RAM"), number("RAM Free")},
                .columns = {col("COMPUTERNAME", "Computer", 3), col("Logon User Name", "Logon User", 3),
                            col("RAM", "RAM", 2, CellFormat::MegabytesKb, R),
                            col("RAM Free", "RAM Free", 2, CellFormat::MegabytesKb, R)},
                .groupField = "RAM",
                .groupFormat = CellFormat::MegabytesKb,
            },
        .displayGroupTree = true,
        .sql = "SELECT PC.COMPUTERNAME, NET.[Logon User Name], PC.RAM, PC.[RAM Free] FROM NET INNER JOIN PC ON "
               "NET.COMPUTERNAME = PC.COMPUTERNAME Where PC.ConfID = {c} ORDER BY PC.RAM DESC , NET.COMPUTERNAME",
    });

    // Only fixed drives of one configuration, grouped by computer. The query sorts by computer and
    // drive root, so groups come in ascending computer order and drives by root inside each.
    add({
        .id = FixedDrive,
        .menuItem = "mnuRepFixedDrive",
        .caption = "Fixed Drive",
        .definition =
            {
                .name = "CRPFixedDrive",
                .table = "FixedHDD_Report",
                .fields = {text("COMPUTERNAME", 50), text("Drive Root", 50), text("Drive Label", 50),
                           text("Drive Type", 10), number("Drive Size"), number("Drive Free")},
                .columns = {col("Drive Root", "Root", 2), col("Drive Label", "Label", 3), col("Drive Type", "Type", 2),
                            col("Drive Size", "Size", 2, CellFormat::MegabytesB, R),
                            col("Drive Free", "Free", 2, CellFormat::MegabytesB, R)},
                .groupField = "COMPUTERNAME",
            },
        .displayGroupTree = true,
        .sql =
            "SELECT DrivesData.COMPUTERNAME, DrivesData.[Drive Root], DrivesData.[Drive Label],DrivesData.[Drive "
            "FileSystem], DrivesData.[Drive Size], DrivesData.[Drive Free] FROM NET INNER JOIN DrivesData ON "
            "NET.COMPUTERNAME = DrivesData.COMPUTERNAME Where (((DrivesData.[Drive Description]) = 'Fixed drive') And "
            "((DrivesData.ConfID) = {c})) ORDER BY DrivesData.COMPUTERNAME, DrivesData.[Drive Root]",
    });

    // Reads the whole PC row, so fields lists all of its columns, though only six are shown. Rows
    // are grouped by the CPU description and sorted by it, then by computer.
    add({
        .id = CPU,
        .menuItem = "mnuRepCPU",
        .caption = "Central Processing Unit (CPU)",
        .definition =
            {
                .name = "CRPCPU",
                .table = "PC",
                .fields = {text("COMPUTERNAME", 50),
                           number("ConfID"),
                           text("CPU API Name", 50),
                           number("CPU API Number"),
                           number("CPU API Active"),
                           text("CPU REG Vendor", 50),
                           text("CPU REG Identifier", 50),
                           text("CPU REG MMX Identifier", 50),
                           text("CPU REG MHZ", 50),
                           text("CPU DLL Description", 100),
                           text("CPU DLL Speed", 50),
                           yesNo("CPU DLL FPU"),
                           yesNo("CPU DLL MMX"),
                           number("RAM"),
                           number("RAM Free"),
                           number("PAGE"),
                           number("PAGE Free"),
                           number("VIRTUAL"),
                           number("VIRTUAL Free"),
                           text("Screen Res", 50),
                           text("Screen Mode", 50),
                           number("Screen Count"),
                           number("WAV"),
                           number("MIDI"),
                           number("JOY"),
                           number("JOY Connected")},
                .columns = {col("COMPUTERNAME", "Computer", 3), col("CPU REG Vendor", "Vendor", 3),
                            col("CPU REG MHZ", "MHz", 1, {}, R), col("CPU API Number", "CPUs", 1, {}, R),
                            col("CPU DLL MMX", "MMX", 1, CellFormat::YesNo),
                            col("RAM", "RAM", 2, CellFormat::MegabytesKb, R)},
                .groupField = "CPU DLL Description",
            },
        .displayGroupTree = true,
        .sql = "SELECT * FROM PC WHERE ConfID={c} ORDER BY [CPU DLL Description],[COMPUTERNAME]",
    });

    // OfficeVersion is not a table field but the alias of a subquery. That subquery takes one
    // matching program name from UninstallData for the computer (LIMIT 1), so a computer with
    // several matching programs shows only one of them, and one with none shows an empty cell.
    add({
        .id = Office,
        .menuItem = "mnuRepOffice",
        .caption = "Microsoft Office",
        .definition =
            {
                .name = "CRPOffice",
                .table = "MSOffice",
                .fields = {text("COMPUTERNAME", 50), number("ConfID"), text("MS Access", 50), text("MS Excel", 50),
                           text("MS Outlook", 50), text("MS Power Point", 50), text("MS Word", 50),
                           text("MS Version", 50)},
                .columns = {col("COMPUTERNAME", "Computer", 3), col("MS Access", "Access", 2),
                            col("MS Excel", "Excel", 2), col("MS Outlook", "Outlook", 2),
                            col("MS Power Point", "PowerPoint", 2), col("MS Word", "Word", 2),
                            col("OfficeVersion", "Office Product", 4)},
                .groupField = "MS Version",
                .landscape = true,
            },
        .displayGroupTree = true,
        .sql = "SELECT MSOffice.*,(SELECT [Program Name] FROM UninstallData WHERE UninstallData.COMPUTERNAME = "
               "MSOffice.COMPUTERNAME AND (([Program Name] like '%MICROSOFT OFFICE%') OR ([Program Name] Like '%MS "
               "OFFICE%')) LIMIT 1) AS OfficeVersion FROM MSOffice WHERE ConfID = {c} ORDER BY COMPUTERNAME",
    });

    // Grouped by the registry OS name; the query sorts by that name, then by computer, so groups
    // come in ascending name order.
    add({
        .id = OS,
        .menuItem = "mnuRepOS",
        .caption = "Operating System",
        .definition =
            {
                .name = "CRPOS",
                .table = "OS",
                .fields = {text("COMPUTERNAME", 50), number("ConfID"), text("OS Version", 10), text("OS Build", 50),
                           text("OS Booted", 50), yesNo("OS Debug"), yesNo("OS Slow PC"), text("OS Name API", 50),
                           text("OS Time DaylightName", 50), text("OS Time StandardName", 50), text("OS Name Reg", 50),
                           text("OS ID", 50), text("OS Key", 50), text("OS Registered", 50), text("OS Owner", 50),
                           text("OS Organization", 50), text("OS Plus Version", 50), text("OS Service Pack", 50)},
                .columns = {col("COMPUTERNAME", "Computer", 3), col("OS Version", "Version", 2),
                            col("OS Build", "Build", 2), col("OS Service Pack", "Service Pack", 3),
                            col("OS Owner", "Owner", 3), col("OS Organization", "Organization", 3)},
                .groupField = "OS Name Reg",
            },
        .displayGroupTree = true,
        .sql = "SELECT * FROM OS WHERE ConfID={c} ORDER BY [OS Name Reg],[COMPUTERNAME]",
    });

    // The query has no ORDER BY, so order supplies the program name and then the computer name
    // instead, with the group field first.
    add({
        .id = Uninstall,
        .menuItem = "mnuRepUninstall",
        .caption = "Installed Software",
        .definition =
            {
                .name = "CRPUninstall",
                .table = "Uninstall",
                .fields = {text("COMPUTERNAME", 50), number("ConfID"), text("Program Name", 255),
                           text("Uninstall String", 255)},
                .columns = {col("COMPUTERNAME", "Computer", 3), col("Uninstall String", "Uninstall Command", 7)},
                .groupField = "Program Name",
            },
        .displayGroupTree = true,
        .sql = "SELECT * FROM UninstallData WHERE ConfID = {c}",
        .order = {"Program Name", "COMPUTERNAME"},
    });

    // Grouped by driver name; the query sorts by it and then by computer, so each driver's group
    // lists its computers in order.
    add({
        .id = ODBC,
        .menuItem = "mnuRepODBC",
        .caption = "ODBC Drivers",
        .definition =
            {
                .name = "CRPODBC",
                .table = "ODBC",
                .fields = {text("COMPUTERNAME", 50), number("ConfID"), text("Driver Name", 50),
                           text("Driver Path", 255), text("Driver Version", 50)},
                .columns = {col("COMPUTERNAME", "Computer", 3), col("Driver Version", "Version", 2),
                            col("Driver Path", "Path", 6)},
                .groupField = "Driver Name",
            },
        .displayGroupTree = true,
        .sql = "SELECT * FROM ODBCData WHERE ConfID={c} ORDER BY [Driver Name],COMPUTERNAME",
    });

    // No group field. The GROUP BY collapses rows equal in computer, configuration, problem and
    // device, and counts them as CountOfDevice Name. HAVING keeps the chosen configuration and
    // drops empty problem codes and the other listed values.
    add({
        .id = DeviceConflict,
        .menuItem = "mnuRepDeviceConf",
        .caption = "Device Conflicts",
        .definition =
            {
                .name = "CRPDeviceConflict",
                .table = "DevProb_Report",
                .fields = {text("COMPUTERNAME", 50), number("ConfID"), text("Device Problem", 50),
                           text("Device Name", 50), number("CountOfDevice Name")},
                .columns = {col("COMPUTERNAME", "Computer", 3), col("Device Name", "Device", 5),
                            col("Device Problem", "Problem Code", 3), col("CountOfDevice Name", "Count", 1, {}, R)},
            },
        .displayGroupTree = false,
        .sql =
            "SELECT DeviceData.COMPUTERNAME, DeviceData.ConfID, DeviceData.[Device Problem], DeviceData.[Device Name], "
            "Count(DeviceData.[Device Name]) AS [CountOfDevice Name] From DeviceData GROUP BY DeviceData.COMPUTERNAME, "
            "DeviceData.ConfID, DeviceData.[Device Problem], DeviceData.[Device Name] HAVING "
            "(((DeviceData.ConfID)={c}) "
            "AND ((DeviceData.[Device Problem])<>'00 00 00 00 ') AND ((DeviceData.[Device Problem])<>'')) AND "
            "((DeviceData.[Device Problem])<>'STOPED      ') AND ((DeviceData.[Device Problem])<>'STOPPED     ')",
    });

    // A chart-only report: it has no columns, and chartField names the field whose values become
    // the chart's slices.
    add({
        .id = ChartUserOS,
        .menuItem = "mnuRepUserAgainsOS",
        .caption = "Proportional OS Graph",
        .definition =
            {
                .name = "CRPChartUserOS",
                .table = "ChartUserOS",
                .fields = {text("COMPUTERNAME", 50), text("OS Name Reg", 50)},
                .chartField = "OS Name Reg",
                .chartOnly = true,
            },
        .displayGroupTree = false,
        .sql = "SELECT OS.COMPUTERNAME, OS.[OS Name API] From OS WHERE OS.ConfID={c}",
    });

    // Only remote printers (LocalOrRemote = 'R'). The query has no ORDER BY, so the rows are put
    // in ascending order of computer, the group field, and each computer's rows keep their query
    // order.
    add({
        .id = NetPrinter,
        .menuItem = "mnuRepNetPrinters",
        .caption = "Mapped Printers",
        .definition =
            {
                .name = "CRPNetPrinter",
                .table = "PrinterData",
                .fields = {text("COMPUTERNAME", 50), number("ConfID"), text("LocalOrRemote", 1),
                           text("Printer Name", 50), text("Printer Driver", 50), text("Printer Port", 50)},
                .columns = {col("Printer Name", "Printer", 4), col("Printer Driver", "Driver", 4),
                            col("Printer Port", "Port", 3)},
                .groupField = "COMPUTERNAME",
            },
        .displayGroupTree = true,
        .sql = "SELECT * FROM PrinterData WHERE ConfID={c} AND LocalOrRemote = 'R'",
    });

    // Only network drives of one configuration. Like Mapped Printers, it has no ORDER BY and is
    // grouped by computer, so the same ascending ordering applies.
    add({
        .id = NetDrive,
        .menuItem = "mnuRepNetDrives",
        .caption = "Mapped Drives",
        .definition =
            {
                .name = "CRPNetDrive",
                .table = "DrivesData",
                .fields = {text("COMPUTERNAME", 50), number("ConfID"), text("Drive Root", 50),
                           text("Drive Description", 50), text("Drive Filesystem", 50), number("Drive Size"),
                           number("Drive Free"), text("Drive Label", 50), text("Drive Serial Number", 50),
                           text("Drive Mapping", 50), text("Drive User Logon", 50)},
                .columns = {col("Drive Root", "Root", 1), col("Drive Mapping", "Mapping", 5),
                            col("Drive User Logon", "User", 2), col("Drive Size", "Size", 2, CellFormat::MegabytesB, R),
                            col("Drive Free", "Free", 2, CellFormat::MegabytesB, R)},
                .groupField = "COMPUTERNAME",
            },
        .displayGroupTree = true,
        .sql = "SELECT * FROM DrivesData WHERE ConfID={c} AND [Drive Description] = 'Network drive'",
    });

    // The GROUP BY runs over every selected column plus ConfID, which collapses identical rows
    // coming from the join; HAVING then keeps only the chosen configuration. Printed landscape for
    // its nine columns.
    add({
        .id = NetProtocol,
        .menuItem = "mnuRepNetProtocol",
        .caption = "Network Protocol",
        .definition =
            {
                .name = "CRPNetProtocol",
                .table = "Protocol_Report_ttx",
                .fields = {text("Protocol Name", 50), text("COMPUTERNAME", 50), text("Device Name", 50),
                           text("Protocol IP", 20), text("Protocol Mask", 20), text("Protocol Gateway", 20),
                           text("Protocol Wins1", 20), text("Protocol Wins2", 20), text("Protocol Client1", 50),
                           text("Protocol Client2", 50)},
                .columns = {col("COMPUTERNAME", "Computer", 3), col("Device Name", "Device", 4),
                            col("Protocol IP", "IP Address", 3), col("Protocol Mask", "Subnet Mask", 3),
                            col("Protocol Gateway", "Gateway", 3), col("Protocol Wins1", "WINS 1", 3),
                            col("Protocol Wins2", "WINS 2", 3), col("Protocol Client1", "Client 1", 3),
                            col("Protocol Client2", "Client 2", 3)},
                .groupField = "Protocol Name",
                .landscape = true,
            },
        .displayGroupTree = true,
        .sql = "SELECT DeviceNetwork.[Protocol Name], DeviceData.COMPUTERNAME, DeviceData.[Device Name], "
               "DeviceNetwork.[Protocol IP], DeviceNetwork.[Protocol Mask], DeviceNetwork.[Protocol Gateway], "
               "DeviceNetwork.[Protocol Wins1], DeviceNetwork.[Protocol Wins2], DeviceNetwork.[Protocol Client1], "
               "DeviceNetwork.[Protocol Client2] FROM DeviceData INNER JOIN DeviceNetwork ON DeviceData.[Device Auto "
               "ID] = "
               "DeviceNetwork.[Device Auto ID] GROUP BY DeviceNetwork.[Protocol Name], DeviceData.COMPUTERNAME, "
               "DeviceData.[Device Name], DeviceNetwork.[Protocol IP], DeviceNetwork.[Protocol Mask], "
               "DeviceNetwork.[Protocol Gateway], DeviceNetwork.[Protocol Wins1], DeviceNetwork.[Protocol Wins2], "
               "DeviceNetwork.[Protocol Client1], DeviceNetwork.[Protocol Client2], DeviceData.ConfID Having "
               "DeviceData.ConfID = {c} ORDER BY DeviceNetwork.[Protocol Name], DeviceData.COMPUTERNAME, "
               "DeviceData.[Device Name]",
    });
    // Returned by value; entries() keeps this single list for the life of the program.
    return list;
}

} // namespace

const std::vector<Entry>& entries()
{
    // A function-local static: it is initialised once, on the first call, and C++ makes that
    // initialisation safe when threads race to it. Every later call returns the same list.
    static const std::vector<Entry> list = build();
    return list;
}

const Entry& entry(Id id)
{
    // at() throws std::out_of_range for an Id beyond the list instead of reading past its end.
    return entries().at(size_t(id));
}

QString query(const Entry& entry, int showConf)
{
    QString sql = entry.sql;
    // Replaces every {c}, not only the first, and an entry without one gets its SQL back
    // unchanged. Example: showConf 7 turns "WHERE ConfID={c}" into "WHERE ConfID=7"; a negative
    // number comes out with its minus sign.
    return sql.replace(QLatin1String("{c}"), QString::number(showConf));
}

} // namespace ReportCatalogue
