#pragma once

#include "ColumnOrder.h"
#include "PageArray.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class DatabaseConnection;

// The rows of a report query, held compactly as SQLite gave their values (one buffer), so that a report of
// hundreds of thousands of rows costs little more than its text. Rows beyond a memory budget live on disk, in a
// file of the report's own in the data folder that goes with the rows (or with the process). Each column keeps
// the order SQLite gives its values (ColumnOrder, with the column's collation), by which a report orders, groups
// and links its rows.
class ReportRows
{
public:
    // What the rows of one report keep in memory; beyond it they are kept on disk (memoryBudget()).
    static constexpr qsizetype kMemoryBytes = qsizetype(256) << 20;
    // What the rows of a query from outside may hold in all (values and their index); a query that returns
    // more fails, so a query without end can take neither the console's memory nor its disk.
    static constexpr qsizetype kMaxBytes = qsizetype(256) << 20;
    // The longest value a query from outside may make or return: longer ones fill hundreds of pages of one
    // cell, and laying one out takes many times its size.
    static constexpr int kMaxValueBytes = 1 << 20;

    // The memory budget of the rows of one report: kMemoryBytes, unless a test set another.
    static qsizetype memoryBudget();
    static void setMemoryBudget(qsizetype bytes);

    // The rows read so far of rows still being read in, which another thread may read meanwhile: their cells
    // and values are written once and stay where they are until the rows are sorted or go.
    class Filled
    {
    public:
        qsizetype rowCount() const { return m_rows; }
        SqlValue value(qsizetype row, int column) const
        {
            return valueAt(m_cells, m_bases, m_text, m_columns, size_t(m_rows) * m_columns, m_textEnd, size_t(row),
                           size_t(column));
        }

    private:
        friend class ReportRows;
        const quint32* m_cells = nullptr;
        const quint64* m_bases = nullptr;
        const char* m_text = nullptr;
        size_t m_columns = 0;
        qsizetype m_rows = 0;
        quint64 m_textEnd = 0;
    };
    // Told of the rows as they are read, on the reading thread, every few thousand rows and once they are all
    // read: `rows` may be used there and then only, `read` also on another thread until the rows are sorted or
    // go. Where the reading fails after it was told of rows, it is told of none: they go when it returns.
    using Follower = std::function<void(const ReportRows& rows, const Filled& read)>;

    ReportRows() = default;
    // Rows to append to, their columns compared with the given collations (BINARY where none is given).
    explicit ReportRows(const QStringList& columns, const std::vector<ColumnOrder::Collation>& collations = {});

    // Runs a query that must not change the database; throws AppError when it fails or would write.
    // With `order`, the rows are sorted by those result columns, ascending, as "ORDER BY" on them sorts
    // them (rows that tie keep the query's order); on a million rows that is several times faster than
    // SQLite's sort.
    // `follower`, where given, is told of the rows as they are read (only without `order`: the sort moves them).
    static ReportRows fromQuery(DatabaseConnection& db, const QString& sql, const QStringList& order = {},
                                const Follower& follower = {});
    // Runs a query from outside the program (a custom report's settings file) on its own read-only
    // connection to the database file, with a small page cache (it reads each page about once): exactly one
    // statement that only reads, no ATTACH. Its sorts and temporary tables are kept on disk in the data folder,
    // within kMaxBytes, and no value may pass kMaxValueBytes: a query that needs more fails as rows beyond
    // kMaxBytes do. An empty query gives no rows. `poll` is that connection's progress handler (see
    // ProgressHandler). Throws AppError with a clear description when it is refused, stopped or fails.
    static ReportRows fromOutsideQuery(const QString& databasePath, const QString& sql,
                                       std::function<bool()> poll = {});
    // The folder of those temporary files, in the data folder; made and removed by each query.
    static QString tempFolder();

    // Every row, as a follower is told of them.
    Filled filled() const;

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    qsizetype rowCount() const { return m_columns.isEmpty() ? 0 : m_cells.size() / m_columns.size(); }
    // Whether the rows went beyond the memory budget and are kept on disk.
    bool isOnDisk() const { return m_text.isOnDisk(); }
    bool isEmpty() const { return rowCount() == 0; }
    // A column by name, letter case and brackets aside; -1 when there is none.
    int columnIndex(const QString& name) const;
    // The column an ORDER BY term names: by position from 1, or by name with or without its table's;
    // -1 when none.
    int columnOf(const QString& term) const;

    SqlValue value(qsizetype row, int column) const
    {
        touch();
        return valueAt(m_cells.data(), m_bases.data(), m_text.data(), size_t(m_columns.size()), size_t(m_cells.size()),
                       quint64(m_text.size()), size_t(row), size_t(column));
    }
    bool isNull(qsizetype row, int column) const
    {
        return kindOf(m_cells[qsizetype(cell(row, column))]) == SqlValue::Kind::Null;
    }
    // The value's text form: Null reads as an empty text, a yes/no column's values as "True"/"False", a
    // real number without a trailing ".0".
    QString text(qsizetype row, int column) const;
    // The value's text form when it is the value's own UTF-8 (a text or a whole number, outside a yes/no
    // column), which spares making a QString; otherwise a null view.
    std::string_view plainUtf8(qsizetype row, int column) const;
    // The order of a column's values; a column the rows do not have (-1) compares all its values equal.
    const ColumnOrder& order(int column) const;
    // Below 0, 0 or above 0 as row `a`'s value of a column sorts before, with or after row `b`'s.
    int compare(qsizetype a, qsizetype b, int column) const
    {
        return column < 0 ? 0 : order(column).compare(value(a, column), value(b, column));
    }

    // A column to sort by, and the order of its values.
    struct SortColumn
    {
        int column;
        ColumnOrder order;
    };
    // Puts `rows` (rows of these rows) in the order of the given columns, the first column first, ascending by
    // each column's order; rows that tie keep their places. `checkpoint` runs now and then; it may throw to stop.
    void sortStably(std::vector<quint32>& rows, const std::vector<SortColumn>& by,
                    const std::function<void()>& checkpoint = {}) const;

    // Sorts the rows by those result columns as fromQuery does (no order: leaves them as they are); rows on disk,
    // or of more than half the memory budget (a copy in order would pass it), are sorted a part at a time within
    // the budget and merged on disk. `checkpoint` runs now and then and may throw to stop. Throws AppError when a
    // column is missing.
    void sortBy(const QStringList& order, const std::function<void()>& checkpoint = {});
    // The same columns, without rows.
    ReportRows withoutRows() const;

    void appendRow(const QVariantList& values);
    // Appends a value as another row holds it.
    void appendValue(const SqlValue& value) { append(value.kind, value.bytes); }
    // Appends a row of other rows of the same columns.
    void appendRowOf(const ReportRows& rows, qsizetype row);
    // The rows with one more column of texts (compared as BINARY), made from each row.
    ReportRows withColumn(const QString& name, const std::function<QString(qsizetype row)>& text) const;

    // Bytes of values held (the size a plain copy of the rows' values would need).
    qsizetype textBytes() const { return qsizetype(m_text.size()); }
    // Bytes the rows hold in all, in memory or on disk: values, cells and where each block of rows starts.
    qsizetype heldBytes() const { return qsizetype(m_text.sizeBytes() + m_cells.sizeBytes() + m_bases.sizeBytes()); }
    // Whether the query's own ORDER BY orders the rows first by this column, descending.
    bool orderedDescendingBy(int column) const { return column >= 0 && column == m_descendingColumn; }

private:
    struct Column
    {
        ColumnOrder order;
        bool yesNo = false;
    };
    static ReportRows read(class Statement& statement, const QString& sql, const QStringList& order,
                           const Follower& follower = {}, qsizetype maxBytes = 0);
    // A cell is the start of its value in m_text from the start of its block of kBlockRows rows (m_bases), with
    // the value's kind in the top bits; a value ends where the next begins.
    static constexpr int kKindShift = 29;
    static constexpr quint32 kStartMask = (1u << kKindShift) - 1;
    static constexpr size_t kBlockRows = 64;
    static SqlValue::Kind kindOf(quint32 cell) { return SqlValue::Kind(cell >> kKindShift); }
    static SqlValue valueAt(const quint32* cells, const quint64* bases, const char* text, size_t columns,
                            size_t cellCount, quint64 textEnd, size_t row, size_t column)
    {
        const size_t index = row * columns + column;
        const quint64 base = bases[row / kBlockRows];
        const quint64 start = base + (cells[index] & kStartMask);
        quint64 end = textEnd;
        if (column + 1 < columns)
            end = base + (cells[index + 1] & kStartMask);
        else if (index + 1 < cellCount)
            end = bases[(row + 1) / kBlockRows] + (cells[index + 1] & kStartMask);
        return {kindOf(cells[index]), std::string_view(text + start, size_t(end - start))};
    }
    size_t cell(qsizetype row, int column) const { return size_t(row * m_columns.size() + column); }
    // Where a row's values start and end in m_text.
    quint64 rowStart(qsizetype row) const;
    quint64 rowEnd(qsizetype row) const;
    // Appends the statement's current row.
    void appendCurrentRow(class Statement& statement);
    // Before `bytes` more: throws when they would take the rows beyond their cap, and moves the rows to disk
    // where they would pass the memory budget.
    void makeRoomFor(size_t bytes);
    void moveToDisk();
    // Rows on disk: now and then, gives back the pages of the rows the process maps beyond the memory budget.
    void touch() const
    {
        if (m_text.isOnDisk() && ++m_touches % kTouchesPerCheck == 0)
            boundResident();
    }
    static constexpr quint32 kTouchesPerCheck = 1 << 16;
    void boundResident() const;
    void dropResident() const;
    void append(SqlValue::Kind kind, std::string_view bytes);
    void append(const QVariant& value);
    // Puts the rows in the given order (the old place of each row, in its new order).
    void reorder(const std::vector<quint32>& order);
    // Sorts rows kept on disk: a part of the rows at a time, each part written sorted, then the parts merged.
    void sortOnDisk(const std::vector<SortColumn>& by, const std::function<void()>& checkpoint);

    QStringList m_columns;
    std::vector<Column> m_columnInfo;
    PageArray<char> m_text;
    PageArray<quint32> m_cells;
    // Where each block of kBlockRows rows starts in m_text.
    PageArray<quint64> m_bases;
    int m_descendingColumn = -1;
    // The most the rows may hold in all; 0: as much as the disk takes.
    qsizetype m_maxBytes = 0;
    mutable quint32 m_touches = 0;
};
