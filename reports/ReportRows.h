#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Database;

// The rows of a report query, held compactly as their texts (UTF-8, one buffer), so that a report of
// hundreds of thousands of rows costs little more than its text.
class ReportRows
{
public:
    // What the rows of one report may hold in all (texts and their index); a query that returns more
    // fails, so a query without end cannot take the console's memory.
    static constexpr qsizetype kMaxBytes = qsizetype(256) << 20;

    ReportRows() = default;
    explicit ReportRows(const QStringList& columns);

    // Runs a query that must not change the database; throws AppError when it fails or would write.
    // With `order`, the rows are sorted by those result columns, ascending, as "ORDER BY" on them sorts
    // them (NULL, then numbers, then texts by their column's collation, then blobs; rows that tie keep
    // the query's order); on a million rows that is several times faster than SQLite's sort.
    static ReportRows fromQuery(Database& db, const QString& sql, const QStringList& order = {});
    // Runs a query from outside the program (a custom report's settings file) on its own read-only
    // connection to the database file: exactly one statement that only reads, no ATTACH. An empty
    // query gives no rows. `poll` is that connection's progress handler (see ProgressHandler). Throws
    // AppError with a clear description when it is refused, stopped or fails.
    static ReportRows fromOutsideQuery(const QString& databasePath, const QString& sql,
                                       std::function<bool()> poll = {});

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    qsizetype rowCount() const { return m_columns.isEmpty() ? 0 : qsizetype(m_cells.size()) / m_columns.size(); }
    bool isEmpty() const { return rowCount() == 0; }
    // A column by name, letter case and brackets aside; -1 when there is none.
    int columnIndex(const QString& name) const;

    bool isNull(qsizetype row, int column) const { return m_cells[cell(row, column)] & kNull; }
    // The value's text form: Null reads as an empty text, yes/no as "True"/"False".
    QString text(qsizetype row, int column) const;
    // Whether two rows read as the same text in a column, without making the texts; a column they do
    // not have (-1) reads as empty in both.
    bool sameText(qsizetype a, qsizetype b, int column) const
    {
        return column < 0 || utf8(a, column) == utf8(b, column);
    }
    void appendRow(const QVariantList& values);

    // Bytes of text held (the size a plain copy of the rows' texts would need).
    qsizetype textBytes() const { return qsizetype(m_text.size()); }

private:
    static ReportRows read(class Statement& statement, const QStringList& order);
    static constexpr quint32 kNull = 0x80000000u;
    size_t cell(qsizetype row, int column) const { return size_t(row * m_columns.size() + column); }
    std::string_view utf8(qsizetype row, int column) const;
    void appendText(QByteArrayView utf8, bool null);
    // Puts the rows in the given order (the old place of each row, in its new order).
    void reorder(const std::vector<quint32>& order);

    QStringList m_columns;
    std::string m_text;
    std::vector<quint32> m_cells; // start of each cell's text in m_text, with the Null flag; a cell ends
                                  // where the next begins
};
