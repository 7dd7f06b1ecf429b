/*
 * Draws one laid-out page of a report onto a QPainter: the page header, the main table's column
 * headers, each placed line by its kind, then the footer. All sizes, texts, tables, groups and
 * slices come from the ReportBands the painter holds by reference. paintPage is the only entry
 * point and keeps no state between calls. It saves the painter's state and restores it at the end,
 * so pens and clipping set here never reach the caller.
 */
#include "ReportPainter.h"

#include "ReportLayout.h"

#include <QPainter>

using LineKind = ReportBands::LineKind;

namespace {

constexpr double kCellPadding = ReportBands::kCellPadding;
constexpr double kSwatch = ReportBands::kSwatch;
constexpr double kChartHeight = ReportBands::kChartHeight;

// The top of a text line centred in a box.
double textTop(double top, double box, const ReportText& text)
{
    // If the text is taller than the box, the result lies above top; for example, a top of 10, a
    // box of 14 and a text 10 high give 12.
    return top + (box - text.height()) / 2;
}

} // namespace

void ReportPainter::paintPage(QPainter& painter, const Frame& frame, const std::vector<ReportPager::Line>& lines) const
{
    painter.save();
    // Anything drawn past the band's paint rectangle, such as overlong text or the chart, is cut
    // off here.
    painter.setClipRect(m_bands.paintRect());
    paintHeader(painter, frame.printed);
    // With a chart, no column headers are drawn under the page header.
    if (!m_bands.hasChart())
        paintColumnHeaders(painter, m_bands.main(), m_bands.headerHeight());
    for (const ReportPager::Line& line : lines)
        paintLine(painter, line, frame.pie);
    paintFooter(painter, frame);
    painter.restore();
}

void ReportPainter::paintHeader(QPainter& painter, const QDateTime& printed) const
{
    const double w = m_bands.paintRect().width();
    const ReportDefinition& definition = m_bands.definition();
    painter.setPen(Qt::black);
    const QString stamp = QStringLiteral("Printed: ") + printed.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    // The 4 points keep a gap between the wrapped title and the stamp at the right edge.
    const double stampWidth = m_bands.smallText().width(stamp) + 4;
    const int titleLines = m_bands.titleText().lineCount(definition.title, w - stampWidth);
    // Centres the whole wrapped title block in the title band less 6 points; a band of 40, a text
    // 14 high and two lines at a spacing of 16 give (40 - 6 - 14 - 16) / 2 = 2.
    const double titleTop = (m_bands.titleHeight() - 6 - m_bands.titleText().height() -
                             (titleLines - 1) * m_bands.titleText().lineSpacing()) /
                            2;
    m_bands.titleText().paint(painter, QRectF(0, titleTop, w - stampWidth, 0), definition.title, Qt::AlignLeft);
    m_bands.smallText().paint(
        painter,
        QRectF(w - stampWidth, textTop(titleTop, m_bands.titleText().height(), m_bands.smallText()), stampWidth, 0),
        stamp, Qt::AlignRight);
    if (!definition.pageHeader.isEmpty())
        m_bands.smallText().paint(painter, QRectF(0, m_bands.titleHeight() - 4, w, 0), definition.pageHeader,
                                  Qt::AlignLeft);
    painter.setPen(QPen(Qt::black, 1));
    // The rule sits 3 points above the end of the header band.
    painter.drawLine(QPointF(0, m_bands.headerHeight() - 3), QPointF(w, m_bands.headerHeight() - 3));
}

void ReportPainter::paintFooter(QPainter& painter, const Frame& frame) const
{
    // The footer band is measured up from the bottom of the paint rectangle.
    const double top = m_bands.paintRect().height() - m_bands.footerHeight();
    const double w = m_bands.paintRect().width();
    painter.setPen(QPen(Qt::gray, 0.5));
    painter.drawLine(QPointF(0, top + 3), QPointF(w, top + 3));
    painter.setPen(Qt::black);
    const QString footer = m_bands.definition().pageFooter;
    // The footer wraps into the left half less 40 points, clear of the centred page number; an
    // empty footer counts as one line so that the number is still centred.
    const int footerLines = footer.isEmpty() ? 1 : m_bands.smallText().lineCount(footer, w / 2 - 40);
    // Centres the text in the part of the band below the rule, which is drawn at top + 3.
    const double textY = top + 4 +
                         (m_bands.footerHeight() - 4 - m_bands.smallText().height() -
                          (footerLines - 1) * m_bands.smallText().lineSpacing()) /
                             2;
    if (!footer.isEmpty())
        m_bands.smallText().paint(painter, QRectF(0, textY, w / 2 - 40, 0), footer, Qt::AlignLeft);
    m_bands.smallText().paint(painter, QRectF(0, textY, w, 0),
                              QStringLiteral("Page %1 of %2").arg(frame.index + 1).arg(frame.pages), Qt::AlignHCenter);
}

void ReportPainter::paintColumnHeaders(QPainter& painter, const ReportBands::Table& table, double y) const
{
    const auto& columns = table.report->columns();
    painter.setPen(Qt::black);
    const ReportText& text = *table.bold;
    for (size_t c = 0; c < columns.size(); ++c)
        text.paint(painter,
                   QRectF(table.x[c] + kCellPadding / 2, textTop(y, m_bands.lineHeight(), text),
                          table.width[c] - kCellPadding, 0),
                   columns[c].header, columns[c].align);
    // Guards front() and back(); a table without columns gets no rule.
    if (!columns.empty()) {
        painter.setPen(QPen(Qt::gray, 0.5));
        // The rule goes under all the wrapped header lines, one point below the last one.
        const double bottom = y + m_bands.lineHeight() + (table.headerLines - 1) * text.lineSpacing() + 1;
        painter.drawLine(QPointF(table.x.front(), bottom), QPointF(table.x.back() + table.width.back(), bottom));
    }
}

void ReportPainter::paintCells(QPainter& painter, const ReportBands::Table& table, const ReportPager::Line& line) const
{
    const double y = line.y;
    const ReportObject& report = *table.report;
    const auto& columns = report.columns();
    LineFormat format;
    // Without a hook, format keeps its default, and every cell gets the style value() returns from
    // it.
    if (report.formatHook())
        report.formatHook()(ReportRecord(report, line.index), format);
    // The top is taken from the plain text's height even for cells drawn bold.
    const double top = textTop(y, m_bands.lineHeight(), *table.text);
    for (size_t c = 0; c < columns.size(); ++c) {
        const CellStyle style = format.value(columns[c].field);
        painter.setPen(style.color);
        (style.bold ? table.bold : table.text)
            ->paint(painter, QRectF(table.x[c] + kCellPadding / 2, top, table.width[c] - kCellPadding, 0),
                    m_bands.cellText(table, line.index, c), columns[c].align, line.firstLine, line.lines);
    }
}

void ReportPainter::paintLine(QPainter& painter, const ReportPager::Line& line, const PieRenderer* pie) const
{
    const double y = line.y;
    const ReportDefinition& definition = m_bands.definition();
    const double w = m_bands.paintRect().width();
    const double lineHeight = m_bands.lineHeight();
    const ReportText& header = m_bands.headerText();
    switch (line.kind) {
    case LineKind::Detail:
        paintCells(painter, m_bands.main(), line);
        break;
    case LineKind::GroupHeader:
    case LineKind::GroupContinued: {
        // The tinted band starts 3 points below y and is 5 points shorter than the line's height.
        painter.fillRect(QRectF(0, y + 3, w, m_bands.heightOf(line.kind, line.lines) - 5), QColor(225, 230, 240));
        painter.setPen(Qt::black);
        const QString title = m_bands.groupTitle(line.index);
        m_bands.groupText().paint(painter, QRectF(4, textTop(y + 3, lineHeight + 3, m_bands.groupText()), w - 8, 0),
                                  line.kind == LineKind::GroupContinued ? ReportBands::continued(title) : title,
                                  Qt::AlignLeft, line.firstLine, line.lines);
        break;
    }
    case LineKind::BlockContinued:
        painter.setPen(Qt::black);
        header.paint(painter, QRectF(kCellPadding / 2, textTop(y + 2, lineHeight, header), w - 8, 0),
                     ReportBands::continued(m_bands.blockTitle(line.index)), Qt::AlignLeft);
        break;
    case LineKind::GroupFooter:
        painter.setPen(Qt::black);
        header.paint(painter, QRectF(4, textTop(y + 2, lineHeight, header), w - 8, 0),
                     QStringLiteral("Count: %1").arg(m_bands.groups()[size_t(line.index)].count), Qt::AlignRight);
        break;
    case LineKind::SubTitle:
    case LineKind::SubContinued: {
        const ReportSubreport& sub = definition.subreports[line.sub];
        const QString title = sub.definition->title.isEmpty() ? sub.name : sub.definition->title;
        const ReportBands::Table& table = m_bands.subreports()[size_t(line.sub)].table;
        // The title lines up with the left edge of its table, or with the page edge when the table
        // has no columns.
        const double x = table.x.empty() ? 0 : table.x.front();
        painter.setPen(Qt::black);
        header.paint(painter, QRectF(x, textTop(y + 2, lineHeight, header), w - x, 0),
                     line.kind == LineKind::SubContinued ? ReportBands::continued(title) : title, Qt::AlignLeft);
        break;
    }
    case LineKind::SubHeader:
        paintColumnHeaders(painter, m_bands.subreports()[line.sub].table, y);
        break;
    case LineKind::SubDetail:
        paintCells(painter, m_bands.subreports()[line.sub].table, line);
        break;
    case LineKind::Summary:
        painter.setPen(QPen(Qt::black, 0.5));
        painter.drawLine(QPointF(0, y + 2), QPointF(w, y + 2));
        header.paint(painter, QRectF(4, textTop(y + 3, lineHeight, header), w - 8, 0),
                     QStringLiteral("Total records: %1").arg(m_bands.order().size()), Qt::AlignLeft);
        break;
    case LineKind::Chart:
        // The chart is drawn only when a renderer was given and it holds a callable; otherwise the
        // line stays blank.
        if (pie && *pie)
            (*pie)(painter, QRectF(0, y, w, kChartHeight - 10), m_bands.slices());
        break;
    case LineKind::LegendHeader:
    case LineKind::Legend: {
        const bool isHeader = line.kind == LineKind::LegendHeader;
        const ReportText& text = isHeader ? header : m_bands.bodyText();
        QString name, count, share;
        if (isHeader) {
            name = definition.chartField;
            count = QStringLiteral("Count");
            share = QStringLiteral("Share");
        } else {
            const auto& [value, n] = m_bands.slices()[size_t(line.index)];
            name = ReportBands::shownGroupValue(value);
            count = QString::number(n);
            share = QStringLiteral("%1 %").arg(
                m_bands.order().empty() ? 0.0 : 100.0 * double(n) / double(m_bands.order().size()), 0, 'f', 1);
            // The swatch, count and share appear only on the first line of a wrapped entry; later
            // lines carry only the rest of the name.
            if (line.firstLine == 0)
                painter.fillRect(QRectF(4, y + (lineHeight - kSwatch) / 2, kSwatch, kSwatch),
                                 ReportLayout::sliceColor(size_t(line.index)));
        }
        const double top = textTop(y, lineHeight, text);
        // The name starts after a 4-point margin, the swatch and another 4 points, the same for
        // header and entries.
        const double nameLeft = 4 + kSwatch + 4;
        painter.setPen(Qt::black);
        text.paint(painter, QRectF(nameLeft, top, m_bands.legendNameWidth(), 0), name, Qt::AlignLeft, line.firstLine,
                   line.lines);
        if (line.firstLine == 0) {
            // The count fills 60–80 % of the width and the share fills 80 % to the edge less 4
            // points, both right-aligned.
            text.paint(painter, QRectF(w * 0.6, top, w * 0.2, 0), count, Qt::AlignRight);
            text.paint(painter, QRectF(w * 0.8, top, w * 0.2 - 4, 0), share, Qt::AlignRight);
        }
        break;
    }
    case LineKind::Space:
        // A space line only takes up height; nothing is drawn for it.
        break;
    }
}
