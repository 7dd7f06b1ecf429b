#pragma once

#include "ReportObject.h"
#include "ReportText.h"

#include <QColor>
#include <QDateTime>
#include <QPageLayout>
#include <QRectF>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// The pages of a report for one page layout, laid out as they are needed. Making the layout reads every row
// once (to filter, order, group and measure them); pages are then laid out from the first on, and only where
// each page starts is kept: a page's lines are laid out again, and its texts read, when it is painted. So
// screen, printer and PDF share one layout, the first page shows as soon as it is laid out, and the pages of
// millions of rows hold a few bytes each.
// Columns are as wide as their widest value where the page allows, and never narrower than their longest word
// unless even those words do not fit side by side: then only the columns of the longest ones break inside
// words. A value that does not fit wraps onto further lines of its row, and a row taller than the rest of a
// page goes on over the next. A page that goes on with a group or a computer's block starts by naming it
// "(continued)".
// Rows keep the order they were given in (after the record filter and the definition's sort) where they form
// their groups: rows in ascending order of the group field, or in descending order where the query's own
// ORDER BY says so; otherwise they are ordered by it, ascending, rows of one group keeping their order. Groups,
// chart slices and subreport links hold values equal exactly where SQLite does (ColumnOrder).
// Coordinates are points (1/72 inch) from the top-left corner of the page's printable area.
class ReportLayout
{
public:
    struct GroupEntry
    {
        QString text;
        int page; // 0-based
    };
    // Number of rows per value of the chart field, in value order.
    using Slices = std::vector<std::pair<QString, qsizetype>>;
    // Draws a pie of the slices, each in its sliceColor, into a rectangle of the page.
    using PieRenderer = std::function<void(QPainter&, const QRectF&, const Slices&)>;
    // Asked now and then while the layout reads the rows or lays out pages for someone waiting; when it
    // answers true the layout stops with AppError (SQLite's "interrupted").
    using StopCheck = std::function<bool()>;

    // Reads, orders and measures the rows; lays out no page yet.
    ReportLayout(const ReportObject& report, const QPageLayout& page, const QDateTime& printed,
                 const StopCheck& stop = {});

    // Pages laid out so far: all of them once isComplete().
    int pageCount() const { return int(m_pageStarts.size()); }
    bool isComplete() const { return m_complete; }
    // Lays out pages until `pages` are laid out or the report ends.
    void layOut(int pages, const StopCheck& stop = {});
    // Lays out pages for about `budget` milliseconds; returns whether the report is laid out whole.
    bool layOutFor(int budget);
    void layOutAll(const StopCheck& stop = {}) { layOut(std::numeric_limits<int>::max(), stop); }

    // Group values in order with the page their header is on, of the pages laid out: the group tree.
    const std::vector<GroupEntry>& groups() const { return m_groupEntries; }
    // Rows printed (after the record filter).
    qsizetype recordCount() const { return qsizetype(m_order.size()); }
    // The rows printed, in printing order.
    const std::vector<quint32>& printedRows() const { return m_order; }
    const Slices& slices() const { return m_slices; }
    QRectF paintRect() const { return m_paintRect; }
    const QPageLayout& pageLayout() const { return m_page; }

    // Paints one page (0-based) of those laid out, with the painter's coordinates in points as above.
    void paintPage(QPainter& painter, int index) const;
    // Lays out every page, then paints them all (or the pages fromPage .. toPage, 1-based) on a device whose
    // page layout is this layout's, stamped with the time of printing; returns the number of pages painted,
    // 0 when the painter could not start. `stop` is asked before each page is laid out or painted.
    int print(QPagedPaintDevice& device, const QDateTime& printed, int fromPage = 0, int toPage = 0,
              const StopCheck& stop = {});

    // The pie chart drawing of the console (Qt Charts); without one only the legend is drawn.
    static void setPieRenderer(PieRenderer renderer);
    // The colour of a slice of the pie and of its legend entry.
    static QColor sliceColor(size_t index);

    // The page layout of a report on A4 with the console's margins.
    static QPageLayout defaultPageLayout(const ReportDefinition& definition);
    // A cell's text as its format shows it.
    static QString formatted(const QString& text, bool isNull, CellFormat format);

private:
    enum class Kind : quint8 {
        GroupHeader,
        GroupContinued,
        Detail,
        BlockContinued,
        GroupFooter,
        SubTitle,
        SubContinued,
        SubHeader,
        SubDetail,
        Summary,
        Chart,
        LegendHeader,
        Legend,
        Space
    };
    // A line of a page.
    struct Line
    {
        Kind kind;
        quint8 sub;       // subreport index
        quint16 lines;    // text lines on this page
        qint32 index;     // row of the report or subreport; group; slice of the legend
        qint32 firstLine; // first text line on this page: a row goes on from an earlier page
    };
    // The lines of the report in order, as a cursor steps through them.
    enum class Step : quint8 {
        Chart,
        LegendHeader,
        Legend,
        GroupHeader,
        Detail,
        SubTitle,
        SubHeader,
        SubDetail,
        SubSpace,
        GroupFooter,
        Summary,
        End
    };
    // Where the layout stands: the line it lays out next, and how many text lines of it earlier pages hold.
    struct Cursor
    {
        Step step = Step::End;
        quint8 sub = 0;     // subreport
        quint32 group = 0;  // group
        quint32 place = 0;  // index into m_order; the slice of a legend line
        quint32 subRow = 0; // index into the row's rows of the subreport
        qint32 firstLine = 0;
    };
    // The line a cursor stands on: its text lines and the room it keeps below it for what must not start a
    // page alone.
    struct Item
    {
        Kind kind;
        int sub;
        qint32 index;
        int lines;
        double keepWithNext;
    };
    struct Group
    {
        quint32 first; // index into m_order
        quint32 count;
    };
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
    // A subreport: its table, its rows in groups of one link value, and which group follows each main row.
    struct Subreport
    {
        Table table;
        std::vector<std::vector<quint32>> rows;
        std::vector<qint32> rowsOfPlace; // per index into m_order; -1: none
    };
    using Checkpoint = std::function<void()>;

    void buildOrder(const Checkpoint& checkpoint);
    // How Sort orders a column.
    std::vector<ReportRows::SortColumn> sortOrder(int column) const;
    void buildChart(const Checkpoint& checkpoint);
    void buildGroups(const Checkpoint& checkpoint);
    void buildSubreports(const Checkpoint& checkpoint);
    Table tableFor(const ReportObject& report, const std::vector<quint32>& rows, double left, double width,
                   const ReportText& text, const ReportText& bold, const Checkpoint& checkpoint) const;
    int rowLines(const Table& table, qsizetype row) const;
    template <typename CellFn> void forEachCell(const Table& table, qsizetype row, CellFn cell) const;

    Cursor firstStep() const;
    Cursor bodyStep() const;
    Cursor next(Cursor at) const;
    Cursor afterRow(Cursor at) const;
    Cursor subFrom(Cursor at, int sub) const;
    Item itemAt(const Cursor& at) const;
    // Lays out the page that starts at `at` (with "continued" lines unless it is the first page), calling
    // `line(line, y)` for each of its lines; returns where the next page starts.
    template <typename LineFn> Cursor layPage(Cursor at, bool firstPage, LineFn line) const;
    void layOutPage();

    double heightOf(Kind kind, int lines) const;
    const ReportText* textOf(Kind kind) const;
    QString groupTitle(qint32 group) const;
    QString blockTitle(qint32 row) const;
    double legendNameWidth() const;

    void paintPage(QPainter& painter, int index, const QDateTime& printed) const;
    void paintHeader(QPainter& painter, const QDateTime& printed) const;
    void paintFooter(QPainter& painter, int index) const;
    void paintLine(QPainter& painter, const Line& line, double y) const;
    void paintColumnHeaders(QPainter& painter, const Table& table, double y) const;
    void paintCells(QPainter& painter, const Table& table, const Line& line, double y) const;

    const ReportObject& m_report;
    QPageLayout m_page;
    QRectF m_paintRect;
    QDateTime m_printed;
    ReportText m_title, m_header, m_body, m_group, m_small, m_smallBold;
    double m_lineHeight = 0, m_titleHeight = 0, m_headerHeight = 0, m_footerHeight = 0, m_columnHeaderHeight = 0;
    double m_bodyTop = 0;

    std::vector<quint32> m_order; // printed rows of the main report, in printing order
    std::vector<Group> m_groups;
    Slices m_slices;
    Table m_main;
    std::vector<Subreport> m_subs;

    std::vector<Cursor> m_pageStarts; // where each page laid out starts
    Cursor m_next;                    // where the next page starts
    bool m_complete = false;
    std::vector<GroupEntry> m_groupEntries;
};
