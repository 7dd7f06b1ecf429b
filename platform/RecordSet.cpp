/*
 * Keeps a query's result as a snapshot in memory with a current position. open runs the statement
 * to its last row and copies the columns and all values, so later reads do not touch the
 * connection. Lookup by name turns into lookup by index, and both report missing fields or rows
 * through AppError.
 */
#include "RecordSet.h"

#include "AppError.h"
#include "Database.h"

namespace {
// Error codes that go with the AppError messages below.
constexpr int kNoCurrentRecord = 3021;
constexpr int kItemNotFound = 3265;
} // namespace

void RecordSet::open(DatabaseConnection& db, const QString& sql, const QVariantList& params)
{
    // Reopening first drops the old rows and puts the position back to 0.
    close();
    Statement statement(db, sql);
    statement.bindAll(params);
    const int count = statement.columnCount();
    for (int i = 0; i < count; ++i)
        m_columns.push_back(statement.column(i));
    while (statement.step()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.push_back(statement.value(i, m_columns[i].kind));
        m_rows.push_back(std::move(row));
    }
    m_open = true;
}

void RecordSet::close()
{
    m_columns.clear();
    m_rows.clear();
    m_position = 0;
    m_open = false;
}

Field RecordSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw AppError(
            kItemNotFound,
            QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    if (eof())
        throw AppError(kNoCurrentRecord,
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return Field{m_columns[index], m_rows[m_position][index]};
}

Field RecordSet::field(const QString& name) const
{
    QString bare = name;
    // "[Name]" is looked up as Name.
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_columns[i].name.compare(bare, Qt::CaseInsensitive) == 0)
            return field(i);
    }
    // No column matched, so an out-of-range index raises the not-found error.
    return field(-1);
}
