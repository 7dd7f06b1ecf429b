#pragma once

#include "ViewSpecs.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class DatabaseConnection;

// The queries and value rules of the computer property sheet (frmProperties) and the database
// properties window (frmSystemProp), without widgets. Every reader throws AppError; what it handed
// to its sink before an error stays shown.
namespace PropertySheetData {

inline const QString notInstalled = QStringLiteral("-- Not Installed --");

// A value label of a label tab: its caption, the column it shows and how.
struct Label
{
    const char* caption;
    const char* column;
    Cell rule = Cell::Text;
};

// The label tabs: the table's first row fills the labels (Net and Personal without a configuration).
struct LabelTab
{
    const char* table;
    bool byConfiguration;
    bool yesNoByType; // a yes/no column shows "" for Null and "Yes"/"No", whatever its rule says
    std::vector<Label> labels;
};
const LabelTab& netTab();      // txtPers 0-10
const LabelTab& personalTab(); // txtPers 11-21
const LabelTab& cpuTab();      // txtCpu 0-23
const LabelTab& ioTab();       // txtIO 0-7
const LabelTab& osTab();       // txtOS 0-15
// Captions of txtOffice 0-5.
const std::vector<const char*>& officeCaptions();

// The list tabs: headers (text, width in twips) and the columns of each row, in order.
struct ListTab
{
    const char* table;
    const char* orderBy = ""; // "" or " ORDER BY ..."
    const char* image;
    std::vector<ColumnSpec> columns;
};
const ListTab& drivesTab();
const ListTab& odbcTab();
const ListTab& printerTab();
const ListTab& uninstallTab();

using LabelSink = std::function<void(int index, const QString& text)>;
using RowSink = std::function<void(const QStringList& texts)>;

// The query of a tab's table for one computer (the one parameter) and configuration.
QString tabQuery(const char* table, bool byConfiguration, int confId, const char* orderBy = "");

// Hands label i its text from the first row; nothing when there is no row.
void readLabels(DatabaseConnection& db, const LabelTab& tab, const QString& computerName, int confId,
                const LabelSink& sink);
// txtOffice 0-4 from MSOffice, then 5 from the Office program listed in either configuration.
// Indices without a value are not handed on (they keep "-- Not Installed --").
void readOffice(DatabaseConnection& db, const QString& computerName, int confId, const LabelSink& sink);
void readListRows(DatabaseConnection& db, const ListTab& tab, const QString& computerName, int confId,
                  const RowSink& sink);

// A node of the device tree: a category (parentKey empty) or a device under it.
struct DeviceNode
{
    QString parentKey;
    QString key;
    QString text;
    QString image; // "OS" for a category, "Pr_Yes" / "Pr_No" for a device
};
// The DeviceData columns that the device tree and the device's detail boxes read.
struct DeviceColumns
{
    const char* id;
    const char* category;
    const char* name;
    // txtDevice 0-6: the problem code, then the driver date and the resources
    std::array<const char*, 7> details;
};
inline constexpr DeviceColumns deviceColumns{
    .id = "Device Auto ID",
    .category = "Device Catagory",
    .name = "Device Name",
    .details = {"Device Problem", "Device Driver Date", "Device IO", "Device IRQ", "Device DMA", "Device Memory",
                "Device Extra Info"},
};
// The devices of one computer (the parameter) and configuration, by category and name.
QString deviceTreeQuery(int confId);
// The device of one id (the parameter) in a configuration.
QString deviceDetailQuery(int confId);
// The device tree in the order of category, then device name. A category node carries the key of
// its first device; a device node the device id followed by "?CHILD".
void readDeviceTree(DatabaseConnection& db, const QString& computerName, int confId,
                    const std::function<void(const DeviceNode&)>& sink);
// The seven detail texts of the device behind a device node's key; nothing for a category node's
// key or a device not in that configuration.
std::optional<std::array<QString, 7>> readDeviceDetails(DatabaseConnection& db, const QString& nodeKey, int confId);

// "Properties for <name> (Original Config)" or "(Current Config)" for any other configuration.
QString caption(const QString& computerName, int confId);

// "Copy of data is :": " 2 days old", "-3 days old"; "? days old" for "n/a" (any letter case) or a
// text that forms no date.
QString dataAgeText(const QString& lastImportText, const QDate& today);

} // namespace PropertySheetData
