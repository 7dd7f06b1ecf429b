#pragma once

#include "Configuration.h"
#include "Database.h"
#include "Text.h"
#include "cINIReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

// Building the rows of an import from its information files: pure work, which the import runs on
// worker threads. Nothing here touches the database but the layout, made before the workers start.

// A date from the numbers at characters 1-4, 5-6 and 7-8, months and days carrying over.
QDate dateWithCarry(QStringView text);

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

// Section, table and progress text of the one-row sections, in the order they are read.
struct RecordSection
{
    const char* section;
    const char* text;
    double share;
};
inline constexpr RecordSection kRecordSections[] = {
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
inline constexpr ListSection kListSections[] = {
    {"UNINSTALL", "UNINSTALLDATA", "Uninstall Data", 0.53},
    {"ODBC", "ODBCDATA", "ODBC Data", 0.62},
    {"PRINTER", "PRINTERDATA", "Printer Data", 0.71},
    {"DRIVES", "DRIVESDATA", "Drives Data", 0.8},
};

// The values of rows of one table, bound once a row is complete: texts as UTF-8 in one buffer.
class RowValues
{
public:
    // Empties it, keeping its room for the next rows of the same file.
    void clear()
    {
        m_values.clear();
        m_textSize = 0;
    }
    // Empties it and gives its room back.
    void release()
    {
        m_values = std::vector<Value>(); // not `= {}`: that keeps the room
        m_text = std::vector<char>();
        m_textSize = 0;
    }
    void addNull() { m_values.push_back(Value{{0}, 0, Value::Null}); }
    void addInteger(qint64 number) { m_values.push_back(Value{{number}, 0, Value::Integer}); }
    void addReal(double number)
    {
        Value value{{0}, 0, Value::Real};
        value.real = number;
        m_values.push_back(value);
    }
    void addUtf8(QByteArrayView utf8)
    {
        char* const start = textRoom(size_t(utf8.size()));
        addTextValue(std::copy(utf8.begin(), utf8.end(), start));
    }
    // A value of the file, converted from its code page.
    void addText(QByteArrayView cp1252)
    {
        addTextValue(text::cp1252ToUtf8(cp1252, textRoom(3 * size_t(cp1252.size()))));
    }
    // A field of the file converted by its column's kind (only kinds that are written).
    void addField(QByteArrayView field, const ColumnInfo& column);

    size_t size() const { return m_values.size(); }
    // The memory it holds.
    size_t memory() const { return m_values.capacity() * sizeof(Value) + m_text.capacity(); }
    // About what its values take in the database: their texts, and a few bytes for every value.
    size_t rowBytes() const { return m_textSize + 8 * m_values.size(); }
    // Binds the values as parameters 1..n, runs the statement and resets it.
    void runOn(Statement& statement) const { runOn(statement, 0, m_values.size()); }
    // The same with the values [first, first + count) only.
    void runOn(Statement& statement, size_t first, size_t count) const;

private:
    // Many small values of a dense file: kept to 16 bytes each.
    struct Value
    {
        union {
            qint64 integer; // a text's start in m_text
            double real;
        };
        quint32 size; // of a text: a file is far smaller than 4 GB
        enum Type : quint8 { Null, Integer, Real, Text } type;
    };
    static_assert(sizeof(Value) == 16);

    // Room for `bytes` more bytes of text after the texts so far.
    char* textRoom(size_t bytes)
    {
        if (m_text.size() - m_textSize < bytes)
            m_text.resize(std::max(2 * m_text.size(), m_textSize + bytes));
        return m_text.data() + m_textSize;
    }
    // The text from the end of the texts so far up to `end`, written in their room, as the next value.
    void addTextValue(const char* end)
    {
        const size_t size = size_t(end - (m_text.data() + m_textSize));
        m_values.push_back(Value{{qint64(m_textSize)}, quint32(size), Value::Text});
        m_textSize += size;
    }

    std::vector<Value> m_values;
    std::vector<char> m_text; // all room: the texts are its first m_textSize bytes
    size_t m_textSize = 0;
};

// Where the columns of each table get their values, as the database reports its columns: made once
// per run, then read by the workers that turn files into rows.
struct ImportLayout
{
    // How a written column gets its value: the computer name, the configuration id, or a field of the
    // record converted by the column's kind.
    struct ColumnSource
    {
        enum Kind { Computer, Configuration, Field } kind;
        int field = 0; // from 0
        ColumnInfo column;
    };
    struct Table
    {
        std::vector<ColumnSource> sources;
        qsizetype fieldCount = 0; // fields of the record the columns read
        QStringList names;        // the columns written, quoted, in the order of the sources
    };

    Table rowTables[std::size(kRecordSections)];
    Table listTables[std::size(kListSections)];
    Table net; // Net columns 0 to 4

    explicit ImportLayout(DatabaseConnection& db);
};

// One file of the run as read, and its rows once they are made: each table's rows in the order of
// the file, texts in UTF-8.
struct ParsedFile
{
    // Takes the computer name from field 1 of the NET record of a configuration file.
    void takeComputerName();
    // Makes the rows of a configuration file from the whole file, and lets go of its text.
    void makeConfigurationRows(const ImportLayout& layout, Configuration configuration);
    // The same for a personal file.
    void makePersonalRows();
    // Lets go of the file and its rows, and gives their room back unless it is at most `keptRoom`:
    // a slot that reads one file after another then allocates once.
    void release(size_t keptRoom);
    // The memory it holds: what the read-ahead counts.
    size_t memory() const;
    // About what its rows take in the database.
    size_t rowBytes() const;

    // Takes the time the file was last modified as the reader opened it, and when it is at rest.
    void takeFileTime();

    cINIReader reader;              // the file as read, until its rows are made
    std::tm modified{};             // when the file was last modified, local time
    qint64 wallClock = 0;           // the same in seconds, counted as if it were UTC
    files::FileStatus status;       // the file's as the reader opened it
    qint64 restsAt = 0;             // changed moments ago: when it is at rest (files::restsAt); else 0
    bool stillBeingWritten = false; // it changed again while the writer waited for it to rest
    QByteArray keptText;            // an .org that is also the current configuration: its text, compressed
    QByteArray keptDigest;          // and the text's digest
    QString computer;               // configuration files: field 1 of the NET record
    QByteArray computerUtf8;
    bool rowsReady = false;
    // A configuration file that the stamps as the run began say is unchanged: it was read only as far
    // as its computer name.
    bool unchangedAsKnown = false;
    RowValues net; // Net columns 0 to 4
    RowValues records[std::size(kRecordSections)];
    RowValues lists[std::size(kListSections)];
    RowValues devices;
    RowValues displays;
    RowValues boards;
    RowValues networks;
    RowValues personal;
};
