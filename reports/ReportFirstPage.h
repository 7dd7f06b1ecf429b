#pragma once

#include "ReportLayout.h"
#include "ReportObject.h"

#include <QDateTime>
#include <QPageLayout>
#include <QStringList>
#include <memory>

// Page 1 of a report whose rows the console orders (a query read unsorted, then sorted by result columns),
// laid out before the whole rows are sorted and laid out: from the first rows in that order, and after them
// rows that hold every distinct value of each column shown, so that the columns are as wide as over all the
// rows. It is the very page the whole layout makes, or there is none.
class ReportFirstPage
{
public:
    // How many of the first rows page 1 is laid out from: many more than two pages hold.
    static constexpr qsizetype kFirstRows = 2048;
    // The most distinct values of a shown column carried along; a report with more is laid out whole first.
    static constexpr qsizetype kMostValues = 1 << 16;

    // Null where page 1 could differ from the whole layout's: a report whose layout orders, filters, charts or
    // links its rows itself, groups by a field the rows are not first ordered by or shows that field, whose
    // shown columns hold too many distinct values, or whose first rows do not reach well past page 2.
    // `rows` are the query's rows as read, before `order` sorts them; `report` is the report they will
    // feed. `stop` as for ReportLayout.
    static std::unique_ptr<ReportFirstPage> make(const ReportObject& report, const ReportRows& rows,
                                                 const QStringList& order, const QPageLayout& page,
                                                 const QDateTime& printed, const ReportLayout::StopCheck& stop = {});

    // Page 1 laid out; the rest of its pages are not the report's and must not be laid out. It reads this
    // object's rows: this object outlives it.
    std::unique_ptr<ReportLayout> takeLayout() { return std::move(m_layout); }

private:
    explicit ReportFirstPage(const ReportObject& report);

    ReportObject m_report;
    std::unique_ptr<ReportLayout> m_layout;
};
