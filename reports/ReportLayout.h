#pragma once

#include "ReportBands.h"
#include "ReportObject.h"
#include "ReportPager.h"
#include "ReportPainter.h"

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
// once (to filter, order, group and measure them: ReportBands); pages are then laid out from the first on
// (ReportPager), and only where each page starts is kept: a page's lines are laid out again, and its texts
// read, when it is painted (ReportPainter). So screen, printer and PDF share one layout, the first page shows
// as soon as it is laid out, and the pages of millions of rows hold a few bytes each.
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
    using Slices = ReportBands::Slices;
    // Draws a pie of the slices, each in its sliceColor, into a rectangle of the page.
    using PieRenderer = ReportPainter::PieRenderer;
    // A line of a page as the pager placed it.
    using Line = ReportPager::Line;
    // Asked now and then while the layout reads the rows or lays out pages for someone waiting; when it
    // answers true the layout stops with AppError (SQLite's "interrupted").
    using StopCheck = std::function<bool()>;

    // Reads, orders and measures the rows; lays out no page yet.
    ReportLayout(const ReportObject& report, const QPageLayout& page, const QDateTime& printed,
                 const StopCheck& stop = {});
    // The pager and the painter keep the bands' address.
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    // Pages laid out so far: all of them once isComplete().
    int pageCount() const { return int(m_pageStarts.size()); }
    bool isComplete() const { return m_complete; }
    // Lays out pages until `pages` are laid out or the report ends.
    void layOut(int pages, const StopCheck& stop = {});
    // Lays out pages for about `budget` milliseconds; returns whether the report is laid out whole.
    bool layOutFor(int budget);
    void layOutAll(const StopCheck& stop = {}) { layOut(std::numeric_limits<int>::max(), stop); }
    // Forgets the pages laid out after the first `pages`, as if they had not been laid out yet.
    void forgetPagesAfter(int pages);

    // Group values in order with the page their header is on, of the pages laid out: the group tree.
    const std::vector<GroupEntry>& groups() const { return m_groupEntries; }
    // Rows printed (after the record filter).
    qsizetype recordCount() const { return qsizetype(m_bands.order().size()); }
    // The rows printed, in printing order.
    const std::vector<quint32>& printedRows() const { return m_bands.order(); }
    const Slices& slices() const { return m_bands.slices(); }
    QRectF paintRect() const { return m_bands.paintRect(); }
    const QPageLayout& pageLayout() const { return m_page; }

    // The lines of one page (0-based) of those laid out, laid out again.
    std::vector<Line> pageLines(int index) const;
    // Paints one page (0-based) of those laid out, with the painter's coordinates in points as above.
    void paintPage(QPainter& painter, int index) const;
    // Lays out every page, then paints them all (or the pages fromPage .. toPage, 1-based) on a device whose
    // page layout is this layout's, stamped with the time of printing; returns the number of pages painted, 0
    // when the painter could not start. `stop` is asked before each page is laid out or painted.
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
    void layOutPage();
    void paintPage(QPainter& painter, int index, const QDateTime& printed) const;

    QPageLayout m_page;
    QDateTime m_printed;
    ReportBands m_bands;
    ReportPager m_pager;
    ReportPainter m_painter;

    std::vector<ReportPager::Cursor> m_pageStarts; // where each page laid out starts
    ReportPager::Cursor m_next;                    // where the next page starts
    bool m_complete = false;
    std::vector<GroupEntry> m_groupEntries;
    std::vector<Line> m_lines; // the page being laid out
};
