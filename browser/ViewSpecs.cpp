#include "ViewSpecs.h"

namespace {

const char* const displaySource =
    "SELECT DeviceData.COMPUTERNAME, DeviceData.ConfID, DeviceData.[Device Name], DeviceDisplay.[Video Memory], "
    "DeviceDisplay.[DAC Type] "
    "FROM DeviceData INNER JOIN DeviceDisplay ON DeviceData.[Device Auto ID] = DeviceDisplay.[Device Auto ID] ";

const char* const motherboardSource =
    "SELECT DeviceData.COMPUTERNAME, DeviceData.ConfID, DeviceMotherBoard.[BIOS Name], DeviceMotherBoard.[BIOS Date], "
    "DeviceMotherBoard.[BIOS Version], DeviceMotherBoard.[BUS Type], DeviceMotherBoard.CPU, "
    "DeviceMotherBoard.[Machine Type], DeviceMotherBoard.Model "
    "FROM DeviceData INNER JOIN DeviceMotherBoard ON DeviceData.[Device Auto ID] = "
    "DeviceMotherBoard.[Device Auto ID] ";

const char* const networkSource =
    "SELECT DeviceData.COMPUTERNAME, DeviceData.ConfID, DeviceData.[Device Name], DeviceNetwork.[Protocol Name], "
    "DeviceNetwork.[Protocol IP], DeviceNetwork.[Protocol Mask], DeviceNetwork.[Protocol Gateway], "
    "DeviceNetwork.[Protocol Wins1], DeviceNetwork.[Protocol Wins2], DeviceNetwork.[Protocol Client1], "
    "DeviceNetwork.[Protocol Client2] "
    "FROM DeviceData INNER JOIN DeviceNetwork ON DeviceData.[Device Auto ID] = DeviceNetwork.[Device Auto ID] ";

constexpr ViewKind Rows = ViewKind::Rows;
constexpr ViewKind DescValue = ViewKind::DescValue;
constexpr Cell T = Cell::Text;

// The columns of the device-detail views of all computers; one computer's lack the first.
const std::vector<ColumnSpec> displayColumns{
    {"Computer Name", 2500, 0, T}, {"Device Name", 2500, 2, T}, {"Video Memory", 1500, 3, T}, {"DAC Type", 1500, 4, T}};
const std::vector<ColumnSpec> motherboardColumns{
    {"Computer Name", 1500, 0, T}, {"BIOS Name", 1500, 2, T},   {"BIOS Date", 750, 3, Cell::Date},
    {"BIOS Version", 1500, 4, T},  {"BUS Type", 1500, 5, T},    {"Motherboard CPU Type", 1500, 6, T},
    {"Machine Type", 1500, 7, T},  {"Model Number", 1500, 8, T}};
const std::vector<ColumnSpec> networkColumns{{"Computer Name", 1500, 0, T}, {"Device Name", 1500, 2, T},
                                             {"Protocol Name", 1500, 3, T}, {"IP Address", 1500, 4, T},
                                             {"Subnet Mask", 1500, 5, T},   {"Default Gateway", 1500, 6, T},
                                             {"WINS Server 1", 1500, 7, T}, {"WINS Server 2", 1500, 8, T},
                                             {"Client 1", 1500, 9, T},      {"Client 2", 1500, 10, T}};

// A device-detail table joined to DeviceData: every computer's rows, keyed by row number, or one
// computer's, without the name column, as rows or as Description/Value pairs.
ViewSpec deviceDetailView(const char* code, const char* source, bool allComputers, ViewKind oneComputer,
                          const std::vector<ColumnSpec>& columns)
{
    std::vector<ColumnSpec> shown(columns.begin() + (allComputers ? 0 : 1), columns.end());
    const ViewKind kind = allComputers ? Rows : oneComputer;
    if (kind == DescValue) {
        for (ColumnSpec& row : shown)
            row.twips = 0;
    }
    return {code, allComputers, source, "DeviceData.",   "", kind, allComputers ? KeyForm::MultiRow : KeyForm::None, 0,
            -1,   "PC_DEVICE",  false,  std::move(shown)};
}

std::vector<ViewSpec> buildSpecs()
{
    return {
        // CPU and memory
        {"CPU",
         true,
         "SELECT * FROM PC ",
         "",
         "",
         Rows,
         KeyForm::OneRow,
         0,
         -1,
         "PC_CPU",
         true,
         {{"Computer name", 1500, 0, T},
          {"CPU Name(API)", 1500, 2, T},
          {"CPU's", 750, 3, T},
          {"Active CPU", 750, 4, T},
          {"CPU Vendor", 1500, 5, T},
          {"CPU Name(Reg)", 1500, 6, T},
          {"CPU MMX(Reg)", 1500, 7, T},
          {"CPU Speed (Reg/NT)", 750, 8, T},
          {"CPU Name(DLL)", 1500, 9, T},
          {"CPU Speed(DLL)", 750, 10, T},
          {"CPU FPU", 750, 11, T},
          {"CPU MMX", 750, 12, T},
          {"RAM", 750, 13, Cell::MegabytesFromKB},
          {"Free RAM", 750, 14, Cell::MegabytesFromKB},
          {"Page Memory", 750, 15, Cell::MegabytesFromKB},
          {"Free Page Memory", 750, 16, Cell::MegabytesFromKB},
          {"Virtual Memory", 750, 17, Cell::MegabytesFromKB},
          {"Free Virtual Memory", 750, 18, Cell::MegabytesFromKB},
          {"Screen Res.", 750, 19, T},
          {"Screen Mode", 1500, 20, T},
          {"Screens", 750, 21, T},
          {"WAV Devices", 750, 22, T},
          {"MIDI Devices", 750, 23, T},
          {"Joysticks Drivers", 750, 24, T},
          {"Joysticks Connected", 750, 25, T}}},
        {"CPU",
         false,
         "SELECT * FROM PC ",
         "",
         "",
         DescValue,
         KeyForm::None,
         0,
         -1,
         "PC_CPU",
         false,
         {{"CPU Name from Windows API", 0, 2, T},
          {"Number of CPU's on System", 0, 3, T},
          {"Current Active CPU", 0, 4, T},
          {"CPU Vendor from Registry", 0, 5, T},
          {"CPU Name from Registry", 0, 6, T},
          {"CPU MMX Identifier from Registry", 0, 7, T},
          {"CPU Speed from Registry", 0, 8, Cell::Zero},
          {"CPU Name from DLL", 0, 9, T},
          {"CPU Speed from DLL", 0, 10, Cell::Zero},
          {"CPU FPU From DLL", 0, 11, Cell::Flag},
          {"CPU MMX From DLL", 0, 12, Cell::Flag},
          {"Total RAM", 0, 13, Cell::MegabytesFromKB},
          {"Total Free RAM", 0, 14, Cell::MegabytesFromKB},
          {"Total Page Memory", 0, 15, Cell::MegabytesFromKB},
          {"Total Free Page Memory", 0, 16, Cell::MegabytesFromKB},
          {"Total Virtual Memory", 0, 17, Cell::MegabytesFromKB},
          {"Total Free Virtual Memory", 0, 18, Cell::MegabytesFromKB},
          {"Screen Resolution", 0, 19, T},
          {"Screen Mode", 0, 20, T},
          {"Number of Screens", 0, 21, T},
          {"Number of WAV Devices", 0, 22, T},
          {"Number of MIDI Devices", 0, 23, T},
          {"Number of Joysticks Drivers", 0, 24, T},
          {"Number of Joysticks Connected", 0, 25, T}}},

        // Devices
        {"DEV",
         true,
         "SELECT * FROM DeviceData ",
         "",
         "",
         Rows,
         KeyForm::MultiRow,
         1,
         -1,
         "PC_DEVICE",
         false,
         {{"Computer Name", 1500, 1, T},
          {"Category", 1500, 3, T},
          {"Problem", 750, 4, Cell::ProblemAll},
          {"Name", 1500, 5, T},
          {"Driver Date", 750, 6, Cell::Date},
          {"I/O", 750, 7, T},
          {"IRQ", 750, 8, T},
          {"DMA", 750, 9, T},
          {"Memory", 750, 10, T},
          {"Extra Info", 750, 11, T}}},
        {"DEV",
         false,
         "SELECT * FROM DeviceData ",
         "",
         "",
         Rows,
         KeyForm::Device,
         1,
         0,
         "PC_DEVICE",
         false,
         {{"Category", 1500, 3, T},
          {"Problem", 750, 4, Cell::ProblemOne},
          {"Name", 1500, 5, T},
          {"Driver Date", 750, 6, Cell::Date},
          {"I/O", 750, 7, T},
          {"IRQ", 750, 8, T},
          {"DMA", 750, 9, T},
          {"Memory", 750, 10, T},
          {"Extra Info", 750, 11, T}}},

        deviceDetailView("DEVDISP", displaySource, true, Rows, displayColumns),
        deviceDetailView("DEVDISP", displaySource, false, Rows, displayColumns),
        deviceDetailView("DEVMB", motherboardSource, true, Rows, motherboardColumns),
        deviceDetailView("DEVMB", motherboardSource, false, DescValue, motherboardColumns),
        // The IP address is sub-item 3 of all computers and 2 of one (the ping relies on it).
        deviceDetailView("DEVNET", networkSource, true, Rows, networkColumns),
        deviceDetailView("DEVNET", networkSource, false, Rows, networkColumns),

        // Drive counts
        {"DRV",
         true,
         "SELECT * FROM DRIVES ",
         "",
         "",
         Rows,
         KeyForm::OneRow,
         0,
         -1,
         "PC_DRIVE",
         false,
         {{"Computer Name", 1500, 0, T},
          {"Removable Drives", 750, 2, T},
          {"Fixed/Partitions", 750, 3, T},
          {"CD-ROM Drives", 750, 4, T},
          {"RAM Drives", 750, 5, T},
          {"Network Drives", 750, 6, T},
          {"Drive letters", 1500, 7, T}}},
        {"DRV",
         false,
         "SELECT * FROM DRIVES ",
         "",
         "",
         DescValue,
         KeyForm::None,
         0,
         -1,
         "PC_DRIVE",
         false,
         {{"Number of Removable Drives", 0, 2, T},
          {"Number of Fixed Drives or Partitions", 0, 3, T},
          {"Number of CD-ROM Drives", 0, 4, T},
          {"Number of RAM Drives", 0, 5, T},
          {"Number of Mapped Network Drives", 0, 6, T},
          {"Drive letters", 0, 7, T}}},

        // Drive details
        {"DRVDETAIL",
         true,
         "SELECT * FROM DRIVESDATA ",
         "",
         "",
         Rows,
         KeyForm::MultiRow,
         0,
         -1,
         "PC_DRIVE",
         false,
         {{"Computer Name", 1500, 0, T},
          {"Root Letter", 1500, 2, T},
          {"Description", 1500, 3, T},
          {"File System", 750, 4, T},
          {"Total Size", 750, 5, Cell::MegabytesFromBytes},
          {"Free Space", 750, 6, Cell::MegabytesFromBytes},
          {"Drive Label", 750, 7, T},
          {"Serial Number", 750, 8, T},
          {"Drive mapping", 1500, 9, T},
          {"Connected As", 1500, 10, T}}},
        {"DRVDETAIL",
         false,
         "SELECT * FROM DRIVESDATA ",
         "",
         "",
         Rows,
         KeyForm::None,
         0,
         -1,
         "PC_DRIVE",
         false,
         {{"Root Letter", 1500, 2, T},
          {"Description", 1500, 3, T},
          {"File System", 750, 4, T},
          {"Total Size", 750, 5, Cell::MegabytesFromBytes},
          {"Free Space", 750, 6, Cell::MegabytesFromBytes},
          {"Drive Label", 750, 7, T},
          {"Serial Number", 750, 8, T},
          {"Drive mapping", 1500, 9, T},
          {"Connected As", 1500, 10, T}}},

        // Input devices
        {"IO",
         true,
         "SELECT * FROM INPUT ",
         "",
         "",
         Rows,
         KeyForm::OneRow,
         0,
         -1,
         "PC_IO",
         false,
         {{"Computer Name", 1500, 0, T},
          {"Keyboard", 1500, 2, T},
          {"Keyb Delay", 750, 3, T},
          {"Keyb Repeat", 750, 4, T},
          {"Function Keys", 750, 5, T},
          {"Mouse", 1500, 6, T},
          {"Mouse Buttons", 750, 7, T},
          {"Wheel?", 750, 8, Cell::Wheel},
          {"Double-Click", 750, 9, T}}},
        {"IO",
         false,
         "SELECT * FROM INPUT ",
         "",
         "",
         DescValue,
         KeyForm::None,
         0,
         -1,
         "PC_IO",
         false,
         {{"Keyboard Description", 0, 2, T},
          {"Keyboard Delay Speed", 0, 3, T},
          {"Keyboard Repeat Speed", 0, 4, T},
          {"Number of Function Keys", 0, 5, T},
          {"Mouse Description", 0, 6, T},
          {"Number of Mouse Buttons", 0, 7, T},
          {"Does Mouse have a Wheel?", 0, 8, Cell::Wheel},
          {"Mouse Double-Click speed", 0, 9, T}}},

        // Office products of all computers (one computer: Get_MSO, written apart)
        {"MSO",
         true,
         "SELECT * FROM MSOffice ",
         "",
         "",
         Rows,
         KeyForm::OneRow,
         0,
         -1,
         "PC_OFFICE",
         false,
         {{"Computer Name", 1500, 0, T},
          {"Microsoft Office Version", 1500, 7, Cell::Office},
          {"Microsoft Access", 1500, 2, Cell::Office},
          {"Microsoft Excel", 1500, 3, Cell::Office},
          {"Microsoft Outlook", 1500, 4, Cell::Office},
          {"Microsoft Power Point", 1500, 5, Cell::Office},
          {"Microsoft Word", 1500, 6, Cell::Office}}},

        // ODBC drivers
        {"ODB",
         true,
         "SELECT * FROM ODBCData ",
         "",
         "",
         Rows,
         KeyForm::MultiRow,
         0,
         -1,
         "PC_ODBC",
         false,
         {{"Computer Name", 1500, 0, T},
          {"Driver Name", 2500, 2, T},
          {"Driver Path", 2500, 3, T},
          {"Driver Version", 1500, 4, T}}},
        {"ODB",
         false,
         "SELECT * FROM ODBCData ",
         "",
         "",
         Rows,
         KeyForm::None,
         0,
         -1,
         "PC_ODBC",
         false,
         {{"Driver Name", 2500, 2, T}, {"Driver Path", 2500, 3, T}, {"Driver Version", 1500, 4, T}}},

        // Operating system
        {"OS",
         true,
         "SELECT * FROM OS ",
         "",
         "",
         Rows,
         KeyForm::OneRow,
         0,
         -1,
         "PC_OS",
         false,
         {{"Computer Name", 1500, 0, T},
          {"OS Version", 750, 2, T},
          {"OS Build", 750, 3, T},
          {"OS Booted", 1500, 4, T},
          {"Debug?", 750, 5, Cell::Flag},
          {"Slow PC?", 750, 6, Cell::Flag},
          {"OS Name(API)", 1500, 7, T},
          {"Daylight Time", 1500, 8, T},
          {"Standard Time", 1500, 9, T},
          {"OS Name(Reg)", 1500, 10, T},
          {"OS ID", 1500, 11, T},
          {"OS Key", 1500, 12, T},
          {"Registered?", 750, 13, T},
          {"Owner", 1500, 14, T},
          {"Company", 1500, 15, T},
          {"Plus features", 1500, 16, T},
          {"Service Pack", 1500, 17, T}}},
        {"OS",
         false,
         "SELECT * FROM OS ",
         "",
         "",
         DescValue,
         KeyForm::None,
         0,
         -1,
         "PC_OS",
         false,
         {{"Operating System Version", 0, 2, T},
          {"Operating System Build", 0, 3, T},
          {"Operating System Booted", 0, 4, T},
          {"Debug Version", 0, 5, Cell::Flag},
          {"Slow PC?", 0, 6, Cell::Flag},
          {"OS Name from API", 0, 7, T},
          {"Daylight Time", 0, 8, T},
          {"Standard Time", 0, 9, T},
          {"OS Name from Registry", 0, 10, T},
          {"OS ID", 0, 11, T},
          {"OS Key", 0, 12, T},
          {"Registered at Microsoft?", 0, 13, T},
          {"Registered Owner", 0, 14, T},
          {"Registered Company", 0, 15, T},
          {"Plus features", 0, 16, T},
          {"Service Pack", 0, 17, T}}},

        // Printers: local ones first; the row numbers follow that order.
        {"PRN",
         true,
         "SELECT * FROM PrinterData ",
         "",
         " Order By LocalOrRemote",
         Rows,
         KeyForm::MultiRow,
         0,
         -1,
         "PC_PRINTER",
         false,
         {{"Computer Name", 1500, 0, T},
          {"Local/Remote", 750, 2, Cell::LocalRemote},
          {"Printer Name", 1500, 3, T},
          {"Printer Driver Name", 1500, 4, T},
          {"Printer Port", 1500, 5, T}}},
        {"PRN",
         false,
         "SELECT * FROM PrinterData ",
         "",
         " Order By LocalOrRemote",
         Rows,
         KeyForm::None,
         0,
         -1,
         "PC_PRINTER",
         false,
         {{"Local/Remote", 750, 2, Cell::LocalRemote},
          {"Printer Name", 1500, 3, T},
          {"Printer Driver Name", 1500, 4, T},
          {"Printer Port", 1500, 5, T}}},

        // Installed software
        {"UNI",
         true,
         "SELECT * FROM UninstallData ",
         "",
         "",
         Rows,
         KeyForm::MultiRow,
         0,
         -1,
         "PC_UNINSTALL",
         false,
         {{"Computer Name", 1500, 0, T}, {"Program Name", 2500, 2, T}, {"Uninstall String", 5000, 3, T}}},
        {"UNI",
         false,
         "SELECT * FROM UninstallData ",
         "",
         "",
         Rows,
         KeyForm::None,
         0,
         -1,
         "PC_UNINSTALL",
         false,
         {{"Program Name", 2500, 2, T}, {"Uninstall String", 5000, 3, T}}},
    };
}

} // namespace

const std::vector<ViewSpec>& viewSpecs()
{
    static const std::vector<ViewSpec> specs = buildSpecs();
    return specs;
}

const ViewSpec* findViewSpec(const QString& code, bool allComputers)
{
    for (const ViewSpec& spec : viewSpecs())
        if (spec.allComputers == allComputers && code == QLatin1String(spec.code))
            return &spec;
    return nullptr;
}

const std::vector<ColumnSpec>& mainNetRows()
{
    static const std::vector<ColumnSpec> rows{
        {"Computer Name", 0, 0, T},
        {"Logon User Name", 0, 1, T},
        {"Last Logon Date", 0, 2, Cell::Date},
        {"Last Logon Time", 0, 3, T},
        {"Network Card Mac Address", 0, 4, T},
        {"Original Config Date", 0, 5, Cell::Date},
        {"Original Config Time", 0, 6, T},
        {"Current Information File Date", 0, 7, Cell::Date},
        {"Current Information File Time", 0, 8, T},
        {"Personal Information File Date", 0, 9, Cell::Date},
        {"Personal Information File Time", 0, 10, T},
    };
    return rows;
}

const std::vector<ColumnSpec>& mainPersonalRows()
{
    static const std::vector<ColumnSpec> rows{
        {"User Name", 0, 1, T},
        {"User Surname", 0, 2, T},
        {"User ID Number", 0, 3, T},
        {"User Employee Number", 0, 4, T},
        {"User Home Telephone", 0, 5, T},
        {"User Home Address", 0, 6, T},
        {"User Work Building Name", 0, 7, T},
        {"User Work Floor", 0, 8, T},
        {"User Office", 0, 9, T},
        {"User Work Telephone", 0, 10, T},
        {"Computer Asset Number", 0, 11, T},
    };
    return rows;
}

const std::vector<ColumnSpec>& officeRows()
{
    static const std::vector<ColumnSpec> rows{
        {"Microsoft Access", 0, 2, Cell::OfficeNotInstalled},
        {"Microsoft Excel", 0, 3, Cell::OfficeNotInstalled},
        {"Microsoft Outlook", 0, 4, Cell::OfficeNotInstalled},
        {"Microsoft Power Point", 0, 5, Cell::OfficeNotInstalled},
        {"Microsoft Word", 0, 6, Cell::OfficeNotInstalled},
    };
    return rows;
}

QString viewQuery(const ViewSpec& spec, int confId)
{
    const QString qualifier = QString::fromLatin1(spec.qualifier);
    QString sql = QString::fromLatin1(spec.source) + QStringLiteral("WHERE ");
    if (!spec.allComputers)
        sql += qualifier + QStringLiteral("COMPUTERNAME=? AND ");
    return sql + qualifier + QStringLiteral("ConfID=") + QString::number(confId) + QString::fromLatin1(spec.orderBy);
}

QString officeProgramQuery()
{
    return QStringLiteral("SELECT [Program Name] FROM UninstallData WHERE COMPUTERNAME=? AND ([Program Name] LIKE "
                          "'%MICROSOFT OFFICE%' OR [Program Name] LIKE '%MS OFFICE%')");
}
