#include "ReportLayout.h"

#include "AppError.h"
#include "Helpers.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <map>

namespace {

ReportLayout::PieRenderer& pieRenderer()
{
    static ReportLayout::PieRenderer renderer;
    return renderer;
}

QFont font(double pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(qRound(pixels)); // in points of the page: the painter scales to the device
    f.setBold(bold);
    return f;
}

constexpr double kChartHeight = 300;
constexpr int kMaxRows = std::numeric_limits<qint32>::max();

QString groupText(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("(none)") : value;
}

} // namespace

ReportLayout::ReportLayout(const ReportObject& report, const QPageLayout& page, const QDateTime& printed)
    : m_report(report), m_page(page), m_printed(printed)
{
    m_paintRect = QRectF(QPointF(0, 0), m_page.paintRect(QPageLayout::Point).size());
    m_titleFont = font(14, true);
    m_headerFont = font(8, true);
    m_bodyFont = font(8, false);
    m_groupFont = font(9, true);
    m_smallFont = font(7, false);
    m_lineHeight = std::ceil(QFontMetricsF(m_bodyFont).height() + 3);
    m_columnHeaderHeight = m_lineHeight + 4;
    m_headerHeight = std::ceil(QFontMetricsF(m_titleFont).height() + 12);
    if (!report.definition().pageHeader.isEmpty())
        m_headerHeight += std::ceil(QFontMetricsF(m_smallFont).height() + 2);
    m_footerHeight = std::ceil(QFontMetricsF(m_smallFont).height() + 10);
    if (report.rows().rowCount() > kMaxRows)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("The report has too many rows."));

    m_main = tableFor(report, 0, m_paintRect.width());
    buildOrder();
    buildSubreports();
    paginate();
}

ReportLayout::Table ReportLayout::tableFor(const ReportObject& report, double left, double width) const
{
    Table table;
    table.report = &report;
    double total = 0;
    for (const ReportColumn& column : report.columns())
        total += column.width;
    double x = left;
    for (const ReportColumn& column : report.columns()) {
        table.columns.push_back(report.columnOf(column.field));
        const double w = total > 0 ? width * column.width / total : 0;
        table.x.push_back(x);
        table.width.push_back(w);
        x += w;
    }
    return table;
}

void ReportLayout::buildOrder()
{
    const ReportDefinition& definition = m_report.definition();
    const qsizetype rows = m_report.rows().rowCount();
    m_order.reserve(size_t(rows));
    const RecordFilter& filter = m_report.recordFilter();
    for (qsizetype row = 0; row < rows; ++row) {
        if (!filter || filter(ReportRecord(m_report, row)))
            m_order.push_back(row);
    }
    if (!definition.sortFields.empty()) {
        std::vector<int> keys;
        for (const QString& field : definition.sortFields)
            keys.push_back(m_report.columnOf(field));
        const auto less = [&](qsizetype a, qsizetype b) {
            for (int column : keys) {
                const QString x = m_report.text(a, column), y = m_report.text(b, column);
                bool xNumber = false, yNumber = false;
                const double dx = x.toDouble(&xNumber), dy = y.toDouble(&yNumber);
                const int order = xNumber && yNumber ? (dx < dy   ? -1
                                                        : dx > dy ? 1
                                                                  : 0)
                                                     : x.compare(y, Qt::CaseInsensitive);
                if (order != 0)
                    return order < 0;
            }
            return false;
        };
        std::stable_sort(m_order.begin(), m_order.end(), less);
    }

    if (!definition.chartField.isEmpty()) {
        const int column = m_report.columnOf(definition.chartField);
        std::map<QString, qsizetype> counts;
        for (qsizetype row : m_order)
            ++counts[m_report.text(row, column)];
        m_slices.assign(counts.begin(), counts.end());
    }

    if (definition.groupField.isEmpty())
        return;
    // Groups need their rows together: keep the query's order unless it does not group them.
    const int column = m_report.columnOf(definition.groupField);
    const auto key = [&](qsizetype row) { return m_report.text(row, column); };
    const auto less = [&](qsizetype a, qsizetype b) { return key(a).compare(key(b), Qt::CaseInsensitive) < 0; };
    const auto same = [&](qsizetype a, qsizetype b) {
        return m_report.rows().sameText(a, b, column) || key(a).compare(key(b), Qt::CaseInsensitive) == 0;
    };
    bool grouped = true;
    {
        QHash<QString, bool> seen;
        for (size_t i = 0; i < m_order.size() && grouped; ++i) {
            if (i > 0 && same(m_order[i - 1], m_order[i]))
                continue;
            const QString k = key(m_order[i]).toCaseFolded();
            grouped = !seen.contains(k);
            seen.insert(k, true);
        }
    }
    if (!grouped)
        std::stable_sort(m_order.begin(), m_order.end(), less);
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (i == 0 || !same(m_order[i - 1], m_order[i]))
            m_groups.push_back(Group{qsizetype(i), 0});
        ++m_groups.back().count;
    }
}

void ReportLayout::buildSubreports()
{
    const auto& subs = m_report.definition().subreports;
    for (const ReportSubreport& sub : subs) {
        const ReportObject* report = m_report.findSubreport(sub.name);
        const double indent = 18;
        m_subTables.push_back(tableFor(*report, indent, m_paintRect.width() - indent));
        QHash<QString, std::vector<qsizetype>> byLink;
        const int link = report->columnOf(sub.linkField);
        const RecordFilter& filter = report->recordFilter();
        for (qsizetype row = 0; row < report->rows().rowCount(); ++row) {
            if (!filter || filter(ReportRecord(*report, row)))
                byLink[report->text(row, link).toCaseFolded()].push_back(row);
        }
        m_subRows.push_back(std::move(byLink));
    }
}

double ReportLayout::heightOf(Kind kind) const
{
    switch (kind) {
    case Kind::GroupHeader:
        return m_lineHeight + 8;
    case Kind::GroupFooter:
    case Kind::Summary:
        return m_lineHeight + 6;
    case Kind::SubTitle:
        return m_lineHeight + 2;
    case Kind::Chart:
        return kChartHeight;
    case Kind::Space:
        return m_lineHeight / 2;
    default:
        return m_lineHeight;
    }
}

void ReportLayout::addLine(const Line& line, double height, double keepWithNext)
{
    const double bottom = m_paintRect.height() - m_footerHeight;
    const bool pageEmpty = m_pageStarts.empty() || qsizetype(m_lines.size()) == m_pageStarts.back();
    double top = m_headerHeight + (m_report.definition().chartField.isEmpty() ? m_columnHeaderHeight : 0);
    if (m_pageStarts.empty() || (!pageEmpty && m_y + height + keepWithNext > bottom)) {
        m_pageStarts.push_back(qsizetype(m_lines.size()));
        m_y = top;
    }
    m_lines.push_back(line);
    m_y += height;
}

void ReportLayout::paginate()
{
    const ReportDefinition& definition = m_report.definition();
    const auto detail = [&](qsizetype orderIndex) {
        const qsizetype row = m_order[size_t(orderIndex)];
        addLine({Kind::Detail, 0, 0, qint32(row)}, m_lineHeight);
        for (size_t s = 0; s < m_subTables.size(); ++s) {
            const int link = m_report.columnOf(definition.subreports[s].linkField);
            const auto found = m_subRows[s].constFind(m_report.text(row, link).toCaseFolded());
            if (found == m_subRows[s].constEnd())
                continue;
            addLine({Kind::SubTitle, quint8(s), 0, qint32(row)}, heightOf(Kind::SubTitle), 2 * m_lineHeight);
            addLine({Kind::SubHeader, quint8(s), 0, 0}, m_lineHeight, m_lineHeight);
            for (qsizetype subRow : found.value())
                addLine({Kind::SubDetail, quint8(s), 0, qint32(subRow)}, m_lineHeight);
            addLine({Kind::Space, 0, 0, 0}, heightOf(Kind::Space));
        }
    };

    if (!definition.chartField.isEmpty()) {
        addLine({Kind::Chart, 0, 0, 0}, kChartHeight);
        addLine({Kind::LegendHeader, 0, 0, 0}, m_lineHeight, m_lineHeight);
        for (size_t i = 0; i < m_slices.size(); ++i)
            addLine({Kind::Legend, 0, 0, qint32(i)}, m_lineHeight);
    }
    if (definition.chartField.isEmpty() || !definition.chartOnly) {
        if (m_groups.empty()) {
            for (qsizetype i = 0; i < qsizetype(m_order.size()); ++i)
                detail(i);
        } else {
            for (size_t g = 0; g < m_groups.size(); ++g) {
                addLine({Kind::GroupHeader, 0, qint32(g), 0}, heightOf(Kind::GroupHeader), m_lineHeight);
                const QString value = m_report.text(m_order[size_t(m_groups[g].first)], definition.groupField);
                m_groupEntries.push_back(
                    {groupText(formatted(value, value.isEmpty(), definition.groupFormat)), pageCount() - 1});
                for (qsizetype i = 0; i < m_groups[g].count; ++i)
                    detail(m_groups[g].first + i);
                addLine({Kind::GroupFooter, 0, qint32(g), 0}, heightOf(Kind::GroupFooter));
            }
        }
    }
    addLine({Kind::Summary, 0, 0, 0}, heightOf(Kind::Summary));
}

QString ReportLayout::formatted(const QString& text, bool isNull, CellFormat format)
{
    if (isNull)
        return format == CellFormat::Text ? QString() : QStringLiteral("n/a");
    switch (format) {
    case CellFormat::Text:
        return text;
    case CellFormat::Date8:
        if (text.size() == 8)
            return text.left(4) + QLatin1Char('-') + text.mid(4, 2) + QLatin1Char('-') + text.mid(6);
        return text;
    case CellFormat::MegabytesKb:
        return FormatMegabytes(text, 1);
    case CellFormat::MegabytesB:
        return FormatMegabytes(text, 0);
    case CellFormat::YesNo: {
        const QString t = text.trimmed();
        const bool yes =
            t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            (!t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0);
        return yes ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    }
    return text;
}

void ReportLayout::paintPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    painter.save();
    painter.setClipRect(m_paintRect);
    paintHeader(painter, index);
    const qsizetype end = index + 1 < pageCount() ? m_pageStarts[size_t(index) + 1] : qsizetype(m_lines.size());
    double y = m_headerHeight;
    if (m_report.definition().chartField.isEmpty()) {
        paintColumnHeaders(painter, m_main, y, m_headerFont);
        y += m_columnHeaderHeight;
    }
    for (qsizetype i = m_pageStarts[size_t(index)]; i < end; ++i) {
        paintLine(painter, m_lines[size_t(i)], y);
        y += heightOf(m_lines[size_t(i)].kind);
    }
    paintFooter(painter, index);
    painter.restore();
}

void ReportLayout::paintHeader(QPainter& painter, int) const
{
    const double w = m_paintRect.width();
    const ReportDefinition& definition = m_report.definition();
    const double titleHeight = std::ceil(QFontMetricsF(m_titleFont).height() + 12);
    painter.setPen(Qt::black);
    painter.setFont(m_titleFont);
    const QString printed = QStringLiteral("Printed: ") + m_printed.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const double printedWidth = QFontMetricsF(m_smallFont).horizontalAdvance(printed) + 4;
    const QRectF titleRect(0, 0, w - printedWidth, titleHeight - 6);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(m_titleFont).elidedText(definition.title, Qt::ElideRight, titleRect.width()));
    painter.setFont(m_smallFont);
    painter.drawText(QRectF(w - printedWidth, 0, printedWidth, titleHeight - 6), Qt::AlignRight | Qt::AlignVCenter,
                     printed);
    if (!definition.pageHeader.isEmpty()) {
        const QRectF line(0, titleHeight - 6, w, m_headerHeight - titleHeight + 2);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(m_smallFont).elidedText(definition.pageHeader, Qt::ElideRight, w));
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(0, m_headerHeight - 3), QPointF(w, m_headerHeight - 3));
}

void ReportLayout::paintFooter(QPainter& painter, int index) const
{
    const double top = m_paintRect.height() - m_footerHeight;
    painter.setPen(QPen(Qt::gray, 0.5));
    painter.drawLine(QPointF(0, top + 3), QPointF(m_paintRect.width(), top + 3));
    painter.setPen(Qt::black);
    painter.setFont(m_smallFont);
    const QRectF line(0, top + 4, m_paintRect.width(), m_footerHeight - 4);
    const QString footer = m_report.definition().pageFooter;
    if (!footer.isEmpty())
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(m_smallFont).elidedText(footer, Qt::ElideRight, line.width() / 2 - 40));
    painter.drawText(line, Qt::AlignCenter, QStringLiteral("Page %1 of %2").arg(index + 1).arg(pageCount()));
}

void ReportLayout::paintColumnHeaders(QPainter& painter, const Table& table, double y, const QFont& headerFont) const
{
    const auto& columns = table.report->columns();
    painter.setFont(headerFont);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(headerFont);
    for (size_t c = 0; c < columns.size(); ++c) {
        const QRectF cell(table.x[c] + 2, y, table.width[c] - 4, m_lineHeight);
        painter.drawText(cell, int(columns[c].align) | Qt::AlignVCenter,
                         metrics.elidedText(columns[c].header, Qt::ElideRight, cell.width()));
    }
    if (!columns.empty()) {
        painter.setPen(QPen(Qt::gray, 0.5));
        const double bottom = y + m_lineHeight + 1;
        painter.drawLine(QPointF(table.x.front(), bottom), QPointF(table.x.back() + table.width.back(), bottom));
    }
}

void ReportLayout::paintCells(QPainter& painter, const Table& table, qsizetype row, double y, double height,
                              const QFont& cellFont) const
{
    const ReportObject& report = *table.report;
    const auto& columns = report.columns();
    LineFormat format;
    if (report.formatHook())
        report.formatHook()(ReportRecord(report, row), format);
    for (size_t c = 0; c < columns.size(); ++c) {
        const int column = table.columns[c];
        const bool null = column < 0 || report.rows().isNull(row, column);
        const QString text = formatted(report.text(row, column), null, columns[c].format);
        QFont f = cellFont;
        QColor color = Qt::black;
        const auto style = format.constFind(columns[c].field);
        if (style != format.constEnd()) {
            color = style->color;
            f.setBold(style->bold);
        }
        painter.setFont(f);
        painter.setPen(color);
        const QRectF cell(table.x[c] + 2, y, table.width[c] - 4, height);
        painter.drawText(cell, int(columns[c].align) | Qt::AlignVCenter,
                         QFontMetricsF(f).elidedText(text, Qt::ElideRight, cell.width()));
    }
}

void ReportLayout::paintLine(QPainter& painter, const Line& line, double y) const
{
    const ReportDefinition& definition = m_report.definition();
    const double w = m_paintRect.width();
    switch (line.kind) {
    case Kind::Detail:
        paintCells(painter, m_main, line.row, y, m_lineHeight, m_bodyFont);
        break;
    case Kind::GroupHeader: {
        const Group& group = m_groups[size_t(line.group)];
        painter.fillRect(QRectF(0, y + 3, w, m_lineHeight + 3), QColor(225, 230, 240));
        painter.setPen(Qt::black);
        painter.setFont(m_groupFont);
        painter.drawText(
            QRectF(4, y + 3, w - 8, m_lineHeight + 3), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(m_groupFont).elidedText(m_groupEntries[size_t(line.group)].text, Qt::ElideRight, w - 8));
        Q_UNUSED(group);
        break;
    }
    case Kind::GroupFooter: {
        painter.setPen(Qt::black);
        painter.setFont(m_headerFont);
        painter.drawText(QRectF(4, y + 2, w - 8, m_lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Count: %1").arg(m_groups[size_t(line.group)].count));
        break;
    }
    case Kind::SubTitle: {
        const ReportSubreport& sub = definition.subreports[line.sub];
        painter.setPen(Qt::black);
        painter.setFont(m_headerFont);
        const QString title = sub.definition->title.isEmpty() ? sub.name : sub.definition->title;
        painter.drawText(
            QRectF(m_subTables[line.sub].x.empty() ? 0 : m_subTables[line.sub].x.front(), y + 2, w, m_lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter, title);
        break;
    }
    case Kind::SubHeader: {
        QFont f = m_smallFont;
        f.setBold(true);
        paintColumnHeaders(painter, m_subTables[line.sub], y, f);
        break;
    }
    case Kind::SubDetail:
        paintCells(painter, m_subTables[line.sub], line.row, y, m_lineHeight, m_smallFont);
        break;
    case Kind::Summary:
        painter.setPen(QPen(Qt::black, 0.5));
        painter.drawLine(QPointF(0, y + 2), QPointF(w, y + 2));
        painter.setFont(m_headerFont);
        painter.drawText(QRectF(4, y + 3, w - 8, m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Total records: %1").arg(m_order.size()));
        break;
    case Kind::Chart:
        if (pieRenderer())
            pieRenderer()(painter, QRectF(0, y, w, kChartHeight - 10), m_slices);
        break;
    case Kind::LegendHeader:
    case Kind::Legend: {
        const bool header = line.kind == Kind::LegendHeader;
        painter.setPen(Qt::black);
        painter.setFont(header ? m_headerFont : m_bodyFont);
        QString name, count, share;
        if (header) {
            name = definition.chartField;
            count = QStringLiteral("Count");
            share = QStringLiteral("Share");
        } else {
            const auto& [value, n] = m_slices[size_t(line.row)];
            name = groupText(value);
            count = QString::number(n);
            share = QStringLiteral("%1 %").arg(m_order.empty() ? 0.0 : 100.0 * double(n) / double(m_order.size()), 0,
                                               'f', 1);
        }
        const QFontMetricsF metrics(painter.font());
        painter.drawText(QRectF(4, y, w * 0.6, m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(name, Qt::ElideRight, w * 0.6 - 8));
        painter.drawText(QRectF(w * 0.6, y, w * 0.2, m_lineHeight), Qt::AlignRight | Qt::AlignVCenter, count);
        painter.drawText(QRectF(w * 0.8, y, w * 0.2 - 4, m_lineHeight), Qt::AlignRight | Qt::AlignVCenter, share);
        break;
    }
    case Kind::Space:
        break;
    }
}

int ReportLayout::print(const ReportObject& report, QPagedPaintDevice& device, const QDateTime& printed, int fromPage,
                        int toPage)
{
    ReportLayout layout(report, device.pageLayout(), printed);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const double scale = device.logicalDpiX() / 72.0;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, layout.pageCount()) - 1 : layout.pageCount() - 1;
    int painted = 0;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        layout.paintPage(painter, page);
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

QPageLayout ReportLayout::defaultPageLayout(const ReportDefinition& definition)
{
    return QPageLayout(QPageSize(QPageSize::A4), definition.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}
