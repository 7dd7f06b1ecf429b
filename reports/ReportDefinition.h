#pragma once

#include <QString>
#include <Qt>
#include <memory>
#include <vector>

// A field of a definition's data table.
struct ReportField
{
    enum class Type { Text, Number, YesNo };
    QString name;
    Type type = Type::Text;
    int size = 0; // characters of a text field
};

// How a cell shows its value.
enum class CellFormat {
    Text,
    Date8,       // "yyyymmdd" through the "0000-00-00" mask
    MegabytesKb, // a size in kilobytes as whole megabytes
    MegabytesB,  // a size in bytes as whole megabytes
    YesNo,       // "Yes" / "No"
};

// A column of the detail lines: a field of the definition, or a further column of the query by name.
struct ReportColumn
{
    QString field;
    QString header;
    double width = 1; // relative to the other columns
    CellFormat format = CellFormat::Text;
    Qt::Alignment align = Qt::AlignLeft;
};

struct ReportDefinition;

// A nested table in the detail band whose rows are those with the main row's value of `linkField`.
struct ReportSubreport
{
    QString name;
    std::shared_ptr<const ReportDefinition> definition;
    QString linkField;
};

// A report layout with its data table (name and field list). Rows come from a query that the caller runs.
struct ReportDefinition
{
    QString name;  // CRPUninstall ...
    QString table; // the data table's name
    std::vector<ReportField> fields;

    QString title;
    // Printed under the title on every page, and beside the page number; empty: nothing.
    QString pageHeader;
    QString pageFooter;
    // Without columns (and without a chart) every column of the query is shown.
    std::vector<ReportColumn> columns;
    // Fields the printed rows are sorted by, ascending (numbers as numbers), before grouping.
    std::vector<QString> sortFields;
    // Groups the rows by this field (with headers, counts and group-tree entries); empty: no groups.
    QString groupField;
    CellFormat groupFormat = CellFormat::Text;
    bool landscape = false;
    // A pie chart of the number of rows per value of this field, with a legend; empty: no chart.
    QString chartField;
    // Whether the detail lines are listed after the chart.
    bool chartOnly = false;
    std::vector<ReportSubreport> subreports;
};

// Short builders for the tables of report definitions.
namespace ReportTables {
inline ReportField text(const char* name, int size)
{
    return {QString::fromLatin1(name), ReportField::Type::Text, size};
}
inline ReportField number(const char* name)
{
    return {QString::fromLatin1(name), ReportField::Type::Number, 0};
}
inline ReportField yesNo(const char* name)
{
    return {QString::fromLatin1(name), ReportField::Type::YesNo, 0};
}
inline ReportColumn col(const char* field, const char* header, double width, CellFormat format = CellFormat::Text,
                        Qt::Alignment align = Qt::AlignLeft)
{
    return {QString::fromLatin1(field), QString::fromLatin1(header), width, format, align};
}
} // namespace ReportTables
