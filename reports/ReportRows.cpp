#include "ReportRows.h"

#include "AheadFaulter.h"
#include "AppError.h"
#include "AppPaths.h"
#include "Database.h"
#include "Field.h"
#include "FieldBinding.h"
#include "FileNames.h"
#include "Text.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <optional>
#include <queue>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {
// How many rows are read or sorted between two checkpoints.
constexpr size_t kRowsPerCheckpoint = 1 << 16;
// How many rows are read between two tellings of a follower.
constexpr qsizetype kRowsPerTell = 1 << 13;
// The addresses the values and cells of rows being read may fill in place, where a follower reads them meanwhile:
// far more than the rows of any inventory. Rows that pass half of them are followed no further.
constexpr size_t kRoomBytes = size_t(16) << 30;

std::atomic<qsizetype> memoryBudgetBytes{ReportRows::kMemoryBytes};

std::string_view view(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

AppError tooMuch()
{
    return AppError(ErrorNumber::Overflow,
                    QStringLiteral("The report holds too much text (more than %1 MB): the rows of a query from "
                                   "outside the program may hold no more, so that one without end stops.")
                        .arg(ReportRows::kMaxBytes >> 20));
}

// The rows could not go on on disk: the disk of the data folder is full, or the file could not be made.
AppError diskError(const std::system_error& error)
{
    const QString folder = QDir::toNativeSeparators(paths::dataFolder());
    const int code = error.code().value();
    if (code == ENOSPC || code == EDQUOT)
        return AppError(ErrorNumber::Overflow,
                        QStringLiteral("The report holds more rows than it keeps in memory (%1 MB), and the disk of "
                                       "the data folder (%2) has no room for the rest.")
                            .arg(ReportRows::memoryBudget() >> 20)
                            .arg(folder));
    return AppError(ErrorNumber::Overflow,
                    QStringLiteral("The report holds more rows than it keeps in memory (%1 MB), and the rest could "
                                   "not be kept on disk in the data folder (%2): %3.")
                        .arg(ReportRows::memoryBudget() >> 20)
                        .arg(folder, QString::fromLocal8Bit(error.code().message())));
}

// The ranks of a column's values among the rows to sort: each distinct value (by its key) gets an id, the ids are
// sorted once by their keys, so a million rows sort as the ranks of a few thousand values. None when the rows
// hold more than `maxValues` distinct values: their keys would cost more than the rows.
std::optional<std::vector<quint32>> ranksOf(const ReportRows& rows, const std::vector<quint32>& order,
                                            const ReportRows::SortColumn& by, size_t maxValues,
                                            const std::function<void()>& checkpoint)
{
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::string key;
    // Whether the distinct values are few, from a table of their keys' hashes, before anything is taken for each
    // value or row: too many, and only that table was taken (two hashes a value at most).
    {
        std::vector<quint64> seen(std::bit_ceil(2 * maxValues + 2), 0);
        const size_t mask = seen.size() - 1;
        size_t distinct = 0;
        SqlValue last;
        for (size_t place = 0; place < order.size(); ++place) {
            if (checkpoint && place % kRowsPerCheckpoint == 0)
                checkpoint();
            const SqlValue value = rows.value(order[place], by.column);
            // Rows often repeat the value of the row before (a computer's programs follow each other).
            if (place > 0 && value.kind == last.kind && value.bytes == last.bytes)
                continue;
            last = value;
            by.order.key(value, key);
            const quint64 hash = std::max<quint64>(1, std::hash<std::string_view>()(key));
            size_t slot = size_t(hash) & mask;
            while (seen[slot] != 0 && seen[slot] != hash)
                slot = (slot + 1) & mask;
            if (seen[slot] == hash)
                continue;
            if (++distinct > maxValues)
                return std::nullopt;
            seen[slot] = hash;
        }
    }
    std::unordered_map<std::string, quint32, Hash, std::equal_to<>> ids;
    std::vector<const std::string*> keys;
    std::vector<quint32> idOfPlace(order.size());
    SqlValue last;
    for (size_t place = 0; place < order.size(); ++place) {
        if (checkpoint && place % kRowsPerCheckpoint == 0)
            checkpoint();
        const SqlValue value = rows.value(order[place], by.column);
        if (place > 0 && value.kind == last.kind && value.bytes == last.bytes) {
            idOfPlace[place] = idOfPlace[place - 1];
            continue;
        }
        last = value;
        by.order.key(value, key);
        const auto found = ids.find(std::string_view(key));
        if (found != ids.end()) {
            idOfPlace[place] = found->second;
            continue;
        }
        // Hashes that collide hid a value or two.
        if (keys.size() == maxValues)
            return std::nullopt;
        const auto id = quint32(keys.size());
        keys.push_back(&ids.emplace(key, id).first->first);
        idOfPlace[place] = id;
    }
    std::vector<quint32> sorted(keys.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(),
              [&](quint32 a, quint32 b) { return ColumnOrder::compareKeys(*keys[a], *keys[b]) < 0; });
    std::vector<quint32> rankOfId(keys.size());
    for (size_t rank = 0; rank < sorted.size(); ++rank)
        rankOfId[sorted[rank]] = quint32(rank);
    for (quint32& id : idOfPlace)
        id = rankOfId[id];
    return idOfPlace;
}

// Sorts the rows by comparing their stored values in place, each row with a prefix of its first value that
// settles most comparisons: twelve bytes a row besides the rows, however many distinct values they hold.
void sortByValues(const ReportRows& rows, std::vector<quint32>& order, const std::vector<ReportRows::SortColumn>& by,
                  const std::function<void()>& checkpoint)
{
    struct [[gnu::packed]] Place
    {
        quint64 prefix;
        quint32 place; // before the sort; rows that tie keep their places
    };
    const auto first = std::find_if(by.begin(), by.end(), [](const auto& column) { return column.column >= 0; });
    std::vector<Place> places(order.size());
    for (size_t place = 0; place < order.size(); ++place) {
        if (checkpoint && place % kRowsPerCheckpoint == 0)
            checkpoint();
        places[place] = {first == by.end() ? 0 : first->order.prefix(rows.value(order[place], first->column)),
                         quint32(place)};
    }
    size_t comparisons = 0;
    std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
        if (checkpoint && ++comparisons % kRowsPerCheckpoint == 0)
            checkpoint();
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        for (const ReportRows::SortColumn& column : by) {
            if (column.column < 0)
                continue;
            const int c = column.order.compare(rows.value(order[a.place], column.column),
                                               rows.value(order[b.place], column.column));
            if (c != 0)
                return c < 0;
        }
        return a.place < b.place;
    });
    // The rows in their new order, through the places' own room.
    for (Place& place : places)
        place.place = order[place.place];
    for (size_t place = 0; place < order.size(); ++place)
        order[place] = places[place].place;
}

// Calls `at(index, depth)` for each character of the SQL outside quotes, brackets and comments, with the
// depth of parentheses it stands in.
template <typename At> void forEachTopLevel(const QString& sql, At at)
{
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const auto skipTo = [&](QStringView end, qsizetype from) {
            const qsizetype found = sql.indexOf(end, from);
            i = found < 0 ? sql.size() : found + end.size() - 1;
        };
        if (c == u'\'' || c == u'"' || c == u'`')
            skipTo(QStringView(&c, 1), i + 1);
        else if (c == u'[')
            skipTo(u"]", i + 1);
        else if (c == u'-' && sql.mid(i, 2) == QLatin1String("--"))
            skipTo(u"\n", i + 2);
        else if (c == u'/' && sql.mid(i, 2) == QLatin1String("/*"))
            skipTo(u"*/", i + 2);
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else
            at(i, depth);
    }
}

// Where `c` last stands outside quotes and brackets; -1 when it does not.
qsizetype lastTopLevel(const QString& text, QChar c)
{
    qsizetype last = -1;
    forEachTopLevel(text, [&](qsizetype i, int depth) {
        if (depth == 0 && text[i] == c)
            last = i;
    });
    return last;
}

// The first term of the statement's own ORDER BY (the last one outside parentheses), and whether it
// orders descending.
std::pair<QString, bool> leadingOrderTerm(const QString& sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype start = -1;
    forEachTopLevel(sql, [&](qsizetype i, int depth) {
        if (depth == 0 && (sql[i] == u'O' || sql[i] == u'o')) {
            const QRegularExpressionMatch match =
                orderBy.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch())
                start = match.capturedEnd();
        }
    });
    if (start < 0)
        return {};
    qsizetype end = sql.size();
    forEachTopLevel(sql, [&](qsizetype i, int depth) {
        if (i >= start && i < end && depth == 0 && (sql[i] == u',' || sql[i] == u';'))
            end = i;
    });
    static const QRegularExpression tail(QStringLiteral("\\s+(LIMIT|OFFSET)\\b.*$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    QString term = sql.mid(start, end - start).remove(tail).trimmed();
    static const QRegularExpression direction(QStringLiteral("\\s+(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = direction.match(term);
    const bool descending = match.hasMatch() && match.captured(1).compare(u"DESC", Qt::CaseInsensitive) == 0;
    if (match.hasMatch())
        term.truncate(match.capturedStart());
    return {term.trimmed(), descending};
}

} // namespace

qsizetype ReportRows::memoryBudget()
{
    return memoryBudgetBytes.load(std::memory_order_relaxed);
}

void ReportRows::setMemoryBudget(qsizetype bytes)
{
    memoryBudgetBytes.store(bytes, std::memory_order_relaxed);
}

ReportRows::ReportRows(const QStringList& columns, const std::vector<ColumnOrder::Collation>& collations)
    : m_columns(columns), m_columnInfo(size_t(columns.size()))
{
    for (size_t i = 0; i < collations.size() && i < m_columnInfo.size(); ++i)
        m_columnInfo[i].order = ColumnOrder(collations[i]);
}

ReportRows ReportRows::fromQuery(DatabaseConnection& db, const QString& sql, const QStringList& order,
                                 const Follower& follower)
{
    Statement statement(db, sql);
    if (!statement.isReadOnly())
        throw AppError(SQLITE_READONLY, QStringLiteral("A report query may not change the database."));
    // The query reads each page about once.
    const SmallPageCache cache(db);
    return read(statement, sql, order, follower);
}

ReportRows ReportRows::fromOutsideQuery(const QString& databasePath, const QString& sql, std::function<bool()> poll)
{
    Database db;
    // Its sorts and temporary tables on disk in the private data folder, not in memory, and no larger
    // than the rows may be; it sees the database as the session does, without what others left beside it.
    db.openReadOnly(databasePath, QueryBounds{tempFolder(), kMaxBytes, kMaxValueBytes}, companionsOf(databasePath));
    // It reads each page about once: a large cache would only grow beside the rows.
    const SmallPageCache cache(db);
    std::optional<ProgressHandler> progress;
    if (poll)
        progress.emplace(db, std::move(poll));
    try {
        Statement statement(db, sql, Statement::Tail::Refuse);
        if (!statement.isValid())
            return ReportRows();
        if (!statement.isReadOnly())
            throw AppError(SQLITE_READONLY, QStringLiteral("A report query may only read the database."));
        return read(statement, sql, {}, {}, kMaxBytes);
    } catch (const AppError& error) {
        if (error.isNotAuthorized())
            throw AppError(error.number(), QStringLiteral("A report query may not attach or detach a database."));
        if (error.isTooBig() || db.tempFilesFull())
            throw tooMuch();
        throw;
    }
}

QString ReportRows::tempFolder()
{
    return files::joinPath(paths::dataFolder(), QStringLiteral("ReportTemp"));
}

ReportRows ReportRows::read(Statement& statement, const QString& sql, const QStringList& order,
                            const Follower& follower, qsizetype maxBytes)
{
    QStringList columns;
    std::vector<Column> info;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const ColumnInfo column = statement.column(i);
        columns << column.name;
        info.push_back(
            {ColumnOrder(ColumnOrder::collationNamed(statement.collation(i))), column.kind == FieldKind::YesNo});
    }
    ReportRows rows(columns);
    rows.m_columnInfo = info;
    rows.m_maxBytes = maxBytes;
    if (order.isEmpty()) {
        const auto [term, descending] = leadingOrderTerm(sql);
        if (descending)
            rows.m_descendingColumn = rows.columnOf(term);
    }
    // The values and cells fill room taken beforehand, where a follower may read them meanwhile and their next
    // pages are faulted in ahead of them (while they are in memory); the faulter stops before the rows may go.
    std::optional<AheadFaulter> ahead;
    bool inPlace = rows.m_text.reserveAddresses(kRoomBytes) && rows.m_cells.reserveAddresses(kRoomBytes) &&
                   rows.m_bases.reserveAddresses(kRoomBytes / kBlockRows);
    if (inPlace)
        ahead.emplace(std::vector<AheadFaulter::Region>{{rows.m_text.roomBegin(), rows.m_text.capacityBytes()},
                                                        {rows.m_cells.roomBegin(), rows.m_cells.capacityBytes()}});
    // A follower hears of the rows as they come only where they stay in place; otherwise once they are all read.
    qsizetype rowsRead = 0, told = 0;
    const auto tell = [&] {
        if (follower && rowsRead > told) {
            follower(rows, rows.filled());
            told = rowsRead;
        }
    };
    try {
        while (statement.step()) {
            if (inPlace && rowsRead - told == kRowsPerTell)
                tell();
            if (ahead) {
                ahead->filled(0, rows.m_text.sizeBytes());
                ahead->filled(1, rows.m_cells.sizeBytes());
            }
            // Rows that may outgrow their room would move: the follower stops following before.
            if (inPlace && (rows.m_text.sizeBytes() > kRoomBytes / 2 || rows.m_cells.sizeBytes() > kRoomBytes / 2)) {
                ahead.reset();
                if (told > 0)
                    follower(rows, Filled());
                inPlace = false;
                told = 0;
            }
            rows.appendCurrentRow(statement);
            ++rowsRead;
        }
    } catch (...) {
        // What the follower was told of goes with the rows.
        if (told > 0)
            follower(rows, Filled());
        throw;
    }
    if (inPlace || told == 0)
        tell();
    ahead.reset();
    if (!order.isEmpty())
        rows.sortBy(order);
    // A long report keeps no growth slack.
    rows.m_text.squeeze();
    rows.m_cells.squeeze();
    rows.m_bases.squeeze();
    return rows;
}

void ReportRows::appendCurrentRow(Statement& statement)
{
    for (int i = 0; i < columnCount(); ++i) {
        const Statement::RawValue value = statement.raw(i);
        switch (value.storage) {
        case Statement::Storage::Null:
            append(SqlValue::Kind::Null, {});
            break;
        case Statement::Storage::Integer:
            append(SqlValue::Kind::Integer, view(value.bytes));
            break;
        case Statement::Storage::Real:
            append(SqlValue::Kind::Real,
                   std::string_view(reinterpret_cast<const char*>(&value.real), sizeof value.real));
            break;
        case Statement::Storage::Text:
            append(SqlValue::Kind::Text, view(value.bytes));
            break;
        case Statement::Storage::Blob:
            // The size first: SQLite makes a zeroblob only when it is read.
            makeRoomFor(size_t(statement.byteCount(i)));
            append(SqlValue::Kind::Blob, view(statement.blob(i)));
            break;
        }
    }
}

void ReportRows::sortBy(const QStringList& order, const std::function<void()>& checkpoint)
{
    if (order.isEmpty())
        return;
    std::vector<SortColumn> sortColumns;
    for (const QString& name : order) {
        const int column = columnIndex(name);
        if (column < 0)
            throw AppError(SQLITE_ERROR, QStringLiteral("no such column: %1").arg(name));
        sortColumns.push_back({column, m_columnInfo[size_t(column)].order});
    }
    // The console's order replaces any the query gave.
    m_descendingColumn = -1;
    // Put in order in memory, rows take as much again: beyond half the budget they are sorted on disk.
    if (heldBytes() > memoryBudget() / 2)
        moveToDisk();
    if (isOnDisk()) {
        sortOnDisk(sortColumns, checkpoint);
        return;
    }
    std::vector<quint32> sorted(static_cast<size_t>(rowCount()));
    std::iota(sorted.begin(), sorted.end(), 0u);
    sortStably(sorted, sortColumns, checkpoint);
    reorder(sorted);
}

ReportRows ReportRows::withoutRows() const
{
    ReportRows result(m_columns);
    result.m_columnInfo = m_columnInfo;
    result.m_descendingColumn = m_descendingColumn;
    result.m_maxBytes = m_maxBytes;
    return result;
}

void ReportRows::sortStably(std::vector<quint32>& rows, const std::vector<SortColumn>& by,
                            const std::function<void()>& checkpoint) const
{
    // A stable counting sort on the ranks of each column's values, from the last column to the first, while
    // the columns hold few distinct values; a column of many is sorted with those before it by comparing
    // values, which keeps the order the later columns gave.
    const size_t maxValues = std::max<size_t>(1024, rows.size() / 16);
    // Taken once the first column's ranks are known to be few.
    std::vector<quint32> next;
    for (auto column = by.rbegin(); column != by.rend(); ++column) {
        if (column->column < 0)
            continue;
        const std::optional<std::vector<quint32>> rank = ranksOf(*this, rows, *column, maxValues, checkpoint);
        if (!rank) {
            next = {};
            sortByValues(*this, rows, {by.begin(), column.base()}, checkpoint);
            return;
        }
        next.resize(rows.size());
        std::vector<size_t> start(maxValues + 1, 0);
        for (quint32 r : *rank)
            ++start[r + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (size_t place = 0; place < rows.size(); ++place)
            next[start[(*rank)[place]]++] = rows[place];
        rows.swap(next);
    }
}

void ReportRows::reorder(const std::vector<quint32>& order)
{
    // Copied into place, so that whatever reads the rows in order later reads memory in order.
    const auto columns = size_t(m_columns.size());
    PageArray<char> text;
    text.reserve(m_text.size());
    PageArray<quint32> cells;
    cells.reserve(m_cells.size());
    PageArray<quint64> bases;
    bases.reserve(m_bases.size());
    for (size_t place = 0; place < order.size(); ++place) {
        // The rows come from all over memory: ask for the next ones' cells and values early.
        if (place + 16 < order.size())
            __builtin_prefetch(m_cells.data() + size_t(order[place + 16]) * columns);
        if (place + 8 < order.size())
            __builtin_prefetch(m_text.data() + rowStart(order[place + 8]));
        if (place % kBlockRows == 0)
            bases.push_back(quint64(text.size()));
        const size_t first = size_t(order[place]) * columns;
        const quint64 from = rowStart(order[place]);
        // Moves each start by the same distance, from its old block's start to its new one's; the kind bits above
        // it stay as they are.
        const quint64 newStart = quint64(text.size()) - bases[bases.size() - 1];
        for (size_t c = first; c < first + columns; ++c) {
            const quint32 cell = m_cells[qsizetype(c)];
            const quint64 start = m_bases[qsizetype(order[place] / kBlockRows)] + (cell & kStartMask);
            cells.push_back((cell & ~kStartMask) | quint32(newStart + (start - from)));
        }
        text.append(m_text.data() + from, qsizetype(rowEnd(order[place]) - from));
    }
    m_text = std::move(text);
    m_cells = std::move(cells);
    m_bases = std::move(bases);
}

void ReportRows::sortOnDisk(const std::vector<SortColumn>& by, const std::function<void()>& checkpoint)
{
    const qsizetype rows = rowCount();
    if (rows == 0)
        return;
    // Parts of half the budget at the rows' mean size, each sorted as rows in memory are; the other half is for
    // the parts' pages being merged.
    const qsizetype partRows =
        std::max<qsizetype>(1024, qsizetype(double(memoryBudget() / 2) / (double(heldBytes()) / double(rows))));
    ReportRows parts = withoutRows();
    parts.moveToDisk();
    std::vector<qsizetype> partStarts;
    {
        std::vector<quint32> order;
        for (qsizetype first = 0; first < rows; first += partRows) {
            order.resize(size_t(std::min(rows, first + partRows) - first));
            std::iota(order.begin(), order.end(), quint32(first));
            sortStably(order, by, checkpoint);
            partStarts.push_back(parts.rowCount());
            for (size_t i = 0; i < order.size(); ++i) {
                if (checkpoint && i % kRowsPerCheckpoint == 0)
                    checkpoint();
                parts.appendRowOf(*this, order[i]);
            }
            dropResident();
        }
    }
    partStarts.push_back(rows);
    // The unsorted rows' file goes before the merged rows take room on the disk.
    m_text = {};
    m_cells = {};
    m_bases = {};
    ReportRows merged = parts.withoutRows();
    merged.moveToDisk();
    // The next row of each part, with a prefix of its first value that settles most comparisons; of two rows
    // that tie, the one read first (from the earlier part) comes first.
    struct Head
    {
        quint64 prefix;
        qsizetype row;
    };
    const auto head = [&](qsizetype row) {
        return Head{by.front().order.prefix(parts.value(row, by.front().column)), row};
    };
    const auto after = [&](const Head& a, const Head& b) {
        if (a.prefix != b.prefix)
            return a.prefix > b.prefix;
        for (const SortColumn& column : by) {
            const int c = column.order.compare(parts.value(a.row, column.column), parts.value(b.row, column.column));
            if (c != 0)
                return c > 0;
        }
        return a.row > b.row;
    };
    std::priority_queue<Head, std::vector<Head>, decltype(after)> next(after);
    for (size_t part = 0; part + 1 < partStarts.size(); ++part)
        next.push(head(partStarts[part]));
    // Which part a row is in: the parts are in order of their first rows.
    const auto endOfPart = [&](qsizetype row) { return *std::upper_bound(partStarts.begin(), partStarts.end(), row); };
    for (qsizetype done = 0; !next.empty(); ++done) {
        if (checkpoint && done % qsizetype(kRowsPerCheckpoint) == 0)
            checkpoint();
        const qsizetype row = next.top().row;
        next.pop();
        merged.appendRowOf(parts, row);
        if (row + 1 < endOfPart(row))
            next.push(head(row + 1));
    }
    *this = std::move(merged);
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

ReportRows::Filled ReportRows::filled() const
{
    Filled filled;
    filled.m_cells = m_cells.data();
    filled.m_bases = m_bases.data();
    filled.m_text = m_text.data();
    filled.m_columns = size_t(m_columns.size());
    filled.m_rows = rowCount();
    filled.m_textEnd = quint64(m_text.size());
    return filled;
}

quint64 ReportRows::rowStart(qsizetype row) const
{
    return m_bases[row / qsizetype(kBlockRows)] + (m_cells[qsizetype(cell(row, 0))] & kStartMask);
}

quint64 ReportRows::rowEnd(qsizetype row) const
{
    return row + 1 < rowCount() ? rowStart(row + 1) : quint64(m_text.size());
}

const ColumnOrder& ReportRows::order(int column) const
{
    static const ColumnOrder none;
    return column < 0 ? none : m_columnInfo[size_t(column)].order;
}

std::string_view ReportRows::plainUtf8(qsizetype row, int column) const
{
    if (m_columnInfo[size_t(column)].yesNo)
        return {};
    const SqlValue v = value(row, column);
    if (v.kind == SqlValue::Kind::Text || v.kind == SqlValue::Kind::Integer)
        return v.bytes;
    return {};
}

QString ReportRows::text(qsizetype row, int column) const
{
    const SqlValue v = value(row, column);
    const bool yesNo = m_columnInfo[size_t(column)].yesNo;
    const auto truth = [](bool yes) { return yes ? QStringLiteral("True") : QStringLiteral("False"); };
    switch (v.kind) {
    case SqlValue::Kind::Null:
        return QString();
    case SqlValue::Kind::Integer:
        return yesNo ? truth(v.bytes != "0") : QString::fromLatin1(v.bytes.data(), qsizetype(v.bytes.size()));
    case SqlValue::Kind::Real:
        return yesNo ? truth(v.real() != 0.0) : text::formatNumber(v.real());
    case SqlValue::Kind::Text: {
        const QString value = QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size()));
        return yesNo ? truth(value.compare(u"True", Qt::CaseInsensitive) == 0 || value.toDouble() != 0.0) : value;
    }
    case SqlValue::Kind::Blob:
        return QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size()));
    }
    return QString();
}

void ReportRows::makeRoomFor(size_t bytes)
{
    const auto total = qsizetype(size_t(heldBytes()) + bytes + sizeof(quint32));
    if (m_maxBytes > 0 && total > m_maxBytes)
        throw tooMuch();
    if (!isOnDisk() && total > memoryBudget())
        moveToDisk();
}

void ReportRows::moveToDisk()
{
    const QString folder = paths::dataFolder();
    QDir().mkpath(folder);
    try {
        m_text.moveToDisk(QFile::encodeName(folder).toStdString());
        m_cells.moveToDisk(QFile::encodeName(folder).toStdString());
    } catch (const std::system_error& error) {
        throw diskError(error);
    }
}

void ReportRows::boundResident() const
{
    // The pages of the process that map files (its rows' among them), from the kernel's count.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char line[128] = {};
    const ssize_t got = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (got <= 0)
        return;
    unsigned long size = 0, resident = 0, shared = 0;
    if (std::sscanf(line, "%lu %lu %lu", &size, &resident, &shared) == 3 &&
        qsizetype(shared) * qsizetype(sysconf(_SC_PAGESIZE)) > memoryBudget())
        dropResident();
}

void ReportRows::dropResident() const
{
    m_text.dropResident();
    m_cells.dropResident();
}

void ReportRows::append(SqlValue::Kind kind, std::string_view bytes)
{
    makeRoomFor(bytes.size());
    touch();
    const auto index = size_t(m_cells.size());
    try {
        if (index % (size_t(m_columns.size()) * kBlockRows) == 0)
            m_bases.push_back(quint64(m_text.size()));
        const quint64 start = quint64(m_text.size()) - m_bases[m_bases.size() - 1];
        if (start > kStartMask)
            throw AppError(ErrorNumber::Overflow,
                           QStringLiteral("The report holds too much text in %1 rows (more than %2 MB).")
                               .arg(kBlockRows)
                               .arg(kStartMask >> 20));
        m_cells.push_back(quint32(start) | (quint32(kind) << kKindShift));
        m_text.append(bytes.data(), qsizetype(bytes.size()));
    } catch (const std::system_error& error) {
        throw diskError(error);
    }
}

void ReportRows::appendRowOf(const ReportRows& rows, qsizetype row)
{
    // The row's values at once, each cell moved by the same distance from its old block's start to its new one's.
    const quint64 from = rows.rowStart(row);
    const quint64 bytes = rows.rowEnd(row) - from;
    const auto columns = size_t(m_columns.size());
    makeRoomFor(size_t(bytes) + (columns - 1) * sizeof(quint32));
    rows.touch();
    touch();
    try {
        if (size_t(m_cells.size()) % (columns * kBlockRows) == 0)
            m_bases.push_back(quint64(m_text.size()));
        const quint64 start = quint64(m_text.size()) - m_bases[m_bases.size() - 1];
        if (start + bytes > kStartMask)
            throw AppError(ErrorNumber::Overflow,
                           QStringLiteral("The report holds too much text in %1 rows (more than %2 MB).")
                               .arg(kBlockRows)
                               .arg(kStartMask >> 20));
        const quint64 base = rows.m_bases[row / qsizetype(kBlockRows)];
        const size_t first = rows.cell(row, 0);
        for (size_t c = first; c < first + columns; ++c) {
            const quint32 cell = rows.m_cells[qsizetype(c)];
            m_cells.push_back((cell & ~kStartMask) | quint32(start + (base + (cell & kStartMask) - from)));
        }
        m_text.append(rows.m_text.data() + from, qsizetype(bytes));
    } catch (const std::system_error& error) {
        throw diskError(error);
    }
}

void ReportRows::append(const QVariant& value)
{
    if (value.isNull()) {
        append(SqlValue::Kind::Null, {});
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        append(SqlValue::Kind::Integer, QByteArray::number(value.toLongLong()).toStdString());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        append(SqlValue::Kind::Real, std::string_view(reinterpret_cast<const char*>(&real), sizeof real));
        break;
    }
    case QMetaType::QByteArray:
        append(SqlValue::Kind::Blob, value.toByteArray().toStdString());
        break;
    default:
        append(SqlValue::Kind::Text, Field{ColumnInfo{}, value}.text().toUtf8().toStdString());
        break;
    }
}

void ReportRows::appendRow(const QVariantList& values)
{
    for (int i = 0; i < m_columns.size(); ++i)
        append(i < values.size() ? values[i] : QVariant());
}

int ReportRows::columnOf(const QString& term) const
{
    // A position ("ORDER BY 3"), or a result column, its table's name aside ("PC.RAM").
    bool number = false;
    const int position = term.toInt(&number);
    if (number)
        return position >= 1 && position <= columnCount() ? position - 1 : -1;
    return columnIndex(term.mid(lastTopLevel(term, QLatin1Char('.')) + 1));
}

ReportRows ReportRows::withColumn(const QString& name, const std::function<QString(qsizetype row)>& text) const
{
    ReportRows result(m_columns + QStringList{name});
    result.m_columnInfo = m_columnInfo;
    result.m_columnInfo.push_back({});
    result.m_descendingColumn = m_descendingColumn;
    for (qsizetype row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            const SqlValue v = value(row, column);
            result.append(v.kind, v.bytes);
        }
        result.append(SqlValue::Kind::Text, text(row).toUtf8().toStdString());
    }
    return result;
}
