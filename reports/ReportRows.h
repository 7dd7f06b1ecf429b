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
// hundreds of thousands of rows costs little more than its text. Each column keeps the order SQLite gives its
// values (ColumnOrder, with the column's collation), by which a report orders, groups and links its rows.
class ReportRows
{
public:
    // What the rows of one report may hold in all (values and their index); a query that returns more
    // fails, so a query without end cannot take the console's memory.
    static constexpr qsizetype kMaxBytes = qsizetype(256) << 20;
    // The longest value a query from outside may make or return: longer ones fill hundreds of pages of one
    // cell, and laying one out takes many times its size.
    static constexpr int kMaxValueBytes = 1 << 20;

    // The rows read so far of rows still being read in, which another thread may read meanwhile: their cells
    // and values are written once and stay where they are until the rows are sorted or go.
    class Filled
    {
    public:
        qsizetype rowCount() const { return m_rows; }
        SqlValue value(qsizetype row, int column) const
        {
            const size_t index = size_t(row) * m_columns + size_t(column);
            const quint32 start = m_cells[index] & kStartMask;
            const quint32 end = index + 1 < size_t(m_rows) * m_columns ? m_cells[index + 1] & kStartMask : m_textEnd;
            return {kindOf(m_cells[index]), std::string_view(m_text + start, end - start)};
        }

    private:
        friend class ReportRows;
        const quint32* m_cells = nullptr;
        const char* m_text = nullptr;
        size_t m_columns = 0;
        qsizetype m_rows = 0;
        quint32 m_textEnd = 0;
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
    // connection to the database file: exactly one statement that only reads, no ATTACH. Its sorts and
    // temporary tables are kept on disk in the data folder, within kMaxBytes, and no value may pass
    // kMaxValueBytes: a query that needs more fails as rows beyond kMaxBytes do. An empty query gives
    // no rows. `poll` is that connection's progress handler (see ProgressHandler). Throws AppError with
    // a clear description when it is refused, stopped or fails.
    static ReportRows fromOutsideQuery(const QString& databasePath, const QString& sql,
                                       std::function<bool()> poll = {});
    // The folder of those temporary files, in the data folder; made and removed by each query.
    static QString tempFolder();

    // Every row, as a follower is told of them.
    Filled filled() const;

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    qsizetype rowCount() const { return m_columns.isEmpty() ? 0 : m_cells.size() / m_columns.size(); }
    bool isEmpty() const { return rowCount() == 0; }
    // A column by name, letter case and brackets aside; -1 when there is none.
    int columnIndex(const QString& name) const;
    // The column an ORDER BY term names: by position from 1, or by name with or without its table's;
    // -1 when none.
    int columnOf(const QString& term) const;

    SqlValue value(qsizetype row, int column) const;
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

    // Sorts the rows by those result columns as fromQuery does (no order: leaves them as they are);
    // `checkpoint` runs now and then and may throw to stop. Throws AppError when a column is missing.
    void sortBy(const QStringList& order, const std::function<void()>& checkpoint = {});
    // The same columns, without rows.
    ReportRows withoutRows() const;

    void appendRow(const QVariantList& values);
    // Appends a value as another row holds it.
    void appendValue(const SqlValue& value) { append(value.kind, value.bytes); }
    // The rows with one more column of texts (compared as BINARY), made from each row.
    ReportRows withColumn(const QString& name, const std::function<QString(qsizetype row)>& text) const;

    // Bytes of values held (the size a plain copy of the rows' values would need).
    qsizetype textBytes() const { return qsizetype(m_text.size()); }
    // Whether the query's own ORDER BY orders the rows first by this column, descending.
    bool orderedDescendingBy(int column) const { return column >= 0 && column == m_descendingColumn; }

private:
    struct Column
    {
        ColumnOrder order;
        bool yesNo = false;
    };
    static ReportRows read(class Statement& statement, const QString& sql, const QStringList& order,
                           const Follower& follower = {});
    // A cell is the start of its value in m_text, with the value's kind in the top bits; a value ends where
    // the next begins.
    static constexpr int kKindShift = 29;
    static constexpr quint32 kStartMask = (1u << kKindShift) - 1;
    static SqlValue::Kind kindOf(quint32 cell) { return SqlValue::Kind(cell >> kKindShift); }
    size_t cell(qsizetype row, int column) const { return size_t(row * m_columns.size() + column); }
    quint32 startOf(size_t index) const
    {
        return index < size_t(m_cells.size()) ? m_cells[qsizetype(index)] & kStartMask : quint32(m_text.size());
    }
    // Appends the statement's current row.
    void appendCurrentRow(class Statement& statement);
    // Throws when `bytes` more would take the rows beyond kMaxBytes.
    void reserveFor(size_t bytes) const;
    void append(SqlValue::Kind kind, std::string_view bytes);
    void append(const QVariant& value);
    // Puts the rows in the given order (the old place of each row, in its new order).
    void reorder(const std::vector<quint32>& order);

    QStringList m_columns;
    std::vector<Column> m_columnInfo;
    PageArray<char> m_text;
    PageArray<quint32> m_cells;
    int m_descendingColumn = -1;
};
