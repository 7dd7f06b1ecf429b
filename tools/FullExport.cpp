/*
 * Writes the inventory of one computer, or of every computer, to a CSV or fixed-width text file in
 * Windows-1252, one section per entry of sections. writeSections turns each entry into a query
 * filtered by computer name and, for most entries, by the shown configuration. It appends the
 * section's title, header and rows to a byte buffer and writes the buffer out once it passes a
 * megabyte. After each section it calls back so run can move the progress bar. run takes the
 * target, asks for the file name and confirms an overwrite. It writes through
 * files::writeAtomically and lists any section whose query failed.
 */
#include "FullExport.h"

#include "AppError.h"
#include "AppPaths.h"
#include "Database.h"
#include "DbSession.h"
#include "FileReplace.h"
#include "ProgressDisplay.h"
#include "Text.h"
#include "ToolContext.h"
#include "Ui.h"

#include <QFileInfo>
#include <cmath>

namespace {

// One export section: its titles in the two forms, the query without its WHERE clause, and which
// filters apply.
struct Section
{
    const char* csvTitle;
    const char* textTitle;
    const char* query;
    bool joined;    // COMPUTERNAME and ConfID are DeviceData's
    bool perConfig; // filtered by the shown configuration
};

// The order here is the order in the file. There are fifteen entries, which the progress mapping
// in run counts on.
const Section sections[] = {
    {"Global Info", "Global Info", "SELECT * FROM Net", false, false},
    {"Personal INFO", "Personal INFO", "SELECT * FROM Personal", false, false},
    {"CPU INFO", "CPU INFO", "SELECT * FROM PC", false, true},
    {"Device INFO", "Device INFO", "SELECT * FROM DeviceData", false, true},
    {"Display INFO", "Display INFO",
     "SELECT DeviceDisplay.* FROM DeviceData INNER JOIN DeviceDisplay ON DeviceData.[Device Auto ID] = "
     "DeviceDisplay.[Device Auto ID]",
     true, true},
    {"Motherboard INFO", "Motherboard INFO",
     "SELECT DeviceMotherBoard.* FROM DeviceData INNER JOIN DeviceMotherBoard ON DeviceData.[Device Auto ID] = "
     "DeviceMotherBoard.[Device Auto ID]",
     true, true},
    {"Network INFO", "Network INFO",
     "SELECT DeviceNetwork.* FROM DeviceData INNER JOIN DeviceNetwork ON DeviceData.[Device Auto ID] = "
     "DeviceNetwork.[Device Auto ID]",
     true, true},
    {"Drives INFO", "Drives INFO", "SELECT * FROM Drives", false, true},
    {"Drives Detailed INFO", "Drives Detailed INFO", "SELECT * FROM DrivesData", false, true},
    {"I/O Devices INFO", "I/O Devices INFO", "SELECT * FROM Input", false, true},
    {"MS Office INFO", "MS Office INFO", "SELECT * FROM MSOffice", false, true},
    {"ODBC Drivers INFO", "ODBC Drivers INFO", "SELECT * FROM ODBCData", false, true},
    {"Operating System INFO", "Opperating System INFO", "SELECT * FROM OS", false, true},
    {"Printers INFO", "Printers INFO", "SELECT * FROM PrinterData", false, true},
    {"Installed Software INFO", "Installed Software INFO", "SELECT * FROM UninstallData", false, true},
};

// One mebibyte: the buffer is written to the device once it reaches this size.
constexpr qsizetype flushSize = 1 << 20;

// A value's text in Windows-1252: Null empty, texts as stored (a time or date text is never
// reinterpreted), whole numbers without ".0", yes/no as True or False.
void appendValue(const Statement& rows, int index, const ColumnInfo& column, QByteArray& out)
{
    // A Null value appends nothing, so its cell is empty.
    switch (rows.storage(index)) {
    case Statement::Storage::Null:
        return;
    case Statement::Storage::Text:
        // A text stored in a YesNo column goes on to the Field path below, so it comes out as True
        // or False.
        if (column.kind != FieldKind::YesNo) {
            const QByteArrayView raw = rows.rawText(index);
            // Bytes below 0x80 are the same in UTF-8 and Windows-1252, so a pure-ASCII text is
            // copied without decoding.
            bool ascii = true;
            for (const char c : raw) {
                if (static_cast<unsigned char>(c) >= 0x80) {
                    ascii = false;
                    break;
                }
            }
            if (ascii)
                out.append(raw);
            else
                out.append(text::toCp1252(QString::fromUtf8(raw)));
            return;
        }
        break;
    default:
        break;
    }
    // Numbers and the other storages are formatted by Field::text and then converted.
    out.append(text::toCp1252(Field{column, rows.value(index)}.text()));
}

bool needsQuotes(QByteArrayView cell)
{
    for (const char c : cell) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// A CSV field: as it is, or in quotes with quotes doubled when it holds a separator, so that the
// file reads back into the same fields.
void appendCsvField(QByteArrayView cell, QByteArray& out)
{
    if (!needsQuotes(cell)) {
        out.append(cell);
        return;
    }
    out.append('"');
    for (const char c : cell) {
        // Each quote is doubled: a"b is written as "a""b".
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

std::vector<ColumnInfo> columnsOf(const Statement& rows)
{
    std::vector<ColumnInfo> columns;
    for (int i = 0; i < rows.columnCount(); ++i)
        columns.push_back(rows.column(i));
    return columns;
}

Statement openQuery(DatabaseConnection& db, const QString& sql, const QVariantList& params)
{
    Statement rows(db, sql);
    rows.bindAll(params);
    return rows;
}

} // namespace

FullExport::FullExport(ToolContext& context) : m_context(context) {}

QByteArray FullExport::spaces(int HowMany)
{
    // Zero or a negative count gives an empty array rather than a negative size.
    return HowMany > 0 ? QByteArray(HowMany, ' ') : QByteArray();
}

void FullExport::ExportQueryCsv(DatabaseConnection& db, const QString& sql, const QVariantList& params, QByteArray& out)
{
    Statement rows = openQuery(db, sql, params);
    const std::vector<ColumnInfo> columns = columnsOf(rows);
    QByteArray header;
    for (const ColumnInfo& column : columns) {
        // Every column name is followed by a comma, the last one included.
        appendCsvField(text::toCp1252(column.name), header);
        header.append(',');
    }
    // A query with no columns writes no header line.
    if (!header.isEmpty())
        out.append(header).append("\r\n");
    QByteArray cell;
    while (rows.step()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            // Written in place; only a value holding a separator is taken back and quoted.
            const qsizetype start = out.size();
            appendValue(rows, int(i), columns[i], out);
            // A value such as 1,5 is first appended bare, then cut out again and written back as
            // "1,5".
            if (needsQuotes(QByteArrayView(out).sliced(start))) {
                cell = out.sliced(start);
                out.truncate(start);
                appendCsvField(cell, out);
            }
            out.append(',');
        }
        // Removes the comma after the last cell of the row.
        out.chop(1);
        out.append("\r\n");
    }
    // A blank line closes each section.
    out.append("\r\n");
}

void FullExport::ExportQueryText(DatabaseConnection& db, const QString& sql, const QVariantList& params,
                                 QByteArray& out)
{
    Statement rows = openQuery(db, sql, params);
    const std::vector<ColumnInfo> columns = columnsOf(rows);
    std::vector<qsizetype> widths;
    QByteArray header;
    for (const ColumnInfo& column : columns) {
        const QByteArray name = text::toCp1252(column.name);
        // A column is as wide as its name or its defined size, whichever is larger.
        const qsizetype width = std::max<qsizetype>(name.size(), column.definedSize);
        widths.push_back(width);
        // For example, name ID with defined size 10 gets width 10 and abs(2 - 10) + 3 = 11 spaces,
        // so the column takes 13 characters.
        header.append(name).append(spaces(int(std::abs(name.size() - width) + 3)));
    }
    if (!header.isEmpty())
        out.append(header).append("\r\n");
    while (rows.step()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const qsizetype start = out.size();
            appendValue(rows, int(i), columns[i], out);
            const qsizetype length = out.size() - start;
            // A 3-character value in a column of width 10 is followed by 7 + 3 = 10 spaces.
            out.append(std::abs(length - widths[i]) + 3, ' ');
        }
        // Removes one of the padding spaces after the last cell.
        out.chop(1);
        out.append("\r\n");
    }
    out.append("\r\n");
}

bool FullExport::writeSections(DatabaseConnection& db, Form form, const ComputerTarget& target, int showConf,
                               QIODevice& out, QStringList& failed, const std::function<void(int)>& afterSection)
{
    // Both All and Rows export every computer with a non-empty name; only One filters by the
    // target's name, bound as the single parameter.
    const bool all = target.scope != ComputerTarget::Scope::One;
    const QVariantList params = all ? QVariantList() : QVariantList{target.name};
    QByteArray buffer;
    buffer.reserve(flushSize + flushSize / 2);
    int number = 0;
    for (const Section& section : sections) {
        ++number;
        const QString prefix = section.joined ? QStringLiteral("DeviceData.") : QString();
        // For one computer and a joined section this gives, for example, "... WHERE
        // DeviceData.COMPUTERNAME = ? AND DeviceData.ConfID=3".
        QString sql = QString::fromLatin1(section.query) + QStringLiteral(" WHERE ") + prefix +
                      (all ? QStringLiteral("COMPUTERNAME <> ''") : QStringLiteral("COMPUTERNAME = ?"));
        if (section.perConfig)
            sql += QStringLiteral(" AND ") + prefix + QStringLiteral("ConfID=") + QString::number(showConf);
        const QByteArray title(form == Form::Csv ? section.csvTitle : section.textTitle);
        // The underline is as long as the title.
        buffer.append(title).append("\r\n").append(QByteArray(title.size(), '-')).append("\r\n");
        try {
            if (form == Form::Csv)
                ExportQueryCsv(db, sql, params, buffer);
            else
                ExportQueryText(db, sql, params, buffer);
        } catch (const AppError& error) {
            // The title and any rows appended before the failure stay in the buffer. The section
            // is listed in failed, and the loop goes on with the next section.
            failed << QString::fromLatin1(title);
            Ui::current().errorBox(error, QStringLiteral("Error#"));
        }
        if (buffer.size() >= flushSize) {
            // A short write returns false, which makes writeAtomically fail and run throw error
            // 75.
            if (out.write(buffer) != buffer.size())
                return false;
            buffer.clear();
        }
        if (afterSection)
            afterSection(number);
    }
    // Writes whatever remains after the last section, which may be the whole file when it is under
    // a megabyte.
    return out.write(buffer) == buffer.size();
}

void FullExport::run(Form form, const ComputerChooser& choose, int showConf)
{
    Ui& ui = Ui::current();
    ProgressDisplay& progress = m_context.progress;
    const bool csv = form == Form::Csv;
    try {
        // The target is taken before any dialog, so a failing chooser ends the command before a
        // file name is asked for.
        const ComputerTarget target = choose();
        progress.setStatusText(QStringLiteral("Enter a export filename name ..."));
        QString fileName = ui.saveFile(
            {csv ? QStringLiteral("Export File (*.csv)|*.csv") : QStringLiteral("Export File (*.txt)|*.txt"),
             QStringLiteral("Please enter export filename"), csv ? QStringLiteral("csv") : QStringLiteral("txt"),
             m_context.owner, paths::programFolder()});
        progress.setStatusText(QString());
        fileName.remove(QChar(0));
        if (fileName.isEmpty())
            return;
        const QFileInfo existing(fileName);
        // The old file stays until the new one is complete.
        if ((existing.exists() || existing.isSymLink()) &&
            ui.msgBox(QStringLiteral("Overwrite '") + fileName + QStringLiteral("' this file?"),
                      Ui::YesNo + Ui::Critical + Ui::DefaultButton2, QStringLiteral("Overwrite?")) != Ui::Yes)
            return;
        progress.setStatusText(QStringLiteral("Export in progress ..."));
        progress.setProgressMaximum(100);
        progress.setProgressValue(0);

        QStringList failed;
        QString error;
        // Busy is cleared again on both the normal path and the error path.
        ui.setBusy(true);
        const bool written = files::writeAtomically(
            fileName,
            [&](QIODevice& out) {
                return writeSections(
                    m_context.session.connection(), form, target, showConf, out, failed, [&progress](int section) {
                        // The bar moves in steps of 6.6: section 5 gives 33, section 14 gives
                        // lround(92.4) = 92, and section 15 gives exactly 100.
                        progress.setProgressValue(section == 15 ? 100 : int(std::lround(6.6 * section)));
                    });
            },
            &error);
        ui.setBusy(false);
        // A failed write throws before any completion message, carrying the error text
        // writeAtomically reported.
        if (!written)
            throw AppError(75, QStringLiteral("Path/File access error: ") + error);

        const QString crlf = QStringLiteral("\r\n");
        if (failed.isEmpty()) {
            progress.setStatusText(QStringLiteral("Export completed ..."));
            ui.msgBox(csv ? QStringLiteral("Export done to ") + fileName : QStringLiteral("Exported Ok!"), Ui::Question,
                      QStringLiteral("Export"));
        } else {
            progress.setStatusText(QStringLiteral("Export completed with errors ..."));
            // The file is still written when a section failed; the message names each incomplete
            // section on its own line.
            ui.msgBox(QStringLiteral("Export written to ") + fileName +
                          QStringLiteral(", but these sections are incomplete:") + crlf + crlf + failed.join(crlf),
                      Ui::Critical, QStringLiteral("Export"));
        }
        // The bar is reset only on this path; after an error it keeps its last value.
        progress.setProgressValue(0);
    } catch (const AppError& error) {
        ui.setBusy(false);
        // An ObjectNotSet error ends the command without a box; every other error is shown.
        if (error.number() != ErrorNumber::ObjectNotSet)
            ui.errorBox(error);
    }
}
