#pragma once

#include "Field.h"

#include <QVariantList>
#include <vector>

class DatabaseConnection;

// A read-only snapshot of a query's rows with a current position, as the views read them.
class RecordSet
{
public:
    void open(DatabaseConnection& db, const QString& sql, const QVariantList& params = {});
    void close();
    bool isOpen() const { return m_open; }

    bool eof() const { return m_position >= m_rows.size(); }
    void moveNext() { ++m_position; }
    qsizetype recordCount() const { return m_rows.size(); }

    int fieldCount() const { return int(m_columns.size()); }
    // A field of the current row by position, or by name without regard to case. Throws AppError
    // when there is no current row or no such field.
    Field field(int index) const;
    Field field(const QString& name) const;

private:
    std::vector<ColumnInfo> m_columns;
    std::vector<QVariantList> m_rows;
    size_t m_position = 0;
    bool m_open = false;
};
