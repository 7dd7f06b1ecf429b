#include "cQelImport.h"

#include "AppError.h"
#include "Clock.h"
#include "DeviceEntry.h"
#include "Files.h"
#include "Guid.h"
#include "InOrderWorkers.h"
#include "Text.h"
#include "Ui.h"
#include "cINIReader.h"

#include <QDir>
#include <QSignalBlocker>
#include <QThread>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <tuple>

namespace {

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

double share(qsizetype done, qsizetype total)
{
    return std::round(double(done) / double(total) * 10000.0) / 10000.0;
}

// A date from the numbers at characters 1-4, 5-6 and 7-8, months and days carrying over.
QDate dateWithCarry(QStringView text)
{
    // Four characters can hold "1e99": such a year is no date, and casting it would be undefined.
    const double yearNumber = text::leadingNumber(text.mid(0, 4));
    if (!(std::fabs(yearNumber) <= 9999))
        return {};
    const int year = int(yearNumber);
    const int month = int(text::leadingNumber(text.mid(4, 2)));
    const int day = int(text::leadingNumber(text.mid(6, 2)));
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

bool isWrittenByPosition(const ColumnInfo& column)
{
    const QString upper = column.name.toUpper();
    return upper == u"COMPUTERNAME" || upper == u"CONFID" || column.kind != FieldKind::Other;
}

// Calls `visit(start, length)` for each "|"-terminated field of `record`, at most `limit` of them;
// the text after the last "|" is no field. Only as many fields as the caller uses: a damaged record
// of millions of "|" stays cheap.
template <typename Text, typename Visit> void forEachField(const Text& record, qsizetype limit, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype count = 0; count < limit; ++count) {
        const qsizetype bar = record.indexOf('|', start);
        if (bar < 0)
            return;
        visit(start, bar - start);
        start = bar + 1;
    }
}

void splitFields(QByteArrayView record, qsizetype limit, std::vector<QByteArrayView>& fields)
{
    fields.clear();
    forEachField(record, limit,
                 [&](qsizetype start, qsizetype length) { fields.push_back(record.sliced(start, length)); });
}

QByteArrayView fieldAt(const std::vector<QByteArrayView>& fields, size_t index)
{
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
        out = std::to_chars(out, m_text + sizeof(m_text) - suffix.size(), number).ptr;
        out = std::copy(suffix.begin(), suffix.end(), out);
        return QByteArrayView(m_text, out - m_text);
    }

private:
    char m_text[32];
};

// The values of one row, bound once the row is complete: texts as UTF-8 in one buffer.
class RowValues
{
public:
    void clear()
    {
        // Rows are made again for each file: keep the room of ordinary files, not that of a huge one.
        constexpr size_t kKeptValues = 16384;
        if (m_values.capacity() > kKeptValues)
            m_values = {};
        else
            m_values.clear();
        m_text.clear();
    }
    void addNull() { m_values.push_back(Value{Value::Null, 0, 0, 0}); }
    void addInteger(qint64 number) { m_values.push_back(Value{Value::Integer, number, 0, 0}); }
    void addReal(double number) { m_values.push_back(Value{Value::Real, 0, number, 0}); }
    void addUtf8(QByteArrayView utf8)
    {
        m_values.push_back(Value{Value::Text, m_text.size(), 0, utf8.size()});
        m_text.append(utf8);
    }
    // A value of the file, converted from its code page.
    void addText(QByteArrayView cp1252)
    {
        const qsizetype start = m_text.size();
        text::appendCp1252AsUtf8(cp1252, m_text);
        m_values.push_back(Value{Value::Text, start, 0, m_text.size() - start});
    }
    // A field of the file converted by its column's kind (only kinds that are written).
    void addField(QByteArrayView field, const ColumnInfo& column);

    size_t size() const { return m_values.size(); }
    // Binds the values as parameters 1..n, runs the statement and resets it.
    void runOn(Statement& statement) const { runOn(statement, 0, m_values.size()); }
    // The same with the values [first, first + count) only.
    void runOn(Statement& statement, size_t first, size_t count) const
    {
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
                statement.bindText(index, QByteArrayView(m_text).sliced(value.integer, value.size));
                break;
            }
        }
        statement.runBound();
    }

private:
    struct Value
    {
        enum Type { Null, Integer, Real, Text } type;
        qint64 integer; // a text's start in m_text
        double real;
        qsizetype size;
    };
    std::vector<Value> m_values;
    QByteArray m_text;
};

void RowValues::addField(QByteArrayView field, const ColumnInfo& column)
{
    switch (column.kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Number:
    case FieldKind::Decimal: {
        const double number = text::leadingNumber(text::fromCp1252(field));
        if (number == std::trunc(number) && std::fabs(number) < 9e15)
            addInteger(qint64(number));
        else
            addReal(number);
        return;
    }
    case FieldKind::YesNo:
        addInteger(text::leadingNumber(text::fromCp1252(field)) != 0.0 ? 1 : 0);
        return;
    case FieldKind::Date: {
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
    default:
        addNull();
    }
}

// An insert into one table, prepared for one row and, where it pays, for a block of rows: the rows
// of a list share one statement's work (its cursors) a block at a time.
struct TableInsert
{
    static constexpr qsizetype kRowsPerBlock = 16;
    // A statement of many rows into a table with a unique key journals the pages it changes, so that
    // a duplicate can undo it alone: that costs more than the blocks save.
    enum class Rows { InBlocks, OneByOne };

    Statement one;
    Statement block; // not valid for rows one by one
    qsizetype columns = 0;

    // `names`: the quoted columns the values fill, in order.
    TableInsert(Database& db, const QString& table, const QStringList& names, Rows rows) : columns(names.size())
    {
        const QString row = u'(' + placeholders(columns) + u')';
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Database::quoteIdentifier(table), names.join(u','));
        one = Statement(db, insert + row);
        if (rows == Rows::InBlocks)
            block = Statement(db, insert + QStringList(kRowsPerBlock, row).join(u','));
    }
    TableInsert() = default;

    // Writes `rows` (values of whole rows, in order) in blocks where there are, the rest one by one.
    void run(const RowValues& rows)
    {
        const size_t perRow = size_t(columns);
        size_t first = 0;
        if (block.isValid()) {
            const size_t perBlock = perRow * size_t(kRowsPerBlock);
            for (; first + perBlock <= rows.size(); first += perBlock)
                rows.runOn(block, first, perBlock);
        }
        for (; first < rows.size(); first += perRow)
            rows.runOn(one, first, perRow);
    }
};

// How a written column gets its value: the computer name, the configuration id, or a field of the
// record converted by the column's kind.
struct ColumnSource
{
    enum Kind { Computer, Configuration, Field } kind;
    int field = 0; // from 0
    ColumnInfo column;
};

// One row from a record by its columns' sources.
void addRecordRow(RowValues& row, const std::vector<ColumnSource>& sources, const std::vector<QByteArrayView>& fields,
                  QByteArrayView computerUtf8, int confId)
{
    for (const ColumnSource& source : sources) {
        switch (source.kind) {
        case ColumnSource::Computer:
            row.addUtf8(computerUtf8);
            break;
        case ColumnSource::Configuration:
            row.addInteger(confId);
            break;
        case ColumnSource::Field:
            row.addField(fieldAt(fields, size_t(source.field)), source.column);
            break;
        }
    }
}

constexpr int kStampColumnCount = 2;
const char* const kStampColumns[3][kStampColumnCount] = {
    {"ORGFileDate", "ORGFileTime"},
    {"INFFileDate", "INFFileTime"},
    {"PNFFileDate", "PNFFileTime"},
};

// Section, table and progress text of the one-row sections, in the order they are read.
struct RecordSection
{
    const char* section;
    const char* text;
    double share;
};
const RecordSection kRecordSections[] = {
    {"OS", "Operating System", 0.09}, {"MSOFFICE", "MS Office", 0.18}, {"INPUT", "Input Devices", 0.27},
    {"PC", "PC Settings", 0.36},      {"DRIVES", "Drives Info", 0.45},
};

struct ListSection
{
    const char* countSection;
    const char* table;
    const char* text;
    double share;
};
const ListSection kListSections[] = {
    {"UNINSTALL", "UNINSTALLDATA", "Uninstall Data", 0.53},
    {"ODBC", "ODBCDATA", "ODBC Data", 0.62},
    {"PRINTER", "PRINTERDATA", "Printer Data", 0.71},
    {"DRIVES", "DRIVESDATA", "Drives Data", 0.8},
};

} // namespace

qint64 ImportTimeFrame::seconds() const
{
    static constexpr qint64 unitSeconds[] = {1, 60, 3600, 86400};
    if (unit < 0 || unit > 3 || amount < 0)
        return 0;
    return unitSeconds[unit] * amount;
}

// Where the columns of each table get their values: read by the workers that turn files into rows.
struct cQelImport::Layout
{
    struct Table
    {
        std::vector<ColumnSource> sources;
        qsizetype fieldCount = 0; // fields of the record the columns read
        QStringList names;        // the columns written, quoted, in the order of the sources
    };

    Table rowTables[std::size(kRecordSections)];
    Table listTables[std::size(kListSections)];
    Table net; // Net columns 0 to 4

    explicit Layout(Database& db);
};

cQelImport::Layout::Layout(Database& db)
{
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
        if (columns.size() < 2)
            throw AppError(1, QStringLiteral("Table %1 has fewer columns than the inventory needs.").arg(table));
        // Columns 0 and 1 hold the computer name and the configuration; field k fills column k + 2.
        listTable.sources = {ColumnSource{ColumnSource::Computer, 0, columns[0]},
                             ColumnSource{ColumnSource::Configuration, 0, columns[1]}};
        listTable.names << Database::quoteIdentifier(columns[0].name) << Database::quoteIdentifier(columns[1].name);
        for (int position = 2; position < int(columns.size()); ++position) {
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
        throw AppError(1, QStringLiteral("Table Net has fewer columns than the inventory needs."));
    net.sources.push_back(ColumnSource{ColumnSource::Computer, 0, columns[0]});
    for (int position = 1; position < 5; ++position)
        net.sources.push_back(ColumnSource{ColumnSource::Field, position, columns[position]});
    for (int position = 0; position < 5; ++position)
        net.names << Database::quoteIdentifier(columns[position].name);
    net.fieldCount = 5;
}

// Prepared once per run and reused for every file; used by the writer (this thread) only.
struct cQelImport::Statements
{
    struct RowTable
    {
        Statement select;
        Statement insert;
        Statement update;
    };
    struct ListTable
    {
        Statement remove;
        TableInsert insert;
    };

    RowTable rowTables[std::size(kRecordSections)];
    ListTable listTables[std::size(kListSections)];
    Statement netSelect[3];
    Statement netUpdate[2];
    Statement netInsert[2];
    Statement stampUpdate;
    Statement deviceRemove;
    TableInsert deviceInsert;
    TableInsert displayInsert;
    TableInsert boardInsert;
    TableInsert networkInsert;
    Statement personalRemove;
    Statement personalInsert;

    Statements(Database& db, const Layout& layout);

private:
    // The names of the first `columnCount` columns of `table`, quoted.
    static QStringList firstColumns(Database& db, const QString& table, qsizetype columnCount);
};

QStringList cQelImport::Statements::firstColumns(Database& db, const QString& table, qsizetype columnCount)
{
    QStringList names;
    const auto& columns = db.tableColumns(table);
    if (qsizetype(columns.size()) < columnCount)
        throw AppError(1, QStringLiteral("Table %1 has fewer columns than the inventory needs.").arg(table));
    for (qsizetype i = 0; i < columnCount; ++i)
        names << Database::quoteIdentifier(columns[i].name);
    return names;
}

cQelImport::Statements::Statements(Database& db, const Layout& layout)
{
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const QString table = Database::quoteIdentifier(QString::fromLatin1(kRecordSections[i].section));
        const QStringList& names = layout.rowTables[i].names;
        RowTable& rowTable = rowTables[i];
        rowTable.select = Statement(
            db, QStringLiteral("SELECT rowid FROM %1 WHERE COMPUTERNAME = ? AND ConfID = ? LIMIT 1").arg(table));
        rowTable.insert = Statement(
            db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), placeholders(names.size())));
        rowTable.update = Statement(
            db,
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, names.join(QStringLiteral(" = ?, "))));
    }

    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const QString table = QString::fromLatin1(kListSections[i].table);
        const QStringList& names = layout.listTables[i].names;
        ListTable& listTable = listTables[i];
        listTable.remove = Statement(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                             .arg(Database::quoteIdentifier(table), names[0], names[1]));
        listTable.insert = TableInsert(db, table, names, TableInsert::Rows::InBlocks);
    }

    const QStringList& recordNames = layout.net.names;
    for (int confId = 0; confId < 3; ++confId) {
        const QString date = QString::fromLatin1(kStampColumns[confId][0]);
        const QString time = QString::fromLatin1(kStampColumns[confId][1]);
        netSelect[confId] = Statement(
            db, QStringLiteral("SELECT rowid, %1, %2 FROM Net WHERE COMPUTERNAME = ? LIMIT 1").arg(date, time));
        if (confId == 2)
            continue;
        netUpdate[confId] = Statement(db, QStringLiteral("UPDATE Net SET %1 = ?, %2 = ?, %3 = ? WHERE rowid = ?")
                                              .arg(recordNames.join(QStringLiteral(" = ?, ")), date, time));
        netInsert[confId] = Statement(db, QStringLiteral("INSERT INTO Net (%1, %2, %3) VALUES (%4)")
                                              .arg(recordNames.join(u','), date, time, placeholders(7)));
    }
    stampUpdate = Statement(db, QStringLiteral("UPDATE Net SET PNFFileDate = ?, PNFFileTime = ? WHERE rowid = ?"));

    const auto& devices = db.tableColumns(QStringLiteral("DeviceData"));
    if (devices.size() < 12)
        throw AppError(1, QStringLiteral("Table DeviceData has fewer columns than the inventory needs."));
    deviceRemove =
        Statement(db, QStringLiteral("DELETE FROM DeviceData WHERE %1 = ? AND %2 = ?")
                          .arg(Database::quoteIdentifier(devices[1].name), Database::quoteIdentifier(devices[2].name)));
    using Rows = TableInsert::Rows;
    for (auto [insert, table, columnCount, rows] : {std::tuple{&deviceInsert, "DeviceData", 12, Rows::OneByOne},
                                                    std::tuple{&displayInsert, "DeviceDisplay", 3, Rows::InBlocks},
                                                    std::tuple{&boardInsert, "DeviceMotherBoard", 8, Rows::InBlocks},
                                                    std::tuple{&networkInsert, "DeviceNetwork", 10, Rows::InBlocks}}) {
        const QString name = QString::fromLatin1(table);
        *insert = TableInsert(db, name, firstColumns(db, name, columnCount), rows);
    }

    personalRemove = Statement(db, QStringLiteral("DELETE FROM Personal WHERE COMPUTERNAME = ?"));
    const QStringList personal = firstColumns(db, QStringLiteral("Personal"), 12);
    personalInsert = Statement(db, QStringLiteral("INSERT INTO Personal (%1) VALUES (%2)")
                                       .arg(personal.join(u','), placeholders(personal.size())));
}

// One file of the run as read, and its rows once it has been parsed: each table's rows in the order
// of the file, texts in UTF-8.
struct cQelImport::ParsedFile
{
    // Lets go of the file's text, and of the room of its rows when they were many.
    void release()
    {
        reader.CloseINI();
        for (RowValues* rows : {&net, &devices, &displays, &boards, &networks, &personal})
            rows->clear();
        for (RowValues& rows : records)
            rows.clear();
        for (RowValues& rows : lists)
            rows.clear();
    }

    cINIReader reader;
    QString computer; // configuration files: field 1 of the NET record
    QByteArray computerUtf8;
    bool rowsReady = false;
    RowValues net; // Net columns 0 to 4
    RowValues records[std::size(kRecordSections)];
    RowValues lists[std::size(kListSections)];
    RowValues devices;
    RowValues displays;
    RowValues boards;
    RowValues networks;
    RowValues personal;
};

namespace {

// Record INFO0 of a section of the loaded file; empty when it is missing.
QByteArrayView recordOf(const cINIReader& reader, QByteArrayView section)
{
    return reader.value(section, "INFO0").value_or(QByteArrayView());
}

// The computer name as SQLite's NOCASE compares it: ASCII letters in one case, other bytes as they are.
QByteArray nocaseKey(QByteArrayView utf8)
{
    QByteArray key = utf8.toByteArray();
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

// The rows of the entries of section DEVICEDATA: one DeviceData row each, and the detail rows of
// display adapters, network adapters and the system board.
void parseDevices(const cINIReader& reader, int count, QByteArrayView computerUtf8, int confId, RowValues& devices,
                  RowValues& displays, RowValues& boards, RowValues& networks)
{
    for (RowValues* rows : {&devices, &displays, &boards, &networks})
        rows->clear();
    KeyName keyName;
    std::array<char, 8> date{};
    for (int k = 0; k < count; ++k) {
        const QByteArrayView entry = reader.value("DEVICEDATA", keyName("INFO", k)).value_or(QByteArrayView());
        if (entry.isEmpty())
            continue;
        const DeviceEntry device(entry);
        const std::array<char, 36> key = guid::newGuidText();
        const QByteArrayView keyText(key.data(), qsizetype(key.size()));
        const QByteArrayView category = device.value("Cat", '|');
        const QByteArrayView name = device.value("DevName", '|');
        devices.addUtf8(keyText);
        devices.addUtf8(computerUtf8);
        devices.addInteger(confId);
        devices.addText(category);
        devices.addText(device.value("Prob", '|'));
        devices.addText(name);
        devices.addUtf8(cQelImport::deviceDate(device.value("DvrDate", '|'), date));
        for (const char* column : {"IO", "IRQ", "DMA", "MEM"})
            devices.addText(device.value(column, '|'));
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
            if (bindings.isEmpty())
                continue;
            const int last = leadingCount(bindings);
            // Only the bindings the entry names can add a row: a damaged count costs nothing.
            for (const int i : device.bindings()) {
                if (i > last)
                    break;
                const QByteArrayView protocol = device.value(keyName("PR", i), ';');
                if (protocol.isEmpty())
                    continue;
                networks.addUtf8(keyText);
                networks.addInteger(i);
                networks.addText(protocol);
                for (const char* prefix : {"IP", "Mk", "Gw", "WS1", "WS2"})
                    networks.addText(device.value(keyName(prefix, i), ';'));
                networks.addText(device.value(keyName("Client", i, "0"), ';'));
                networks.addText(device.value(keyName("Client", i, "1"), ';'));
            }
        } else if (equalsUpper(category, "SYSTEM DEVICES") && equalsUpper(name, "SYSTEM BOARD")) {
            boards.addUtf8(keyText);
            boards.addText(device.value("BName", ';'));
            boards.addUtf8(cQelImport::deviceDate(device.value("BDate", ';'), date));
            for (const char* column : {"BVer", "BUSType", "CPU", "MachType", "Model"})
                boards.addText(device.value(column, ';'));
        }
    }
}

} // namespace

void cQelImport::parseConfigurationRows(const Layout& layout, int confId, ParsedFile& parsed)
{
    const cINIReader& reader = parsed.reader;
    const QByteArrayView computer = parsed.computerUtf8;
    std::vector<QByteArrayView> fields;
    splitFields(recordOf(reader, "NET"), layout.net.fieldCount, fields);
    parsed.net.clear();
    addRecordRow(parsed.net, layout.net.sources, fields, computer, confId);
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const Layout::Table& table = layout.rowTables[i];
        splitFields(recordOf(reader, kRecordSections[i].section), table.fieldCount, fields);
        parsed.records[i].clear();
        addRecordRow(parsed.records[i], table.sources, fields, computer, confId);
    }
    KeyName keyName;
    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const ListSection& section = kListSections[i];
        splitFields(recordOf(reader, section.countSection), 5, fields);
        const bool drives = qstrcmp(section.countSection, "DRIVES") == 0;
        // Counts come from outside: each and their sum are capped to 16 bits rather than stopping the run.
        int count = drives ? leadingCount(fieldAt(fields, 1)) + leadingCount(fieldAt(fields, 2)) +
                                 leadingCount(fieldAt(fields, 4))
                           : leadingCount(fieldAt(fields, 0));
        count = std::min(count, 32767);
        const Layout::Table& table = layout.listTables[i];
        RowValues& rows = parsed.lists[i];
        rows.clear();
        for (int k = 0; k < count; ++k) {
            const QByteArrayView entry = reader.value(section.table, keyName("INFO", k)).value_or(QByteArrayView());
            if (entry.isEmpty())
                continue;
            splitFields(entry, table.fieldCount, fields);
            addRecordRow(rows, table.sources, fields, computer, confId);
        }
    }
    splitFields(recordOf(reader, "DEVICE"), 1, fields);
    parseDevices(reader, leadingCount(fieldAt(fields, 0)), computer, confId, parsed.devices, parsed.displays,
                 parsed.boards, parsed.networks);
    parsed.rowsReady = true;
}

void cQelImport::parsePersonalRows(ParsedFile& parsed)
{
    RowValues& row = parsed.personal;
    row.clear();
    row.addUtf8(parsed.computerUtf8);
    KeyName keyName;
    for (int k = 0; k <= 10; ++k)
        row.addText(parsed.reader.value("DETAIL", keyName("TXTINPUT", k)).value_or("N/A"));
    parsed.rowsReady = true;
}

void cQelImport::readFile(const PendingFile& file, int confId, ParsedFile& parsed) const
{
    parsed.reader.setINIFilename(file.path);
    parsed.rowsReady = false;
    if (confId == 2) {
        parsed.computer = file.computer;
        parsed.computerUtf8 = file.computer.toUtf8();
        if (parsed.reader.loadError().isEmpty() && parsed.reader.size() > 0)
            parsePersonalRows(parsed);
        return;
    }
    std::vector<QByteArrayView> fields;
    splitFields(recordOf(parsed.reader, "NET"), 1, fields);
    parsed.computer = text::fromCp1252(fieldAt(fields, 0));
    parsed.computerUtf8 = parsed.computer.toUtf8();
    if (!parsed.reader.loadError().isEmpty() || !files::isSafeFileStem(parsed.computer))
        return;
    if (!m_stampsKnown || isChangedAsKnown(parsed.computerUtf8, confId, file.modified))
        parseConfigurationRows(*m_layout, confId, parsed);
}

bool cQelImport::isChangedAsKnown(QByteArrayView computerUtf8, int confId, const QDateTime& fileTime) const
{
    const auto found = m_knownStamps.constFind(nocaseKey(computerUtf8));
    return found == m_knownStamps.constEnd() ||
           IsFileChanged(found->date[confId], found->time[confId], fileTime, m_timeFrame);
}

void cQelImport::loadKnownStamps()
{
    m_knownStamps.clear();
    Statement select(m_db, QStringLiteral("SELECT COMPUTERNAME, %1, %2, %3, %4 FROM Net")
                               .arg(QLatin1StringView(kStampColumns[0][0]), QLatin1StringView(kStampColumns[0][1]),
                                    QLatin1StringView(kStampColumns[1][0]), QLatin1StringView(kStampColumns[1][1])));
    while (select.step()) {
        KnownStamps& stamps = m_knownStamps[nocaseKey(select.textUtf8(0))];
        for (int confId = 0; confId < 2; ++confId) {
            stamps.date[confId] = select.value(1 + 2 * confId);
            stamps.time[confId] = select.value(2 + 2 * confId);
        }
    }
}

// ---- handing the files to the writer

// Files [first, end) of the run, in import order (originals, currents, personal files), handed to the
// writer (this thread) one at a time and committed in transactions of a given number of files. With
// threads, they are read and parsed ahead, a few files to a piece of work; without, each is read
// when it is taken.
class cQelImport::FileSource
{
public:
    FileSource(const cQelImport& engine, Database& db, size_t first, size_t end, size_t filesPerCommit, int threads);

    // Hands the next file to `write`; false when no file is left.
    bool writeNext(const std::function<void(ParsedFile&)>& write);
    // Commits what is written so far.
    void commit();
    // The file the passes offer next, and the one before which every file is committed.
    size_t written() const { return m_next; }
    size_t committed() const { return m_committed; }

private:
    struct File
    {
        const PendingFile* file;
        int confId; // 2 for a personal file
    };
    struct Piece
    {
        size_t begin; // files [begin, end) of the run
        size_t end;
        size_t bytes;
    };
    // A thread that waits for another costs as much as reading a few files: files are read a few
    // to a piece of work, and a few pieces ahead. What is read ahead is bounded in bytes too: a
    // folder of large files must not fill the memory with rows.
    static constexpr size_t kFilesPerPiece = 8;
    static constexpr size_t kBytesPerPiece = 1024 * 1024;
    static constexpr size_t kPiecesAhead = 8;
    static constexpr size_t kBytesAhead = 8 * 1024 * 1024;

    static std::vector<File> runFiles(const cQelImport& engine, size_t end);
    static std::vector<Piece> piecesOf(const std::vector<File>& files, size_t first);
    static std::vector<size_t> bytesOf(const std::vector<Piece>& pieces);
    ParsedFile& slotOf(size_t piece, size_t file)
    {
        return m_slots[piece % kPiecesAhead * kFilesPerPiece + file - m_pieces[piece].begin];
    }

    Database& m_db;
    const size_t m_first;
    const size_t m_filesPerCommit;
    const std::vector<File> m_files;
    const std::vector<Piece> m_pieces;
    std::vector<ParsedFile> m_slots;
    size_t m_next = 0;  // the file the passes offer next
    size_t m_piece = 0; // the piece it is in
    size_t m_committed;
    std::optional<Transaction> m_transaction;
    InOrderWorkers m_workers; // last: stopped before the slots go
};

std::vector<cQelImport::FileSource::File> cQelImport::FileSource::runFiles(const cQelImport& engine, size_t end)
{
    std::vector<File> files;
    for (const PendingFile& file : engine.m_originals)
        files.push_back(File{&file, 0});
    for (const PendingFile& file : engine.m_currents)
        files.push_back(File{&file, 1});
    for (const PendingFile& file : engine.m_personals)
        files.push_back(File{&file, 2});
    files.resize(std::min(end, files.size()));
    return files;
}

std::vector<cQelImport::FileSource::Piece> cQelImport::FileSource::piecesOf(const std::vector<File>& files,
                                                                            size_t first)
{
    std::vector<Piece> pieces;
    for (size_t i = first; i < files.size(); ++i) {
        const size_t bytes = size_t(std::max<qint64>(files[i].file->size, 0));
        if (pieces.empty() || pieces.back().end - pieces.back().begin == kFilesPerPiece ||
            pieces.back().bytes + bytes > kBytesPerPiece)
            pieces.push_back(Piece{i, i, 0});
        ++pieces.back().end;
        pieces.back().bytes += bytes;
    }
    return pieces;
}

std::vector<size_t> cQelImport::FileSource::bytesOf(const std::vector<Piece>& pieces)
{
    std::vector<size_t> bytes;
    for (const Piece& piece : pieces)
        bytes.push_back(piece.bytes);
    return bytes;
}

cQelImport::FileSource::FileSource(const cQelImport& engine, Database& db, size_t first, size_t end,
                                   size_t filesPerCommit, int threads)
    : m_db(db), m_first(first), m_filesPerCommit(filesPerCommit), m_files(runFiles(engine, end)),
      m_pieces(piecesOf(m_files, first)), m_slots(kPiecesAhead * kFilesPerPiece), m_committed(first),
      m_workers(bytesOf(m_pieces), kBytesAhead, threads, kPiecesAhead, [this, &engine](size_t piece) {
          for (size_t i = m_pieces[piece].begin; i < m_pieces[piece].end; ++i)
              engine.readFile(*m_files[i].file, m_files[i].confId, slotOf(piece, i));
      })
{
}

bool cQelImport::FileSource::writeNext(const std::function<void(ParsedFile&)>& write)
{
    if (m_next == m_files.size())
        return false;
    // The passes offer every file of the run.
    if (m_next < m_first) {
        ++m_next;
        return true;
    }
    if (m_next == m_pieces[m_piece].end)
        ++m_piece;
    if (m_next == m_pieces[m_piece].begin)
        m_workers.take(m_piece);
    if (!m_transaction)
        m_transaction.emplace(m_db, Transaction::Outermost{});
    ParsedFile& parsed = slotOf(m_piece, m_next);
    write(parsed);
    parsed.release();
    ++m_next;
    if (m_next - m_committed == m_filesPerCommit)
        commit();
    return true;
}

void cQelImport::FileSource::commit()
{
    if (m_transaction) {
        m_transaction->commit();
        m_transaction.reset();
    }
    m_committed = m_next;
}

cQelImport::cQelImport(Database& db, ImportTimeFrame timeFrame, QObject* parent)
    : QObject(parent), m_db(db), m_timeFrame(timeFrame)
{
}

cQelImport::~cQelImport() = default;

// ---- text functions

QStringList cQelImport::Fields(const QString& record, qsizetype limit)
{
    QStringList fields;
    forEachField(record, limit, [&](qsizetype start, qsizetype length) { fields << record.mid(start, length); });
    return fields;
}

QString cQelImport::GetField(const QString& record, int n)
{
    return n < 1 ? QString() : Fields(record, n).value(n - 1);
}

QString cQelImport::GetKeyValue(const QString& entry, const QString& key, QChar terminator)
{
    const QByteArray bytes = text::toCp1252(entry);
    return text::fromCp1252(
        DeviceEntry(bytes).value(text::toCp1252(key), text::toCp1252(QStringView(&terminator, 1))[0]));
}

qint64 cQelImport::GetFileLength(const QString& path)
{
    return files::fileLength(path);
}

bool cQelImport::IsFileChanged(const QVariant& storedDate, const QVariant& storedTime, const QDateTime& fileTime,
                               ImportTimeFrame timeFrame)
{
    const QString date = storedDate.toString();
    const QString time = storedTime.toString();
    if (storedDate.isNull() || storedTime.isNull() || date.isEmpty() || time.isEmpty())
        return true;
    const QDate day = dateWithCarry(date);
    if (!day.isValid())
        return true; // a stamp that is no date cannot hide a file
    const qint64 secondsOfDay = qint64(text::leadingNumber(QStringView(time).mid(0, 2))) * 3600 +
                                qint64(text::leadingNumber(QStringView(time).mid(3, 2))) * 60 +
                                qint64(text::leadingNumber(QStringView(time).mid(6, 2)));
    // Both are wall-clock times: compared as such, a daylight-saving change between midnight and the
    // stamp cannot move either by an hour.
    const QDateTime stamp = QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(secondsOfDay);
    const QDateTime file(fileTime.date(), fileTime.time(), Qt::UTC);
    // A file older than its stamp (restored from a backup) is a different file: import it.
    return file >= stamp.addSecs(timeFrame.seconds()) || file < stamp;
}

QString cQelImport::DeviceDate(const QString& value)
{
    std::array<char, 8> date{};
    return QString::fromLatin1(deviceDate(text::toCp1252(value), date));
}

QByteArrayView cQelImport::deviceDate(QByteArrayView value, std::array<char, 8>& date)
{
    // Blanks as QString::trimmed() sees them, in the code page: tab to carriage return, space, no-break space.
    auto isBlank = [](char c) { return (c >= '\t' && c <= '\r') || c == ' ' || c == '\xA0'; };
    while (!value.isEmpty() && isBlank(value.front()))
        value = value.sliced(1);
    while (!value.isEmpty() && isBlank(value.back()))
        value.chop(1);
    if (value.isEmpty())
        return {};
    static constexpr char noDate[] = "19800101";
    // The collectors write "yyyymmdd", "yyyy-mm-dd", "m/d/yyyy", "d.m.yyyy", and BIOS dates as "m/d/yy".
    int numbers[3] = {};
    int digits[3] = {};
    int count = 0;
    char separator = 0;
    for (const char c : value) {
        if (c >= '0' && c <= '9') {
            if (count == 0)
                count = 1;
            if (digits[count - 1] == 8)
                return QByteArrayView(noDate, 8);
            numbers[count - 1] = numbers[count - 1] * 10 + (c - '0');
            ++digits[count - 1];
        } else if ((c == '/' || c == '-' || c == '.') && count > 0 && count < 3 && digits[count - 1] > 0 &&
                   (separator == 0 || separator == c)) {
            separator = c;
            ++count;
        } else {
            return QByteArrayView(noDate, 8);
        }
    }
    QDate parsed;
    if (count == 1 && digits[0] == 8)
        parsed = QDate(numbers[0] / 10000, numbers[0] / 100 % 100, numbers[0] % 100);
    else if (count == 3 && digits[0] == 4 && separator != '.')
        parsed = QDate(numbers[0], numbers[1], numbers[2]);
    else if (count == 3 && digits[2] == 4 && separator == '.')
        parsed = QDate(numbers[2], numbers[1], numbers[0]);
    else if (count == 3 && digits[2] == 4)
        parsed = QDate(numbers[2], numbers[0], numbers[1]);
    else if (count == 3 && digits[2] == 2 && separator != '.')
        parsed = QDate(numbers[2] < 30 ? 2000 + numbers[2] : 1900 + numbers[2], numbers[0], numbers[1]);
    if (!parsed.isValid())
        return QByteArrayView(noDate, 8);
    // Years of at most four digits: "yyyyMMdd" with leading zeros.
    const int number = parsed.year() * 10000 + parsed.month() * 100 + parsed.day();
    for (int i = 7, rest = number; i >= 0; --i, rest /= 10)
        date[size_t(i)] = char('0' + rest % 10);
    return QByteArrayView(date.data(), 8);
}

// ---- the run

bool cQelImport::ImportInfData(const QString& dirName, const QString& computerName, bool& cancelMoreMsg)
{
    m_skipped.clear();
    m_skippedNames.clear();
    m_originals.clear();
    m_currents.clear();
    m_personals.clear();
    const files::FolderIndex folder(dirName);
    if (!folder.listError().isEmpty()) {
        Ui::current().msgBox(QStringLiteral("The import folder '%1' cannot be read: %2. Please make sure you have "
                                            "selected the proper directory.")
                                 .arg(QDir::toNativeSeparators(dirName), folder.listError()),
                             Ui::Exclamation, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }
    auto pending = [&](const files::FileEntry& entry) {
        return PendingFile{entry.name, folder.pathOf(entry), entry.modified, entry.size, {}};
    };
    if (computerName.isEmpty()) {
        for (const files::FileEntry* entry : folder.withSuffix(QStringLiteral(".org")))
            m_originals.push_back(pending(*entry));
    } else if (files::isSafeFileStem(computerName)) {
        if (const files::FileEntry* entry = folder.find(computerName + QStringLiteral(".org")))
            m_originals.push_back(pending(*entry));
    }

    if (m_originals.empty()) {
        Ui::current().msgBox(
            QStringLiteral("There are no files to import! Please make sure you have selected the proper directory."),
            Ui::Question, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }

    for (const PendingFile& original : m_originals) {
        const QString base = original.name.chopped(3);
        const files::FileEntry* current = folder.find(base + QStringLiteral("inf"));
        m_currents.push_back(current ? pending(*current) : original);
        if (const files::FileEntry* personal = folder.find(base + QStringLiteral("pnf"))) {
            // Keyed by the name the listing built, not by the letter case of the .pnf on disk.
            m_personals.push_back(pending(*personal));
            m_personals.back().computer = base.chopped(1);
        }
    }

    try {
        m_layout = std::make_unique<Layout>(m_db);
        m_statements = std::make_unique<Statements>(m_db, *m_layout);
        // A run over the whole folder reads files ahead only as far as the stamps say they changed.
        m_stampsKnown = computerName.isEmpty();
        if (m_stampsKnown)
            loadKnownStamps();
        // One transaction for the run: a savepoint per file would copy every page the file touches,
        // and each commit writes again the pages that the random keys of devices spread over.
        // Files are read on a thread per core beside this one, the writer: a reader often waits for the
        // disk, and the writer then less often for a reader.
        const size_t fileCount = m_originals.size() + m_currents.size() + m_personals.size();
        std::optional<FileSource> source(std::in_place, *this, m_db, 0, fileCount, fileCount,
                                         std::clamp(QThread::idealThreadCount(), 1, 4));
        try {
            importRun(*source);
            UpdateLastImportDate(Clock::today().toString(QStringLiteral("yyyyMMdd")));
            source->commit();
        } catch (const AppError&) {
            const size_t committed = source->committed();
            const size_t written = source->written();
            source.reset();
            importAgain(committed, written);
            // The error that stopped the run is the one to tell.
            throw;
        }
    } catch (const AppError& error) {
        endRun();
        Ui::current().errorBox(error, QStringLiteral("Error# "));
        cancelMoreMsg = true;
        return false;
    }
    endRun();
    return true;
}

void cQelImport::endRun()
{
    m_statements.reset();
    m_layout.reset();
    m_knownStamps.clear();
}

void cQelImport::importAgain(size_t first, size_t end)
{
    // An error undoes the transaction it happens in, whole when the disk is full. The files before the
    // failing one are imported again in smaller transactions, and those of a transaction that fails
    // again one at a time, so that every file before the first that cannot be written is kept.
    const QSignalBlocker quiet(this);
    for (const size_t filesPerCommit : {size_t(500), size_t(1)}) {
        FileSource source(*this, m_db, first, end, filesPerCommit, 0);
        try {
            importRun(source);
            source.commit();
            return;
        } catch (const AppError&) {
            first = source.committed();
            end = source.written();
        }
    }
}

void cQelImport::importRun(FileSource& source)
{
    ImportInfFiles(m_originals, 0, source);
    ImportInfFiles(m_currents, 1, source);
    if (!m_personals.empty())
        ImportPnfFiles(m_personals, source);
}

void cQelImport::ImportInfFiles(const std::vector<PendingFile>& files, int confId, FileSource& source)
{
    const qsizetype count = qsizetype(files.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (!source.writeNext(
                [&](ParsedFile& parsed) { importConfigurationFile(files[i], confId, share(i + 1, count), parsed); }))
            return;
    }
}

void cQelImport::importConfigurationFile(const PendingFile& file, int confId, double share, ParsedFile& parsed)
{
    emit DoneSoFarUsers(file.name, share);
    emit DoneSoFarUser(QStringLiteral("Global Values"), 0);
    if (!parsed.reader.loadError().isEmpty()) {
        skip(file.name, parsed.reader.loadError());
        return;
    }
    // A file without a usable computer name is passed over: the name keys every row and may name files.
    if (!files::isSafeFileStem(parsed.computer)) {
        skip(file.name, parsed.computer.isEmpty() ? QStringLiteral("no computer name")
                                                  : QStringLiteral("computer name not usable"));
        return;
    }
    // An unchanged file costs one lookup.
    Statement& select = m_statements->netSelect[confId];
    select.reset();
    select.bindText(1, parsed.computerUtf8);
    std::optional<qlonglong> netRow;
    bool changed = true;
    if (select.step()) {
        netRow = select.value(0).toLongLong();
        changed = IsFileChanged(select.value(1), select.value(2), file.modified, m_timeFrame);
    }
    select.reset();
    if (!changed)
        return;
    // The stamps known as the run began miss what a file of the same computer earlier in the run wrote.
    if (!parsed.rowsReady)
        parseConfigurationRows(*m_layout, confId, parsed);

    ImportNetRecord(parsed, confId, file.modified, netRow);
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const RecordSection& section = kRecordSections[i];
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportRecord(i, parsed, confId);
    }
    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const ListSection& section = kListSections[i];
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportList(i, parsed, confId);
    }
    emit DoneSoFarUser(QStringLiteral("Devices Data"), 0.89);
    ImportDevices(parsed, confId);
    emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
}

void cQelImport::ImportNetRecord(ParsedFile& parsed, int confId, const QDateTime& fileTime,
                                 std::optional<qlonglong> netRow)
{
    RowValues& row = parsed.net;
    row.addUtf8(fileTime.toString(QStringLiteral("yyyyMMdd")).toUtf8());
    row.addUtf8(fileTime.toString(QStringLiteral("hh:mm:ss")).toUtf8());
    if (netRow) {
        row.addInteger(*netRow);
        row.runOn(m_statements->netUpdate[confId]);
    } else {
        row.runOn(m_statements->netInsert[confId]);
    }
}

void cQelImport::ImportRecord(size_t table, ParsedFile& parsed, int confId)
{
    Statements::RowTable& statements = m_statements->rowTables[table];
    statements.select.reset();
    statements.select.bindText(1, parsed.computerUtf8);
    statements.select.bindInteger(2, confId);
    const bool exists = statements.select.step();
    const qlonglong rowId = exists ? statements.select.value(0).toLongLong() : 0;
    statements.select.reset();
    RowValues& row = parsed.records[table];
    if (exists) {
        row.addInteger(rowId);
        row.runOn(statements.update);
    } else {
        row.runOn(statements.insert);
    }
}

void cQelImport::ImportList(size_t table, const ParsedFile& parsed, int confId)
{
    Statements::ListTable& list = m_statements->listTables[table];
    list.remove.bindText(1, parsed.computerUtf8);
    list.remove.bindInteger(2, confId);
    list.remove.runBound();
    list.insert.run(parsed.lists[table]);
}

void cQelImport::ImportDevices(const ParsedFile& parsed, int confId)
{
    Statements& s = *m_statements;
    s.deviceRemove.bindText(1, parsed.computerUtf8);
    s.deviceRemove.bindInteger(2, confId);
    s.deviceRemove.runBound();
    // Each table's rows in the order of the entries.
    s.deviceInsert.run(parsed.devices);
    s.displayInsert.run(parsed.displays);
    s.boardInsert.run(parsed.boards);
    s.networkInsert.run(parsed.networks);
}

void cQelImport::ImportPnfFiles(const std::vector<PendingFile>& files, FileSource& source)
{
    const qsizetype count = qsizetype(files.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (!source.writeNext([&](ParsedFile& parsed) { importPersonalFile(files[i], share(i + 1, count), parsed); }))
            return;
    }
}

void cQelImport::importPersonalFile(const PendingFile& file, double share, ParsedFile& parsed)
{
    if (!files::isSafeFileStem(file.computer)) {
        skip(file.name, QStringLiteral("computer name not usable"));
    } else if (!parsed.reader.loadError().isEmpty()) {
        skip(file.name, parsed.reader.loadError());
    } else if (parsed.rowsReady) { // a file of 0 bytes asks the collector for the details
        Statement& select = m_statements->netSelect[2];
        select.reset();
        select.bindText(1, parsed.computerUtf8);
        std::optional<qlonglong> netRow;
        if (select.step() && IsFileChanged(select.value(1), select.value(2), file.modified, m_timeFrame))
            netRow = select.value(0).toLongLong();
        select.reset();
        if (netRow) {
            RowValues stamp;
            stamp.addUtf8(file.modified.toString(QStringLiteral("yyyyMMdd")).toUtf8());
            stamp.addUtf8(file.modified.toString(QStringLiteral("hh:mm:ss")).toUtf8());
            stamp.addInteger(*netRow);
            stamp.runOn(m_statements->stampUpdate);
            emit DoneSoFarUsers(file.name, share);
            emit DoneSoFarUser(QStringLiteral("Personal Values"), 0);
            ImportPersonalValues(parsed);
        }
    }
    emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
}

void cQelImport::ImportPersonalValues(const ParsedFile& parsed)
{
    m_statements->personalRemove.bindText(1, parsed.computerUtf8);
    m_statements->personalRemove.runBound();
    parsed.personal.runOn(m_statements->personalInsert);
}

void cQelImport::skip(const QString& name, const QString& reason)
{
    // The .org of a computer without an .inf is read twice; it is named once.
    if (m_skippedNames.contains(name))
        return;
    m_skippedNames.insert(name);
    m_skipped.push_back({name, reason});
}

void cQelImport::ReportSkippedFiles(const QString& notice)
{
    if (!notice.isEmpty())
        Ui::current().msgBox(notice, Ui::Exclamation, QStringLiteral("Files Not Imported"));
}

QString cQelImport::skippedFilesNotice() const
{
    if (m_skipped.empty())
        return {};
    // A folder full of strange files must not give a box taller than the screen.
    constexpr qsizetype shown = 20;
    QStringList lines;
    for (qsizetype i = 0; i < qsizetype(m_skipped.size()) && i < shown; ++i)
        lines << m_skipped[i].name + QStringLiteral(": ") + m_skipped[i].reason;
    if (qsizetype(m_skipped.size()) > shown)
        lines << QStringLiteral("... and %1 more.").arg(qsizetype(m_skipped.size()) - shown);
    return QStringLiteral("These files of the import folder were not imported:\n\n") + lines.join(u'\n');
}

void cQelImport::UpdateLastImportDate(const QString& date)
{
    m_db.execute(QStringLiteral("UPDATE Version SET LastImportDate = ?"), {date});
}
