#include "ReportRows.h"

#include "AppError.h"
#include "Database.h"
#include "FieldBinding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {
// A query that would change the database is refused with SQLite's own code for a read-only database.
constexpr int kReadOnly = 8;
// What SQLite answers when the connection's authorizer refuses an action (ATTACH).
constexpr int kNotAuthorized = 23;
// SQLite's code for a faulty statement, such as one naming a column that does not exist.
constexpr int kError = 1;

// One column the rows are sorted by. Each row keeps the id of its value; a value is known by a key
// that is the same for values SQLite holds equal in this column (its kind first, then a text folded
// as the column's collation folds it), so a million rows sort as the ranks of a few thousand values.
class SortColumn
{
public:
    SortColumn(int column, const QByteArray& collation) : m_column(column)
    {
        const QByteArray name = collation.toUpper();
        m_collation = name == "NOCASE" ? Collation::NoCase : name == "RTRIM" ? Collation::RTrim : Collation::Binary;
    }

    int column() const { return m_column; }

    // Takes the value of the statement's current row, of the given storage; `text` is the value when
    // it was read as text already.
    void add(const Statement& statement, Statement::Storage storage, QByteArrayView text)
    {
        const Statement::Storage last = std::exchange(m_lastStorage, storage);
        if (storage == Statement::Storage::Text || storage == Statement::Storage::Blob) {
            const std::string_view bytes = view(text.isNull() ? statement.rawText(m_column) : text);
            // Rows often repeat the value of the row before (a computer's programs follow each other).
            if (!m_rowIds.empty() && storage == last && bytes == m_lastBytes) {
                m_rowIds.push_back(m_rowIds.back());
                return;
            }
            m_lastBytes.assign(bytes);
            m_key.assign(1, storage == Statement::Storage::Text ? kText : kBlob);
            m_key.append(bytes);
            if (storage == Statement::Storage::Text)
                fold();
        } else if (storage == Statement::Storage::Integer) {
            setNumberKey(std::strtoll(statement.rawText(m_column).data(), nullptr, 10));
        } else if (storage == Statement::Storage::Real) {
            setNumberKey(statement.real(m_column));
        } else {
            m_key.assign(1, kNull);
        }
        m_rowIds.push_back(idOf(m_key));
    }

    quint32 idOf(quint32 row) const { return m_rowIds[row]; }

    // The place of each value (by id) among the column's values in SQLite's order.
    std::vector<quint32> ranks() const
    {
        std::vector<quint32> sorted(m_keys.size());
        std::iota(sorted.begin(), sorted.end(), 0u);
        std::sort(sorted.begin(), sorted.end(), [this](quint32 a, quint32 b) { return less(*m_keys[a], *m_keys[b]); });
        std::vector<quint32> rank(m_keys.size());
        for (size_t place = 0; place < sorted.size(); ++place)
            rank[sorted[place]] = quint32(place);
        return rank;
    }

private:
    enum class Collation { Binary, NoCase, RTrim };
    // The kinds of value in SQLite's order.
    static constexpr char kNull = 0, kNumber = 1, kText = 2, kBlob = 3;
    // How a number is held after its kind.
    static constexpr char kWhole = 'i', kFraction = 'r';

    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    static std::string_view view(QByteArrayView bytes) { return {bytes.data(), size_t(bytes.size())}; }

    void fold()
    {
        if (m_collation == Collation::NoCase) {
            for (size_t i = 1; i < m_key.size(); ++i) {
                if (m_key[i] >= 'A' && m_key[i] <= 'Z')
                    m_key[i] = char(m_key[i] + ('a' - 'A'));
            }
        } else if (m_collation == Collation::RTrim) {
            while (m_key.size() > 1 && m_key.back() == ' ')
                m_key.pop_back();
        }
    }

    void setNumberKey(qint64 integer)
    {
        m_key.assign(1, kNumber);
        m_key.push_back(kWhole);
        m_key.append(reinterpret_cast<const char*>(&integer), sizeof integer);
    }

    // An integer and a real of the same value are equal to SQLite: both get the key of the integer.
    void setNumberKey(double real)
    {
        if (real >= -9223372036854775808.0 && real < 9223372036854775808.0 && real == double(qint64(real))) {
            setNumberKey(qint64(real));
            return;
        }
        m_key.assign(1, kNumber);
        m_key.push_back(kFraction);
        m_key.append(reinterpret_cast<const char*>(&real), sizeof real);
    }

    static long double number(const std::string& key)
    {
        if (key[1] == kWhole) {
            qint64 integer = 0;
            std::memcpy(&integer, key.data() + 2, sizeof integer);
            return (long double)integer;
        }
        double real = 0;
        std::memcpy(&real, key.data() + 2, sizeof real);
        return real;
    }

    // Texts and blobs compare byte by byte, then by length: std::string's own order.
    static bool less(const std::string& a, const std::string& b)
    {
        if (a[0] != b[0])
            return a[0] < b[0];
        if (a[0] == kNumber)
            return number(a) < number(b);
        return a < b;
    }

    quint32 idOf(const std::string& key)
    {
        const auto found = m_ids.find(std::string_view(key));
        if (found != m_ids.end())
            return found->second;
        const auto id = quint32(m_keys.size());
        m_keys.push_back(&m_ids.emplace(key, id).first->first);
        return id;
    }

    int m_column;
    Collation m_collation;
    std::unordered_map<std::string, quint32, Hash, std::equal_to<>> m_ids;
    std::vector<const std::string*> m_keys; // by id, into m_ids
    std::vector<quint32> m_rowIds;
    Statement::Storage m_lastStorage = Statement::Storage::Null;
    std::string m_lastBytes, m_key;
};

// The rows in the order of the columns, each a stable counting sort on the ranks of its values, from
// the last column to the first: rows that tie keep their order.
std::vector<quint32> sortedOrder(const std::vector<SortColumn>& columns, qsizetype rowCount)
{
    std::vector<quint32> order(static_cast<size_t>(rowCount));
    std::vector<quint32> next(order.size());
    std::iota(order.begin(), order.end(), 0u);
    for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
        const std::vector<quint32> rank = column->ranks();
        std::vector<size_t> start(rank.size() + 1, 0);
        for (quint32 row : order)
            ++start[rank[column->idOf(row)] + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (quint32 row : order)
            next[start[rank[column->idOf(row)]]++] = row;
        order.swap(next);
    }
    return order;
}

} // namespace

ReportRows::ReportRows(const QStringList& columns) : m_columns(columns) {}

ReportRows ReportRows::fromQuery(Database& db, const QString& sql, const QStringList& order)
{
    Statement statement(db, sql);
    if (!statement.isReadOnly())
        throw AppError(kReadOnly, QStringLiteral("A report query may not change the database."));
    return read(statement, order);
}

ReportRows ReportRows::fromOutsideQuery(const QString& databasePath, const QString& sql, std::function<bool()> poll)
{
    Database db;
    db.openReadOnly(databasePath);
    std::optional<ProgressHandler> progress;
    if (poll)
        progress.emplace(db, std::move(poll));
    try {
        Statement statement(db, sql, Statement::Tail::Refuse);
        if (!statement.isValid())
            return ReportRows();
        if (!statement.isReadOnly())
            throw AppError(kReadOnly, QStringLiteral("A report query may only read the database."));
        return read(statement, {});
    } catch (const AppError& error) {
        if (error.number() == kNotAuthorized)
            throw AppError(error.number(), QStringLiteral("A report query may not attach or detach a database."));
        throw;
    }
}

ReportRows ReportRows::read(Statement& statement, const QStringList& order)
{
    QStringList columns;
    std::vector<ColumnInfo> infos;
    for (int i = 0; i < statement.columnCount(); ++i) {
        infos.push_back(statement.column(i));
        columns << infos.back().name;
    }
    ReportRows rows(columns);
    std::vector<SortColumn> sortColumns;
    for (const QString& name : order) {
        const int column = rows.columnIndex(name);
        if (column < 0)
            throw AppError(kError, QStringLiteral("no such column: %1").arg(name));
        sortColumns.emplace_back(column, statement.collation(column));
    }
    // A text in a column of text, and an integer in any column but a yes/no one, are kept as SQLite
    // writes them; any other value as its field shows it.
    std::vector<bool> plainText, yesNo;
    for (const ColumnInfo& info : infos) {
        plainText.push_back(!FieldKind::isNumeric(info.kind) && info.kind != FieldKind::YesNo);
        yesNo.push_back(info.kind == FieldKind::YesNo);
    }
    // Each value's storage is read before the value: reading converts it.
    std::vector<Statement::Storage> storages(infos.size());
    std::vector<QByteArrayView> texts(infos.size());
    while (statement.step()) {
        for (size_t i = 0; i < infos.size(); ++i) {
            const Statement::Storage storage = storages[i] = statement.storage(int(i));
            texts[i] =
                storage == Statement::Storage::Text && plainText[i] ? statement.rawText(int(i)) : QByteArrayView();
            if (!texts[i].isNull() || (storage == Statement::Storage::Integer && !yesNo[i])) {
                rows.appendText(texts[i].isNull() ? statement.rawText(int(i)) : texts[i], false);
                continue;
            }
            const QVariant value = statement.value(int(i), infos[i].kind);
            rows.appendText(Field{infos[i], value}.text().toUtf8(), value.isNull());
        }
        for (SortColumn& column : sortColumns)
            column.add(statement, storages[size_t(column.column())], texts[size_t(column.column())]);
    }
    if (!sortColumns.empty())
        rows.reorder(sortedOrder(sortColumns, rows.rowCount()));
    // A long report keeps no growth slack.
    rows.m_text.shrink_to_fit();
    rows.m_cells.shrink_to_fit();
    return rows;
}

void ReportRows::reorder(const std::vector<quint32>& order)
{
    // Copied into place, so that whatever reads the rows in order later reads memory in order.
    const auto columns = size_t(m_columns.size());
    const auto start = [this](size_t index) {
        return index < m_cells.size() ? m_cells[index] & ~kNull : quint32(m_text.size());
    };
    std::string text;
    text.reserve(m_text.size());
    std::vector<quint32> cells;
    cells.reserve(m_cells.size());
    for (size_t place = 0; place < order.size(); ++place) {
        // The rows come from all over memory: ask for the next ones' cells and texts early.
        if (place + 16 < order.size())
            __builtin_prefetch(&m_cells[size_t(order[place + 16]) * columns]);
        if (place + 8 < order.size())
            __builtin_prefetch(m_text.data() + start(size_t(order[place + 8]) * columns));
        const size_t first = size_t(order[place]) * columns;
        const quint32 from = start(first);
        const auto shift = quint32(text.size()) - from;
        for (size_t c = first; c < first + columns; ++c)
            cells.push_back(m_cells[c] + shift);
        text.append(m_text, from, start(first + columns) - from);
    }
    m_text = std::move(text);
    m_cells = std::move(cells);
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

std::string_view ReportRows::utf8(qsizetype row, int column) const
{
    const size_t index = cell(row, column);
    const quint32 start = m_cells[index] & ~kNull;
    const quint32 end = index + 1 < m_cells.size() ? m_cells[index + 1] & ~kNull : quint32(m_text.size());
    return std::string_view(m_text).substr(start, end - start);
}

QString ReportRows::text(qsizetype row, int column) const
{
    const std::string_view bytes = utf8(row, column);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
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
    if (m_text.size() + size_t(utf8.size()) + (m_cells.size() + 1) * sizeof(quint32) > size_t(kMaxBytes))
        throw AppError(ErrorNumber::Overflow,
                       QStringLiteral("The report holds too much text (more than %1 MB).").arg(kMaxBytes >> 20));
    m_cells.push_back(quint32(m_text.size()) | (null ? kNull : 0));
    m_text.append(utf8.data(), size_t(utf8.size()));
}
