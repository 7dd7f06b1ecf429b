#pragma once

#include "ColumnOrder.h"
#include "ReportLayout.h"
#include "ReportObject.h"

#include <QDateTime>
#include <QPageLayout>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

// Page 1 of a report whose rows the console orders (a query read unsorted, then sorted by result columns),
// laid out before the whole rows are sorted and laid out: from the first rows in that order, and after them
// rows that hold every distinct value of each column shown, so that the columns are as wide as over all the
// rows. It is the very page the whole layout makes, or there is none.
//
// It picks those rows as the query's rows are read (it follows them, ReportRows::Follower): on a thread of its
// own where the process may use two cores, so that page 1 is ready soon after the last row is read.
class ReportFirstPage
{
public:
    // How many of the first rows page 1 is laid out from: many more than two pages hold.
    static constexpr qsizetype kFirstRows = 2048;
    // The most distinct values of a shown column carried along; a report with more is laid out whole first.
    static constexpr qsizetype kMostValues = 1 << 18;

    // To follow the rows of `report`'s query, to be sorted by `order`.
    ReportFirstPage(const ReportObject& report, const QStringList& order);
    // Stops following and waits for its thread: the rows it followed may go once this returns.
    ~ReportFirstPage();
    ReportFirstPage(const ReportFirstPage&) = delete;
    ReportFirstPage& operator=(const ReportFirstPage&) = delete;

    // What the query's reading tells of its rows as they are read.
    ReportRows::Follower follower();
    // Once the rows followed are all read (and not yet sorted): lays out page 1; false, and nothing laid out,
    // where it could differ from the whole layout's: a report whose layout orders, filters, charts or links its
    // rows itself, groups by a field the rows are not first ordered by or shows that field, whose shown columns
    // hold too many distinct values, or whose first rows do not reach well past page 2. `stop` as for
    // ReportLayout, also while the rows read last are still being followed.
    bool layOut(const ReportRows& rows, const QPageLayout& page, const QDateTime& printed,
                const ReportLayout::StopCheck& stop = {});
    // Page 1 laid out; the rest of its pages are not the report's and must not be laid out. It reads this
    // object's rows: this object outlives it.
    std::unique_ptr<ReportLayout> takeLayout() { return std::move(m_layout); }

private:
    struct ValueHash
    {
        size_t operator()(const SqlValue& value) const;
    };
    struct ValueEqual
    {
        bool operator()(const SqlValue& a, const SqlValue& b) const { return a.kind == b.kind && a.bytes == b.bytes; }
    };

    // On the reading thread, at the first rows: whether the report can show page 1 early (m_unfit, which only
    // that thread uses), and which columns it orders by and shows.
    void prepare(const ReportRows& rows);
    // Hands the rows read so far to the picking thread, or picks among them at once on one core.
    void tell(const ReportRows::Filled& read);
    // Picks among the rows read that it has not seen yet.
    void pick(const ReportRows::Filled& read);
    void follow();
    // Stops the thread where it runs and waits for it.
    void stopThread();
    // Waits until every row told of is picked among, and stops the thread.
    void catchUp(const ReportLayout::StopCheck& stop);
    bool less(const ReportRows::Filled& read, quint32 a, quint32 b) const;

    ReportObject m_report;
    QStringList m_order;
    bool m_prepared = false, m_unfit = false;
    std::vector<int> m_orderColumns;
    std::vector<ColumnOrder> m_orders;
    int m_group = -1;
    std::vector<int> m_shown;

    // The picking, on the thread while it runs: the first rows so far as a heap (the last of them on top) and
    // its last row's leading prefix, and the rows that first hold each distinct value of a shown column.
    qsizetype m_picked = 0;
    bool m_tooManyValues = false;
    std::vector<quint32> m_firstRows;
    quint64 m_lastPrefix = 0;
    std::vector<std::vector<quint32>> m_values;
    std::vector<std::unordered_set<SqlValue, ValueHash, ValueEqual>> m_seen;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Under m_mutex: the rows told of, how many of them are picked among, and whether to stop.
    ReportRows::Filled m_told;
    qsizetype m_pickedShared = 0;
    bool m_stop = false;
    std::thread m_thread;

    std::unique_ptr<ReportLayout> m_layout;
};
