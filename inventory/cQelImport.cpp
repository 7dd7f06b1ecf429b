#include "cQelImport.h"

#include "AppError.h"
#include "Clock.h"
#include "DeviceEntry.h"
#include "Files.h"
#include "Guid.h"
#include "Text.h"
#include "Ui.h"
#include "cINIReader.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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

// An insert into one table, prepared for one row and for a block of rows: the rows of a list share
// one statement's work (its cursors, its statement journal) a block at a time.
struct TableInsert
{
    static constexpr qsizetype kRowsPerBlock = 16;

    Statement one;
    Statement block;
    qsizetype columns = 0;

    // `names`: the quoted columns the values fill, in order.
    TableInsert(Database& db, const QString& table, const QStringList& names) : columns(names.size())
    {
        const QString row = u'(' + placeholders(columns) + u')';
        QStringList rows;
        for (qsizetype i = 0; i < kRowsPerBlock; ++i)
            rows << row;
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Database::quoteIdentifier(table), names.join(u','));
        one = Statement(db, insert + row);
        block = Statement(db, insert + rows.join(u','));
    }
    TableInsert() = default;

    // Writes `rows` (values of whole rows, in order) in blocks, the rest one by one.
    void run(const RowValues& rows)
    {
        const size_t perRow = size_t(columns);
        const size_t perBlock = perRow * size_t(kRowsPerBlock);
        size_t first = 0;
        for (; first + perBlock <= rows.size(); first += perBlock)
            rows.runOn(block, first, perBlock);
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

// Prepared once per run, reused for every file, with the sources of the columns each one writes.
struct cQelImport::Statements
{
    struct RowTable
    {
        std::vector<ColumnSource> sources;
        qsizetype fieldCount = 0; // fields of the record the columns read
        Statement select;
        Statement insert;
        Statement update;
    };
    struct ListTable
    {
        std::vector<ColumnSource> sources;
        qsizetype fieldCount = 0;
        Statement remove;
        TableInsert insert;
    };

    RowTable rowTables[std::size(kRecordSections)];
    ListTable listTables[std::size(kListSections)];
    std::vector<ColumnSource> netSources; // Net columns 0 to 4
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
    // Reused for every file.
    std::vector<QByteArrayView> fields;
    RowValues row;
    RowValues deviceRows;
    RowValues displayRows;
    RowValues boardRows;
    RowValues networkRows;

    explicit Statements(Database& db);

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

cQelImport::Statements::Statements(Database& db)
{
    auto namesOf = [](const std::vector<ColumnInfo>& columns, const std::vector<int>& positions) {
        QStringList names;
        for (int position : positions)
            names << Database::quoteIdentifier(columns[position].name);
        return names;
    };
    auto fieldCountOf = [](const std::vector<ColumnSource>& sources) {
        qsizetype count = 0;
        for (const ColumnSource& source : sources) {
            if (source.kind == ColumnSource::Field)
                count = std::max<qsizetype>(count, source.field + 1);
        }
        return count;
    };

    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const QString table = QString::fromLatin1(kRecordSections[i].section);
        RowTable& rowTable = rowTables[i];
        const std::vector<ColumnInfo>& columns = db.tableColumns(table);
        // The record's fields fill the columns other than the computer name and the configuration,
        // in order; a field whose column has a kind that is not written is passed over.
        std::vector<int> written;
        int field = 0;
        for (int position = 0; position < int(columns.size()); ++position) {
            const ColumnInfo& column = columns[position];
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
                written.push_back(position);
        }
        rowTable.fieldCount = fieldCountOf(rowTable.sources);
        const QStringList names = namesOf(columns, written);
        rowTable.select =
            Statement(db, QStringLiteral("SELECT rowid FROM %1 WHERE COMPUTERNAME = ? AND ConfID = ? LIMIT 1")
                              .arg(Database::quoteIdentifier(table)));
        rowTable.insert =
            Statement(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(Database::quoteIdentifier(table), names.join(u','), placeholders(names.size())));
        rowTable.update =
            Statement(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                              .arg(Database::quoteIdentifier(table), names.join(QStringLiteral(" = ?, "))));
    }

    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const QString table = QString::fromLatin1(kListSections[i].table);
        ListTable& listTable = listTables[i];
        const std::vector<ColumnInfo>& columns = db.tableColumns(table);
        if (columns.size() < 2)
            throw AppError(1, QStringLiteral("Table %1 has fewer columns than the inventory needs.").arg(table));
        // Columns 0 and 1 hold the computer name and the configuration; field k fills column k + 2.
        std::vector<int> written{0, 1};
        listTable.sources = {ColumnSource{ColumnSource::Computer, 0, columns[0]},
                             ColumnSource{ColumnSource::Configuration, 0, columns[1]}};
        for (int position = 2; position < int(columns.size()); ++position) {
            if (!isWrittenByPosition(columns[position]))
                continue;
            written.push_back(position);
            listTable.sources.push_back(ColumnSource{ColumnSource::Field, position - 2, columns[position]});
        }
        listTable.fieldCount = fieldCountOf(listTable.sources);
        const QStringList names = namesOf(columns, written);
        listTable.remove =
            Statement(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                              .arg(Database::quoteIdentifier(table), Database::quoteIdentifier(columns[0].name),
                                   Database::quoteIdentifier(columns[1].name)));
        listTable.insert = TableInsert(db, table, names);
    }

    // Net: columns 0 to 4 from the record (the computer name as written, never cut: it keys every
    // row of the computer), then the stamp of the configuration imported.
    const auto& net = db.tableColumns(QStringLiteral("Net"));
    if (net.size() < 5)
        throw AppError(1, QStringLiteral("Table Net has fewer columns than the inventory needs."));
    netSources.push_back(ColumnSource{ColumnSource::Computer, 0, net[0]});
    for (int position = 1; position < 5; ++position)
        netSources.push_back(ColumnSource{ColumnSource::Field, position, net[position]});
    const QStringList recordNames = namesOf(net, {0, 1, 2, 3, 4});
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
    for (auto [insert, table, columnCount] :
         {std::tuple{&deviceInsert, "DeviceData", 12}, std::tuple{&displayInsert, "DeviceDisplay", 3},
          std::tuple{&boardInsert, "DeviceMotherBoard", 8}, std::tuple{&networkInsert, "DeviceNetwork", 10}}) {
        const QString name = QString::fromLatin1(table);
        *insert = TableInsert(db, name, firstColumns(db, name, columnCount));
    }

    personalRemove = Statement(db, QStringLiteral("DELETE FROM Personal WHERE COMPUTERNAME = ?"));
    const QStringList personal = firstColumns(db, QStringLiteral("Personal"), 12);
    personalInsert = Statement(db, QStringLiteral("INSERT INTO Personal (%1) VALUES (%2)")
                                       .arg(personal.join(u','), placeholders(personal.size())));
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
    const files::FolderIndex folder(dirName);
    if (!folder.listError().isEmpty()) {
        Ui::current().msgBox(QStringLiteral("The import folder '%1' cannot be read: %2. Please make sure you have "
                                            "selected the proper directory.")
                                 .arg(QDir::toNativeSeparators(dirName), folder.listError()),
                             Ui::Exclamation, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }
    std::vector<PendingFile> originals;
    auto pending = [&](const files::FileEntry& entry) {
        return PendingFile{entry.name, folder.pathOf(entry), entry.modified, {}};
    };
    if (computerName.isEmpty()) {
        for (const files::FileEntry* entry : folder.withSuffix(QStringLiteral(".org")))
            originals.push_back(pending(*entry));
    } else if (files::isSafeFileStem(computerName)) {
        if (const files::FileEntry* entry = folder.find(computerName + QStringLiteral(".org")))
            originals.push_back(pending(*entry));
    }

    if (originals.empty()) {
        Ui::current().msgBox(
            QStringLiteral("There are no files to import! Please make sure you have selected the proper directory."),
            Ui::Question, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }

    std::vector<PendingFile> currents;
    std::vector<PendingFile> personals;
    for (const PendingFile& original : originals) {
        const QString base = original.name.chopped(3);
        const files::FileEntry* current = folder.find(base + QStringLiteral("inf"));
        currents.push_back(current ? pending(*current) : original);
        if (const files::FileEntry* personal = folder.find(base + QStringLiteral("pnf"))) {
            // Keyed by the name the listing built, not by the letter case of the .pnf on disk.
            personals.push_back(pending(*personal));
            personals.back().computer = base.chopped(1);
        }
    }

    try {
        m_reader = std::make_unique<cINIReader>();
        // Transactions of a batch of files, a savepoint for each file: a file is imported whole or not at all.
        m_batch.emplace(m_db, "import_batch");
        m_filesInBatch = 0;
        try {
            m_statements = std::make_unique<Statements>(m_db);
            ImportInfFiles(originals, 0);
            ImportInfFiles(currents, 1);
            if (!personals.empty())
                ImportPnfFiles(personals);
            UpdateLastImportDate(Clock::today().toString(QStringLiteral("yyyyMMdd")));
        } catch (const AppError&) {
            // Files imported before the error keep their rows.
            m_statements.reset();
            m_batch->commit();
            throw;
        }
        m_statements.reset();
        m_batch->commit();
        m_batch.reset();
    } catch (const AppError& error) {
        m_statements.reset();
        m_batch.reset();
        m_reader.reset();
        Ui::current().msgBox(error.description(), Ui::Critical, QStringLiteral("Error# %1").arg(error.number()));
        cancelMoreMsg = true;
        return false;
    }
    m_reader.reset();
    return true;
}

void cQelImport::ImportInfFiles(const std::vector<PendingFile>& files, int confId)
{
    const qsizetype count = qsizetype(files.size());
    for (qsizetype i = 0; i < count; ++i) {
        const PendingFile& file = files[i];
        m_reader->setINIFilename(file.path);
        emit DoneSoFarUsers(file.name, share(i + 1, count));
        emit DoneSoFarUser(QStringLiteral("Global Values"), 0);
        if (m_reader->loadError().isEmpty())
            importConfigurationFile(file, confId);
        else
            skip(file.name, m_reader->loadError());
        m_reader->CloseINI();
    }
}

void cQelImport::fileWritten()
{
    // A batch that grew past the page cache would spill to the file mid-transaction, which costs far
    // more than one more commit.
    constexpr int filesPerBatch = 1000;
    if (++m_filesInBatch < filesPerBatch)
        return;
    m_batch->commit();
    m_batch.emplace(m_db, "import_batch");
    m_filesInBatch = 0;
}

QByteArrayView cQelImport::recordOf(QByteArrayView section) const
{
    return m_reader->value(section, "INFO0").value_or(QByteArrayView());
}

void cQelImport::importConfigurationFile(const PendingFile& file, int confId)
{
    splitFields(recordOf("NET"), 5, m_statements->fields);
    const QString computer = text::fromCp1252(fieldAt(m_statements->fields, 0));
    // A file without a usable computer name is passed over: the name keys every row and may name files.
    if (!files::isSafeFileStem(computer)) {
        skip(file.name,
             computer.isEmpty() ? QStringLiteral("no computer name") : QStringLiteral("computer name not usable"));
        return;
    }
    const QByteArray computerUtf8 = computer.toUtf8();
    // An unchanged file costs one lookup: its savepoint is opened only when it is imported.
    Statement& select = m_statements->netSelect[confId];
    select.reset();
    select.bindText(1, computerUtf8);
    std::optional<qlonglong> netRow;
    bool changed = true;
    if (select.step()) {
        netRow = select.value(0).toLongLong();
        changed = IsFileChanged(select.value(1), select.value(2), file.modified, m_timeFrame);
    }
    select.reset();
    if (!changed)
        return;

    Transaction transaction(m_db, "import_file");
    ImportNetRecord(computerUtf8, confId, file.modified, netRow);
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const RecordSection& section = kRecordSections[i];
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportRecord(i, recordOf(section.section), computerUtf8, confId);
    }
    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const ListSection& section = kListSections[i];
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        splitFields(recordOf(section.countSection), 5, m_statements->fields);
        const bool drives = qstrcmp(section.countSection, "DRIVES") == 0;
        // Counts come from outside: each and their sum are capped to 16 bits rather than stopping the run.
        int count = drives ? leadingCount(fieldAt(m_statements->fields, 1)) +
                                 leadingCount(fieldAt(m_statements->fields, 2)) +
                                 leadingCount(fieldAt(m_statements->fields, 4))
                           : leadingCount(fieldAt(m_statements->fields, 0));
        count = std::min(count, 32767);
        ImportList(i, computerUtf8, confId, count);
    }
    emit DoneSoFarUser(QStringLiteral("Devices Data"), 0.89);
    splitFields(recordOf("DEVICE"), 1, m_statements->fields);
    ImportDevices(computerUtf8, confId, leadingCount(fieldAt(m_statements->fields, 0)));
    emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
    transaction.commit();
    fileWritten();
}

void cQelImport::ImportNetRecord(QByteArrayView computerUtf8, int confId, const QDateTime& fileTime,
                                 std::optional<qlonglong> netRow)
{
    splitFields(recordOf("NET"), 5, m_statements->fields);
    m_statements->row.clear();
    addRecordRow(m_statements->row, m_statements->netSources, m_statements->fields, computerUtf8, confId);
    m_statements->row.addUtf8(fileTime.toString(QStringLiteral("yyyyMMdd")).toUtf8());
    m_statements->row.addUtf8(fileTime.toString(QStringLiteral("hh:mm:ss")).toUtf8());
    if (netRow) {
        m_statements->row.addInteger(*netRow);
        m_statements->row.runOn(m_statements->netUpdate[confId]);
    } else {
        m_statements->row.runOn(m_statements->netInsert[confId]);
    }
}

void cQelImport::ImportRecord(size_t table, QByteArrayView record, QByteArrayView computerUtf8, int confId)
{
    Statements::RowTable& rows = m_statements->rowTables[table];
    splitFields(record, rows.fieldCount, m_statements->fields);
    m_statements->row.clear();
    addRecordRow(m_statements->row, rows.sources, m_statements->fields, computerUtf8, confId);

    rows.select.reset();
    rows.select.bindText(1, computerUtf8);
    rows.select.bindInteger(2, confId);
    const bool exists = rows.select.step();
    const qlonglong rowId = exists ? rows.select.value(0).toLongLong() : 0;
    rows.select.reset();
    if (exists) {
        m_statements->row.addInteger(rowId);
        m_statements->row.runOn(rows.update);
    } else {
        m_statements->row.runOn(rows.insert);
    }
}

void cQelImport::ImportList(size_t table, QByteArrayView computerUtf8, int confId, int count)
{
    Statements::ListTable& list = m_statements->listTables[table];
    const QByteArrayView section = kListSections[table].table;
    list.remove.bindText(1, computerUtf8);
    list.remove.bindInteger(2, confId);
    list.remove.runBound();
    RowValues& rows = m_statements->row;
    rows.clear();
    KeyName keyName;
    for (int k = 0; k < count; ++k) {
        const QByteArrayView entry = m_reader->value(section, keyName("INFO", k)).value_or(QByteArrayView());
        if (entry.isEmpty())
            continue;
        splitFields(entry, list.fieldCount, m_statements->fields);
        addRecordRow(rows, list.sources, m_statements->fields, computerUtf8, confId);
    }
    list.insert.run(rows);
}

void cQelImport::ImportDevices(QByteArrayView computerUtf8, int confId, int count)
{
    Statements& s = *m_statements;
    s.deviceRemove.bindText(1, computerUtf8);
    s.deviceRemove.bindInteger(2, confId);
    s.deviceRemove.runBound();
    // The rows of each table in the order of the entries, each table written after the loop.
    RowValues& devices = s.deviceRows;
    RowValues& displays = s.displayRows;
    RowValues& boards = s.boardRows;
    RowValues& networks = s.networkRows;
    for (RowValues* rows : {&devices, &displays, &boards, &networks})
        rows->clear();
    KeyName keyName;
    std::array<char, 8> date{};
    for (int k = 0; k < count; ++k) {
        const QByteArrayView entry = m_reader->value("DEVICEDATA", keyName("INFO", k)).value_or(QByteArrayView());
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
        devices.addUtf8(deviceDate(device.value("DvrDate", '|'), date));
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
            boards.addUtf8(deviceDate(device.value("BDate", ';'), date));
            for (const char* column : {"BVer", "BUSType", "CPU", "MachType", "Model"})
                boards.addText(device.value(column, ';'));
        }
    }
    s.deviceInsert.run(devices);
    s.displayInsert.run(displays);
    s.boardInsert.run(boards);
    s.networkInsert.run(networks);
}

void cQelImport::ImportPnfFiles(const std::vector<PendingFile>& files)
{
    const qsizetype count = qsizetype(files.size());
    for (qsizetype i = 0; i < count; ++i) {
        const PendingFile& file = files[i];
        const QString& computer = file.computer;
        if (!files::isSafeFileStem(computer)) {
            skip(file.name, QStringLiteral("computer name not usable"));
        } else {
            m_reader->setINIFilename(file.path);
            if (!m_reader->loadError().isEmpty()) {
                skip(file.name, m_reader->loadError());
            } else if (m_reader->size() > 0) { // a file of 0 bytes asks the collector for the details
                const QByteArray computerUtf8 = computer.toUtf8();
                Statement& select = m_statements->netSelect[2];
                select.reset();
                select.bindText(1, computerUtf8);
                std::optional<qlonglong> netRow;
                if (select.step() && IsFileChanged(select.value(1), select.value(2), file.modified, m_timeFrame))
                    netRow = select.value(0).toLongLong();
                select.reset();
                if (netRow) {
                    Transaction transaction(m_db, "import_file");
                    m_statements->row.clear();
                    m_statements->row.addUtf8(file.modified.toString(QStringLiteral("yyyyMMdd")).toUtf8());
                    m_statements->row.addUtf8(file.modified.toString(QStringLiteral("hh:mm:ss")).toUtf8());
                    m_statements->row.addInteger(*netRow);
                    m_statements->row.runOn(m_statements->stampUpdate);
                    emit DoneSoFarUsers(file.name, share(i + 1, count));
                    emit DoneSoFarUser(QStringLiteral("Personal Values"), 0);
                    ImportPersonalValues(computerUtf8);
                    transaction.commit();
                    fileWritten();
                }
            }
            m_reader->CloseINI();
        }
        emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
    }
}

void cQelImport::ImportPersonalValues(QByteArrayView computerUtf8)
{
    m_statements->personalRemove.bindText(1, computerUtf8);
    m_statements->personalRemove.runBound();
    m_statements->row.clear();
    m_statements->row.addUtf8(computerUtf8);
    KeyName keyName;
    for (int k = 0; k <= 10; ++k)
        m_statements->row.addText(m_reader->value("DETAIL", keyName("TXTINPUT", k)).value_or("N/A"));
    m_statements->row.runOn(m_statements->personalInsert);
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
