/*
 * Defines every list view the browser can show, one entry per category code and form (every
 * computer or one computer), plus the fixed row lists of the main and office pages. It also builds
 * the SQL text for these and finds result columns by name. buildSpecs runs once, on the first
 * viewSpecs call, and findViewSpec picks an entry by code and form. viewQuery turns an entry into
 * SQL whose only bound parameter is the computer name. fieldPositions maps the entry's columns
 * onto a Statement's result columns and throws when one is absent.
 */
#include "ViewSpecs.h"

#include "AppError.h"
#include "Database.h"

namespace {

// Each source text ends in a space because viewQuery appends "WHERE " right after it. The views
// built on these sources filter through the "DeviceData." qualifier set by deviceDetailView.
const char* const displaySource =
    "SELECT DeviceData.COMPUTERNAME, DeviceData.ConfID, DeviceData.[Device Name], DeviceDisplay.[Video Memory], "
    "DeviceDisplay.[DAC Type] "
    "FROM DeviceData INNER JOIN DeviceDisplay ON DeviceData.[Device Auto ID] = DeviceDisplay.[Device Auto ID] ";

// Selects no device name, so the motherboard views show only the BIOS and board columns named in
// motherboardColumns.
const char* const motherboardSource =
    "SELECT DeviceData.COMPUTERNAME, DeviceData.ConfID, DeviceMotherBoard.[BIOS Name], DeviceMotherBoard.[BIOS Date], "
    "DeviceMotherBoard.[BIOS Version], DeviceMotherBoard.[BUS Type], DeviceMotherBoard.CPU, "
    "DeviceMotherBoard.[Machine Type], DeviceMotherBoard.Model "
    "FROM DeviceData INNER JOIN DeviceMotherBoard ON DeviceData.[Device Auto ID] = "
    "DeviceMotherBoard.[Device Auto ID] ";

// networkColumns' fields are looked up among the result columns of this select, by name and
// ignoring letter case. A field that is not selected here throws when the view is read.
const char* const networkSource =
    "SELECT DeviceData.COMPUTERNAME, DeviceData.ConfID, DeviceData.[Device Name], DeviceNetwork.[Protocol Name], "
    "DeviceNetwork.[Protocol IP], DeviceNetwork.[Protocol Mask], DeviceNetwork.[Protocol Gateway], "
    "DeviceNetwork.[Protocol Wins1], DeviceNetwork.[Protocol Wins2], DeviceNetwork.[Protocol Client1], "
    "DeviceNetwork.[Protocol Client2] "
    "FROM DeviceData INNER JOIN DeviceNetwork ON DeviceData.[Device Auto ID] = DeviceNetwork.[Device Auto ID] ";

// Short names for the two layouts passed to deviceDetailView.
constexpr ViewKind Rows = ViewKind::Rows;
constexpr ViewKind DescValue = ViewKind::DescValue;

// The columns of the device-detail views of one computer.
const std::vector<ColumnSpec> displayColumns{
    {.header = "Device Name", .twips = 2500, .field = "Device Name"},
    {.header = "Video Memory", .twips = 1500, .field = "Video Memory"},
    {.header = "DAC Type", .twips = 1500, .field = "DAC Type"},
};
// Shared by the motherboard Rows view of every computer and the Description/Value view of one.
// deviceDetailView takes the vector by value, so zeroing widths for one use leaves these widths
// intact for the other.
const std::vector<ColumnSpec> motherboardColumns{
    {.header = "BIOS Name", .twips = 1500, .field = "BIOS Name"},
    {.header = "BIOS Date", .twips = 750, .field = "BIOS Date", .rule = Cell::Date},
    {.header = "BIOS Version", .twips = 1500, .field = "BIOS Version"},
    {.header = "BUS Type", .twips = 1500, .field = "BUS Type"},
    {.header = "Motherboard CPU Type", .twips = 1500, .field = "CPU"},
    {.header = "Machine Type", .twips = 1500, .field = "Machine Type"},
    {.header = "Model Number", .twips = 1500, .field = "Model"},
};
const std::vector<ColumnSpec> networkColumns{
    {.header = "Device Name", .twips = 1500, .field = "Device Name"},
    {.header = "Protocol Name", .twips = 1500, .field = "Protocol Name"},
    {.header = "IP Address", .twips = 1500, .field = "Protocol IP"},
    {.header = "Subnet Mask", .twips = 1500, .field = "Protocol Mask"},
    {.header = "Default Gateway", .twips = 1500, .field = "Protocol Gateway"},
    {.header = "WINS Server 1", .twips = 1500, .field = "Protocol Wins1"},
    {.header = "WINS Server 2", .twips = 1500, .field = "Protocol Wins2"},
    {.header = "Client 1", .twips = 1500, .field = "Protocol Client1"},
    {.header = "Client 2", .twips = 1500, .field = "Protocol Client2"},
};

// The view of every computer that shows what the view of one computer shows, with the computer's
// name first; its rows are keyed by row number.
ViewSpec allComputersView(ViewSpec oneComputer, int nameTwips = 1500)
{
    // Takes the one-computer spec by value and moves from that copy, so the caller's spec stays as
    // it was. Inserting the name column shifts every other column one place right: "IP Address"
    // sits at index 2 of networkColumns and becomes index 3 here.
    ViewSpec all = std::move(oneComputer);
    all.allComputers = true;
    all.key = KeyForm::MultiRow;
    // Cleared, so no every-computer spec keeps the id field of its one-computer source, as the
    // device view's "Device Auto ID".
    all.idField = nullptr;
    all.columns.insert(all.columns.begin(), {.header = "Computer Name", .twips = nameTwips, .field = "COMPUTERNAME"});
    return all;
}

// Every computer's device list counts an empty problem code as a problem; one computer's does not.
ViewSpec allComputersDevices(const ViewSpec& devices)
{
    // Only the Problem column of the device view has ProblemOne, and the loop changes it to
    // ProblemAll. Every other column and rule passes through as allComputersView left it.
    ViewSpec all = allComputersView(devices);
    for (ColumnSpec& column : all.columns) {
        if (column.rule == Cell::ProblemOne)
            column.rule = Cell::ProblemAll;
    }
    return all;
}

// A device-detail table joined to DeviceData for one computer, as rows or as Description/Value pairs.
ViewSpec deviceDetailView(const char* code, const char* source, ViewKind kind, std::vector<ColumnSpec> columns)
{
    // The columns arrive by value, so a Description/Value view zeroes the widths of its own copy
    // only. The Rows views built from the same vector keep 1500, 750 and so on.
    if (kind == DescValue) {
        for (ColumnSpec& row : columns)
            row.twips = 0;
    }
    // With the "DeviceData." qualifier, viewQuery writes "DeviceData.COMPUTERNAME=? AND
    // DeviceData.ConfID=1" for configuration 1. The computer and configuration are therefore
    // tested on DeviceData in each joined source. Fields not named here keep ViewSpec's defaults.
    return {.code = code,
            .allComputers = false,
            .source = source,
            .qualifier = "DeviceData.",
            .kind = kind,
            .image = "PC_DEVICE",
            .columns = std::move(columns)};
}

// Returns 25 specs, in the order findViewSpec searches them. Each code appears at most once per
// form, so the order changes only how long a search takes. The named one-computer specs built
// first are used both as they are and as input to allComputersView.
std::vector<ViewSpec> buildSpecs()
{
    // Views of one computer that a view of every computer repeats with the computer's name.
    const ViewSpec devices{
        .code = "DEV",
        .allComputers = false,
        .source = "SELECT * FROM DeviceData ",
        .key = KeyForm::Device,
        .idField = "Device Auto ID",
        .image = "PC_DEVICE",
        .columns =
            {
                {.header = "Category", .twips = 1500, .field = "Device Catagory"},
                {.header = "Problem", .twips = 750, .field = "Device Problem", .rule = Cell::ProblemOne},
                {.header = "Name", .twips = 1500, .field = "Device Name"},
                {.header = "Driver Date", .twips = 750, .field = "Device Driver Date", .rule = Cell::Date},
                {.header = "I/O", .twips = 750, .field = "Device IO"},
                {.header = "IRQ", .twips = 750, .field = "Device IRQ"},
                {.header = "DMA", .twips = 750, .field = "Device DMA"},
                {.header = "Memory", .twips = 750, .field = "Device Memory"},
                {.header = "Extra Info", .twips = 750, .field = "Device Extra Info"},
            },
    };
    // The drive rows of one computer. Both size columns use MegabytesFromBytes, unlike the
    // MegabytesFromKB rule of the memory columns in the CPU views.
    const ViewSpec driveDetails{
        .code = "DRVDETAIL",
        .allComputers = false,
        .source = "SELECT * FROM DRIVESDATA ",
        .image = "PC_DRIVE",
        .columns =
            {
                {.header = "Root Letter", .twips = 1500, .field = "Drive Root"},
                {.header = "Description", .twips = 1500, .field = "Drive Description"},
                {.header = "File System", .twips = 750, .field = "Drive FileSystem"},
                {.header = "Total Size", .twips = 750, .field = "Drive Size", .rule = Cell::MegabytesFromBytes},
                {.header = "Free Space", .twips = 750, .field = "Drive Free", .rule = Cell::MegabytesFromBytes},
                {.header = "Drive Label", .twips = 750, .field = "Drive Label"},
                {.header = "Serial Number", .twips = 750, .field = "Drive Serial Number"},
                {.header = "Drive mapping", .twips = 1500, .field = "Drive Mapping"},
                {.header = "Connected As", .twips = 1500, .field = "Drive User Logon"},
            },
    };
    // The same three columns serve both forms. In the every-computer form, "Computer Name" comes
    // first and "Driver Name" moves to index 1.
    const ViewSpec odbc{
        .code = "ODB",
        .allComputers = false,
        .source = "SELECT * FROM ODBCData ",
        .image = "PC_ODBC",
        .columns =
            {
                {.header = "Driver Name", .twips = 2500, .field = "Driver Name"},
                {.header = "Driver Path", .twips = 2500, .field = "Driver Path"},
                {.header = "Driver Version", .twips = 1500, .field = "Driver Version"},
            },
    };
    // orderBy needs its leading space because viewQuery appends it right after the ConfID number.
    // For configuration 0 the query ends in "ConfID=0 Order By LocalOrRemote". The every-computer
    // form copies this ordering through allComputersView.
    const ViewSpec printers{
        .code = "PRN",
        .allComputers = false,
        .source = "SELECT * FROM PrinterData ",
        .orderBy = " Order By LocalOrRemote",
        .image = "PC_PRINTER",
        .columns =
            {
                {.header = "Local/Remote", .twips = 750, .field = "LocalOrRemote", .rule = Cell::LocalRemote},
                {.header = "Printer Name", .twips = 1500, .field = "Printer Name"},
                {.header = "Printer Driver Name", .twips = 1500, .field = "Printer Driver"},
                {.header = "Printer Port", .twips = 1500, .field = "Printer Port"},
            },
    };
    // Installed programs of one computer; the uninstall text gets the widest column, 5000 twips.
    const ViewSpec software{
        .code = "UNI",
        .allComputers = false,
        .source = "SELECT * FROM UninstallData ",
        .image = "PC_UNINSTALL",
        .columns =
            {
                {.header = "Program Name", .twips = 2500, .field = "Program Name"},
                {.header = "Uninstall String", .twips = 5000, .field = "Uninstall String"},
            },
    };
    // Both built as Rows. The every-computer display view passes 2500 as the width of its inserted
    // name column, where the others use 1500.
    const ViewSpec display = deviceDetailView("DEVDISP", displaySource, Rows, displayColumns);
    const ViewSpec network = deviceDetailView("DEVNET", networkSource, Rows, networkColumns);

    // The every-computer CPU, drive count, input, Office and operating system views list their own
    // "Computer name" column, use the OneRow key and skip allComputersView. Only CPU sets
    // cpuAllRules. Their one-computer partners are Description/Value views whose rules can differ.
    // For example, the one-computer CPU view applies Zero and Flag to the speed, FPU and MMX
    // fields, while the every-computer CPU view shows those columns without a rule.
    return {
        // CPU and memory
        {
            .code = "CPU",
            .allComputers = true,
            .source = "SELECT * FROM PC ",
            .key = KeyForm::OneRow,
            .image = "PC_CPU",
            .cpuAllRules = true,
            .columns =
                {
                    {.header = "Computer name", .twips = 1500, .field = "COMPUTERNAME"},
                    {.header = "CPU Name(API)", .twips = 1500, .field = "CPU API Name"},
                    {.header = "CPU's", .twips = 750, .field = "CPU API Number"},
                    {.header = "Active CPU", .twips = 750, .field = "CPU API Active"},
                    {.header = "CPU Vendor", .twips = 1500, .field = "CPU REG Vendor"},
                    {.header = "CPU Name(Reg)", .twips = 1500, .field = "CPU REG Identifier"},
                    {.header = "CPU MMX(Reg)", .twips = 1500, .field = "CPU REG MMX Identifier"},
                    {.header = "CPU Speed (Reg/NT)", .twips = 750, .field = "CPU REG MHZ"},
                    {.header = "CPU Name(DLL)", .twips = 1500, .field = "CPU DLL Description"},
                    {.header = "CPU Speed(DLL)", .twips = 750, .field = "CPU DLL Speed"},
                    {.header = "CPU FPU", .twips = 750, .field = "CPU DLL FPU"},
                    {.header = "CPU MMX", .twips = 750, .field = "CPU DLL MMX"},
                    {.header = "RAM", .twips = 750, .field = "RAM", .rule = Cell::MegabytesFromKB},
                    {.header = "Free RAM", .twips = 750, .field = "RAM Free", .rule = Cell::MegabytesFromKB},
                    {.header = "Page Memory", .twips = 750, .field = "PAGE", .rule = Cell::MegabytesFromKB},
                    {.header = "Free Page Memory", .twips = 750, .field = "PAGE Free", .rule = Cell::MegabytesFromKB},
                    {.header = "Virtual Memory", .twips = 750, .field = "VIRTUAL", .rule = Cell::MegabytesFromKB},
                    {.header = "Free Virtual Memory",
                     .twips = 750,
                     .field = "VIRTUAL Free",
                     .rule = Cell::MegabytesFromKB},
                    {.header = "Screen Res.", .twips = 750, .field = "Screen Res"},
                    {.header = "Screen Mode", .twips = 1500, .field = "Screen Mode"},
                    {.header = "Screens", .twips = 750, .field = "Screen Count"},
                    {.header = "WAV Devices", .twips = 750, .field = "WAV"},
                    {.header = "MIDI Devices", .twips = 750, .field = "MIDI"},
                    {.header = "Joysticks Drivers", .twips = 750, .field = "JOY"},
                    {.header = "Joysticks Connected", .twips = 750, .field = "JOY Connected"},
                },
        },
        {
            .code = "CPU",
            .allComputers = false,
            .source = "SELECT * FROM PC ",
            .kind = DescValue,
            .image = "PC_CPU",
            .columns =
                {
                    {.header = "CPU Name from Windows API", .field = "CPU API Name"},
                    {.header = "Number of CPU's on System", .field = "CPU API Number"},
                    {.header = "Current Active CPU", .field = "CPU API Active"},
                    {.header = "CPU Vendor from Registry", .field = "CPU REG Vendor"},
                    {.header = "CPU Name from Registry", .field = "CPU REG Identifier"},
                    {.header = "CPU MMX Identifier from Registry", .field = "CPU REG MMX Identifier"},
                    {.header = "CPU Speed from Registry", .field = "CPU REG MHZ", .rule = Cell::Zero},
                    {.header = "CPU Name from DLL", .field = "CPU DLL Description"},
                    {.header = "CPU Speed from DLL", .field = "CPU DLL Speed", .rule = Cell::Zero},
                    {.header = "CPU FPU From DLL", .field = "CPU DLL FPU", .rule = Cell::Flag},
                    {.header = "CPU MMX From DLL", .field = "CPU DLL MMX", .rule = Cell::Flag},
                    {.header = "Total RAM", .field = "RAM", .rule = Cell::MegabytesFromKB},
                    {.header = "Total Free RAM", .field = "RAM Free", .rule = Cell::MegabytesFromKB},
                    {.header = "Total Page Memory", .field = "PAGE", .rule = Cell::MegabytesFromKB},
                    {.header = "Total Free Page Memory", .field = "PAGE Free", .rule = Cell::MegabytesFromKB},
                    {.header = "Total Virtual Memory", .field = "VIRTUAL", .rule = Cell::MegabytesFromKB},
                    {.header = "Total Free Virtual Memory", .field = "VIRTUAL Free", .rule = Cell::MegabytesFromKB},
                    {.header = "Screen Resolution", .field = "Screen Res"},
                    {.header = "Screen Mode", .field = "Screen Mode"},
                    {.header = "Number of Screens", .field = "Screen Count"},
                    {.header = "Number of WAV Devices", .field = "WAV"},
                    {.header = "Number of MIDI Devices", .field = "MIDI"},
                    {.header = "Number of Joysticks Drivers", .field = "JOY"},
                    {.header = "Number of Joysticks Connected", .field = "JOY Connected"},
                },
        },

        // Devices
        allComputersDevices(devices),
        devices,

        allComputersView(display, 2500),
        display,
        allComputersView(deviceDetailView("DEVMB", motherboardSource, Rows, motherboardColumns)),
        deviceDetailView("DEVMB", motherboardSource, DescValue, motherboardColumns),
        // The IP address is sub-item 3 of all computers and 2 of one (the ping relies on it).
        allComputersView(network),
        network,

        // Drive counts
        {
            .code = "DRV",
            .allComputers = true,
            .source = "SELECT * FROM DRIVES ",
            .key = KeyForm::OneRow,
            .image = "PC_DRIVE",
            .columns =
                {
                    {.header = "Computer Name", .twips = 1500, .field = "COMPUTERNAME"},
                    {.header = "Removable Drives", .twips = 750, .field = "Removable"},
                    {.header = "Fixed/Partitions", .twips = 750, .field = "Fixed"},
                    {.header = "CD-ROM Drives", .twips = 750, .field = "CDRom"},
                    {.header = "RAM Drives", .twips = 750, .field = "RAMDrive"},
                    {.header = "Network Drives", .twips = 750, .field = "Network"},
                    {.header = "Drive letters", .twips = 1500, .field = "DriveLetters"},
                },
        },
        {
            .code = "DRV",
            .allComputers = false,
            .source = "SELECT * FROM DRIVES ",
            .kind = DescValue,
            .image = "PC_DRIVE",
            .columns =
                {
                    {.header = "Number of Removable Drives", .field = "Removable"},
                    {.header = "Number of Fixed Drives or Partitions", .field = "Fixed"},
                    {.header = "Number of CD-ROM Drives", .field = "CDRom"},
                    {.header = "Number of RAM Drives", .field = "RAMDrive"},
                    {.header = "Number of Mapped Network Drives", .field = "Network"},
                    {.header = "Drive letters", .field = "DriveLetters"},
                },
        },

        // Drive details
        allComputersView(driveDetails),
        driveDetails,

        // Input devices
        {
            .code = "IO",
            .allComputers = true,
            .source = "SELECT * FROM INPUT ",
            .key = KeyForm::OneRow,
            .image = "PC_IO",
            .columns =
                {
                    {.header = "Computer Name", .twips = 1500, .field = "COMPUTERNAME"},
                    {.header = "Keyboard", .twips = 1500, .field = "Keyboard Name"},
                    {.header = "Keyb Delay", .twips = 750, .field = "Keyboard Delay"},
                    {.header = "Keyb Repeat", .twips = 750, .field = "Keyboard Speed"},
                    {.header = "Function Keys", .twips = 750, .field = "Function Keys"},
                    {.header = "Mouse", .twips = 1500, .field = "Mouse Name"},
                    {.header = "Mouse Buttons", .twips = 750, .field = "Mouse Buttons"},
                    {.header = "Wheel?", .twips = 750, .field = "Mouse Wheel", .rule = Cell::Wheel},
                    {.header = "Double-Click", .twips = 750, .field = "Mouse Double-Click Speed"},
                },
        },
        {
            .code = "IO",
            .allComputers = false,
            .source = "SELECT * FROM INPUT ",
            .kind = DescValue,
            .image = "PC_IO",
            .columns =
                {
                    {.header = "Keyboard Description", .field = "Keyboard Name"},
                    {.header = "Keyboard Delay Speed", .field = "Keyboard Delay"},
                    {.header = "Keyboard Repeat Speed", .field = "Keyboard Speed"},
                    {.header = "Number of Function Keys", .field = "Function Keys"},
                    {.header = "Mouse Description", .field = "Mouse Name"},
                    {.header = "Number of Mouse Buttons", .field = "Mouse Buttons"},
                    {.header = "Does Mouse have a Wheel?", .field = "Mouse Wheel", .rule = Cell::Wheel},
                    {.header = "Mouse Double-Click speed", .field = "Mouse Double-Click Speed"},
                },
        },

        // Office products of all computers (one computer: Get_MSO, written apart)
        {
            .code = "MSO",
            .allComputers = true,
            .source = "SELECT * FROM MSOffice ",
            .key = KeyForm::OneRow,
            .image = "PC_OFFICE",
            .columns =
                {
                    {.header = "Computer Name", .twips = 1500, .field = "COMPUTERNAME"},
                    {.header = "Microsoft Office Version", .twips = 1500, .field = "MS Version", .rule = Cell::Office},
                    {.header = "Microsoft Access", .twips = 1500, .field = "MS Access", .rule = Cell::Office},
                    {.header = "Microsoft Excel", .twips = 1500, .field = "MS Excel", .rule = Cell::Office},
                    {.header = "Microsoft Outlook", .twips = 1500, .field = "MS Outlook", .rule = Cell::Office},
                    {.header = "Microsoft Power Point", .twips = 1500, .field = "MS Power Point", .rule = Cell::Office},
                    {.header = "Microsoft Word", .twips = 1500, .field = "MS Word", .rule = Cell::Office},
                },
        },

        // ODBC drivers
        allComputersView(odbc),
        odbc,

        // Operating system
        {
            .code = "OS",
            .allComputers = true,
            .source = "SELECT * FROM OS ",
            .key = KeyForm::OneRow,
            .image = "PC_OS",
            .columns =
                {
                    {.header = "Computer Name", .twips = 1500, .field = "COMPUTERNAME"},
                    {.header = "OS Version", .twips = 750, .field = "OS Version"},
                    {.header = "OS Build", .twips = 750, .field = "OS Build"},
                    {.header = "OS Booted", .twips = 1500, .field = "OS Booted"},
                    {.header = "Debug?", .twips = 750, .field = "OS Debug", .rule = Cell::Flag},
                    {.header = "Slow PC?", .twips = 750, .field = "OS Slow PC", .rule = Cell::Flag},
                    {.header = "OS Name(API)", .twips = 1500, .field = "OS Name API"},
                    {.header = "Daylight Time", .twips = 1500, .field = "OS Time DaylightName"},
                    {.header = "Standard Time", .twips = 1500, .field = "OS Time StandardName"},
                    {.header = "OS Name(Reg)", .twips = 1500, .field = "OS Name Reg"},
                    {.header = "OS ID", .twips = 1500, .field = "OS ID"},
                    {.header = "OS Key", .twips = 1500, .field = "OS Key"},
                    {.header = "Registered?", .twips = 750, .field = "OS Registered"},
                    {.header = "Owner", .twips = 1500, .field = "OS Owner"},
                    {.header = "Company", .twips = 1500, .field = "OS Organization"},
                    {.header = "Plus features", .twips = 1500, .field = "OS Plus Version"},
                    {.header = "Service Pack", .twips = 1500, .field = "OS Service Pack"},
                },
        },
        {
            .code = "OS",
            .allComputers = false,
            .source = "SELECT * FROM OS ",
            .kind = DescValue,
            .image = "PC_OS",
            .columns =
                {
                    {.header = "Operating System Version", .field = "OS Version"},
                    {.header = "Operating System Build", .field = "OS Build"},
                    {.header = "Operating System Booted", .field = "OS Booted"},
                    {.header = "Debug Version", .field = "OS Debug", .rule = Cell::Flag},
                    {.header = "Slow PC?", .field = "OS Slow PC", .rule = Cell::Flag},
                    {.header = "OS Name from API", .field = "OS Name API"},
                    {.header = "Daylight Time", .field = "OS Time DaylightName"},
                    {.header = "Standard Time", .field = "OS Time StandardName"},
                    {.header = "OS Name from Registry", .field = "OS Name Reg"},
                    {.header = "OS ID", .field = "OS ID"},
                    {.header = "OS Key", .field = "OS Key"},
                    {.header = "Registered at Microsoft?", .field = "OS Registered"},
                    {.header = "Registered Owner", .field = "OS Owner"},
                    {.header = "Registered Company", .field = "OS Organization"},
                    {.header = "Plus features", .field = "OS Plus Version"},
                    {.header = "Service Pack", .field = "OS Service Pack"},
                },
        },

        // Printers: local ones first; the row numbers follow that order.
        allComputersView(printers),
        printers,

        // Installed software
        allComputersView(software),
        software,
    };
}

} // namespace

// Built by buildSpecs on the first call only. The vector and the pointers findViewSpec returns
// into it stay valid for the rest of the program.
const std::vector<ViewSpec>& viewSpecs()
{
    static const std::vector<ViewSpec> specs = buildSpecs();
    return specs;
}

// A linear search over the 25 specs that needs both the form and an exact, case-sensitive code
// match. It returns nullptr when a code has no spec of that form, as "MSO" for one computer or
// "MAIN".
const ViewSpec* findViewSpec(const QString& code, bool allComputers)
{
    for (const ViewSpec& spec : viewSpecs())
        if (spec.allComputers == allComputers && code == QLatin1String(spec.code))
            return &spec;
    return nullptr;
}

// The rows of a computer's main page from table Net, one field per row with no widths given. Only
// the three date fields carry a rule (Date); their time fields carry none.
const std::vector<ColumnSpec>& mainNetRows()
{
    static const std::vector<ColumnSpec> rows{
        {.header = "Computer Name", .field = "COMPUTERNAME"},
        {.header = "Logon User Name", .field = "Logon User Name"},
        {.header = "Last Logon Date", .field = "Logon Date", .rule = Cell::Date},
        {.header = "Last Logon Time", .field = "Logon Time"},
        {.header = "Network Card Mac Address", .field = "MAC Address"},
        {.header = "Original Config Date", .field = "ORGFileDate", .rule = Cell::Date},
        {.header = "Original Config Time", .field = "ORGFileTime"},
        {.header = "Current Information File Date", .field = "INFFileDate", .rule = Cell::Date},
        {.header = "Current Information File Time", .field = "INFFileTime"},
        {.header = "Personal Information File Date", .field = "PNFFileDate", .rule = Cell::Date},
        {.header = "Personal Information File Time", .field = "PNFFileTime"},
    };
    return rows;
}

// The main page's rows from table Personal; none of them sets a rule.
const std::vector<ColumnSpec>& mainPersonalRows()
{
    static const std::vector<ColumnSpec> rows{
        {.header = "User Name", .field = "Name"},
        {.header = "User Surname", .field = "Surname"},
        {.header = "User ID Number", .field = "ID"},
        {.header = "User Employee Number", .field = "EmployeeNumber"},
        {.header = "User Home Telephone", .field = "PhoneH"},
        {.header = "User Home Address", .field = "HomeAddress"},
        {.header = "User Work Building Name", .field = "Building"},
        {.header = "User Work Floor", .field = "Floor"},
        {.header = "User Office", .field = "Office"},
        {.header = "User Work Telephone", .field = "PhoneW"},
        {.header = "Computer Asset Number", .field = "AssetNumber"},
    };
    return rows;
}

// The five Office programs, each using OfficeNotInstalled. The "MS Version" column of the
// every-computer MSO view is not among them.
const std::vector<ColumnSpec>& officeRows()
{
    static const std::vector<ColumnSpec> rows{
        {.header = "Microsoft Access", .field = "MS Access", .rule = Cell::OfficeNotInstalled},
        {.header = "Microsoft Excel", .field = "MS Excel", .rule = Cell::OfficeNotInstalled},
        {.header = "Microsoft Outlook", .field = "MS Outlook", .rule = Cell::OfficeNotInstalled},
        {.header = "Microsoft Power Point", .field = "MS Power Point", .rule = Cell::OfficeNotInstalled},
        {.header = "Microsoft Word", .field = "MS Word", .rule = Cell::OfficeNotInstalled},
    };
    return rows;
}

// Trace for the one-computer "CPU" spec and configuration 1, where the qualifier is empty. "SELECT
// * FROM PC " + "WHERE " + "COMPUTERNAME=? AND " + "ConfID=1" + "" gives "SELECT * FROM PC WHERE
// COMPUTERNAME=? AND ConfID=1".
QString viewQuery(const ViewSpec& spec, int confId)
{
    const QString qualifier = QString::fromLatin1(spec.qualifier);
    QString sql = QString::fromLatin1(spec.source) + QStringLiteral("WHERE ");
    // Every-computer specs skip the name test, so their query has no parameter to bind.
    if (!spec.allComputers)
        sql += qualifier + QStringLiteral("COMPUTERNAME=? AND ");
    // The configuration is written into the text as a number; only the computer name goes through
    // a parameter.
    return sql + qualifier + QStringLiteral("ConfID=") + QString::number(confId) + QString::fromLatin1(spec.orderBy);
}

// Unlike the category queries, the Net and Personal queries test the computer name only, with no
// configuration.
QString mainNetQuery()
{
    return QStringLiteral("SELECT * FROM Net WHERE COMPUTERNAME=?");
}

QString mainPersonalQuery()
{
    return QStringLiteral("SELECT * FROM Personal WHERE COMPUTERNAME=?");
}

// As in viewQuery, the computer name is the one parameter and the configuration is written into
// the text.
QString officeQuery(int confId)
{
    return QStringLiteral("SELECT * FROM MSOffice WHERE COMPUTERNAME=? AND ConfID=") + QString::number(confId);
}

// Tests the computer name only, so a program listed in either configuration matches. Each LIKE
// pattern is wrapped in % on both sides, so the phrase can sit anywhere in the program name.
QString officeProgramQuery()
{
    return QStringLiteral("SELECT [Program Name] FROM UninstallData WHERE COMPUTERNAME=? AND ([Program Name] LIKE "
                          "'%MICROSOFT OFFICE%' OR [Program Name] LIKE '%MS OFFICE%')");
}

// Returns the first column whose name matches, ignoring letter case, so "computername" finds
// "COMPUTERNAME". A field found in no column throws AppError with InvalidUse and the field name.
// OpenQelDatabase shows that error in its error box.
int fieldPosition(const char* field, const Statement& rows)
{
    const QLatin1StringView name(field);
    for (int i = 0; i < rows.columnCount(); ++i) {
        if (rows.column(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw AppError(ErrorNumber::InvalidUse, QStringLiteral("no such column: %1").arg(name));
}

// Position i belongs to columns[i]. The first missing field throws out of the loop, so a caller
// never receives a partial list.
std::vector<int> fieldPositions(const std::vector<ColumnSpec>& columns, const Statement& rows)
{
    std::vector<int> positions;
    positions.reserve(columns.size());
    for (const ColumnSpec& column : columns)
        positions.push_back(fieldPosition(column.field, rows));
    return positions;
}
