/*
 * Turns a loaded information file into rows for the database. ImportLayout reads each table's
 * columns once and records where every written column's value comes from: the computer name, the
 * configuration id or a numbered field of a record. ParsedFile uses that layout to split the
 * file's records and numbered entries into fields and append them to one RowValues per table.
 * Device entries get their own pass, which also fills the display, network and board rows.
 * RowValues::addField converts a field by its column's kind, and runOn binds a stretch of stored
 * values to a statement and runs it.
 */
#include "ImportRows.h"

#include "AppError.h"
#include "DeviceDate.h"
#include "DeviceEntry.h"
#include "Guid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sqlite3.h>

// A date from the numbers at characters 1-4, 5-6 and 7-8, months and days carrying over.
QDate dateWithCarry(QStringView text)
{
    // Four characters can hold "1e99": such a year is no date, and casting it would be undefined.
    const double yearNumber = text::leadingNumber(text.mid(0, 4));
    // Written as a negated test so that a NaN fails it too, since every comparison with NaN is
    // false.
    if (!(std::fabs(yearNumber) <= 9999))
        return {};
    const int year = int(yearNumber);
    const int month = int(text::leadingNumber(text.mid(4, 2)));
    const int day = int(text::leadingNumber(text.mid(6, 2)));
    // Months and days carry over: month 13, day 1 of year 5 gives January 1 of year 6, and day 0
    // gives the last day of the month before. Year 0 gives an invalid date, which addField stores
    // as null.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

namespace {

bool isWrittenByPosition(const ColumnInfo& column)
{
    const QString upper = column.name.toUpper();
    // The same test decides both a column's place in the table's names and its source, so the two
    // stay in step.
    return upper == u"COMPUTERNAME" || upper == u"CONFID" || column.kind != FieldKind::Other;
}

void splitFields(QByteArrayView record, qsizetype limit, std::vector<QByteArrayView>& fields)
{
    fields.clear();
    // The views point into `record`, so they are valid only as long as its bytes.
    forEachField(record, limit,
                 [&](qsizetype start, qsizetype length) { fields.push_back(record.sliced(start, length)); });
}

QByteArrayView fieldAt(const std::vector<QByteArrayView>& fields, size_t index)
{
    // A record with fewer fields than the layout reads gives empty views for the missing ones, and
    // addField converts them like any empty field.
    return index < fields.size() ? fields[index] : QByteArrayView();
}

// Whether a value of the file, upper-cased, is `upper` (upper-case ASCII). No other character of the
// code page upper-cases to an ASCII letter.
bool equalsUpper(QByteArrayView value, QByteArrayView upper)
{
    if (value.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != upper[i])
            return false;
    }
    return true;
}

// The 16-bit count a field of the file begins with, capped to the 16-bit range.
int leadingCount(QByteArrayView field)
{
    return text::leadingInt16Capped(text::fromCp1252(field));
}

// A key name of a numbered entry, such as "INFO12", "PR3" or "Client30", built without allocating.
class KeyName
{
public:
    QByteArrayView operator()(QByteArrayView prefix, int number, QByteArrayView suffix = {})
    {
        char* out = std::copy(prefix.begin(), prefix.end(), m_text);
        // The end handed to to_chars leaves room for the suffix after the number: ("Client", 3,
        // "0") gives "Client30".
        out = std::to_chars(out, m_text + sizeof(m_text) - suffix.size(), number).ptr;
        out = std::copy(suffix.begin(), suffix.end(), out);
        return QByteArrayView(m_text, out - m_text);
    }

private:
    // The returned view points into this buffer, so it is valid only until the next call on the
    // same KeyName.
    char m_text[32];
};

// One row from a record by its columns' sources.
void addRecordRow(RowValues& row, const std::vector<ImportLayout::ColumnSource>& sources,
                  const std::vector<QByteArrayView>& fields, QByteArrayView computerUtf8, Configuration configuration)
{
    // The row gets one value per source, in the layout's order, which is also the order of the
    // table's names, so the values line up with the names.
    for (const ImportLayout::ColumnSource& source : sources) {
        switch (source.kind) {
        case ImportLayout::ColumnSource::Computer:
            row.addUtf8(computerUtf8);
            break;
        case ImportLayout::ColumnSource::Configuration:
            row.addInteger(storedId(configuration));
            break;
        case ImportLayout::ColumnSource::Field:
            row.addField(fieldAt(fields, size_t(source.field)), source.column);
            break;
        }
    }
}

// Record INFO0 of a section of the loaded file; empty when it is missing.
QByteArrayView recordOf(const cINIReader& reader, QByteArrayView section)
{
    return reader.value(section, "INFO0").value_or(QByteArrayView());
}

// The rows of the entries of section DEVICEDATA: one DeviceData row each, and the detail rows of
// display adapters, network adapters and the system board.
void parseDevices(const cINIReader& reader, int count, QByteArrayView computerUtf8, Configuration configuration,
                  RowValues& devices, RowValues& displays, RowValues& boards, RowValues& networks)
{
    // All four row sets are cleared first, so the pass appends only this file's devices.
    for (RowValues* rows : {&devices, &displays, &boards, &networks})
        rows->clear();
    KeyName keyName;
    std::array<char, 8> date{};
    DeviceEntry device;
    for (int k = 0; k < count; ++k) {
        // Missing or empty entries are passed over, so a gap in the numbering costs only the
        // lookup.
        const QByteArrayView entry = reader.value("DEVICEDATA", keyName("INFO", k)).value_or(QByteArrayView());
        if (entry.isEmpty())
            continue;
        device.index(entry);
        // The 36-character key goes first into the DeviceData row and into each detail row of the
        // same device, tying them together.
        const std::array<char, 36> key = guid::newGuidText();
        const QByteArrayView keyText(key.data(), qsizetype(key.size()));
        const QByteArrayView category = device.value("Cat", '|');
        const QByteArrayView name = device.value("DevName", '|');
        devices.addUtf8(keyText);
        devices.addUtf8(computerUtf8);
        devices.addInteger(storedId(configuration));
        devices.addText(category);
        devices.addText(device.value("Prob", '|'));
        devices.addText(name);
        // addUtf8 keeps the bytes in the row's own text, so `date` can be used again for the board
        // date.
        devices.addUtf8(deviceDate(device.value("DvrDate", '|'), date));
        for (const char* column : {"IO", "IRQ", "DMA", "MEM"})
            devices.addText(device.value(column, '|'));
        // Every DeviceData row gets exactly one more value, so all have the same width: AttTo for
        // modems, at most 50 bytes of the description for event log entries, else null.
        if (equalsUpper(category, "MODEM")) {
            devices.addText(device.value("AttTo", '|'));
        } else if (equalsUpper(category, "NT EVENTLOG")) {
            const QByteArrayView description = device.value("Description", '|');
            devices.addText(description.first(std::min<qsizetype>(description.size(), 50)));
        } else {
            devices.addNull();
        }

        if (equalsUpper(category, "DISPLAY ADAPTERS")) {
            displays.addUtf8(keyText);
            displays.addText(device.value("VidMem", ';'));
            displays.addText(device.value("DACType", ';'));
        } else if (equalsUpper(category, "NETWORK ADAPTERS")) {
            const QByteArrayView bindings = device.value("PCount", ';');
            // A network adapter without a PCount value adds no network rows.
            if (bindings.isEmpty())
                continue;
            const int last = leadingCount(bindings);
            // Only the bindings the entry names can add a row: a damaged count costs nothing.
            for (const int i : device.bindings()) {
                // bindings() is ascending, so the first binding past the count ends the loop: with
                // a count of 2 and bindings 0, 1, 2 and 7, only 0 to 2 are read.
                if (i > last)
                    break;
                // Each keyName call overwrites the view before it, and value() is done with each
                // view before the next call.
                const QByteArrayView protocol = device.value(keyName("PR", i), ';');
                if (protocol.isEmpty())
                    continue;
                networks.addUtf8(keyText);
                networks.addInteger(i);
                networks.addText(protocol);
                for (const char* prefix : {"IP", "Mk", "Gw", "WS1", "WS2"})
                    networks.addText(device.value(keyName(prefix, i), ';'));
                // For binding 3 these read Client30 and Client31.
                networks.addText(device.value(keyName("Client", i, "0"), ';'));
                networks.addText(device.value(keyName("Client", i, "1"), ';'));
            }
        } else if (equalsUpper(category, "SYSTEM DEVICES") && equalsUpper(name, "SYSTEM BOARD")) {
            // Only an entry in category SYSTEM DEVICES that is also named SYSTEM BOARD adds a
            // board row.
            boards.addUtf8(keyText);
            boards.addText(device.value("BName", ';'));
            boards.addUtf8(deviceDate(device.value("BDate", ';'), date));
            for (const char* column : {"BVer", "BUSType", "CPU", "MachType", "Model"})
                boards.addText(device.value(column, ';'));
        }
    }
}

// Calls `visit` on each table's rows of a parsed file.
template <typename File, typename Visit> void forEachRows(File& file, Visit visit)
{
    // The pointer type follows File, so this serves the const file that memory() and rowBytes()
    // pass as well as the one release() clears.
    for (auto* rows : {&file.net, &file.devices, &file.displays, &file.boards, &file.networks, &file.personal})
        visit(*rows);
    for (auto& rows : file.records)
        visit(rows);
    for (auto& rows : file.lists)
        visit(rows);
}

} // namespace

void RowValues::addField(QByteArrayView field, const ColumnInfo& column)
{
    switch (column.kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Number:
    case FieldKind::Decimal: {
        const double number = text::leadingNumber(text::fromCp1252(field));
        // Whole numbers smaller than 9e15 in size are stored as integers, since qint64 holds them
        // exactly. Fractions stay real, and so do NaN and infinity: NaN fails the equality and
        // infinity fails the size test.
        if (number == std::trunc(number) && std::fabs(number) < 9e15)
            addInteger(qint64(number));
        else
            addReal(number);
        return;
    }
    case FieldKind::YesNo:
        // Any nonzero leading number counts as yes, so fields reading 2 or -1 both give 1.
        addInteger(text::leadingNumber(text::fromCp1252(field)) != 0.0 ? 1 : 0);
        return;
    case FieldKind::Date: {
        // A date that cannot be built becomes null instead of failing the row.
        const QDate date = dateWithCarry(text::fromCp1252(field));
        if (date.isValid())
            addUtf8(date.toString(Qt::ISODate).toUtf8());
        else
            addNull();
        return;
    }
    case FieldKind::Text:
        // One byte of the code page is one character.
        addText(column.definedSize > 0 ? field.first(std::min<qsizetype>(field.size(), column.definedSize)) : field);
        return;
    // Kind Other, and any kind not listed above, stores null.
    default:
        addNull();
    }
}

void RowValues::runOn(Statement& statement, size_t first, size_t count) const
{
    // The stretch starts at value `first`, and statement parameters count from 1, so value first +
    // i binds parameter i + 1.
    for (size_t i = 0; i < count; ++i) {
        const Value& value = m_values[first + i];
        const int index = int(i) + 1;
        switch (value.type) {
        case Value::Null:
            statement.bindNull(index);
            break;
        case Value::Integer:
            statement.bindInteger(index, value.integer);
            break;
        case Value::Real:
            statement.bindReal(index, value.real);
            break;
        case Value::Text:
            // For a text value, `integer` holds its offset into the shared text buffer and `size`
            // holds its length.
            statement.bindText(index, QByteArrayView(m_text.data() + value.integer, value.size));
            break;
        }
    }
    statement.runBound();
}

ImportLayout::ImportLayout(DatabaseConnection& db)
{
    // fieldCount is one more than the highest field any source reads, so splitting can stop there.
    // Fields of passed-over columns before that still count.
    auto fieldCountOf = [](const std::vector<ColumnSource>& sources) {
        qsizetype count = 0;
        for (const ColumnSource& source : sources) {
            if (source.kind == ColumnSource::Field)
                count = std::max<qsizetype>(count, source.field + 1);
        }
        return count;
    };

    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        Table& rowTable = rowTables[i];
        const std::vector<ColumnInfo>& columns = db.tableColumns(QString::fromLatin1(kRecordSections[i].section));
        // The record's fields fill the columns other than the computer name and the configuration,
        // in order; a field whose column has a kind that is not written is passed over.
        int field = 0;
        for (const ColumnInfo& column : columns) {
            const QString upper = column.name.toUpper();
            if (upper == u"COMPUTERNAME") {
                rowTable.sources.push_back(ColumnSource{ColumnSource::Computer, 0, column});
            } else if (upper == u"CONFID") {
                rowTable.sources.push_back(ColumnSource{ColumnSource::Configuration, 0, column});
            } else {
                // Example: with columns ComputerName, ConfID, A of kind Other, then B, A is passed
                // over but still takes field 0, so B reads field 1.
                if (column.kind != FieldKind::Other)
                    rowTable.sources.push_back(ColumnSource{ColumnSource::Field, field, column});
                ++field;
            }
            if (isWrittenByPosition(column))
                rowTable.names << Database::quoteIdentifier(column.name);
        }
        rowTable.fieldCount = fieldCountOf(rowTable.sources);
    }

    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const QString table = QString::fromLatin1(kListSections[i].table);
        Table& listTable = listTables[i];
        const std::vector<ColumnInfo>& columns = db.tableColumns(table);
        // With fewer than two columns there would be no room for the computer name and the
        // configuration, so the layout fails with an AppError.
        if (columns.size() < 2)
            throw AppError(SQLITE_ERROR,
                           QStringLiteral("Table %1 has fewer columns than the inventory needs.").arg(table));
        // Columns 0 and 1 hold the computer name and the configuration; field k fills column k + 2.
        listTable.sources = {ColumnSource{ColumnSource::Computer, 0, columns[0]},
                             ColumnSource{ColumnSource::Configuration, 0, columns[1]}};
        listTable.names << Database::quoteIdentifier(columns[0].name) << Database::quoteIdentifier(columns[1].name);
        for (int position = 2; position < int(columns.size()); ++position) {
            // A list column of kind Other is left out of both names and sources, but the fields
            // after it still follow their column positions.
            if (!isWrittenByPosition(columns[position]))
                continue;
            listTable.names << Database::quoteIdentifier(columns[position].name);
            listTable.sources.push_back(ColumnSource{ColumnSource::Field, position - 2, columns[position]});
        }
        listTable.fieldCount = fieldCountOf(listTable.sources);
    }

    // Net: columns 0 to 4 from the record (the computer name as written, never cut: it keys every
    // row of the computer), then the stamp of the configuration imported.
    const auto& columns = db.tableColumns(QStringLiteral("Net"));
    if (columns.size() < 5)
        throw AppError(SQLITE_ERROR, QStringLiteral("Table Net has fewer columns than the inventory needs."));
    net.sources.push_back(ColumnSource{ColumnSource::Computer, 0, columns[0]});
    // Column 0 takes the computer name in place of field 0, and fields 1 to 4 fill columns 1 to 4,
    // so five fields are split.
    for (int position = 1; position < 5; ++position)
        net.sources.push_back(ColumnSource{ColumnSource::Field, position, columns[position]});
    for (int position = 0; position < 5; ++position)
        net.names << Database::quoteIdentifier(columns[position].name);
    net.fieldCount = 5;
}

void ParsedFile::takeFileTime()
{
    status = reader.status();
    // A file that failed to load counts as resting at 0.
    restsAt = reader.loadError().isEmpty() ? files::restsAt(status) : 0;
    stillBeingWritten = false;
    const std::time_t seconds = std::time_t(reader.modified());
    ::localtime_r(&seconds, &modified);
    // wallClock is local wall-clock seconds: the epoch seconds plus the zone's offset, so in a
    // zone one hour east of UTC it is 3600 ahead.
    wallClock = qint64(seconds) + modified.tm_gmtoff;
}

void ParsedFile::takeComputerName()
{
    const QByteArrayView record = recordOf(reader, "NET");
    const qsizetype bar = record.indexOf('|');
    // A NET record without a "|" gives an empty name.
    const QByteArrayView name = bar < 0 ? QByteArrayView() : record.first(bar);
    // A byte of 0x80 or more needs the code-page conversion, and its UTF-8 then differs from the
    // file's bytes.
    if (std::any_of(name.begin(), name.end(), [](char c) { return uchar(c) >= 0x80; })) {
        computer = text::fromCp1252(name);
        computerUtf8 = computer.toUtf8();
        return;
    }
    // An ASCII name, as most are, is the same in all three: written into the room of the file before.
    computer.resize(name.size());
    QChar* out = computer.data();
    for (const char c : name)
        *out++ = QChar(char16_t(c));
    computerUtf8.resize(name.size());
    std::copy(name.begin(), name.end(), computerUtf8.data());
}

void ParsedFile::makeConfigurationRows(const ImportLayout& layout, Configuration configuration)
{
    const QByteArrayView computer = computerUtf8;
    std::vector<QByteArrayView> fields;
    // NET is split into five fields, the count the Net layout set.
    splitFields(recordOf(reader, "NET"), layout.net.fieldCount, fields);
    net.clear();
    addRecordRow(net, layout.net.sources, fields, computer, configuration);
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const ImportLayout::Table& table = layout.rowTables[i];
        splitFields(recordOf(reader, kRecordSections[i].section), table.fieldCount, fields);
        records[i].clear();
        addRecordRow(records[i], table.sources, fields, computer, configuration);
    }
    KeyName keyName;
    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const ListSection& section = kListSections[i];
        // The first five fields of the count record are enough: DRIVES adds the counts in fields
        // 1, 2 and 4, and every other list reads field 0.
        splitFields(recordOf(reader, section.countSection), 5, fields);
        const bool drives = qstrcmp(section.countSection, "DRIVES") == 0;
        // Counts come from outside: each and their sum are capped to 16 bits rather than stopping the run.
        int count = drives ? leadingCount(fieldAt(fields, 1)) + leadingCount(fieldAt(fields, 2)) +
                                 leadingCount(fieldAt(fields, 4))
                           : leadingCount(fieldAt(fields, 0));
        // Example: three DRIVES counts of 32767 sum to 98301, which is brought back to 32767.
        count = std::min(count, 32767);
        const ImportLayout::Table& table = layout.listTables[i];
        RowValues& rows = lists[i];
        rows.clear();
        // A negative count reads no entries.
        for (int k = 0; k < count; ++k) {
            const QByteArrayView entry = reader.value(section.table, keyName("INFO", k)).value_or(QByteArrayView());
            if (entry.isEmpty())
                continue;
            splitFields(entry, table.fieldCount, fields);
            addRecordRow(rows, table.sources, fields, computer, configuration);
        }
    }
    splitFields(recordOf(reader, "DEVICE"), 1, fields);
    // DEVICE's first field is the number of DEVICEDATA entries to read.
    parseDevices(reader, leadingCount(fieldAt(fields, 0)), computer, configuration, devices, displays, boards,
                 networks);
    reader.CloseINI();
    // rowsReady is set only after every table's rows are built and the reader is closed.
    rowsReady = true;
}

void ParsedFile::makePersonalRows()
{
    RowValues& row = personal;
    row.clear();
    row.addUtf8(computerUtf8);
    KeyName keyName;
    // Eleven answers, TXTINPUT0 to TXTINPUT10; a missing key stores "N/A".
    for (int k = 0; k <= 10; ++k)
        row.addText(reader.value("DETAIL", keyName("TXTINPUT", k)).value_or("N/A"));
    reader.CloseINI();
    rowsReady = true;
}

void ParsedFile::release(size_t keptRoom)
{
    reader.CloseINI();
    rowsReady = false;
    unchangedAsKnown = false;
    keptText = QByteArray();
    keptDigest = QByteArray();
    // A file whose measured memory fits within keptRoom keeps its row buffers for the next file; a
    // larger one gives them back.
    if (memory() <= keptRoom)
        forEachRows(*this, [](RowValues& rows) { rows.clear(); });
    else
        forEachRows(*this, [](RowValues& rows) { rows.release(); });
}

size_t ParsedFile::memory() const
{
    // Counts the loaded text, the kept compressed text and its digest, and every row set's room.
    size_t bytes = size_t(reader.size()) + size_t(keptText.size()) + size_t(keptDigest.size());
    forEachRows(*this, [&](const RowValues& rows) { bytes += rows.memory(); });
    return bytes;
}

size_t ParsedFile::rowBytes() const
{
    size_t bytes = 0;
    forEachRows(*this, [&](const RowValues& rows) { bytes += rows.rowBytes(); });
    return bytes;
}
