#include "PropertySheetData.h"

#include "CellText.h"
#include "Database.h"

namespace PropertySheetData {

namespace {

constexpr Cell T = Cell::Text;
constexpr Cell Mb = Cell::MegabytesFromKB;

// The first `count` labels show the columns from `firstColumn` on, as text.
std::vector<Label> textLabels(std::initializer_list<const char*> captions, int firstColumn)
{
    std::vector<Label> labels;
    int column = firstColumn;
    for (const char* text : captions)
        labels.push_back({text, column++, T});
    return labels;
}

Statement openForComputer(DatabaseConnection& db, const QString& sql, const QString& computerName)
{
    Statement statement(db, sql);
    statement.bindAll({computerName});
    return statement;
}

} // namespace

const LabelTab& netTab()
{
    static const LabelTab tab{
        "Net", false, false,
        textLabels({"Computer Name :", "Logon User Name :", "Last Logon Date :", "Last Logon Time :",
                    "Network Card Mac Address :", "Origanal Config Date :", "Origanal Config Time :",
                    "Current Info File Date :", "Current Info File Time :", "Personal Info File Date :",
                    "Personal Info File Time :"},
                   0)};
    return tab;
}

const LabelTab& personalTab()
{
    static const LabelTab tab{"Personal", false, false,
                              textLabels({"Name :", "Surname :", "ID Number :", "Employee Number :", "Home Telephone :",
                                          "Home Address :", "Work Building Name :", "Work Floor :", "Office Number :",
                                          "Work Telephone :", "Computer Asset Number :"},
                                         1)};
    return tab;
}

const LabelTab& cpuTab()
{
    static const LabelTab tab{"PC",
                              true,
                              true,
                              {{"Win API CPU Name :", 2, T},
                               {"Number of CPU's :", 3, T},
                               {"Current Active CPU :", 4, T},
                               {"Win Regs CPU Vendor :", 5, T},
                               {"Win Regs CPU Name :", 6, T},
                               {"Win Regs CPU MMX :", 7, T},
                               {"Win Regs CPU Speed (NT) :", 8, T},
                               {"Intel DLL CPU Name :", 9, T},
                               {"Intel DLL CPU Speed :", 10, T},
                               {"Intel DLL CPU FPU :", 11, T},
                               {"Intel DLL CPU MMX :", 12, T},
                               {"Total RAM :", 13, Mb},
                               {"Total Free RAM :", 14, Mb},
                               {"Total Page Memory :", 15, Mb},
                               {"Total Free Page Memory :", 16, Mb},
                               {"Total Virtual Memory :", 17, Mb},
                               {"Total Free Virtual Memory :", 18, Mb},
                               {"Screen Resolution :", 19, T},
                               {"Screen Mode :", 20, T},
                               {"Number of Screens :", 21, T},
                               {"Number of WAV Devices :", 22, T},
                               {"Number of MIDI Devices :", 23, T},
                               {"Number of Joystick Drivers :", 24, T},
                               {"Number of Joystick(s) connected :", 25, T}}};
    return tab;
}

const LabelTab& ioTab()
{
    static const LabelTab tab{
        "Input", true, true,
        textLabels({"Keyboard Description according to OS :", "Keyboard Key Delay Speed :",
                    "Keyboard Key Repeat Speed :", "Number of Function Keys :", "Mouse Description according to OS :",
                    "Number of Mouse Buttons :", "Does the Mouse have a Wheel ?", "Mouse Double-Click Speed :"},
                   2)};
    return tab;
}

const LabelTab& osTab()
{
    static const LabelTab tab{
        "OS", true, true,
        textLabels({"OS Version :", "OS Build :", "OS Booted :", "Debug Version ?", "Slow PC ?",
                    "OS Name from Win API :", "Daylight Time :", "Standard Time :", "OS Name from Regs :",
                    "Registration Number :", "Registration Key :", "Is OS Registered ?", "Registered Owner :",
                    "Registered Company :", "Microsoft Plus Features Installed :", "Service Pack Installed (NT) :"},
                   2)};
    return tab;
}

const std::vector<const char*>& officeCaptions()
{
    static const std::vector<const char*> captions{"Microsoft Access ?",  "Microsoft Excel ?",
                                                   "Microsoft Outlook ?", "Microsoft Power Point ?",
                                                   "Microsoft Word ?",    "Office Verion ?"};
    return captions;
}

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
    if (!row.step())
        return;
    for (size_t i = 0; i < tab.labels.size(); ++i) {
        const Label& label = tab.labels[i];
        const Cell rule = tab.yesNoByType ? ruleByTypeFirst(row, label.column, label.rule) : label.rule;
        sink(int(i), cellString(rule, row, label.column));
    }
}

void readOffice(DatabaseConnection& db, const QString& computerName, int confId, const LabelSink& sink)
{
    {
        Statement row = openForComputer(db, tabQuery("MSOffice", true, confId), computerName);
        if (row.step()) {
            for (int k = 0; k < 5; ++k) {
                // A missing product reads as not installed, like one stored as "|".
                const QString text = cellString(Cell::OfficeNotInstalled, row, k + 2);
                sink(k, row.storage(k + 2) == Statement::Storage::Null || text.isEmpty() ? notInstalled : text);
            }
        }
    }
    Statement program = openForComputer(db, officeProgramQuery(), computerName);
    if (program.step() && program.storage(0) != Statement::Storage::Null)
        sink(5, cellString(Cell::Text, program, 0));
}

void readListRows(DatabaseConnection& db, const ListTab& tab, const QString& computerName, int confId,
                  const RowSink& sink)
{
    Statement rows = openForComputer(db, tabQuery(tab.table, true, confId, tab.orderBy), computerName);
    const std::vector<int> fields = fieldPositions(tab.columns, rows);
    QStringList texts;
    while (rows.step()) {
        texts.clear();
        for (size_t i = 0; i < tab.columns.size(); ++i)
            texts << cellString(tab.columns[i].rule, rows, fields[i]);
        sink(texts);
    }
}

namespace {
enum DeviceColumn { Id = 0, Category = 3, Problem = 4, Name = 5, DriverDate = 6 };
} // namespace

void readDeviceTree(DatabaseConnection& db, const QString& computerName, int confId,
                    const std::function<void(const DeviceNode&)>& sink)
{
    Statement rows = openForComputer(
        db, tabQuery("DeviceData", true, confId, " ORDER BY [Device Catagory], [Device Name]"), computerName);
    std::optional<QVariant> lastCategory; // none before the first row
    QString parentKey;
    while (rows.step()) {
        const QString id = cellString(Cell::Text, rows, Id);
        const QVariant category = rows.storage(Category) == Statement::Storage::Null
                                      ? QVariant()
                                      : QVariant(QString::fromUtf8(rows.rawText(Category)));
        if (!lastCategory || *lastCategory != category || lastCategory->isNull() != category.isNull()) {
            const QString text = category.toString();
            parentKey = id;
            sink({QString(), parentKey, text.isEmpty() ? QStringLiteral("n/a") : text, QStringLiteral("OS")});
            lastCategory = category;
        }
        const bool problem = cellString(Cell::ProblemOne, rows, Problem) == QLatin1String("Yes");
        sink({parentKey, id + QStringLiteral("?CHILD"), cellString(Cell::Text, rows, Name),
              problem ? QStringLiteral("Pr_Yes") : QStringLiteral("Pr_No")});
    }
}

std::optional<std::array<QString, 7>> readDeviceDetails(DatabaseConnection& db, const QString& nodeKey, int confId)
{
    if (!nodeKey.contains(QLatin1String("?CHILD")))
        return std::nullopt;
    QString id = nodeKey;
    id.remove(QStringLiteral("?CHILD"));
    Statement row(db, QStringLiteral("SELECT * FROM DeviceData WHERE [Device Auto ID]=? AND ConfID=") +
                          QString::number(confId));
    row.bindAll({id});
    if (!row.step())
        return std::nullopt;
    std::array<QString, 7> texts;
    texts[0] = cellString(Cell::ProblemOne, row, Problem) == QLatin1String("Yes")
                   ? QStringLiteral("Yes (") + QString::fromUtf8(row.rawText(Problem)).trimmed() + QLatin1Char(')')
                   : QStringLiteral("No");
    for (int i = 1; i < 7; ++i)
        texts[size_t(i)] = cellString(Cell::Text, row, DriverDate + i - 1);
    return texts;
}

QString caption(const QString& computerName, int confId)
{
    return QStringLiteral("Properties for ") + computerName + QStringLiteral(" (") +
           (confId == 0 ? QStringLiteral("Original Config") : QStringLiteral("Current Config")) + QLatin1Char(')');
}

QString dataAgeText(const QString& lastImportText, const QDate& today)
{
    const QString unknown = QStringLiteral("? days old");
    if (lastImportText.compare(QLatin1String("n/a"), Qt::CaseInsensitive) == 0)
        return unknown;
    bool yearOk = false, monthOk = false, dayOk = false;
    const int year = lastImportText.mid(0, 4).toInt(&yearOk);
    const int month = lastImportText.mid(5, 2).toInt(&monthOk);
    const int day = lastImportText.mid(8, 2).toInt(&dayOk);
    const QDate date(year, month, day);
    if (!yearOk || !monthOk || !dayOk || !date.isValid())
        return unknown;
    const qint64 age = date.daysTo(today);
    return (age >= 0 ? QStringLiteral(" ") + QString::number(age) : QString::number(age)) + QStringLiteral(" days old");
}

} // namespace PropertySheetData
