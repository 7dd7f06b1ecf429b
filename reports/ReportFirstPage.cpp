#include "ReportFirstPage.h"

#include "AppError.h"

#include <QThread>
#include <algorithm>
#include <chrono>

namespace {

// SQLite's code for a statement that was interrupted: a stop while the last rows are picked among fails alike.
constexpr int kInterrupted = 9;
// How often a stop is looked for while the last rows are picked among.
constexpr std::chrono::milliseconds kStopCheckEvery(20);

} // namespace

size_t ReportFirstPage::ValueHash::operator()(const SqlValue& value) const
{
    return std::hash<std::string_view>()(value.bytes) ^ size_t(value.kind);
}

ReportFirstPage::ReportFirstPage(const ReportObject& report, const QStringList& order)
    : m_report(report.sharedDefinition()), m_order(order)
{
    const ReportDefinition& definition = report.definition();
    m_unfit = report.recordFilter() || report.formatHook() || !definition.sortFields.empty() ||
              !definition.chartField.isEmpty() || !definition.subreports.empty() || order.isEmpty();
}

ReportFirstPage::~ReportFirstPage()
{
    stopThread();
}

void ReportFirstPage::stopThread()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

ReportRows::Follower ReportFirstPage::follower()
{
    return [this](const ReportRows& rows, const ReportRows::Filled& read) {
        // The reading failed: the rows go.
        if (read.rowCount() == 0) {
            stopThread();
            m_unfit = true;
            return;
        }
        if (!m_prepared)
            prepare(rows);
        if (!m_unfit)
            tell(read);
    };
}

void ReportFirstPage::prepare(const ReportRows& rows)
{
    m_prepared = true;
    if (m_unfit)
        return;
    m_unfit = true;
    // Bound to the columns first, to find the shown ones.
    m_report.setData(rows.withoutRows());
    for (const QString& name : m_order) {
        m_orderColumns.push_back(rows.columnIndex(name));
        if (m_orderColumns.back() < 0)
            return;
        m_orders.push_back(rows.order(m_orderColumns.back()));
    }
    // Groups come in the order of the rows only where the rows are first ordered by the group field.
    const ReportDefinition& definition = m_report.definition();
    m_group = definition.groupField.isEmpty() ? -1 : m_report.columnOf(definition.groupField);
    if (!definition.groupField.isEmpty() && m_group != m_orderColumns.front())
        return;
    for (const ReportColumn& column : m_report.columns()) {
        const int index = m_report.columnOf(column.field);
        if (index >= 0 && index == m_group)
            return;
        if (index >= 0 && std::find(m_shown.begin(), m_shown.end(), index) == m_shown.end())
            m_shown.push_back(index);
    }
    m_unfit = false;
    m_values.resize(m_shown.size());
    m_seen.resize(m_shown.size());
    if (QThread::idealThreadCount() >= 2)
        m_thread = std::thread([this] { follow(); });
}

void ReportFirstPage::tell(const ReportRows::Filled& read)
{
    if (!m_thread.joinable()) {
        pick(read);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_told = read;
    }
    m_wake.notify_all();
}

void ReportFirstPage::follow()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_told.rowCount() > m_pickedShared; });
        if (m_stop)
            return;
        const ReportRows::Filled read = m_told;
        lock.unlock();
        pick(read);
        lock.lock();
        m_pickedShared = read.rowCount();
        m_wake.notify_all();
    }
}

bool ReportFirstPage::less(const ReportRows::Filled& read, quint32 a, quint32 b) const
{
    for (size_t i = 0; i < m_orderColumns.size(); ++i) {
        const int c = m_orders[i].compare(read.value(a, m_orderColumns[i]), read.value(b, m_orderColumns[i]));
        if (c != 0)
            return c < 0;
    }
    return a < b;
}

void ReportFirstPage::pick(const ReportRows::Filled& read)
{
    // Each distinct value of each shown column, by the first row that holds it (measured alike), and the first
    // rows in the order the whole sort gives them: by the columns, then where they were read.
    const auto less = [&](quint32 a, quint32 b) { return this->less(read, a, b); };
    const auto prefix = [&](quint32 row) { return m_orders.front().prefix(read.value(row, m_orderColumns.front())); };
    if (m_tooManyValues)
        return;
    for (auto row = quint32(m_picked); row < quint32(read.rowCount()); ++row) {
        for (size_t c = 0; c < m_shown.size(); ++c) {
            const SqlValue value = read.value(row, m_shown[c]);
            // A value often repeats the row before's (a computer's programs follow each other).
            if (row > 0 && ValueEqual()(value, read.value(row - 1, m_shown[c])))
                continue;
            if (!m_seen[c].insert(value).second)
                continue;
            if (qsizetype(m_values[c].size()) == kMostValues) {
                m_tooManyValues = true;
                return;
            }
            m_values[c].push_back(row);
        }
        if (qsizetype(m_firstRows.size()) < kFirstRows) {
            m_firstRows.push_back(row);
            std::push_heap(m_firstRows.begin(), m_firstRows.end(), less);
        } else if (prefix(row) <= m_lastPrefix && less(row, m_firstRows.front())) {
            std::pop_heap(m_firstRows.begin(), m_firstRows.end(), less);
            m_firstRows.back() = row;
            std::push_heap(m_firstRows.begin(), m_firstRows.end(), less);
        } else {
            continue;
        }
        if (qsizetype(m_firstRows.size()) == kFirstRows)
            m_lastPrefix = prefix(m_firstRows.front());
    }
    m_picked = read.rowCount();
}

void ReportFirstPage::catchUp(const ReportLayout::StopCheck& stop)
{
    if (!m_thread.joinable())
        return;
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, kStopCheckEvery, [this] { return m_pickedShared == m_told.rowCount(); })) {
            // The stop lets the windows repaint: not while the thread waits for the lock.
            lock.unlock();
            if (stop && stop())
                throw AppError(kInterrupted, QStringLiteral("interrupted"));
            lock.lock();
        }
    }
    stopThread();
}

bool ReportFirstPage::layOut(const ReportRows& rows, const QPageLayout& page, const QDateTime& printed,
                             const ReportLayout::StopCheck& stop)
{
    if (!m_prepared || m_unfit)
        return false;
    catchUp(stop);
    if (m_tooManyValues || rows.rowCount() <= kFirstRows)
        return false;
    const ReportRows::Filled read = rows.filled();
    std::sort_heap(m_firstRows.begin(), m_firstRows.end(), [&](quint32 a, quint32 b) { return less(read, a, b); });
    ReportRows pageRows = rows.withoutRows();
    const auto appendRow = [&](quint32 row, size_t witness) {
        for (int column = 0; column < rows.columnCount(); ++column) {
            const auto at = std::find(m_shown.begin(), m_shown.end(), column);
            if (at == m_shown.end() || witness == size_t(-1)) {
                pageRows.appendValue(rows.value(row, column));
                continue;
            }
            const std::vector<quint32>& held = m_values[size_t(at - m_shown.begin())];
            pageRows.appendValue(rows.value(held[std::min(witness, held.size() - 1)], column));
        }
    };
    for (const quint32 row : m_firstRows)
        appendRow(row, size_t(-1));
    // The values after them, in the last row's group: they widen the columns, and lie beyond page 2.
    size_t witnesses = 0;
    for (const auto& held : m_values)
        witnesses = std::max(witnesses, held.size());
    for (size_t witness = 0; witness < witnesses; ++witness)
        appendRow(m_firstRows.back(), witness);
    m_report.setData(std::move(pageRows));

    // Page 1 ends where page 2 starts, so it is the whole layout's when page 2 holds first rows only, the row
    // after them one too: then no line of it (the count that ends a group) depends on the rows that are not
    // among the first ones, whatever the size of the group they are in (rows take a line or more, so two pages
    // hold far fewer than kFirstRows).
    auto layout = std::make_unique<ReportLayout>(m_report, page, printed, stop);
    layout->layOut(2, stop);
    if (layout->pageCount() < 2 || layout->isComplete())
        return false;
    for (const ReportLayout::Line& line : layout->pageLines(1)) {
        if (line.kind == ReportBands::LineKind::Detail && line.index >= kFirstRows - 1)
            return false;
    }
    layout->forgetPagesAfter(1);
    m_layout = std::move(layout);
    return true;
}
