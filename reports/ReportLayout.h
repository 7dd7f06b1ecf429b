#pragma once

#include "ReportObject.h"

#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// The pages of a report for one page layout. The layout keeps only an index of lines per page (a few
// bytes a line); a page's texts are read and drawn when the page is painted, so screen, printer and
// PDF share one layout code and a long report shows its first page at once.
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
    // Draws a pie of the slices into a rectangle of the page.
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
    // Lays the report out for the device's page layout and paints every page (or the device's
    // page range); returns the number of pages painted. False-y 0 when the painter could not start.
    static int print(const ReportObject& report, QPagedPaintDevice& device, const QDateTime& printed, int fromPage = 0,
                     int toPage = 0);

    // The pie chart drawing of the console (Qt Charts); without one only the legend is drawn.
    static void setPieRenderer(PieRenderer renderer);

    // The page layout of a report on A4 with the console's margins.
    static QPageLayout defaultPageLayout(const ReportDefinition& definition);
    // A cell's text as its format shows it.
    static QString formatted(const QString& text, bool isNull, CellFormat format);

private:
    enum class Kind : quint8 {
        GroupHeader,
        Detail,
        GroupFooter,
        SubTitle,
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
        quint8 sub;   // subreport index
        qint32 group; // group index
        qint32 row;   // row of the report or subreport, slice index for the legend
    };
    struct Group
    {
        qsizetype first; // index into m_order
        qsizetype count;
    };
    struct Table
    {
        const ReportObject* report = nullptr;
        std::vector<int> columns; // query column of each layout column
        std::vector<double> x, width;
    };

    void buildOrder();
    void buildSubreports();
    void paginate();
    void addLine(const Line& line, double height, double keepWithNext = 0);
    double heightOf(Kind kind) const;
    Table tableFor(const ReportObject& report, double left, double width) const;
    void paintHeader(QPainter& painter, int index) const;
    void paintFooter(QPainter& painter, int index) const;
    void paintLine(QPainter& painter, const Line& line, double y) const;
    void paintColumnHeaders(QPainter& painter, const Table& table, double y, const QFont& font) const;
    void paintCells(QPainter& painter, const Table& table, qsizetype row, double y, double height,
                    const QFont& font) const;

    const ReportObject& m_report;
    QPageLayout m_page;
    QRectF m_paintRect;
    QDateTime m_printed;
    QFont m_titleFont, m_headerFont, m_bodyFont, m_groupFont, m_smallFont;
    double m_lineHeight = 0, m_headerHeight = 0, m_footerHeight = 0, m_columnHeaderHeight = 0;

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
};
