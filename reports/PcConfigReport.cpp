/*
 * Builds the fixed PC configuration report: a main table over Net and five subreports, each linked
 * by COMPUTERNAME. definition builds it once from field and column lists, some of them borrowed
 * from catalogue entries. sources gives the six SQL queries for one configuration id, and bind
 * runs them all before handing each result set to the main report or to the subreport of the same
 * name. The subreport names in sources and in definition must match exactly, or that subreport
 * gets no rows.
 */
#include "PcConfigReport.h"

#include "ReportCatalogue.h"
#include "ReportObject.h"
#include "ReportRows.h"

#include <map>

namespace PcConfigReport {
namespace {

using namespace ReportTables;
// Short alias for right alignment, used in the numeric column lists below.
constexpr auto R = Qt::AlignRight;

// Every subreport made here links to its main row through COMPUTERNAME, and its name doubles as
// the key that sources and bind use.
ReportSubreport sub(const char* name, const char* title, const char* table, std::vector<ReportField> fields,
                    std::vector<ReportColumn> columns)
{
    auto d = std::make_shared<ReportDefinition>();
    d->name = QString::fromLatin1(name);
    d->table = QString::fromLatin1(table);
    d->title = QString::fromLatin1(title);
    d->fields = std::move(fields);
    d->columns = std::move(columns);
    return {d->name, std::move(d), QStringLiteral("COMPUTERNAME")};
}

// Copies the CPU catalogue entry's fields, so changing the size here leaves the catalogue's own
// definition untouched.
std::vector<ReportField> pcFields()
{
    // The CPU report's fields, with the processor description as text 50.
    std::vector<ReportField> fields = ReportCatalogue::entry(ReportCatalogue::CPU).definition->fields;
    for (ReportField& field : fields) {
        if (field.name == QLatin1String("CPU DLL Description"))
            field.size = 50;
    }
    return fields;
}

} // namespace

std::shared_ptr<const ReportDefinition> definition()
{
    // A function-local static built by a lambda, so the definition is built once on first call and
    // every call shares the same immutable object.
    static const std::shared_ptr<const ReportDefinition> definition = [] {
        auto d = std::make_shared<ReportDefinition>();
        d->name = QStringLiteral("CRPPC");
        d->table = QStringLiteral("Net");
        d->title = QStringLiteral("PC Configuration Report");
        // Text sizes are the field widths. The Date and Time fields are 8 long, and Logon Date is
        // shown through the Date8 format.
        d->fields = {text("COMPUTERNAME", 20), text("Logon User Name", 20), text("Logon Date", 8),
                     text("Logon Time", 8),    text("MAC Address", 15),     text("ORGFileDate", 8),
                     text("ORGFileTime", 8),   text("INFFileDate", 8),      text("INFFileTime", 8),
                     text("PNFFileDate", 8),   text("PNFFileTime", 8)};
        d->columns = {col("COMPUTERNAME", "Computer", 3), col("Logon User Name", "Logon User", 3),
                      col("Logon Date", "Logon Date", 2, CellFormat::Date8), col("Logon Time", "Logon Time", 2),
                      col("MAC Address", "MAC Address", 3)};
        // SubOS takes the OS catalogue entry's fields unchanged. SubIO, SubDrives and SubPrinters
        // list their fields here, each with COMPUTERNAME and ConfID first.
        d->subreports = {
            sub("SubPC", "Processor / memory / screen", "PC", pcFields(),
                {col("CPU API Name", "Processor", 3), col("CPU REG Vendor", "Vendor", 2),
                 col("CPU DLL Description", "Description", 3), col("CPU DLL Speed", "Speed", 1),
                 col("RAM", "RAM", 1, CellFormat::MegabytesKb, R),
                 col("RAM Free", "Free", 1, CellFormat::MegabytesKb, R),
                 col("PAGE", "Page", 1, CellFormat::MegabytesKb, R),
                 col("VIRTUAL", "Virtual", 1, CellFormat::MegabytesKb, R), col("Screen Res", "Screen", 2),
                 col("Screen Mode", "Mode", 2)}),
            sub("SubIO", "Input devices", "Input",
                {text("COMPUTERNAME", 50), number("ConfID"), text("Keyboard Name", 50), number("Keyboard Delay"),
                 number("Keyboard Speed"), number("Function Keys"), text("Mouse Name", 50), number("Mouse Buttons"),
                 yesNo("Mouse Wheel"), number("Mouse Double-Click Speed")},
                {col("Keyboard Name", "Keyboard", 4), col("Function Keys", "Function Keys", 1, {}, R),
                 col("Mouse Name", "Mouse", 4), col("Mouse Buttons", "Buttons", 1, {}, R),
                 col("Mouse Wheel", "Wheel", 1, CellFormat::YesNo)}),
            sub("SubOS", "Operating system", "OS", ReportCatalogue::entry(ReportCatalogue::OS).definition->fields,
                {col("OS Name Reg", "Name", 4), col("OS Version", "Version", 1), col("OS Build", "Build", 2),
                 col("OS Service Pack", "Service Pack", 2), col("OS Owner", "Owner", 2),
                 col("OS Organization", "Organization", 2)}),
            sub("SubDrives", "Drives", "DrivesData",
                {text("COMPUTERNAME", 50), number("ConfID"), text("Drive Root", 50), text("Drive Description", 50),
                 number("Drive Size"), number("Drive Free"), text("Drive Label", 50), text("Drive Serial Number", 50),
                 text("Drive Mapping", 50), text("Drive User Logon", 50)},
                {col("Drive Root", "Root", 1), col("Drive Description", "Description", 3),
                 col("Drive Size", "Size", 2, CellFormat::MegabytesB, R),
                 col("Drive Free", "Free", 2, CellFormat::MegabytesB, R), col("Drive Label", "Label", 2),
                 col("Drive Mapping", "Mapping", 3)}),
            sub("SubPrinters", "Printers", "PrinterData",
                {text("COMPUTERNAME", 50), number("ConfID"), text("LocalOrRemote", 1), text("Printer Name", 50),
                 text("Printer Driver", 50), text("Printer Port", 50)},
                {col("LocalOrRemote", "L/R", 1), col("Printer Name", "Printer", 4), col("Printer Driver", "Driver", 4),
                 col("Printer Port", "Port", 2)}),
        };
        return std::shared_ptr<const ReportDefinition>(std::move(d));
    }();
    return definition;
}

std::vector<Source> sources(int confId)
{
    // The id goes into the SQL as a decimal number, so confId 7 gives "SELECT * FROM PC WHERE
    // ConfID=7". The main query takes every computer of Net and is not limited by it.
    const QString c = QString::number(confId);
    return {
        {QString(), QStringLiteral("SELECT * FROM NET ORDER BY COMPUTERNAME")},
        {QStringLiteral("SubPC"), QStringLiteral("SELECT * FROM PC WHERE ConfID=") + c},
        {QStringLiteral("SubIO"), QStringLiteral("SELECT * FROM Input WHERE ConfID=") + c},
        {QStringLiteral("SubOS"), QStringLiteral("SELECT * FROM OS WHERE ConfID=") + c},
        {QStringLiteral("SubDrives"), QStringLiteral("SELECT * FROM DrivesData WHERE ConfID=") + c +
                                          QStringLiteral(" ORDER BY COMPUTERNAME, [Drive Root]")},
        {QStringLiteral("SubPrinters"), QStringLiteral("SELECT * FROM PrinterData WHERE ConfID=") + c +
                                            QStringLiteral(" ORDER BY COMPUTERNAME, LocalOrRemote")},
    };
}

void bind(ReportObject& report, DatabaseConnection& db, int confId)
{
    // All six are opened first, in their order, so a failing one binds nothing.
    std::map<QString, ReportRows> rows;
    // Keyed by subreport name, with the empty key for the main report. A query that throws stops
    // the loop before any setData below runs.
    for (const Source& source : sources(confId))
        rows[source.subreport] = ReportRows::fromQuery(db, source.sql);
    // The main rows are moved out first. Their now-empty map entry stays under the empty key,
    // which the check below never hands to a subreport.
    report.setData(std::move(rows[QString()]));
    for (const QString& name : report.subreportNames()) {
        const auto found = rows.find(name);
        // A subreport name with no query of its own is left unbound.
        if (!name.isEmpty() && found != rows.end())
            report.subreport(name).setData(std::move(found->second));
    }
}

} // namespace PcConfigReport
