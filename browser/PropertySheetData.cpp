/*
 * Reads one computer's property-sheet data from the inventory database and hands it out through
 * sinks. Fixed tab descriptions (label tabs, list tabs, Office captions) name a table and its
 * columns. tabQuery turns a table into a query keyed on COMPUTERNAME and, where asked, on one
 * ConfID, and openForComputer binds the computer name. readLabels, readOffice and readListRows
 * step the query and pass each cell, formatted by a Cell rule, to the caller's sink by position.
 * readDeviceTree and readDeviceDetails build a device tree grouped by category and show one node's
 * details from its key; caption and dataAgeText make the window's texts.
 */
#include "PropertySheetData.h"

#include "CellText.h"
#include "Database.h"

namespace PropertySheetData {

namespace {

// Binds the computer name as the statement's only parameter and returns the statement before its
// first step.
Statement openForComputer(DatabaseConnection& db, const QString& sql, const QString& computerName)
{
    Statement statement(db, sql);
    statement.bindAll({computerName});
    return statement;
}

} // namespace

// Not by configuration: the query ignores confId and shows the first row for the computer.
// readLabels passes each value with its label's position, so the order of labels is the order the
// sink receives.
const LabelTab& netTab()
{
    static const LabelTab tab{
        .table = "Net",
        .byConfiguration = false,
        .yesNoByType = false,
        .labels =
            {
                {.caption = "Computer Name :", .column = "COMPUTERNAME"},
                {.caption = "Logon User Name :", .column = "Logon User Name"},
                {.caption = "Last Logon Date :", .column = "Logon Date"},
                {.caption = "Last Logon Time :", .column = "Logon Time"},
                {.caption = "Network Card Mac Address :", .column = "MAC Address"},
                {.caption = "Origanal Config Date :", .column = "ORGFileDate"},
                {.caption = "Origanal Config Time :", .column = "ORGFileTime"},
                {.caption = "Current Info File Date :", .column = "INFFileDate"},
                {.caption = "Current Info File Time :", .column = "INFFileTime"},
                {.caption = "Personal Info File Date :", .column = "PNFFileDate"},
                {.caption = "Personal Info File Time :", .column = "PNFFileTime"},
            },
    };
    return tab;
}

// Also not by configuration; labels without a rule keep the Label default.
const LabelTab& personalTab()
{
    static const LabelTab tab{
        .table = "Personal",
        .byConfiguration = false,
        .yesNoByType = false,
        .labels =
            {
                {.caption = "Name :", .column = "Name"},
                {.caption = "Surname :", .column = "Surname"},
                {.caption = "ID Number :", .column = "ID"},
                {.caption = "Employee Number :", .column = "EmployeeNumber"},
                {.caption = "Home Telephone :", .column = "PhoneH"},
                {.caption = "Home Address :", .column = "HomeAddress"},
                {.caption = "Work Building Name :", .column = "Building"},
                {.caption = "Work Floor :", .column = "Floor"},
                {.caption = "Office Number :", .column = "Office"},
                {.caption = "Work Telephone :", .column = "PhoneW"},
                {.caption = "Computer Asset Number :", .column = "AssetNumber"},
            },
    };
    return tab;
}

// By configuration, with yes/no columns shown by their declared type. The memory sizes are stored
// in kilobytes and shown in megabytes.
const LabelTab& cpuTab()
{
    static const LabelTab tab{
        .table = "PC",
        .byConfiguration = true,
        .yesNoByType = true,
        .labels =
            {
                {.caption = "Win API CPU Name :", .column = "CPU API Name"},
                {.caption = "Number of CPU's :", .column = "CPU API Number"},
                {.caption = "Current Active CPU :", .column = "CPU API Active"},
                {.caption = "Win Regs CPU Vendor :", .column = "CPU REG Vendor"},
                {.caption = "Win Regs CPU Name :", .column = "CPU REG Identifier"},
                {.caption = "Win Regs CPU MMX :", .column = "CPU REG MMX Identifier"},
                {.caption = "Win Regs CPU Speed (NT) :", .column = "CPU REG MHZ"},
                {.caption = "Intel DLL CPU Name :", .column = "CPU DLL Description"},
                {.caption = "Intel DLL CPU Speed :", .column = "CPU DLL Speed"},
                {.caption = "Intel DLL CPU FPU :", .column = "CPU DLL FPU"},
                {.caption = "Intel DLL CPU MMX :", .column = "CPU DLL MMX"},
                {.caption = "Total RAM :", .column = "RAM", .rule = Cell::MegabytesFromKB},
                {.caption = "Total Free RAM :", .column = "RAM Free", .rule = Cell::MegabytesFromKB},
                {.caption = "Total Page Memory :", .column = "PAGE", .rule = Cell::MegabytesFromKB},
                {.caption = "Total Free Page Memory :", .column = "PAGE Free", .rule = Cell::MegabytesFromKB},
                {.caption = "Total Virtual Memory :", .column = "VIRTUAL", .rule = Cell::MegabytesFromKB},
                {.caption = "Total Free Virtual Memory :", .column = "VIRTUAL Free", .rule = Cell::MegabytesFromKB},
                {.caption = "Screen Resolution :", .column = "Screen Res"},
                {.caption = "Screen Mode :", .column = "Screen Mode"},
                {.caption = "Number of Screens :", .column = "Screen Count"},
                {.caption = "Number of WAV Devices :", .column = "WAV"},
                {.caption = "Number of MIDI Devices :", .column = "MIDI"},
                {.caption = "Number of Joystick Drivers :", .column = "JOY"},
                {.caption = "Number of Joystick(s) connected :", .column = "JOY Connected"},
            },
    };
    return tab;
}

// By configuration. With yesNoByType, a yes/no "Mouse Wheel" shows "" for Null and "Yes"/"No"
// otherwise.
const LabelTab& ioTab()
{
    static const LabelTab tab{
        .table = "Input",
        .byConfiguration = true,
        .yesNoByType = true,
        .labels =
            {
                {.caption = "Keyboard Description according to OS :", .column = "Keyboard Name"},
                {.caption = "Keyboard Key Delay Speed :", .column = "Keyboard Delay"},
                {.caption = "Keyboard Key Repeat Speed :", .column = "Keyboard Speed"},
                {.caption = "Number of Function Keys :", .column = "Function Keys"},
                {.caption = "Mouse Description according to OS :", .column = "Mouse Name"},
                {.caption = "Number of Mouse Buttons :", .column = "Mouse Buttons"},
                {.caption = "Does the Mouse have a Wheel ?", .column = "Mouse Wheel"},
                {.caption = "Mouse Double-Click Speed :", .column = "Mouse Double-Click Speed"},
            },
    };
    return tab;
}

// By configuration, with yes/no columns such as "OS Debug" shown by their declared type.
const LabelTab& osTab()
{
    static const LabelTab tab{
        .table = "OS",
        .byConfiguration = true,
        .yesNoByType = true,
        .labels =
            {
                {.caption = "OS Version :", .column = "OS Version"},
                {.caption = "OS Build :", .column = "OS Build"},
                {.caption = "OS Booted :", .column = "OS Booted"},
                {.caption = "Debug Version ?", .column = "OS Debug"},
                {.caption = "Slow PC ?", .column = "OS Slow PC"},
                {.caption = "OS Name from Win API :", .column = "OS Name API"},
                {.caption = "Daylight Time :", .column = "OS Time DaylightName"},
                {.caption = "Standard Time :", .column = "OS Time StandardName"},
                {.caption = "OS Name from Regs :", .column = "OS Name Reg"},
                {.caption = "Registration Number :", .column = "OS ID"},
                {.caption = "Registration Key :", .column = "OS Key"},
                {.caption = "Is OS Registered ?", .column = "OS Registered"},
                {.caption = "Registered Owner :", .column = "OS Owner"},
                {.caption = "Registered Company :", .column = "OS Organization"},
                {.caption = "Microsoft Plus Features Installed :", .column = "OS Plus Version"},
                {.caption = "Service Pack Installed (NT) :", .column = "OS Service Pack"},
            },
    };
    return tab;
}

// readOffice sends the product values by their place in officeRows and the program value at place
// 5, the last caption here.
const std::vector<const char*>& officeCaptions()
{
    static const std::vector<const char*> captions{"Microsoft Access ?",  "Microsoft Excel ?",
                                                   "Microsoft Outlook ?", "Microsoft Power Point ?",
                                                   "Microsoft Word ?",    "Office Verion ?"};
    return captions;
}

// Widths are in twips. Drive sizes are stored in bytes and shown in megabytes.
const ListTab& drivesTab()
{
    static const ListTab tab{
        .table = "DrivesData",
        .image = "DRIVE",
        .columns =
            {
                {.header = "Root Letter", .twips = 1000, .field = "Drive Root"},
                {.header = "Description", .twips = 1000, .field = "Drive Description"},
                {.header = "File system", .twips = 1000, .field = "Drive FileSystem"},
                {.header = "Total Size", .twips = 1000, .field = "Drive Size", .rule = Cell::MegabytesFromBytes},
                {.header = "Free Space", .twips = 1000, .field = "Drive Free", .rule = Cell::MegabytesFromBytes},
                {.header = "Drive Label", .twips = 1000, .field = "Drive Label"},
                {.header = "Drive Serial Number", .twips = 1000, .field = "Drive Serial Number"},
                {.header = "Drive mapping", .twips = 3000, .field = "Drive Mapping"},
                {.header = "Connected As", .twips = 3000, .field = "Drive User Logon"},
            },
    };
    return tab;
}

const ListTab& odbcTab()
{
    static const ListTab tab{
        .table = "ODBCData",
        .image = "ODBC",
        .columns =
            {
                {.header = "Driver Name", .twips = 3300, .field = "Driver Name"},
                {.header = "Driver Path", .twips = 3000, .field = "Driver Path"},
                {.header = "Driver Version", .twips = 1000, .field = "Driver Version"},
            },
    };
    return tab;
}

// orderBy is appended as it stands, so it starts with its own blank.
const ListTab& printerTab()
{
    static const ListTab tab{
        .table = "PrinterData",
        .orderBy = " ORDER BY LocalOrRemote",
        .image = "PRINTER",
        .columns =
            {
                {.header = "Local/Remote", .twips = 1000, .field = "LocalOrRemote", .rule = Cell::LocalRemote},
                {.header = "Printer Name", .twips = 2000, .field = "Printer Name"},
                {.header = "Printer Driver Name", .twips = 2000, .field = "Printer Driver"},
                {.header = "Printer Port", .twips = 2000, .field = "Printer Port"},
            },
    };
    return tab;
}

const ListTab& uninstallTab()
{
    static const ListTab tab{
        .table = "UninstallData",
        .image = "UNINSTALL",
        .columns =
            {
                {.header = "Program Name", .twips = 3000, .field = "Program Name"},
                {.header = "Uninstall String", .twips = 5000, .field = "Uninstall String"},
            },
    };
    return tab;
}

// Example: tabQuery("PC", true, 1, "") gives "SELECT * FROM PC WHERE COMPUTERNAME=? AND ConfID=1".
// The configuration goes into the text as a number; only the name is bound.
QString tabQuery(const char* table, bool byConfiguration, int confId, const char* orderBy)
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE COMPUTERNAME=?").arg(QLatin1String(table));
    if (byConfiguration)
        sql += QStringLiteral(" AND ConfID=") + QString::number(confId);
    return sql + QLatin1String(orderBy);
}

void readLabels(DatabaseConnection& db, const LabelTab& tab, const QString& computerName, int confId,
                const LabelSink& sink)
{
    Statement row = openForComputer(db, tabQuery(tab.table, tab.byConfiguration, confId), computerName);
    // Only the first row is read; with no row the sink is never called.
    if (!row.step())
        return;
    for (size_t i = 0; i < tab.labels.size(); ++i) {
        const Label& label = tab.labels[i];
        const int column = fieldPosition(label.column, row);
        // With yesNoByType, a yes/no column overrides the label's rule; otherwise the label's rule
        // is used as it stands.
        const Cell rule = tab.yesNoByType ? ruleByTypeFirst(row, column, label.rule) : label.rule;
        sink(int(i), cellString(rule, row, column));
    }
}

void readOffice(DatabaseConnection& db, const QString& computerName, int confId, const LabelSink& sink)
{
    {
        // The inner block ends the Office statement before the program query is opened.
        Statement row = openForComputer(db, officeQuery(confId), computerName);
        if (row.step()) {
            // The products of the Office view, in its order.
            const std::vector<int> fields = fieldPositions(officeRows(), row);
            for (size_t k = 0; k < fields.size(); ++k) {
                // A missing product reads as not installed, like one stored as "|".
                const QString text = cellString(officeRows()[k].rule, row, fields[k]);
                sink(int(k),
                     row.storage(fields[k]) == Statement::Storage::Null || text.isEmpty() ? notInstalled : text);
            }
        }
    }
    Statement program = openForComputer(db, officeProgramQuery(), computerName);
    // Place 5 is sent only for a row whose first column is not Null; otherwise the sink gets
    // nothing for it.
    if (program.step() && program.storage(0) != Statement::Storage::Null)
        sink(5, cellString(Cell::Text, program, 0));
}

void readListRows(DatabaseConnection& db, const ListTab& tab, const QString& computerName, int confId,
                  const RowSink& sink)
{
    // List tabs are always restricted to the configuration.
    Statement rows = openForComputer(db, tabQuery(tab.table, true, confId, tab.orderBy), computerName);
    const std::vector<int> fields = fieldPositions(tab.columns, rows);
    QStringList texts;
    while (rows.step()) {
        // One list is refilled for each row, holding one text per column in column order.
        texts.clear();
        for (size_t i = 0; i < tab.columns.size(); ++i)
            texts << cellString(tab.columns[i].rule, rows, fields[i]);
        sink(texts);
    }
}

QString deviceTreeQuery(int confId)
{
    // The order by category, then name, is what lets readDeviceTree start a new group only when
    // the category changes.
    return tabQuery("DeviceData", true, confId, " ORDER BY [Device Catagory], [Device Name]");
}

QString deviceDetailQuery(int confId)
{
    // The device's id is the only bound parameter; the computer name plays no part here.
    return QStringLiteral("SELECT * FROM DeviceData WHERE [Device Auto ID]=? AND ConfID=") + QString::number(confId);
}

void readDeviceTree(DatabaseConnection& db, const QString& computerName, int confId,
                    const std::function<void(const DeviceNode&)>& sink)
{
    Statement rows = openForComputer(db, deviceTreeQuery(confId), computerName);
    const int idField = fieldPosition(deviceColumns.id, rows);
    const int categoryField = fieldPosition(deviceColumns.category, rows);
    // The first detail column holds the device's problem code.
    const int problemField = fieldPosition(deviceColumns.details[0], rows);
    const int nameField = fieldPosition(deviceColumns.name, rows);
    // The empty optional makes the first row always open a group, even when its category is Null.
    std::optional<QVariant> lastCategory; // none before the first row
    QString parentKey;
    while (rows.step()) {
        const QString id = cellString(Cell::Text, rows, idField);
        const QVariant category = rows.storage(categoryField) == Statement::Storage::Null
                                      ? QVariant()
                                      : QVariant(QString::fromUtf8(rows.rawText(categoryField)));
        // The separate isNull test keeps a Null category and an empty text in different groups,
        // though both show "n/a".
        if (!lastCategory || *lastCategory != category || lastCategory->isNull() != category.isNull()) {
            const QString text = category.toString();
            // The group's key is its first device's id without "?CHILD". Example: id "12" gives
            // the group key "12" and the child key "12?CHILD", so the two keys never clash.
            parentKey = id;
            // The group node is sent before its children, so the parent exists by the time a child
            // names it.
            sink({QString(), parentKey, text.isEmpty() ? QStringLiteral("n/a") : text, QStringLiteral("OS")});
            lastCategory = category;
        }
        const bool problem = cellString(Cell::ProblemOne, rows, problemField) == QLatin1String("Yes");
        sink({parentKey, id + QStringLiteral("?CHILD"), cellString(Cell::Text, rows, nameField),
              problem ? QStringLiteral("Pr_Yes") : QStringLiteral("Pr_No")});
    }
}

std::optional<std::array<QString, 7>> readDeviceDetails(DatabaseConnection& db, const QString& nodeKey, int confId)
{
    // Only child keys lead to details; group keys give nullopt.
    if (!nodeKey.contains(QLatin1String("?CHILD")))
        return std::nullopt;
    QString id = nodeKey;
    // Example: "12?CHILD" becomes the id "12".
    id.remove(QStringLiteral("?CHILD"));
    Statement row(db, deviceDetailQuery(confId));
    row.bindAll({id});
    if (!row.step())
        return std::nullopt;
    std::array<QString, 7> texts;
    const int problemField = fieldPosition(deviceColumns.details[0], row);
    // A problem shows its trimmed code in brackets, e.g. "Yes (28)"; no problem shows "No".
    texts[0] = cellString(Cell::ProblemOne, row, problemField) == QLatin1String("Yes")
                   ? QStringLiteral("Yes (") + QString::fromUtf8(row.rawText(problemField)).trimmed() + QLatin1Char(')')
                   : QStringLiteral("No");
    // The other six details are shown as plain text in the order of deviceColumns.details.
    for (size_t i = 1; i < texts.size(); ++i)
        texts[i] = cellString(Cell::Text, row, fieldPosition(deviceColumns.details[i], row));
    return texts;
}

QString caption(const QString& computerName, int confId)
{
    // Example: confId 0 gives "Properties for PC1 (Original Config)"; any other number gives
    // "Current Config".
    return QStringLiteral("Properties for ") + computerName + QStringLiteral(" (") +
           (confId == 0 ? QStringLiteral("Original Config") : QStringLiteral("Current Config")) + QLatin1Char(')');
}

QString dataAgeText(const QString& lastImportText, const QDate& today)
{
    const QString unknown = QStringLiteral("? days old");
    // "n/a" is matched in any case.
    if (lastImportText.compare(QLatin1String("n/a"), Qt::CaseInsensitive) == 0)
        return unknown;
    bool yearOk = false, monthOk = false, dayOk = false;
    // The fields are read at fixed places: year at 0-3, month at 5-6, day at 8-9, whatever the
    // separators. A shorter text leaves a field empty, and the age then reads "? days old".
    const int year = lastImportText.mid(0, 4).toInt(&yearOk);
    const int month = lastImportText.mid(5, 2).toInt(&monthOk);
    const int day = lastImportText.mid(8, 2).toInt(&dayOk);
    const QDate date(year, month, day);
    // A parse failure or an impossible date such as month 13 gives "? days old".
    if (!yearOk || !monthOk || !dayOk || !date.isValid())
        return unknown;
    const qint64 age = date.daysTo(today);
    // A non-negative age gets a leading blank and a negative one none: 3 gives " 3 days old", -2
    // gives "-2 days old".
    return (age >= 0 ? QStringLiteral(" ") + QString::number(age) : QString::number(age)) + QStringLiteral(" days old");
}

} // namespace PropertySheetData
