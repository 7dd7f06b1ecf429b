#pragma once

#include "ReportObject.h"
#include "ReportText.h"

#include <QColor>
#include <QDateTime>
#include <QPageLayout>
#include <QRectF>
#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// The pages of a report for one page layout. The layout keeps only an index of lines per page (a few
// bytes a line); a page's texts are read and drawn when the page is painted, so screen, printer and
// PDF share one layout and a long report shows its first page at once.
// Columns are as wide as their widest value where the page allows; a value that still does not fit
// wraps onto further lines of its row, and a row taller than the rest of a page goes on over the next.
// A page that goes on with a group or a computer's block starts by naming it "(continued)".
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

    ReportLayout(const ReportObject& report, const QPageLayout& page, const QDateTime& printed);

    int pageCount() const { return int(m_pageStarts.size()); }
    // Group values in order with the page their header is on: the group tree.
    const std::vector<GroupEntry>& groups() const { return m_groupEntries; }
    // Rows printed (after the record filter).
    qsizetype recordCount() const { return qsizetype(m_order.size()); }
    const Slices& slices() const { return m_slices; }
    QRectF paintRect() const { return m_paintRect; }
    const QPageLayout& pageLayout() const { return m_page; }

    // Paints one page (0-based) with the painter's coordinates in points as above.
    void paintPage(QPainter& painter, int index) const;
    // Paints every page (or the pages fromPage .. toPage, 1-based) on a device whose page layout is
    // this layout's, stamped with the time of printing; returns the number of pages painted, 0 when the
    // painter could not start.
    int print(QPagedPaintDevice& device, const QDateTime& printed, int fromPage = 0, int toPage = 0) const;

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
    struct Line
    {
        Kind kind;
        quint8 sub;       // subreport index
        quint16 lines;    // text lines on this page
        qint32 index;     // row of the report or subreport; group; slice of the legend
        qint32 firstLine; // first text line on this page: a row goes on from an earlier page
    };
    struct Group
    {
        qsizetype first; // index into m_order
        qsizetype count;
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

    void buildOrder();
    void buildSubreports();
    void paginate();
    // Adds a line of `lines` text lines, on a new page when it does not fit with `keepWithNext` points
    // below it, and over further pages when it is taller than a page; returns the page it starts on.
    int addLine(Kind kind, int sub, qint32 index, int lines = 1, double keepWithNext = 0);
    // Starts a page before a line of `next`, naming the group, block and subreport it goes on with.
    void startPage(Kind next, int firstLine);
    double heightOf(Kind kind, int lines) const;
    const ReportText* textOf(Kind kind) const;
    Table tableFor(const ReportObject& report, const std::vector<qsizetype>& rows, double left, double width,
                   const ReportText& text, const ReportText& bold) const;
    int rowLines(const Table& table, qsizetype row) const;
    template <typename CellFn> void forEachCell(const Table& table, qsizetype row, CellFn cell) const;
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

    std::vector<qsizetype> m_order; // printed rows of the main report, in printing order
    std::vector<Group> m_groups;
    std::vector<GroupEntry> m_groupEntries;
    Slices m_slices;
    Table m_main;
    std::vector<Table> m_subTables;
    std::vector<QHash<QString, std::vector<qsizetype>>> m_subRows; // link value -> rows, per subreport

    std::vector<Line> m_lines;
    std::vector<qsizetype> m_pageStarts; // first line of each page
    double m_y = 0;
    bool m_pageHasBody = false;                                // a line besides the "continued" ones
    qint32 m_openGroup = -1, m_openBlock = -1, m_openSub = -1; // what a page break goes on with
};
