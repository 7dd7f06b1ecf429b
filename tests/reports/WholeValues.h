/*
 * Builds long values for a report fixture's columns, writes them into every row, then lists what a
 * report displays and checks that each one appears unbroken in the text its PDF draws. longValues
 * gives the table, column and value of each entry, and writeLongValues turns each entry into one
 * UPDATE. shownValues walks the rows a report prints and then recurses into its subreports,
 * keeping only subreport rows whose link keys match the main report's rows. valuesNotWhole
 * compares each shown value, passed through squeezed, against the drawn text.
 */
#pragma once

#include "PdfText.h"
#include "ReportFixture.h"
#include "ReportLayout.h"
#include "ReportObject.h"

#include <QString>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

// Values as long as their columns hold, written over every row of a report fixture, and what a report
// shows of its rows: the reports must show every value whole.
struct LongValue
{
    QString table, column;
    // Either a QString or a number, bound as the single parameter of the UPDATE, so it is never
    // spliced into the SQL text.
    QVariant value;
};

// `words` repeated up to `size` characters.
inline QString filled(const QString& words, int size)
{
    QString text;
    while (text.size() < size)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + words;
    // The cut can end on a separator space, which trimmed drops, so the result can be one
    // character shorter than size: filled("administrator", 20) builds 27 characters and keeps
    // "administrator admini"; a size of 0 gives an empty string.
    return text.left(size).trimmed();
}

// Each call builds the list anew, and a table appears once per column it updates.
inline std::vector<LongValue> longValues()
{
    return {
        {"Net", "Logon User Name", filled("administrator", 20)},
        {"Net", "MAC Address", "00A0C9A39D55FFE"},
        {"PC", "CPU API Name", filled("Intel Pentium III Xeon", 50)},
        {"PC", "CPU REG Vendor", filled("GenuineIntel", 50)},
        {"PC", "CPU DLL Description", filled("Intel Pentium III processor with MMX", 100)},
        {"PC", "CPU DLL Speed", filled("900 MHz", 50)},
        {"PC", "RAM", 2147483647.0},
        {"PC", "RAM Free", 2147483647.0},
        {"PC", "PAGE", 2147483647.0},
        {"PC", "VIRTUAL", 2097024.0},
        {"PC", "Screen Res", filled("1600x1200", 50)},
        {"PC", "Screen Mode", filled("32 bit true colour", 50)},
        {"Input", "Keyboard Name", filled("Microsoft Natural Ergonomic Keyboard", 50)},
        {"Input", "Mouse Name", filled("Logitech Cordless Optical Mouse", 50)},
        {"Input", "Function Keys", 12},
        {"Input", "Mouse Buttons", 5},
        {"OS", "OS Name API", filled("Windows NT Workstation", 50)},
        {"OS", "OS Name Reg", filled("Microsoft Windows NT Workstation", 50)},
        {"OS", "OS Build", filled("1381.6a.multiprocessor-free", 50)},
        {"OS", "OS Service Pack", filled("Service Pack 6a", 50)},
        {"OS", "OS Owner", filled("Accounts Department", 50)},
        {"OS", "OS Organization", filled("Brelkorn Demo Limited", 50)},
        {"DrivesData", "Drive Label", filled("ACCOUNTS_ARCHIVE", 50)},
        {"DrivesData", "Drive Mapping", QString(50, 'M')},
        {"DrivesData", "Drive User Logon", filled("administrator", 50)},
        {"PrinterData", "Printer Name", filled("HP LaserJet 5Si Floor 2 Accounts", 50)},
        {"PrinterData", "Printer Driver", filled("HP LaserJet 5Si MX PostScript", 50)},
        {"PrinterData", "Printer Port", filled("\\\\PRINTSRV\\Floor2", 50)},
        {"UninstallData", "Program Name", QString(255, 'P')},
        {"UninstallData", "Uninstall String",
         filled("C:\\Program Files\\Common Files\\Vendor Setup\\uninstall.exe /quiet", 255)},
        {"ODBCData", "Driver Path", filled("C:\\WINNT\\System32\\ODBCJT32.DLL", 255)},
        {"Personal", "HomeAddress", filled("12 Long Street, Apartment 4, Springfield", 255)},
    };
}

inline void writeLongValues(ReportFixture& fixture)
{
    // Table and column are spliced into the SQL, with the column in double quotes because names
    // like "Logon User Name" hold spaces; with no WHERE clause each UPDATE rewrites that column in
    // every row, and an empty table stays empty.
    for (const LongValue& v : longValues())
        fixture.db.execute(QStringLiteral("UPDATE %1 SET \"%2\" = ?").arg(v.table, v.column), {v.value});
}

// Every value the columns, groups and chart of a report show for its printed rows, and those of its
// subreports for the rows that follow a printed row: whose link value has a key (by the main report's
// column's order) among `links`.
inline QStringList shownValues(const ReportObject& report, const std::set<std::string>* links = nullptr,
                               const ColumnOrder* linkOrder = nullptr, const QString& linkField = {})
{
    const ReportDefinition& definition = report.definition();
    const ReportRows& rows = report.rows();
    QStringList values;
    std::string key;
    // For each row the report would print, one entry per column is added, then the group value and
    // then the chart value.
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        // Rows the record filter rejects are not printed, so their values are not expected in the
        // PDF.
        if (report.recordFilter() && !report.recordFilter()(ReportRecord(report, row)))
            continue;
        // This is set only in a subreport's pass: a row counts only if its link value is non-null
        // and the key built by the main report's column order is among the keys gathered there; if
        // the link column is missing, every row is skipped.
        if (links) {
            const int link = report.columnOf(linkField);
            if (link < 0 || rows.isNull(row, link))
                continue;
            linkOrder->key(rows.value(row, link), key);
            if (!links->count(key))
                continue;
        }
        for (const ReportColumn& column : report.columns()) {
            const int c = report.columnOf(column.field);
            // A field the rows lack (c < 0) is formatted as null, just like a null cell.
            values << ReportLayout::formatted(report.text(row, c), c < 0 || rows.isNull(row, c), column.format);
        }
        if (!definition.groupField.isEmpty())
            values << ReportLayout::formatted(report.text(row, definition.groupField), false, definition.groupFormat);
        if (!definition.chartField.isEmpty())
            values << report.text(row, definition.chartField);
    }
    // For each subreport, the keys of every non-null link value among all main rows are gathered,
    // with no record filter applied, and passed down with the same order so that both sides build
    // keys alike.
    for (const ReportSubreport& sub : definition.subreports) {
        const int link = report.columnOf(sub.linkField);
        const ColumnOrder& order = rows.order(link);
        std::set<std::string> printed;
        // When the link field is missing, no key is gathered, so the subreport's own rows add
        // nothing, though its own subreports are still walked.
        for (qsizetype row = 0; link >= 0 && row < rows.rowCount(); ++row) {
            if (!rows.isNull(row, link)) {
                order.key(rows.value(row, link), key);
                printed.insert(key);
            }
        }
        values << shownValues(*report.findSubreport(sub.name), &printed, &order, sub.linkField);
    }
    // Empty texts leave nothing to find in the PDF, so they are dropped; each remaining text is
    // kept once, at its first place.
    values.removeAll(QString());
    values.removeDuplicates();
    return values;
}

// The values a report shows that its PDF does not show whole.
inline QStringList valuesNotWhole(const ReportObject& report, const QString& pdf)
{
    // A value counts as whole only if its squeezed form occurs as one run in the drawn text; an
    // empty result means every shown value was found.
    const QString drawn = pdfDrawnText(pdf);
    QStringList cut;
    for (const QString& value : shownValues(report))
        if (!drawn.contains(squeezed(value)))
            cut << value;
    return cut;
}
