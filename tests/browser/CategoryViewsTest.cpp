/*
 * Checks the category views that fill the list with one computer's or every computer's inventory.
 * The fixture opens an empty database and loads a fixed script. Its rows are chosen to hit each
 * formatting rule: Nulls, empty strings, a trailing blank, a quote in a name, and rows split
 * between configurations 0 and 1. Each view runs through show(), which empties the list and turns
 * an AppError into "Error#n". Two parameterised suites cover every view's headers and widths and
 * each cell rule; the other tests cover keys, sorting, icons, marker files, tool tips and error
 * handling.
 */
#include "CategoryViews.h"
#include "BrowserFixture.h"
#include "ConsoleSettings.h"
#include "ListView.h"
#include "ProgressDisplay.h"

#include <functional>

namespace {

// Records each progress call in order, with a prefix that tells maximum, value and status apart.
class RecordingProgress : public ProgressDisplay
{
public:
    void setStatusText(const QString& text) override { calls << "status " + text; }
    QString statusText() const override { return {}; }
    void setProgressMaximum(int maximum) override { calls << QStringLiteral("max %1").arg(maximum); }
    void setProgressValue(int value) override { calls << QStringLiteral("value %1").arg(value); }
    QStringList calls;
};

// A small inventory of a few computers whose values exercise the rules of the views.
const char* const inventory = R"SQL(
INSERT INTO Net VALUES ('WS042', 'anna', '20240310', '08:00:00', '00A0C9', '19800101', '07:00:00', '20240310', '08:01:00', NULL, NULL);
INSERT INTO Net (COMPUTERNAME, "Logon Date", "Logon Time") VALUES ('PC7 ', '20240309', '09:00:00');
INSERT INTO Net (COMPUTERNAME, "Logon Date") VALUES ('O''Brien', '20240304');
INSERT INTO Net (COMPUTERNAME, "Logon Date") VALUES ('OLD', '20240301');
INSERT INTO Net (COMPUTERNAME, "Logon Date") VALUES ('NODATE', NULL);
INSERT INTO Net (COMPUTERNAME, "Logon Date") VALUES ('EMPTY', '');
INSERT INTO Personal VALUES ('WS042', 'Anna', 'Berg', 'ID7', 'E12', '555', 'Road 1', 'B', '2', '201', '556', 'A-9');
INSERT INTO Personal (COMPUTERNAME, Name) VALUES ('O''Brien', 'Pat');

INSERT INTO PC VALUES ('WS042', 1, 'Pentium', 1, 1, 'Intel', 'x86', 'MMX', '0', 'P II', NULL, NULL, 1,
                       65536, 0, 2048.0, 1024, 4096, 2048, '1024x768', '32 bit', 1, 2, 1, 0, 0);
INSERT INTO PC (COMPUTERNAME, ConfID, "CPU REG MHZ", "CPU DLL Speed", "CPU DLL FPU", RAM, "RAM Free", PAGE,
                "PAGE Free", VIRTUAL, "VIRTUAL Free")
       VALUES ('PC7 ', 1, '866 MHz', '', 1, NULL, 1024, 1024, 1024, 1024, 1024);

INSERT INTO DeviceData VALUES ('d1', 'WS042', 1, 'Display adapters', '00 00 00 00 ', 'Matrox', '19800101', 'IO', '11', NULL, 'M', 'X');
INSERT INTO DeviceData VALUES ('d2', 'WS042', 1, 'SYSTEM DEVICES', '00 00 00 00', 'System board', NULL, '', '', '', '', '');
INSERT INTO DeviceData VALUES ('d3', 'PC7 ', 1, 'Network adapters', '', '3Com', '101', '', '', '', '', '');
INSERT INTO DeviceData VALUES ('d4', 'PC7 ', 1, 'Other', NULL, 'Thing', 'abc', '', '', '', '', '');
INSERT INTO DeviceData VALUES ('d5', 'WS042', 0, 'Other', '', 'Old', '', '', '', '', '', '');
INSERT INTO DeviceDisplay VALUES ('d1', '4MB', NULL);
INSERT INTO DeviceDisplay VALUES ('zz', 'orphan', 'orphan');
INSERT INTO DeviceMotherBoard VALUES ('d2', 'Award', '19990615', '1.0', 'PCI', 'P2', 'AT', 'M1');
INSERT INTO DeviceNetwork VALUES ('d3', 0, 'TCP/IP', '10.0.0.1', '255.0.0.0', 'g', 'w1', 'w2', 'c1', 'c2');
INSERT INTO DeviceNetwork VALUES ('d3', 1, 'NetBEUI', NULL, '', '', '', '', '', '');

INSERT INTO Drives VALUES ('WS042', 1, 2.0, NULL, 1, 0, 3, '');
INSERT INTO DrivesData VALUES ('WS042', 1, 'C:', 'Fixed', 'NTFS', 0, 524288, 'SYS', '1A', '', 'anna');
INSERT INTO DrivesData VALUES ('WS042', 1, 'D:', 'Fixed', 'FAT', 1048575, 2621440, '', '', '', '');
INSERT INTO DrivesData VALUES ('PC7 ', 1, 'E:', 'Fixed', 'FAT', 3670016, 1073741824.0, '', '', '', '');
INSERT INTO DrivesData VALUES ('PC7 ', 1, 'F:', 'Fixed', 'FAT', NULL, 10, '', '', '', '');

INSERT INTO Input VALUES ('WS042', 1, 'Std 101', 1, 31, 12, 'Logi', 3, 1, 500);
INSERT INTO Input VALUES ('PC7 ', 1, NULL, 1, 31, 12, '', 2, 0, 500);
INSERT INTO Input VALUES ('O''Brien', 1, 'K', 1, 31, 12, 'M', 2, NULL, 500);

INSERT INTO OS VALUES ('WS042', 1, '5.0', '2195', 'Normal', 1, 0, 'Win', 'D', 'S', 'Win2000', 'id', 'KEY-1', 'Yes', 'Anna', 'Co', 'Plus', 'SP4');
INSERT INTO OS (COMPUTERNAME, ConfID, "OS Debug") VALUES ('PC7 ', 1, NULL);
INSERT INTO OS (COMPUTERNAME, ConfID) VALUES (NULL, 1);

INSERT INTO MSOffice VALUES ('WS042', 1, '2000|', NULL, 'Out|look|', '', 'W', '9.0|');
INSERT INTO UninstallData VALUES ('WS042', 0, 'Microsoft Office 2000 Professional|', 'setup /x');
INSERT INTO UninstallData VALUES ('WS042', 1, 'Zip', NULL);
INSERT INTO UninstallData VALUES ('PC7 ', 1, 'Tar', 'rm');
INSERT INTO ODBCData VALUES ('WS042', 1, 'Access', 'odbcjt32.dll', '4.0');
INSERT INTO ODBCData VALUES ('PC7 ', 1, 'dBase', NULL, '4.0');
INSERT INTO ODBCData VALUES (NULL, 0, 'Nameless', NULL, NULL);

INSERT INTO PrinterData VALUES ('WS042', 1, 'R', 'P1', 'D', 'LPT1');
INSERT INTO PrinterData VALUES ('PC7 ', 1, 'L', 'P2', 'D', 'LPT1');
INSERT INTO PrinterData VALUES ('WS042', 1, 'R', 'P3', 'D', 'LPT1');
INSERT INTO PrinterData VALUES ('WS042', 1, 'L', 'P4', NULL, 'LPT1');
INSERT INTO PrinterData VALUES ('WS042', 0, 'l', 'lower', '', '');
INSERT INTO PrinterData VALUES ('WS042', 0, '', 'empty', '', '');
INSERT INTO PrinterData VALUES ('WS042', 0, NULL, 'null', '', '');
)SQL";

// Every test starts from the same database: no rows from openWith, then the inventory script.
class CategoryViewsTest : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        openWith({});
        // The script runs on the session's own connection, so the views see the rows at once.
        session.connection().executeScript(QString::fromUtf8(inventory));
    }

    // Runs a view the way the node click does: on an emptied list, its errors caught.
    QString show(const std::function<void()>& view)
    {
        // Only AppError is caught; any other exception escapes show() and fails the test.
        list.clearItems();
        list.clearColumns();
        try {
            view();
        } catch (const AppError& error) {
            // For example, a duplicate key in the list gives "Error#35602".
            return QStringLiteral("Error#%1").arg(error.number());
        }
        return {};
    }

    // One entry per column as "text:width", for example "Description:3000", to compare with the
    // LayoutCase strings.
    QStringList headers() const
    {
        QStringList result;
        for (int c = 0; c < list.columnCount(); ++c)
            result << QStringLiteral("%1:%2").arg(list.columnText(c)).arg(list.columnWidth(c));
        return result;
    }
    QStringList column(int c) const
    {
        QStringList result;
        for (int row = 0; row < list.count(); ++row)
            result << list.subItem(row, c);
        return result;
    }
    QStringList keys() const
    {
        QStringList result;
        for (int row = 0; row < list.count(); ++row)
            result << list.key(row);
        return result;
    }
    // The value of a Description/Value row.
    QString valueOf(const QString& label) const
    {
        // "<no row>" tells a missing label apart from a row whose value is empty.
        for (int row = 0; row < list.count(); ++row)
            if (list.text(row) == label)
                return list.subItem(row, 1);
        return QStringLiteral("<no row>");
    }

    ListView list;
    RecordingProgress progress;
    ConsoleSettings settings;
    // Declared last, so the session, list, progress and settings it takes already exist.
    CategoryViews views{session, list, progress, settings};
};

// Builds the same "|"-separated form that the tests produce with join(u'|').
QString joined(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* part : parts)
        list << QString::fromUtf8(part);
    return list.join(u'|');
}

// Every view's headers with their widths, and the labels of the Description/Value lists.
struct LayoutCase
{
    const char* name;
    const char* code; // empty: Get_Main
    // true runs Get_All, over every computer; false runs Get_One for WS042.
    bool all;
    QString headers;
    QString labels; // Description/Value lists: the item texts for WS042
};

// The Description/Value views share the dv headers and also give WS042's row labels in order. Grid
// views give every header with its width and leave labels empty, so only their headers are
// compared.
std::vector<LayoutCase> layoutCases()
{
    // The two-column layout shared by the overview and the other Description/Value views.
    const QString dv = joined({"Description:3000", "Value:3000"});
    return {
        {"Get_Main", "", false, dv,
         joined({"Computer Name",
                 "Logon User Name",
                 "Last Logon Date",
                 "Last Logon Time",
                 "Network Card Mac Address",
                 "Original Config Date",
                 "Original Config Time",
                 "Current Information File Date",
                 "Current Information File Time",
                 "Personal Information File Date",
                 "Personal Information File Time",
                 "User Name",
                 "User Surname",
                 "User ID Number",
                 "User Employee Number",
                 "User Home Telephone",
                 "User Home Address",
                 "User Work Building Name",
                 "User Work Floor",
                 "User Office",
                 "User Work Telephone",
                 "Computer Asset Number"})},
        {"Get_CPU_All",
         "CPU",
         true,
         joined({"Computer name:1500",
                 "CPU Name(API):1500",
                 "CPU's:750",
                 "Active CPU:750",
                 "CPU Vendor:1500",
                 "CPU Name(Reg):1500",
                 "CPU MMX(Reg):1500",
                 "CPU Speed (Reg/NT):750",
                 "CPU Name(DLL):1500",
                 "CPU Speed(DLL):750",
                 "CPU FPU:750",
                 "CPU MMX:750",
                 "RAM:750",
                 "Free RAM:750",
                 "Page Memory:750",
                 "Free Page Memory:750",
                 "Virtual Memory:750",
                 "Free Virtual Memory:750",
                 "Screen Res.:750",
                 "Screen Mode:1500",
                 "Screens:750",
                 "WAV Devices:750",
                 "MIDI Devices:750",
                 "Joysticks Drivers:750",
                 "Joysticks Connected:750"}),
         {}},
        {"Get_CPU", "CPU", false, dv,
         joined({"CPU Name from Windows API",
                 "Number of CPU's on System",
                 "Current Active CPU",
                 "CPU Vendor from Registry",
                 "CPU Name from Registry",
                 "CPU MMX Identifier from Registry",
                 "CPU Speed from Registry",
                 "CPU Name from DLL",
                 "CPU Speed from DLL",
                 "CPU FPU From DLL",
                 "CPU MMX From DLL",
                 "Total RAM",
                 "Total Free RAM",
                 "Total Page Memory",
                 "Total Free Page Memory",
                 "Total Virtual Memory",
                 "Total Free Virtual Memory",
                 "Screen Resolution",
                 "Screen Mode",
                 "Number of Screens",
                 "Number of WAV Devices",
                 "Number of MIDI Devices",
                 "Number of Joysticks Drivers",
                 "Number of Joysticks Connected"})},
        {"Get_DEV_All",
         "DEV",
         true,
         joined({"Computer Name:1500", "Category:1500", "Problem:750", "Name:1500", "Driver Date:750", "I/O:750",
                 "IRQ:750", "DMA:750", "Memory:750", "Extra Info:750"}),
         {}},
        {"Get_DEV",
         "DEV",
         false,
         joined({"Category:1500", "Problem:750", "Name:1500", "Driver Date:750", "I/O:750", "IRQ:750", "DMA:750",
                 "Memory:750", "Extra Info:750"}),
         {}},
        {"Get_DEVDISP_All",
         "DEVDISP",
         true,
         joined({"Computer Name:2500", "Device Name:2500", "Video Memory:1500", "DAC Type:1500"}),
         {}},
        {"Get_DEVDISP", "DEVDISP", false, joined({"Device Name:2500", "Video Memory:1500", "DAC Type:1500"}), {}},
        {"Get_DEVMB_All",
         "DEVMB",
         true,
         joined({"Computer Name:1500", "BIOS Name:1500", "BIOS Date:750", "BIOS Version:1500", "BUS Type:1500",
                 "Motherboard CPU Type:1500", "Machine Type:1500", "Model Number:1500"}),
         {}},
        {"Get_DEVMB", "DEVMB", false, dv,
         joined({"BIOS Name", "BIOS Date", "BIOS Version", "BUS Type", "Motherboard CPU Type", "Machine Type",
                 "Model Number"})},
        {"Get_DEVNET_All",
         "DEVNET",
         true,
         joined({"Computer Name:1500", "Device Name:1500", "Protocol Name:1500", "IP Address:1500", "Subnet Mask:1500",
                 "Default Gateway:1500", "WINS Server 1:1500", "WINS Server 2:1500", "Client 1:1500", "Client 2:1500"}),
         {}},
        {"Get_DEVNET",
         "DEVNET",
         false,
         joined({"Device Name:1500", "Protocol Name:1500", "IP Address:1500", "Subnet Mask:1500",
                 "Default Gateway:1500", "WINS Server 1:1500", "WINS Server 2:1500", "Client 1:1500", "Client 2:1500"}),
         {}},
        {"Get_DRV_All",
         "DRV",
         true,
         joined({"Computer Name:1500", "Removable Drives:750", "Fixed/Partitions:750", "CD-ROM Drives:750",
                 "RAM Drives:750", "Network Drives:750", "Drive letters:1500"}),
         {}},
        {"Get_DRV", "DRV", false, dv,
         joined({"Number of Removable Drives", "Number of Fixed Drives or Partitions", "Number of CD-ROM Drives",
                 "Number of RAM Drives", "Number of Mapped Network Drives", "Drive letters"})},
        {"Get_DRVDETIAL_All",
         "DRVDETAIL",
         true,
         joined({"Computer Name:1500", "Root Letter:1500", "Description:1500", "File System:750", "Total Size:750",
                 "Free Space:750", "Drive Label:750", "Serial Number:750", "Drive mapping:1500", "Connected As:1500"}),
         {}},
        {"Get_DRVDETIAL",
         "DRVDETAIL",
         false,
         joined({"Root Letter:1500", "Description:1500", "File System:750", "Total Size:750", "Free Space:750",
                 "Drive Label:750", "Serial Number:750", "Drive mapping:1500", "Connected As:1500"}),
         {}},
        {"Get_IO_All",
         "IO",
         true,
         joined({"Computer Name:1500", "Keyboard:1500", "Keyb Delay:750", "Keyb Repeat:750", "Function Keys:750",
                 "Mouse:1500", "Mouse Buttons:750", "Wheel?:750", "Double-Click:750"}),
         {}},
        {"Get_IO", "IO", false, dv,
         joined({"Keyboard Description", "Keyboard Delay Speed", "Keyboard Repeat Speed", "Number of Function Keys",
                 "Mouse Description", "Number of Mouse Buttons", "Does Mouse have a Wheel?",
                 "Mouse Double-Click speed"})},
        {"Get_MSO_All",
         "MSO",
         true,
         joined({"Computer Name:1500", "Microsoft Office Version:1500", "Microsoft Access:1500", "Microsoft Excel:1500",
                 "Microsoft Outlook:1500", "Microsoft Power Point:1500", "Microsoft Word:1500"}),
         {}},
        {"Get_MSO", "MSO", false, dv,
         joined({"Microsoft Office Version", "Microsoft Access", "Microsoft Excel", "Microsoft Outlook",
                 "Microsoft Power Point", "Microsoft Word"})},
        {"Get_ODB_All",
         "ODB",
         true,
         joined({"Computer Name:1500", "Driver Name:2500", "Driver Path:2500", "Driver Version:1500"}),
         {}},
        {"Get_ODB", "ODB", false, joined({"Driver Name:2500", "Driver Path:2500", "Driver Version:1500"}), {}},
        {"Get_OS_All",
         "OS",
         true,
         joined({"Computer Name:1500", "OS Version:750", "OS Build:750", "OS Booted:1500", "Debug?:750", "Slow PC?:750",
                 "OS Name(API):1500", "Daylight Time:1500", "Standard Time:1500", "OS Name(Reg):1500", "OS ID:1500",
                 "OS Key:1500", "Registered?:750", "Owner:1500", "Company:1500", "Plus features:1500",
                 "Service Pack:1500"}),
         {}},
        {"Get_OS", "OS", false, dv,
         joined({"Operating System Version", "Operating System Build", "Operating System Booted", "Debug Version",
                 "Slow PC?", "OS Name from API", "Daylight Time", "Standard Time", "OS Name from Registry", "OS ID",
                 "OS Key", "Registered at Microsoft?", "Registered Owner", "Registered Company", "Plus features",
                 "Service Pack"})},
        {"Get_PRN_All",
         "PRN",
         true,
         joined({"Computer Name:1500", "Local/Remote:750", "Printer Name:1500", "Printer Driver Name:1500",
                 "Printer Port:1500"}),
         {}},
        {"Get_PRN",
         "PRN",
         false,
         joined({"Local/Remote:750", "Printer Name:1500", "Printer Driver Name:1500", "Printer Port:1500"}),
         {}},
        {"Get_UNI_All", "UNI", true, joined({"Computer Name:1500", "Program Name:2500", "Uninstall String:5000"}), {}},
        {"Get_UNI", "UNI", false, joined({"Program Name:2500", "Uninstall String:5000"}), {}},
    };
}

class ViewLayout : public CategoryViewsTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Runs one view for configuration 1 and compares its headers, its labels where given, and its
// procedure name.
TEST_P(ViewLayout, HeadersWidthsAndRowLabels)
{
    const LayoutCase& c = GetParam();
    const QString code = QString::fromLatin1(c.code);
    // An empty code runs the overview, `all` runs the view over every computer, and otherwise the
    // view runs for WS042 alone.
    const QString error = show([&] {
        if (code.isEmpty())
            views.Get_Main(QStringLiteral("WS042"), 1);
        else if (c.all)
            views.Get_All(code, 1);
        else
            views.Get_One(code, QStringLiteral("WS042"), 1);
    });
    EXPECT_EQ(error, QString());
    EXPECT_EQ(headers().join(u'|'), c.headers);
    // Labels are compared only for Description/Value lists; for grid views this field is empty.
    if (!c.labels.isEmpty()) {
        EXPECT_EQ(column(0).join(u'|'), c.labels);
    }
    if (!code.isEmpty()) {
        // The case name must equal viewProcedureName, which ties this table to the names the
        // dispatcher uses.
        EXPECT_EQ(viewProcedureName(code, c.all), QString::fromLatin1(c.name));
    }
}

// Each instance is named after its case, for example
// AllViews/ViewLayout.HeadersWidthsAndRowLabels/Get_CPU_All.
INSTANTIATE_TEST_SUITE_P(AllViews, ViewLayout, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Multi-row keys take the form "computer?MULTI?code?n", where n counts over the whole list rather
// than per computer and starts again at 0 on each call. Single-row views key each row
// "computer?code". The one-computer device view keys rows by device and computer, and the
// one-computer network view leaves keys empty.
TEST_F(CategoryViewsTest, MultiRowKeysCountOverTheWholeListAndRestartOnEveryCall)
{
    show([&] { views.Get_All(QStringLiteral("DEV"), 1); });
    // Only configuration 1 is shown: d5 belongs to configuration 0 and is left out, leaving d1 and
    // d2 for WS042 and d3 and d4 for "PC7 ", numbered 0 to 3.
    const QStringList expected{"WS042?MULTI?DEV?0", "WS042?MULTI?DEV?1", "PC7 ?MULTI?DEV?2", "PC7 ?MULTI?DEV?3"};
    EXPECT_EQ(keys(), expected);
    EXPECT_EQ(column(0), (QStringList{"WS042", "WS042", "PC7 ", "PC7 "}));
    show([&] { views.Get_All(QStringLiteral("DEV"), 1); });
    EXPECT_EQ(keys(), expected);

    show([&] { views.Get_One(QStringLiteral("DEV"), QStringLiteral("WS042"), 1); });
    EXPECT_EQ(keys(), (QStringList{"DEV_d1_WS042", "DEV_d2_WS042"}));
    show([&] { views.Get_All(QStringLiteral("CPU"), 1); });
    EXPECT_EQ(keys(), (QStringList{"WS042?CPU", "PC7 ?CPU"}));
    show([&] { views.Get_All(QStringLiteral("DEVNET"), 1); });
    EXPECT_EQ(keys(), (QStringList{"PC7 ?MULTI?DEVNET?0", "PC7 ?MULTI?DEVNET?1"}));
    EXPECT_EQ(column(3), (QStringList{"10.0.0.1", "n/a"})); // the ping reads sub-item 3
    show([&] { views.Get_One(QStringLiteral("DEVNET"), QStringLiteral("PC7 "), 1); });
    // The one-computer view has no computer column, so the address moves from sub-item 3 to
    // sub-item 2.
    EXPECT_EQ(column(2), (QStringList{"10.0.0.1", "n/a"}));
    EXPECT_EQ(keys(), (QStringList{"", ""}));
}

// Both Local rows come first in the list of all printers, and the number in each key follows that
// displayed order rather than the order of insertion.
TEST_F(CategoryViewsTest, PrinterRowsAreNumberedInTheirSortedOrder)
{
    show([&] { views.Get_All(QStringLiteral("PRN"), 1); });
    EXPECT_EQ(keys(), (QStringList{"PC7 ?MULTI?PRN?0", "WS042?MULTI?PRN?1", "WS042?MULTI?PRN?2", "WS042?MULTI?PRN?3"}));
    EXPECT_EQ(column(1), (QStringList{"Local", "Local", "Remote", "Remote"}));
    EXPECT_EQ(column(2), (QStringList{"P2", "P4", "P1", "P3"}));

    show([&] { views.Get_One(QStringLiteral("PRN"), QStringLiteral("WS042"), 0); });
    // Only an upper-case "L" is local; the item text is the mark.
    QStringList marks = column(0);
    // Sorted so the check does not depend on the order of the three rows.
    marks.sort();
    EXPECT_EQ(marks, (QStringList{"Remote", "Remote", "Remote"}));
}

// The OS row with a Null computer name shows "n/a" as its text, but its key is built from the
// stored Null as empty text, which gives "?OS".
TEST_F(CategoryViewsTest, ANullNameShowsNotAvailableButKeysTheStoredField)
{
    show([&] { views.Get_All(QStringLiteral("OS"), 1); });
    // findKey returns -1 when no row has the key, which the assertion catches.
    const int row = list.findKey(QStringLiteral("?OS"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.text(row), QStringLiteral("n/a"));
}

// One cell of one view, by the view's row (a key, a label or a row number) and column.
struct ValueCase
{
    const char* name;
    const char* code;
    const char* computer; // nullptr: all computers
    int conf;
    const char* row; // a label or a key; digits: a row number
    int column;
    const char* expected;
};

// Worked values behind the rules. A date of '101' is padded to 00000101 and shown as "0000-01-01".
// RAM of 65536 shows "64Mb", and a zero amount shows empty. Byte sizes round half to even: 524288
// is 0.5 MB and shows "0Mb", 2621440 is 2.5 MB and shows "2Mb", 3670016 is 3.5 MB and shows "4Mb",
// and 1048575 is just under 1 MB and shows "1Mb". The views of all computers and of one computer
// treat some values differently, for example an empty problem code or a zero speed.
const ValueCase valueCases[] = {
    // dates through the mask, only where the views ask for it
    {"MaskedDriverDate", "DEV", nullptr, 1, "0", 4, "1980-01-01"},
    {"NullDriverDate", "DEV", nullptr, 1, "1", 4, "n/a"},
    {"ShortDateIsPadded", "DEV", nullptr, 1, "2", 4, "0000-01-01"},
    {"NonDigitDateStays", "DEV", nullptr, 1, "3", 4, "abc"},
    {"MaskedBiosDate", "DEVMB", "WS042", 1, "BIOS Date", 1, "1999-06-15"},
    // problem codes in both device views
    {"ProblemAllNone", "DEV", nullptr, 1, "0", 2, "No"},
    {"ProblemAllNoTrailingBlank", "DEV", nullptr, 1, "1", 2, "Yes"},
    {"ProblemAllEmpty", "DEV", nullptr, 1, "2", 2, "Yes"},
    {"ProblemAllNull", "DEV", nullptr, 1, "3", 2, "No"},
    {"ProblemOneNone", "DEV", "WS042", 1, "0", 1, "No"},
    {"ProblemOneNoTrailingBlank", "DEV", "WS042", 1, "1", 1, "Yes"},
    {"ProblemOneEmpty", "DEV", "PC7 ", 1, "0", 1, "No"},
    {"ProblemOneNull", "DEV", "PC7 ", 1, "1", 1, "No"},
    // processor views
    {"CpuAllSpeedZero", "CPU", nullptr, 1, "WS042?CPU", 7, "0"},
    {"CpuAllSpeedNull", "CPU", nullptr, 1, "WS042?CPU", 9, "n/a"},
    {"CpuAllFpuNull", "CPU", nullptr, 1, "WS042?CPU", 10, ""},
    {"CpuAllMmxTrue", "CPU", nullptr, 1, "WS042?CPU", 11, "Yes"},
    {"CpuAllRam", "CPU", nullptr, 1, "WS042?CPU", 12, "64Mb"},
    {"CpuAllRamZero", "CPU", nullptr, 1, "WS042?CPU", 13, ""},
    {"CpuAllRealPage", "CPU", nullptr, 1, "WS042?CPU", 14, "2Mb"},
    {"CpuAllNullRam", "CPU", nullptr, 1, "PC7 ?CPU", 12, "n/a"},
    {"CpuAllNullRamGoesOn", "CPU", nullptr, 1, "PC7 ?CPU", 13, "1Mb"},
    {"CpuOneSpeedZero", "CPU", "WS042", 1, "CPU Speed from Registry", 1, "n/a"},
    {"CpuOneSpeedNull", "CPU", "WS042", 1, "CPU Speed from DLL", 1, "n/a"},
    {"CpuOneSpeedText", "CPU", "PC7 ", 1, "CPU Speed from Registry", 1, "866 MHz"},
    {"CpuOneSpeedEmpty", "CPU", "PC7 ", 1, "CPU Speed from DLL", 1, ""},
    {"CpuOneFpuNull", "CPU", "WS042", 1, "CPU FPU From DLL", 1, "n/a"},
    {"CpuOneFpuTrue", "CPU", "PC7 ", 1, "CPU FPU From DLL", 1, "Yes"},
    {"CpuOneRam", "CPU", "WS042", 1, "Total RAM", 1, "64Mb"},
    {"CpuOneNullRam", "CPU", "PC7 ", 1, "Total RAM", 1, "n/a"},
    // drives: whole reals without ".0", sizes in megabytes, a Null size does not stop the list
    {"RealCount", "DRV", nullptr, 1, "WS042?DRV", 1, "2"},
    {"NullCount", "DRV", nullptr, 1, "WS042?DRV", 2, "n/a"},
    {"EmptyLetters", "DRV", "WS042", 1, "Drive letters", 1, ""},
    {"SizeZero", "DRVDETAIL", nullptr, 1, "WS042?MULTI?DRVDETAIL?0", 4, ""},
    {"SizeHalfMb", "DRVDETAIL", nullptr, 1, "WS042?MULTI?DRVDETAIL?0", 5, "0Mb"},
    {"SizeJustUnderOneMb", "DRVDETAIL", nullptr, 1, "WS042?MULTI?DRVDETAIL?1", 4, "1Mb"},
    {"SizeHalfToEven", "DRVDETAIL", nullptr, 1, "WS042?MULTI?DRVDETAIL?1", 5, "2Mb"},
    {"SizeThreeAndAHalf", "DRVDETAIL", nullptr, 1, "PC7 ?MULTI?DRVDETAIL?2", 4, "4Mb"},
    {"SizeOneGb", "DRVDETAIL", nullptr, 1, "PC7 ?MULTI?DRVDETAIL?2", 5, "1024Mb"},
    {"SizeNull", "DRVDETAIL", nullptr, 1, "PC7 ?MULTI?DRVDETAIL?3", 4, "n/a"},
    {"SizeNullOneComputer", "DRVDETAIL", "PC7 ", 1, "1", 3, "n/a"},
    // wheel flag never n/a
    {"WheelTrue", "IO", nullptr, 1, "WS042?IO", 7, "Yes"},
    {"WheelFalse", "IO", nullptr, 1, "PC7 ?IO", 7, "No"},
    {"WheelNull", "IO", nullptr, 1, "O'Brien?IO", 7, "No"},
    {"WheelOne", "IO", "WS042", 1, "Does Mouse have a Wheel?", 1, "Yes"},
    {"KeyboardNull", "IO", nullptr, 1, "PC7 ?IO", 1, "n/a"},
    {"MouseEmpty", "IO", nullptr, 1, "PC7 ?IO", 5, ""},
    // operating system flags
    {"OsDebugTrue", "OS", nullptr, 1, "WS042?OS", 4, "Yes"},
    {"OsSlowFalse", "OS", nullptr, 1, "WS042?OS", 5, "No"},
    {"OsDebugNull", "OS", nullptr, 1, "PC7 ?OS", 4, "n/a"},
    {"OsRegisteredAsStored", "OS", "WS042", 1, "Registered at Microsoft?", 1, "Yes"},
    {"OsDebugOne", "OS", "WS042", 1, "Debug Version", 1, "Yes"},
    // Office: "|" removed, Null n/a or "Not Installed"
    {"OfficeVersionColumn", "MSO", nullptr, 1, "WS042?MSO", 1, "9.0"},
    {"OfficeBarRemoved", "MSO", nullptr, 1, "WS042?MSO", 2, "2000"},
    {"OfficeNullAll", "MSO", nullptr, 1, "WS042?MSO", 3, "n/a"},
    {"OfficeInnerBars", "MSO", nullptr, 1, "WS042?MSO", 4, "Outlook"},
    {"OfficeNullOne", "MSO", "WS042", 1, "Microsoft Excel", 1, "Not Installed"},
    {"OfficeBarOne", "MSO", "WS042", 1, "Microsoft Access", 1, "2000"},
    {"OfficeProductFromOtherConfig", "MSO", "WS042", 1, "Microsoft Office Version", 1,
     "Microsoft Office 2000 Professional"},
    {"OdbcNull", "ODB", nullptr, 1, "PC7 ?MULTI?ODB?1", 2, "n/a"},
    {"MultiRowNullNameKeysTheStoredField", "ODB", nullptr, 0, "?MULTI?ODB?0", 0, "n/a"},
    {"UninstallNull", "UNI", "WS042", 1, "0", 1, "n/a"},
    // overview
    {"MainMaskedDate", "", "WS042", 1, "Original Config Date", 1, "1980-01-01"},
    {"MainTimeAsStored", "", "WS042", 1, "Last Logon Time", 1, "08:00:00"},
    {"MainNullFileDate", "", "WS042", 1, "Personal Information File Date", 1, "n/a"},
    {"MainPersonal", "", "WS042", 1, "Computer Asset Number", 1, "A-9"},
    {"MainQuotedName", "", "O'Brien", 1, "User Name", 1, "Pat"},
    {"DisplayNullDac", "DEVDISP", "WS042", 1, "0", 2, "n/a"},
    {"IoQuotedName", "IO", "O'Brien", 1, "Keyboard Description", 1, "K"},
    {"TrailingBlankName", "DRVDETAIL", "PC7 ", 1, "0", 0, "E:"},
};

class ViewValue : public CategoryViewsTest, public ::testing::WithParamInterface<ValueCase>
{
};

// Runs one view, finds the row the case names, and compares one cell with the expected text.
TEST_P(ViewValue, ShowsTheCellByItsRule)
{
    const ValueCase& c = GetParam();
    const QString code = QString::fromLatin1(c.code);
    const QString computer = c.computer ? QString::fromUtf8(c.computer) : QString();
    EXPECT_EQ(show([&] {
                  if (code.isEmpty())
                      views.Get_Main(computer, c.conf);
                  else if (!c.computer)
                      views.Get_All(code, c.conf);
                  else
                      views.Get_One(code, computer, c.conf);
              }),
              QString());
    const QString row = QString::fromUtf8(c.row);
    bool isNumber = false;
    const int number = row.toInt(&isNumber);
    // Digits are taken as a row index, otherwise the text is looked up as a key and then as a
    // label. The label scan does not break, so the last matching row wins.
    int index = isNumber ? number : list.findKey(row);
    if (!isNumber && index < 0) {
        for (int r = 0; r < list.count(); ++r)
            if (list.text(r) == row)
                index = r;
    }
    ASSERT_GE(index, 0) << "no row " << c.row;
    ASSERT_LT(index, list.count());
    // Column 0 is the item text; every other column is read as a sub-item.
    const QString shown = c.column == 0 ? list.text(index) : list.subItem(index, c.column);
    EXPECT_EQ(shown, QString::fromUtf8(c.expected));
}

// Instances are named after each case, for example
// Rules/ViewValue.ShowsTheCellByItsRule/SizeHalfToEven.
INSTANTIATE_TEST_SUITE_P(Rules, ViewValue, ::testing::ValuesIn(valueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After the view of all processors, the tool tip names the last computer listed. Configuration 0
// has no processor rows, so the earlier tool tip stays.
TEST_F(CategoryViewsTest, CpuListNamesTheLastComputerInItsToolTip)
{
    list.setToolTipText(QStringLiteral("before"));
    // Both processor rows in the script are configuration 1, so this call adds none.
    show([&] { views.Get_All(QStringLiteral("CPU"), 0); }); // no rows: the tool tip stays
    EXPECT_EQ(list.toolTip(), QStringLiteral("before"));
    show([&] { views.Get_All(QStringLiteral("CPU"), 1); });
    EXPECT_EQ(list.toolTip(), QStringLiteral("PC7 "));
}

TEST_F(CategoryViewsTest, OfficeOfOneComputerAlwaysNamesTheProduct)
{
    // No MSOffice row in configuration 0: the version row stands alone.
    show([&] { views.Get_One(QStringLiteral("MSO"), QStringLiteral("WS042"), 0); });
    // The product name still comes from that computer's uninstall entry in configuration 0.
    EXPECT_EQ(column(0), QStringList{"Microsoft Office Version"});
    EXPECT_EQ(valueOf(QStringLiteral("Microsoft Office Version")),
              QStringLiteral("Microsoft Office 2000 Professional"));
    show([&] { views.Get_One(QStringLiteral("MSO"), QStringLiteral("PC7 "), 1); });
    EXPECT_EQ(column(0), QStringList{"Microsoft Office Version"});
    // "PC7 " has no uninstall entry that names the product, so the row stands with an empty value.
    EXPECT_EQ(valueOf(QStringLiteral("Microsoft Office Version")), QString());
    EXPECT_EQ(list.imageKey(0), QStringLiteral("PC_OFFICE"));
}

// The overview has an 11-row machine half from Net and an 11-row personal half from Personal. Each
// half appears only when that computer has a row in its table. A computer with neither shows no
// rows but keeps the two columns, and the configuration argument has no effect.
TEST_F(CategoryViewsTest, OverviewShowsEachHalfOnlyWhenItsRowExists)
{
    session.connection().execute("INSERT INTO Personal (COMPUTERNAME, Name) VALUES ('GHOST', 'Nobody')");
    show([&] { views.Get_Main(QStringLiteral("PC7 "), 1); });
    EXPECT_EQ(list.count(), 11);
    // With no machine row, the first row's icon is empty.
    EXPECT_EQ(list.imageKey(0), QString());
    show([&] { views.Get_Main(QStringLiteral("GHOST"), 1); });
    EXPECT_EQ(list.count(), 11);
    // With only a Personal row, the list starts at the personal half.
    EXPECT_EQ(list.text(0), QStringLiteral("User Name"));
    show([&] { views.Get_Main(QStringLiteral("NOBODY"), 1); });
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.columnCount(), 2);
    // The configuration plays no part.
    show([&] { views.Get_Main(QStringLiteral("WS042"), 0); });
    const QStringList conf0 = column(1);
    show([&] { views.Get_Main(QStringLiteral("WS042"), 1); });
    // Configurations 0 and 1 give identical values.
    EXPECT_EQ(column(1), conf0);
}

TEST_F(CategoryViewsTest, AnErrorKeepsTheHeadersAndRowsAddedBefore)
{
    // A second PC row for one computer: the key is already in the list at the second row.
    session.connection().execute("DROP INDEX PC_Computer");
    session.connection().execute("INSERT INTO PC (COMPUTERNAME, ConfID, RAM) VALUES ('WS042', 1, 1024)");
    EXPECT_EQ(show([&] { views.Get_All(QStringLiteral("CPU"), 1); }), QStringLiteral("Error#35602"));
    // The headers are added before any row, so all 25 remain after the failure.
    EXPECT_EQ(list.columnCount(), 25);
    EXPECT_EQ(list.count(), 2); // WS042 and PC7; the failed row was not added
    // A failing query leaves the headers alone.
    session.connection().execute("DROP TABLE ODBCData");
    // The four headers are set before the query fails, so they remain and no rows are added.
    EXPECT_NE(show([&] { views.Get_All(QStringLiteral("ODB"), 1); }), QString());
    EXPECT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.count(), 0);
}

// The computer list shows one row per Net row, keyed "name?MAIN". Icons step from PC_1 to PC_4 as
// the logon date falls further behind the fixed day: the same day, then one, six and nine days
// back. A Null date gets PC_1 and an empty date gets PC_4. The marker column reads an empty marker
// file as "Marked" and one with content as "Retrieved".
TEST_F(CategoryViewsTest, ComputerListShowsAgeIconsAndMarkerStates)
{
    session.connection().execute("UPDATE Version SET LastImportDate = '20240310'");
    session.refreshLastImportText();
    ASSERT_EQ(session.lastImportText(), QStringLiteral("2024-03-10"));
    TestFolder imports;
    // The file name is lower case while the computer is WS042, so the marker lookup ignores case.
    imports.write(QStringLiteral("ws042.pnf"), QByteArray());
    imports.write(QStringLiteral("PC7 .PNF"), QByteArray("Name=Anna\r\n"));
    // A folder with the marker's name does not count as a marker file.
    QDir(imports.path()).mkdir(QStringLiteral("O'Brien.pnf"));
    settings.hold(Setting::ImportDir, imports.path());

    views.DisplayUsers();
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_EQ(headers().join(u'|'),
              QStringLiteral("User Name:3000|Logon Date:1000|Logon Time:1000|Retrieve Personal Info:2000"));
    EXPECT_EQ(keys(),
              (QStringList{"WS042?MAIN", "PC7 ?MAIN", "O'Brien?MAIN", "OLD?MAIN", "NODATE?MAIN", "EMPTY?MAIN"}));
    QStringList images;
    for (int row = 0; row < list.count(); ++row)
        images << list.imageKey(row);
    EXPECT_EQ(images, (QStringList{"PC_1", "PC_2", "PC_3", "PC_4", "PC_1", "PC_4"}));
    EXPECT_EQ(column(1), (QStringList{"20240310", "20240309", "20240304", "20240301", "n/a", ""}));
    EXPECT_EQ(column(3), (QStringList{"Marked", "Retrieved", "", "", "", ""}));
    // After DisplayUsers the last-import text reads "N/A".
    EXPECT_EQ(session.lastImportText(), QStringLiteral("N/A"));
    // The maximum is set to the row count of 6 and the value reaches 6. The value then goes back
    // to 0 before the closing status.
    EXPECT_EQ(progress.calls, (QStringList{"max 6", "value 6", "value 0", "status Database Open."}));
}

// Names with path or wildcard characters never reach a file outside the import folder. "../x"
// would reach x.PNF in the parent, and "a*" or "a?" would match a.PNF if read as patterns. With no
// import folder set, nothing is looked up, not even in the current directory.
TEST_F(CategoryViewsTest, MarkerStateNeverComesFromOutsideTheImportFolder)
{
    TestFolder root;
    root.write(QStringLiteral("x.PNF"), QByteArray("1"));
    root.write(QStringLiteral("imports/a.PNF"), QByteArray("1"));
    session.connection().execute("DELETE FROM Net");
    for (const char* name : {"../x", "a*", "a?", "C:x"})
        session.connection().execute("INSERT INTO Net (COMPUTERNAME) VALUES (?)", {QString::fromLatin1(name)});
    settings.hold(Setting::ImportDir, root.path(QStringLiteral("imports")));
    views.DisplayUsers();
    EXPECT_EQ(column(3), (QStringList{"", "", "", ""}));

    // No import folder: no lookup at all.
    settings.hold(Setting::ImportDir, QString());
    session.connection().execute("INSERT INTO Net (COMPUTERNAME) VALUES ('x')");
    // The current directory now holds x.PNF, so a lookup relative to it would find a marker for
    // 'x'.
    QDir::setCurrent(root.path());
    show([&] { views.DisplayUsers(); });
    EXPECT_EQ(column(3).last(), QString());
}

// DisplayUsers catches its own error: one critical box titled "Error#35602". The six rows added
// before the duplicate OLD stay, and the closing "Database Open." status is never set.
TEST_F(CategoryViewsTest, ComputerListReportsItsOwnErrorsAndKeepsItsRows)
{
    session.connection().execute("DROP INDEX Net_COMPUTERNAME");
    session.connection().execute("INSERT INTO Net (COMPUTERNAME) VALUES ('OLD')");
    views.DisplayUsers();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].title, QStringLiteral("Error#35602"));
    EXPECT_EQ(ui.boxes()[0].flags, int(Ui::Critical));
    EXPECT_EQ(list.count(), 6);
    EXPECT_FALSE(progress.calls.contains(QStringLiteral("status Database Open.")));
}

// CheckIfSelected examines every row: an empty list gives false, 40000 unselected rows give false,
// and selecting only the last row gives true.
TEST_F(CategoryViewsTest, CheckIfSelectedLooksAtEveryRow)
{
    EXPECT_FALSE(views.CheckIfSelected());
    list.addColumn(QStringLiteral("Name"));
    list.beginFill();
    // The batch between beginFill and endFill adds the rows as one fill.
    for (int row = 0; row < 40000; ++row)
        list.addItem(QString(), QStringLiteral("row"));
    list.endFill();
    EXPECT_FALSE(views.CheckIfSelected());
    list.setSelected(39999, true);
    EXPECT_TRUE(views.CheckIfSelected());
}

TEST_F(CategoryViewsTest, AChosenSortAppliesToTheNextViewWithoutRegardToCase)
{
    list.addColumn(QStringLiteral("x"));
    // The sort is chosen before the view runs and lasts through the column clearing in show() and
    // the refill.
    list.sortByColumn(1, Qt::AscendingOrder);
    show([&] { views.Get_All(QStringLiteral("UNI"), 1); });
    // WS042's row was inserted first, so "Tar" coming first shows the sort was applied.
    EXPECT_EQ(column(1), (QStringList{"Tar", "Zip"}));
    EXPECT_EQ(list.findKey(QStringLiteral("PC7 ?MULTI?UNI?1")), 0); // keys move with their rows
}

} // namespace
