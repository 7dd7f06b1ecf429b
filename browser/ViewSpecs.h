#pragma once

#include <QString>
#include <vector>

class Statement;

// How one cell shows its field.
enum class Cell {
    Text,               // Null "n/a", else the value as text (numbers in plain digits)
    Date,               // Null "n/a", else the digits through the mask "0000-00-00"
    MegabytesFromKB,    // FormatMegabytes(value, 1); Null "n/a"
    MegabytesFromBytes, // FormatMegabytes(value, 0); Null "n/a"
    Flag,               // Null "n/a", else "Yes" / "No"
    FlagOrEmpty,        // Null "", else "Yes" / "No"
    Wheel,              // "Yes" when true, else "No" (Null too)
    ProblemAll,         // "Yes" unless the code is "00 00 00 00 "; Null "No"
    ProblemOne,         // "Yes" unless the code is "00 00 00 00 " or ""; Null "No"
    LocalRemote,        // "Local" for exactly "L", else "Remote"
    Office,             // Null "n/a", else the text without any "|"
    OfficeNotInstalled, // Null "Not Installed", else the text without any "|"
    Zero,               // Null or a number 0: "n/a"; else as Text
};

enum class ViewKind {
    Rows,      // one list item per record; columns[0] gives the item text
    DescValue, // "Description"/"Value" from the first record; each column is a labelled row
};

enum class KeyForm {
    None,
    OneRow,   // name + "?" + code
    MultiRow, // name + "?MULTI?" + code + "?" + row number
    Device,   // "DEV_" + device id + "_" + name
};

// A column of a row list (header, width in twips), or a row of a Description/Value list (label).
struct ColumnSpec
{
    const char* header;
    int twips = 0;               // 0 for a row of a Description/Value list
    const char* field = nullptr; // the query's column shown; none for the Description/Value headers
    Cell rule = Cell::Text;
};

// One category view: what it queries and how each record becomes a list item.
struct ViewSpec
{
    const char* code; // category code of the tree
    bool allComputers;
    const char* source;         // "SELECT ... FROM ... " up to the WHERE clause
    const char* qualifier = ""; // table qualifying COMPUTERNAME and ConfID in joins ("DeviceData."), or ""
    const char* orderBy = "";   // appended after the conditions, or ""
    ViewKind kind = ViewKind::Rows;
    KeyForm key = KeyForm::None;
    const char* nameField = "COMPUTERNAME";
    const char* idField = nullptr; // the device id of device keys
    const char* image;
    // Get_CPU_All: a yes/no column shows "" for Null and "Yes"/"No" whatever its rule says, and
    // the list's tool tip names the computer of each row added.
    bool cpuAllRules = false;
    std::vector<ColumnSpec> columns;
};

// The category views that follow the common pattern (Get_MSO and Get_Main are written apart).
const std::vector<ViewSpec>& viewSpecs();
const ViewSpec* findViewSpec(const QString& code, bool allComputers);

// The query text of a view: all computers of configuration `confId`, or one computer whose name is
// the statement's one parameter.
QString viewQuery(const ViewSpec& spec, int confId);

// The rows of Get_Main from table Net and from table Personal, and the application rows of Get_MSO,
// each with the query of its one computer (the parameter).
const std::vector<ColumnSpec>& mainNetRows();
QString mainNetQuery();
const std::vector<ColumnSpec>& mainPersonalRows();
QString mainPersonalQuery();
const std::vector<ColumnSpec>& officeRows();
QString officeQuery(int confId);

// The Office program listed for one computer (the parameter) in either configuration.
QString officeProgramQuery();

// Where the query's rows hold each column that `columns` name, in their order. Throws AppError for a
// column the rows lack.
std::vector<int> fieldPositions(const std::vector<ColumnSpec>& columns, const Statement& rows);
int fieldPosition(const char* field, const Statement& rows);

// Description/Value lists have these two headers.
inline constexpr ColumnSpec descriptionHeader{.header = "Description", .twips = 3000};
inline constexpr ColumnSpec valueHeader{.header = "Value", .twips = 3000};
