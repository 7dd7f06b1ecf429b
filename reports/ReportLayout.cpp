/*
 * Builds a report's bands once, then lays pages out on demand, keeping only the pager cursor where
 * each page starts and the group entries found on its headers. layOut, layOutFor and layOutAll all
 * add pages through layOutPage, and forgetPagesAfter rewinds to a stored start so later pages are
 * laid out again. Painting and printing run the pager again from a stored start to get a page's
 * lines, so only pages already laid out can be painted.
 */
#include "ReportLayout.h"

#include "AppError.h"
#include "Helpers.h"

#include <QElapsedTimer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// One renderer serves the whole program: setPieRenderer replaces it for every layout, and
// paintPage hands its address to the painter.
ReportLayout::PieRenderer& pieRenderer()
{
    static ReportLayout::PieRenderer renderer;
    return renderer;
}

// Rows are named by qint32 indexes in the pager's lines, so the row count is capped at the largest
// qint32.
constexpr qsizetype kMaxRows = std::numeric_limits<qint32>::max();
// SQLite's code for a statement that was interrupted: a layout that is stopped fails alike.
constexpr int kInterrupted = 9;

void stopIfAsked(const ReportLayout::StopCheck& stop)
{
    if (stop && stop())
        throw AppError(kInterrupted, QStringLiteral("interrupted"));
}

// This runs in the member initializer, so a report with too many rows fails before the bands read
// any row.
const ReportObject& withinRowLimit(const ReportObject& report)
{
    if (report.rows().rowCount() > kMaxRows)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("The report has too many rows."));
    return report;
}

} // namespace

// Members are built in declaration order: the bands first, then the pager and painter that keep
// the bands' address, then the first cursor taken from the pager.
ReportLayout::ReportLayout(const ReportObject& report, const QPageLayout& page, const QDateTime& printed,
                           const StopCheck& stop)
    : m_page(page), m_printed(printed), m_bands(withinRowLimit(report), page, printed, [&stop] { stopIfAsked(stop); }),
      m_pager(m_bands), m_painter(m_bands), m_next(m_pager.start())
{
}

void ReportLayout::layOutPage()
{
    // The new page's index is the count before it is recorded; only page 0 is laid out without
    // "continued" lines.
    const int index = pageCount();
    m_pageStarts.push_back(m_next);
    m_next = m_pager.layPage(m_next, index == 0, m_lines);
    // A header split over pages is listed once, on the page where its first text line falls.
    for (const Line& line : m_lines)
        if (line.kind == ReportBands::LineKind::GroupHeader && line.firstLine == 0)
            m_groupEntries.push_back({m_bands.groupTitle(line.index), index});
    m_complete = m_next.atEnd();
}

void ReportLayout::layOut(int pages, const StopCheck& stop)
{
    while (!m_complete && pageCount() < pages) {
        stopIfAsked(stop);
        // The events the stop check let through may have laid out the rest.
        if (m_complete || pageCount() >= pages)
            break;
        layOutPage();
    }
}

void ReportLayout::forgetPagesAfter(int pages)
{
    if (pages >= pageCount())
        return;
    m_next = m_pageStarts[size_t(pages)];
    m_pageStarts.resize(size_t(pages));
    m_complete = false;
    std::erase_if(m_groupEntries, [pages](const GroupEntry& entry) { return entry.page >= pages; });
}

bool ReportLayout::layOutFor(int budget)
{
    QElapsedTimer timer;
    timer.start();
    // The time is checked only between pages, so the last page laid out may overrun the budget.
    while (!m_complete && !timer.hasExpired(budget))
        layOutPage();
    return m_complete;
}

QString ReportLayout::formatted(const QString& text, bool isNull, CellFormat format)
{
    if (isNull)
        return format == CellFormat::Text ? QString() : QStringLiteral("n/a");
    switch (format) {
    case CellFormat::Text:
        return text;
    case CellFormat::Date8:
        // Eight characters are split 4-2-2 with hyphens, so "abcdefgh" becomes "abcd-ef-gh"; text
        // of any other length is shown unchanged.
        if (text.size() == 8)
            return text.left(4) + QLatin1Char('-') + text.mid(4, 2) + QLatin1Char('-') + text.mid(6);
        return text;
    case CellFormat::MegabytesKb:
        return FormatMegabytes(text, 1);
    case CellFormat::MegabytesB:
        return FormatMegabytes(text, 0);
    case CellFormat::YesNo: {
        const QString t = text.trimmed();
        // Blank text, "0" and "False" in any case give No; anything else, such as "1" or "true",
        // gives Yes.
        const bool yes =
            t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            (!t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0);
        return yes ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    }
    return text;
}

std::vector<ReportLayout::Line> ReportLayout::pageLines(int index) const
{
    std::vector<Line> lines;
    // The page is laid out again from its stored start with the same first-page choice; an index
    // outside the pages laid out gives no lines.
    if (index >= 0 && index < pageCount())
        m_pager.layPage(m_pageStarts[size_t(index)], index == 0, lines);
    return lines;
}

void ReportLayout::paintPage(QPainter& painter, int index) const
{
    paintPage(painter, index, m_printed);
}

void ReportLayout::paintPage(QPainter& painter, int index, const QDateTime& printed) const
{
    if (index < 0 || index >= pageCount())
        return;
    // Until every page is laid out, the count says how many are so far.
    const QString pages = QString::number(pageCount()) + (m_complete ? QString() : QStringLiteral("+"));
    m_painter.paintPage(painter, {index, pages, printed, &pieRenderer()}, pageLines(index));
}

int ReportLayout::print(QPagedPaintDevice& device, const QDateTime& printed, int fromPage, int toPage,
                        const StopCheck& stop)
{
    layOutAll(stop);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // Pages are laid out in points, so the painter is scaled to the device's dots per inch: 300
    // dpi gives 300/72, about 4.17.
    const double scale = device.logicalDpiX() / 72.0;
    // The 1-based range becomes 0-based, 0 meaning first or last; toPage 5 of a 3-page report
    // stops at index 2, and when first passes last nothing is painted and 0 is returned.
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    int painted = 0;
    for (int page = first; page <= last; ++page) {
        stopIfAsked(stop);
        if (page > first)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, page, printed);
        painter.restore();
        ++painted;
    }
    painter.end();
    return painted;
}

void ReportLayout::setPieRenderer(PieRenderer renderer)
{
    pieRenderer() = std::move(renderer);
}

QColor ReportLayout::sliceColor(size_t index)
{
    // Hues a golden angle apart stay apart however many slices there are.
    return QColor::fromHsvF(std::fmod(0.58 + double(index) * 0.618034, 1.0), 0.6, 0.8);
}

QPageLayout ReportLayout::defaultPageLayout(const ReportDefinition& definition)
{
    return QPageLayout(QPageSize(QPageSize::A4), definition.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}
