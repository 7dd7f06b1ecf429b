#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

class QIODevice;

// What copy and export read of a list: the column headers and the cells' texts as UTF-8 (an unset
// cell is empty), many rows at a time, from two threads at once while it is not changed.
class ListTable
{
public:
    virtual ~ListTable() = default;
    virtual int columnCount() const = 0;
    virtual QString header(int column) const = 0;
    virtual int rowCount() const = 0;
    // The texts of `count` rows, one per column, a row's after the row before, valid until the list
    // changes.
    virtual void rowsUtf8(const int* rows, int count, QByteArrayView* cells) const = 0;
};

// The list as clipboard text (tab-separated) or as a CSV file (every value in double quotes), lines
// ending CR LF. Rows are taken in list order: the given rows, or every row when none are given. The
// text is produced as it is written, never held whole beside the list.
class ListExport
{
public:
    ListExport(const ListTable& table, std::vector<int> rows);

    // Header texts each followed by a TAB, then per row its cells joined by TABs.
    QString clipboardText() const;
    // The CSV text in Windows-1252. A quote inside a value is doubled, so the file reads back as the
    // list showed it. False when the device refused a write.
    bool writeCsv(QIODevice& out) const;
    // Writes the CSV file at `path` through a temporary file, so a file already there is replaced only
    // by a complete new one. Throws AppError (76 path not found, 75 any other failure).
    void exportCsv(const QString& path) const;

private:
    int takenCount() const { return m_rows.empty() ? m_table.rowCount() : int(m_rows.size()); }

    const ListTable& m_table;
    std::vector<int> m_rows; // none: every row
};
