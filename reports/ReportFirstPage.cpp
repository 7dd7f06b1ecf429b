#include "ReportFirstPage.h"

#include "AppError.h"

#include <algorithm>
#include <unordered_set>

namespace {

// SQLite's code for a statement that was interrupted: a stop while the rows are read for page 1 fails alike.
constexpr int kInterrupted = 9;
// How many rows are read between two stop checks.
constexpr qsizetype kRowsPerCheck = 1 << 16;

struct ValueHash
{
    size_t operator()(const SqlValue& value) const
    {
        return std::hash<std::string_view>()(value.bytes) ^ size_t(value.kind);
    }
};
struct ValueEqual
{
    bool operator()(const SqlValue& a, const SqlValue& b) const { return a.kind == b.kind && a.bytes == b.bytes; }
};

} // namespace

ReportFirstPage::ReportFirstPage(const ReportObject& report) : m_report(report.sharedDefinition()) {}

std::unique_ptr<ReportFirstPage> ReportFirstPage::make(const ReportObject& report, const ReportRows& rows,
                                                       const QStringList& order, const QPageLayout& page,
                                                       const QDateTime& printed, const ReportLayout::StopCheck& stop)
{
    const ReportDefinition& definition = report.definition();
    if (report.recordFilter() || report.formatHook() || !definition.sortFields.empty() ||
        !definition.chartField.isEmpty() || !definition.subreports.empty() || order.isEmpty() ||
        rows.rowCount() <= kFirstRows)
        return nullptr;
    std::unique_ptr<ReportFirstPage> first(new ReportFirstPage(report));
    // Bound to the columns first, to find the shown ones.
    first->m_report.setData(rows.withoutRows());
    std::vector<int> orderColumns;
    for (const QString& name : order) {
        orderColumns.push_back(rows.columnIndex(name));
        if (orderColumns.back() < 0)
            return nullptr;
    }
    // Groups come in the order of the rows only where the rows are first ordered by the group field.
    const int group = definition.groupField.isEmpty() ? -1 : first->m_report.columnOf(definition.groupField);
    if (!definition.groupField.isEmpty() && group != orderColumns.front())
        return nullptr;
    std::vector<int> shown;
    for (const ReportColumn& column : first->m_report.columns()) {
        const int index = first->m_report.columnOf(column.field);
        if (index >= 0 && index == group)
            return nullptr;
        if (index >= 0 && std::find(shown.begin(), shown.end(), index) == shown.end())
            shown.push_back(index);
    }
    const auto checkpoint = [&stop](qsizetype row) {
        if (row % kRowsPerCheck == 0 && stop && stop())
            throw AppError(kInterrupted, QStringLiteral("interrupted"));
    };

    // In one pass: each distinct value of each shown column, by the first row that holds it (measured alike),
    // and the first rows in the order the whole sort gives them: by the columns, then where they were read.
    const auto less = [&](quint32 a, quint32 b) {
        for (const int column : orderColumns) {
            const int c = rows.compare(a, b, column);
            if (c != 0)
                return c < 0;
        }
        return a < b;
    };
    const ColumnOrder& leading = rows.order(orderColumns.front());
    const auto prefix = [&](quint32 row) { return leading.prefix(rows.value(row, orderColumns.front())); };
    std::vector<quint32> firstRows; // a heap, the last of the first rows on top
    quint64 lastPrefix = 0;
    std::vector<std::vector<quint32>> values(shown.size());
    std::vector<std::unordered_set<SqlValue, ValueHash, ValueEqual>> seen(shown.size());
    for (quint32 row = 0; row < quint32(rows.rowCount()); ++row) {
        checkpoint(row);
        for (size_t c = 0; c < shown.size(); ++c) {
            const SqlValue value = rows.value(row, shown[c]);
            // A value often repeats the row before's (a computer's programs follow each other).
            if (row > 0 && ValueEqual()(value, rows.value(row - 1, shown[c])))
                continue;
            if (!seen[c].insert(value).second)
                continue;
            if (qsizetype(values[c].size()) == kMostValues)
                return nullptr;
            values[c].push_back(row);
        }
        if (qsizetype(firstRows.size()) < kFirstRows) {
            firstRows.push_back(row);
            std::push_heap(firstRows.begin(), firstRows.end(), less);
        } else if (prefix(row) <= lastPrefix && less(row, firstRows.front())) {
            std::pop_heap(firstRows.begin(), firstRows.end(), less);
            firstRows.back() = row;
            std::push_heap(firstRows.begin(), firstRows.end(), less);
        } else {
            continue;
        }
        if (qsizetype(firstRows.size()) == kFirstRows)
            lastPrefix = prefix(firstRows.front());
    }
    std::sort_heap(firstRows.begin(), firstRows.end(), less);
    ReportRows pageRows = rows.withoutRows();
    const auto appendRow = [&](quint32 row, size_t witness) {
        for (int column = 0; column < rows.columnCount(); ++column) {
            const auto at = std::find(shown.begin(), shown.end(), column);
            if (at == shown.end() || witness == size_t(-1)) {
                pageRows.appendValue(rows.value(row, column));
                continue;
            }
            const std::vector<quint32>& held = values[size_t(at - shown.begin())];
            pageRows.appendValue(rows.value(held[std::min(witness, held.size() - 1)], column));
        }
    };
    for (const quint32 row : firstRows)
        appendRow(row, size_t(-1));
    // The values after them, in the last row's group: they widen the columns, and lie beyond page 2.
    size_t witnesses = 0;
    for (const auto& held : values)
        witnesses = std::max(witnesses, held.size());
    for (size_t witness = 0; witness < witnesses; ++witness)
        appendRow(firstRows.back(), witness);
    first->m_report.setData(std::move(pageRows));

    // Page 1 ends where page 2 starts, so it is the whole layout's when what page 2 starts with is: a row
    // of a group whose rows are all among the first ones (rows take a line or more, so two pages hold far
    // fewer than kFirstRows).
    ReportLayout probe(first->m_report, page, printed, stop);
    probe.layOut(2, stop);
    if (probe.pageCount() < 2 || probe.isComplete())
        return nullptr;
    if (group >= 0) {
        qsizetype groups = 1;
        for (size_t i = 1; i < firstRows.size(); ++i)
            groups += rows.compare(firstRows[i - 1], firstRows[i], group) != 0;
        // The last group of the first rows may go on beyond them.
        if (qsizetype(probe.groups().size()) >= groups)
            return nullptr;
    }
    first->m_layout = std::make_unique<ReportLayout>(first->m_report, page, printed, stop);
    first->m_layout->layOut(1, stop);
    return first;
}
