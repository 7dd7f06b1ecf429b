#include "ReportRows.h"

#include "AppError.h"
#include "Database.h"
#include "FieldBinding.h"

#include <limits>

namespace {
// A query that would change the database is refused with SQLite's own code for a read-only database.
constexpr int kReadOnly = 8;
// What SQLite answers when the connection's authorizer refuses an action (ATTACH).
constexpr int kNotAuthorized = 23;
} // namespace

ReportRows::ReportRows(const QStringList& columns) : m_columns(columns) {}

ReportRows ReportRows::fromQuery(Database& db, const QString& sql)
{
    Statement statement(db, sql);
    if (!statement.isReadOnly())
        throw AppError(kReadOnly, QStringLiteral("A report query may not change the database."));
    return read(statement);
}

ReportRows ReportRows::fromOutsideQuery(const QString& databasePath, const QString& sql)
{
    Database db;
    db.openReadOnly(databasePath);
    try {
        Statement statement(db, sql, Statement::Tail::Refuse);
        if (!statement.isValid())
            return ReportRows();
        if (!statement.isReadOnly())
            throw AppError(kReadOnly, QStringLiteral("A report query may only read the database."));
        return read(statement);
    } catch (const AppError& error) {
        if (error.number() == kNotAuthorized)
            throw AppError(error.number(), QStringLiteral("A report query may not attach or detach a database."));
        throw;
    }
}

ReportRows ReportRows::read(Statement& statement)
{
    QStringList columns;
    std::vector<ColumnInfo> infos;
    for (int i = 0; i < statement.columnCount(); ++i) {
        infos.push_back(statement.column(i));
        columns << infos.back().name;
    }
    ReportRows rows(columns);
    while (statement.step()) {
        for (int i = 0; i < int(infos.size()); ++i) {
            const ColumnInfo& info = infos[size_t(i)];
            const QByteArrayView text = statement.textUtf8(i);
            if (!text.isNull() && !FieldKind::isNumeric(info.kind) && info.kind != FieldKind::YesNo) {
                rows.appendText(text, false);
                continue;
            }
            const QVariant value = statement.value(i, info.kind);
            if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                rows.appendText(QByteArray::number(value.toLongLong()), false);
            else
                rows.appendText(Field{info, value}.text().toUtf8(), value.isNull());
        }
    }
    // A long report keeps no growth slack.
    rows.m_text.squeeze();
    rows.m_cells.shrink_to_fit();
    return rows;
}

int ReportRows::columnIndex(const QString& name) const
{
    const QString wanted = comparableColumnName(name);
    for (int i = 0; i < m_columns.size(); ++i) {
        if (comparableColumnName(m_columns[i]) == wanted)
            return i;
    }
    return -1;
}

QString ReportRows::text(qsizetype row, int column) const
{
    const size_t index = cell(row, column);
    const quint32 start = m_cells[index] & ~kNull;
    const quint32 end = index + 1 < m_cells.size() ? m_cells[index + 1] & ~kNull : quint32(m_text.size());
    return QString::fromUtf8(m_text.constData() + start, qsizetype(end - start));
}

void ReportRows::appendRow(const QVariantList& values)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const QVariant value = i < values.size() ? values[i] : QVariant();
        appendText(Field{ColumnInfo{m_columns[i]}, value}.text().toUtf8(), value.isNull());
    }
}

void ReportRows::appendText(QByteArrayView utf8, bool null)
{
    if (quint64(m_text.size()) + quint64(utf8.size()) >= kNull)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("The report holds too much text."));
    m_cells.push_back(quint32(m_text.size()) | (null ? kNull : 0));
    m_text.append(utf8);
}
