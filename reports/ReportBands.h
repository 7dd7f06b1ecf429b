#pragma once

#include "ReportObject.h"
#include "ReportText.h"

#include <QDateTime>
#include <QPageLayout>
#include <QRectF>
#include <functional>
#include <utility>
#include <vector>

// What the pages of a report are made of, read once from its rows: the rows printed and their order, the
// groups, the chart's slices, each main row's subreport rows, the columns of each table, and the height of
// every kind of line. Built before any page is laid out; the pager places these lines on pages and the
// painter draws them.
// Columns are as wide as their widest value where the page allows, and never narrower than their longest word
// unless even those words do not fit side by side: then only the columns of the longest ones break inside
// words.
// Rows keep the order they were given in (after the record filter and the definition's sort) where they form
// their groups: rows in ascending order of the group field, or in descending order where the query's own
// ORDER BY says so; otherwise they are ordered by it, ascending, rows of one group keeping their order. Groups,
// chart slices and subreport links hold values equal exactly where SQLite does (ColumnOrder).
// Coordinates are points (1/72 inch) from the top-left corner of the page's printable area.
class ReportBands
{
public:
    // The kinds of line a page holds.
    enum class LineKind : quint8 {
        GroupHeader,
        GroupContinued, // a page going on with a group names it first
        Detail,
        BlockContinued, // ... and the main row whose subreports it goes on with
        GroupFooter,    // the group's count
        SubTitle,
        SubContinued, // ... and the subreport whose rows it goes on with
        SubHeader,
        SubDetail,
        Summary,
        Chart,
        LegendHeader,
        Legend,
        Space // between two subreports' blocks
    };
    // Number of rows per value of the chart field, in value order.
    using Slices = std::vector<std::pair<QString, qsizetype>>;
    // Throws the stop of a layout when the one waiting asked for it.
    using Checkpoint = std::function<void()>;

    // A table of rows: the main report's or a subreport's.
    struct Table
    {
        const ReportObject* report = nullptr;
        const ReportText* text = nullptr; // cells
        const ReportText* bold = nullptr; // bold cells and the column headers
        std::vector<int> columns;         // query column of each layout column
        std::vector<double> x, width;
        std::vector<bool> wraps; // a value of the column may need more than one line
        int headerLines = 1;
        // The text cells are measured with.
        const ReportText& measure() const;
    };
    struct Group
    {
        quint32 first; // place in printing order of its first row
        quint32 count;
    };
    // A subreport: its table, its rows in groups of one link value, and which group follows each main row.
    struct Subreport
    {
        Table table;
        std::vector<std::vector<quint32>> rows;
        std::vector<qint32> rowsOfPlace; // per place in printing order; -1: none
    };

    // Room left and right of a cell's text.
    static constexpr double kCellPadding = 4;
    static constexpr double kChartHeight = 300;
    // The colour swatch of a legend entry.
    static constexpr double kSwatch = 8;

    // Reads, orders and measures the rows; `checkpoint` is called now and then.
    ReportBands(const ReportObject& report, const QPageLayout& page, const QDateTime& printed,
                const Checkpoint& checkpoint);
    // Its tables keep the addresses of its fonts.
    ReportBands(const ReportBands&) = delete;
    ReportBands& operator=(const ReportBands&) = delete;

    const ReportObject& report() const { return m_report; }
    const ReportDefinition& definition() const { return m_report.definition(); }
    const QRectF& paintRect() const { return m_paintRect; }

    // The printed rows of the main report, in printing order.
    const std::vector<quint32>& order() const { return m_order; }
    const std::vector<Group>& groups() const { return m_groups; }
    const Slices& slices() const { return m_slices; }
    const Table& main() const { return m_main; }
    const std::vector<Subreport>& subreports() const { return m_subs; }
    bool hasChart() const { return !definition().chartField.isEmpty(); }

    // The fonts of the page.
    const ReportText& titleText() const { return m_title; }
    const ReportText& headerText() const { return m_header; }
    const ReportText& bodyText() const { return m_body; }
    const ReportText& groupText() const { return m_group; }
    const ReportText& smallText() const { return m_small; }

    double lineHeight() const { return m_lineHeight; }
    double titleHeight() const { return m_titleHeight; }
    // The page header's height: title and page header text.
    double headerHeight() const { return m_headerHeight; }
    double footerHeight() const { return m_footerHeight; }
    // Where the lines of a page start: below the header and the main table's column headers.
    double bodyTop() const { return m_bodyTop; }
    // Where they must end: above the footer.
    double bodyBottom() const { return m_paintRect.height() - m_footerHeight; }

    // The height of a line of a kind with `lines` text lines, and the text it is written in (none: one line).
    double heightOf(LineKind kind, int lines) const;
    const ReportText* textOf(LineKind kind) const;
    // The text lines of a row of a table.
    int rowLines(const Table& table, qsizetype row) const;
    // The text a cell of a row shows in layout column `c` of a table.
    QString cellText(const Table& table, qsizetype row, size_t c) const;

    QString groupTitle(qint32 group) const;
    // The computer (the subreports' link value) a row's block is about.
    QString blockTitle(qint32 row) const;
    // The width the name of a legend entry wraps to.
    double legendNameWidth() const;
    // The page-wide width a title wraps to.
    double titleWidth() const { return m_paintRect.width() - 8; }

    // The name of a group value and of a chart slice: "(none)" for an empty one.
    static QString shownGroupValue(const QString& value);
    // A title on a page that goes on with what it names.
    static QString continued(const QString& text);

private:
    void buildOrder(const Checkpoint& checkpoint);
    // How Sort orders a column.
    std::vector<ReportRows::SortColumn> sortOrder(int column) const;
    void buildChart(const Checkpoint& checkpoint);
    void buildGroups(const Checkpoint& checkpoint);
    void buildSubreports(const Checkpoint& checkpoint);
    Table tableFor(const ReportObject& report, const std::vector<quint32>& rows, double left, double width,
                   const ReportText& text, const ReportText& bold, const Checkpoint& checkpoint) const;

    const ReportObject& m_report;
    QRectF m_paintRect;
    ReportText m_title, m_header, m_body, m_group, m_small, m_smallBold;
    double m_lineHeight = 0, m_titleHeight = 0, m_headerHeight = 0, m_footerHeight = 0;
    double m_bodyTop = 0;

    std::vector<quint32> m_order;
    std::vector<Group> m_groups;
    Slices m_slices;
    Table m_main;
    std::vector<Subreport> m_subs;
};
