#include "ReportLayout.h"

#include "AppError.h"
#include "Helpers.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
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
// Room left and right of a cell's text.
constexpr double kCellPadding = 4;
// A column narrower than this (and than its values) would break nearly every value.
constexpr double kNarrowestColumn = 20;
constexpr double kSwatch = 8;

QString groupText(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("(none)") : value;
}

QString continued(const QString& text)
{
    return text + QStringLiteral(" (continued)");
}

// The top of a text line centred in a box.
double textTop(double top, double box, const ReportText& text)
{
    return top + (box - text.height()) / 2;
}

} // namespace

ReportLayout::ReportLayout(const ReportObject& report, const QPageLayout& page, const QDateTime& printed)
    : m_report(report), m_page(page), m_printed(printed), m_title(font(14, true)), m_header(font(8, true)),
      m_body(font(8, false)), m_group(font(9, true)), m_small(font(7, false)), m_smallBold(font(7, true))
{
    if (report.rows().rowCount() > kMaxRows)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("The report has too many rows."));
    m_paintRect = QRectF(QPointF(0, 0), m_page.paintRect(QPageLayout::Point).size());
    const double w = m_paintRect.width();
    const ReportDefinition& definition = report.definition();
    m_lineHeight = std::ceil(m_body.height() + 3);

    const double printedWidth =
        m_small.width(QStringLiteral("Printed: ") + printed.toString(QStringLiteral("yyyy-MM-dd hh:mm"))) + 4;
    const int titleLines = m_title.lineCount(definition.title, w - printedWidth);
    m_titleHeight = std::ceil(m_title.height() + (titleLines - 1) * m_title.lineSpacing() + 12);
    m_headerHeight = m_titleHeight;
    if (!definition.pageHeader.isEmpty())
        m_headerHeight +=
            std::ceil(m_small.height() + (m_small.lineCount(definition.pageHeader, w) - 1) * m_small.lineSpacing() + 2);
    const int footerLines = definition.pageFooter.isEmpty() ? 1 : m_small.lineCount(definition.pageFooter, w / 2 - 40);
    m_footerHeight = std::ceil(m_small.height() + (footerLines - 1) * m_small.lineSpacing() + 10);

    buildOrder();
    m_main = tableFor(report, m_order, 0, w, m_body, m_header);
    m_columnHeaderHeight = m_lineHeight + (m_main.headerLines - 1) * m_header.lineSpacing() + 4;
    m_bodyTop = m_headerHeight + (definition.chartField.isEmpty() ? m_columnHeaderHeight : 0);
    buildSubreports();
    paginate();
}

template <typename CellFn> void ReportLayout::forEachCell(const Table& table, qsizetype row, CellFn cell) const
{
    const ReportObject& report = *table.report;
    const auto& columns = report.columns();
    for (size_t c = 0; c < columns.size(); ++c) {
        const int column = table.columns[c];
        const bool null = column < 0 || report.rows().isNull(row, column);
        cell(c, formatted(report.text(row, column), null, columns[c].format));
    }
}

const ReportText& ReportLayout::Table::measure() const
{
    // The format hook may make any cell bold, and a bold text is the wider: cells are measured bold.
    return report->formatHook() ? *bold : *text;
}

ReportLayout::Table ReportLayout::tableFor(const ReportObject& report, const std::vector<qsizetype>& rows, double left,
                                           double width, const ReportText& text, const ReportText& bold) const
{
    Table table;
    table.report = &report;
    table.text = &text;
    table.bold = &bold;
    const auto& columns = report.columns();
    const size_t count = columns.size();
    // What each column needs for its header and widest value on one line, and the least it can do with.
    std::vector<double> natural(count), least(count);
    for (size_t c = 0; c < count; ++c) {
        table.columns.push_back(report.columnOf(columns[c].field));
        natural[c] = bold.width(columns[c].header);
        least[c] = std::max(bold.widestWord(columns[c].header), kNarrowestColumn);
    }
    const ReportText& measure = table.measure();
    for (qsizetype row : rows)
        forEachCell(table, row,
                    [&](size_t c, const QString& value) { natural[c] = std::max(natural[c], measure.width(value)); });
    double naturalSum = 0, leastSum = 0, weightSum = 0;
    for (size_t c = 0; c < count; ++c) {
        natural[c] += kCellPadding;
        least[c] = std::min(natural[c], least[c] + kCellPadding);
        naturalSum += natural[c];
        leastSum += least[c];
        weightSum += columns[c].width;
    }
    // Room to spare goes to the columns by their weights; short of room, every column keeps its least
    // and the rest is shared by what each wants beyond it.
    double x = left;
    for (size_t c = 0; c < count; ++c) {
        double w;
        if (naturalSum <= width)
            w = natural[c] + (width - naturalSum) * (weightSum > 0 ? columns[c].width / weightSum : 1.0 / count);
        else if (leastSum >= width)
            w = least[c] * width / leastSum;
        else
            w = least[c] + (natural[c] - least[c]) * (width - leastSum) / (naturalSum - leastSum);
        table.x.push_back(x);
        table.width.push_back(w);
        table.wraps.push_back(natural[c] > w);
        table.headerLines = std::max(table.headerLines, bold.lineCount(columns[c].header, w - kCellPadding));
        x += w;
    }
    return table;
}

int ReportLayout::rowLines(const Table& table, qsizetype row) const
{
    if (std::find(table.wraps.begin(), table.wraps.end(), true) == table.wraps.end())
        return 1;
    int lines = 1;
    const ReportText& measure = table.measure();
    forEachCell(table, row, [&](size_t c, const QString& value) {
        if (table.wraps[c])
            lines = std::max(lines, measure.lineCount(value, table.width[c] - kCellPadding));
    });
    return lines;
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
        QHash<QString, std::vector<qsizetype>> byLink;
        std::vector<qsizetype> printed;
        const int link = report->columnOf(sub.linkField);
        const RecordFilter& filter = report->recordFilter();
        for (qsizetype row = 0; row < report->rows().rowCount(); ++row) {
            if (!filter || filter(ReportRecord(*report, row))) {
                byLink[report->text(row, link).toCaseFolded()].push_back(row);
                printed.push_back(row);
            }
        }
        const double indent = 18;
        m_subTables.push_back(tableFor(*report, printed, indent, m_paintRect.width() - indent, m_small, m_smallBold));
        m_subRows.push_back(std::move(byLink));
    }
}

const ReportText* ReportLayout::textOf(Kind kind) const
{
    switch (kind) {
    case Kind::GroupHeader:
    case Kind::GroupContinued:
        return &m_group;
    case Kind::Detail:
    case Kind::Legend:
        return &m_body;
    case Kind::BlockContinued:
    case Kind::SubTitle:
    case Kind::SubContinued:
    case Kind::LegendHeader:
        return &m_header;
    case Kind::SubHeader:
        return &m_smallBold;
    case Kind::SubDetail:
        return &m_small;
    default:
        return nullptr;
    }
}

double ReportLayout::heightOf(Kind kind, int lines) const
{
    double height = m_lineHeight;
    switch (kind) {
    case Kind::GroupHeader:
    case Kind::GroupContinued:
        height += 8;
        break;
    case Kind::GroupFooter:
    case Kind::Summary:
        height += 6;
        break;
    case Kind::BlockContinued:
    case Kind::SubTitle:
    case Kind::SubContinued:
        height += 2;
        break;
    case Kind::Chart:
        return kChartHeight;
    case Kind::Space:
        return m_lineHeight / 2;
    default:
        break;
    }
    const ReportText* text = textOf(kind);
    return text ? height + (lines - 1) * text->lineSpacing() : height;
}

QString ReportLayout::groupTitle(qint32 group) const
{
    return m_groupEntries[size_t(group)].text;
}

QString ReportLayout::blockTitle(qint32 row) const
{
    // The computer (the subreports' link value) the block is about.
    return m_report.text(row, m_report.definition().subreports.front().linkField);
}

double ReportLayout::legendNameWidth() const
{
    return m_paintRect.width() * 0.6 - 8 - kSwatch - 4;
}

void ReportLayout::startPage(Kind next, int firstLine)
{
    const bool goesOn = !m_pageStarts.empty();
    m_pageStarts.push_back(qsizetype(m_lines.size()));
    m_y = m_bodyTop;
    m_pageHasBody = false;
    if (!goesOn)
        return;
    const auto add = [&](Kind kind, int sub, qint32 index, int lines) {
        m_lines.push_back({kind, quint8(sub), quint16(std::min(lines, 0xFFFF)), index, 0});
        m_y += heightOf(kind, lines);
    };
    const double w = m_paintRect.width() - 8;
    if (m_openGroup >= 0 && !(next == Kind::GroupHeader && firstLine == 0))
        add(Kind::GroupContinued, 0, m_openGroup, m_group.lineCount(continued(groupTitle(m_openGroup)), w));
    if (m_openBlock >= 0 && !(next == Kind::Detail && firstLine == 0))
        add(Kind::BlockContinued, 0, m_openBlock, m_header.lineCount(continued(blockTitle(m_openBlock)), w));
    if (m_openSub >= 0 && next == Kind::SubDetail) {
        add(Kind::SubContinued, m_openSub, 0, 1);
        add(Kind::SubHeader, m_openSub, 0, m_subTables[size_t(m_openSub)].headerLines);
    }
}

int ReportLayout::addLine(Kind kind, int sub, qint32 index, int lines, double keepWithNext)
{
    const double bottom = m_paintRect.height() - m_footerHeight;
    const double spacing = textOf(kind) ? textOf(kind)->lineSpacing() : 0;
    int page = -1;
    int first = 0;
    do {
        const int rest = lines - first;
        if (m_pageStarts.empty()) {
            startPage(kind, first);
        } else if (m_y + heightOf(kind, rest) + (first == 0 ? keepWithNext : 0) > bottom) {
            // Space between blocks is not carried over to the next page.
            if (kind == Kind::Space)
                return pageCount() - 1;
            if (m_pageHasBody)
                startPage(kind, first);
        }
        // As many of the lines as fit on this page, at least one.
        int shown = rest;
        if (m_y + heightOf(kind, rest) > bottom && spacing > 0)
            shown = std::clamp(1 + int(std::floor((bottom - m_y - heightOf(kind, 1)) / spacing)), 1,
                               std::min(rest, 0xFFFF));
        if (page < 0)
            page = pageCount() - 1;
        m_lines.push_back({kind, quint8(sub), quint16(shown), index, first});
        m_y += heightOf(kind, shown);
        m_pageHasBody = true;
        first += shown;
    } while (first < lines);
    return page;
}

void ReportLayout::paginate()
{
    const ReportDefinition& definition = m_report.definition();
    const double w = m_paintRect.width();
    // `keepWithNext`: room for what must not start a page alone after a row without a block.
    const auto detail = [&](qsizetype orderIndex, double keepWithNext) {
        const qsizetype row = m_order[size_t(orderIndex)];
        if (!m_subTables.empty())
            m_openBlock = qint32(row);
        addLine(Kind::Detail, 0, qint32(row), rowLines(m_main, row), m_subTables.empty() ? keepWithNext : 0);
        for (size_t s = 0; s < m_subTables.size(); ++s) {
            const int link = m_report.columnOf(definition.subreports[s].linkField);
            const auto found = m_subRows[s].constFind(m_report.text(row, link).toCaseFolded());
            if (found == m_subRows[s].constEnd())
                continue;
            addLine(Kind::SubTitle, int(s), 0, 1, 2 * m_lineHeight);
            addLine(Kind::SubHeader, int(s), 0, m_subTables[s].headerLines, m_lineHeight);
            m_openSub = qint32(s);
            for (qsizetype subRow : found.value())
                addLine(Kind::SubDetail, int(s), qint32(subRow), rowLines(m_subTables[s], subRow));
            m_openSub = -1;
            addLine(Kind::Space, 0, 0);
        }
        m_openBlock = -1;
    };

    if (!definition.chartField.isEmpty()) {
        addLine(Kind::Chart, 0, 0);
        addLine(Kind::LegendHeader, 0, 0, 1, m_lineHeight);
        for (size_t i = 0; i < m_slices.size(); ++i)
            addLine(Kind::Legend, 0, qint32(i), m_body.lineCount(groupText(m_slices[i].first), legendNameWidth()));
    }
    if (definition.chartField.isEmpty() || !definition.chartOnly) {
        if (m_groups.empty()) {
            for (qsizetype i = 0; i < qsizetype(m_order.size()); ++i)
                detail(i, 0);
        } else {
            for (size_t g = 0; g < m_groups.size(); ++g) {
                const QString value = m_report.text(m_order[size_t(m_groups[g].first)], definition.groupField);
                m_groupEntries.push_back({groupText(formatted(value, value.isEmpty(), definition.groupFormat)), 0});
                m_openGroup = qint32(g);
                // The header goes with the group's first row, the count with its last.
                const qsizetype count = m_groups[g].count;
                const double footer = heightOf(Kind::GroupFooter, 1);
                const double firstRow =
                    m_subTables.empty() ? heightOf(Kind::Detail, rowLines(m_main, m_order[size_t(m_groups[g].first)])) +
                                              (count == 1 ? footer : 0)
                                        : m_lineHeight;
                m_groupEntries.back().page = addLine(Kind::GroupHeader, 0, qint32(g),
                                                     m_group.lineCount(m_groupEntries.back().text, w - 8), firstRow);
                for (qsizetype i = 0; i < count; ++i)
                    detail(m_groups[g].first + i, i + 1 == count ? footer : 0);
                addLine(Kind::GroupFooter, 0, qint32(g));
                m_openGroup = -1;
            }
        }
    }
    addLine(Kind::Summary, 0, 0);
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
    paintPage(painter, index, m_printed);
}

void ReportLayout::paintPage(QPainter& painter, int index, const QDateTime& printed) const
{
    if (index < 0 || index >= pageCount())
        return;
    painter.save();
    painter.setClipRect(m_paintRect);
    paintHeader(painter, printed);
    if (m_report.definition().chartField.isEmpty())
        paintColumnHeaders(painter, m_main, m_headerHeight);
    const qsizetype end = index + 1 < pageCount() ? m_pageStarts[size_t(index) + 1] : qsizetype(m_lines.size());
    double y = m_bodyTop;
    for (qsizetype i = m_pageStarts[size_t(index)]; i < end; ++i) {
        const Line& line = m_lines[size_t(i)];
        paintLine(painter, line, y);
        y += heightOf(line.kind, line.lines);
    }
    paintFooter(painter, index);
    painter.restore();
}

void ReportLayout::paintHeader(QPainter& painter, const QDateTime& printed) const
{
    const double w = m_paintRect.width();
    const ReportDefinition& definition = m_report.definition();
    painter.setPen(Qt::black);
    const QString stamp = QStringLiteral("Printed: ") + printed.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const double stampWidth = m_small.width(stamp) + 4;
    const int titleLines = m_title.lineCount(definition.title, w - stampWidth);
    const double titleTop = (m_titleHeight - 6 - m_title.height() - (titleLines - 1) * m_title.lineSpacing()) / 2;
    m_title.paint(painter, QRectF(0, titleTop, w - stampWidth, 0), definition.title, Qt::AlignLeft);
    m_small.paint(painter, QRectF(w - stampWidth, textTop(titleTop, m_title.height(), m_small), stampWidth, 0), stamp,
                  Qt::AlignRight);
    if (!definition.pageHeader.isEmpty())
        m_small.paint(painter, QRectF(0, m_titleHeight - 4, w, 0), definition.pageHeader, Qt::AlignLeft);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(0, m_headerHeight - 3), QPointF(w, m_headerHeight - 3));
}

void ReportLayout::paintFooter(QPainter& painter, int index) const
{
    const double top = m_paintRect.height() - m_footerHeight;
    const double w = m_paintRect.width();
    painter.setPen(QPen(Qt::gray, 0.5));
    painter.drawLine(QPointF(0, top + 3), QPointF(w, top + 3));
    painter.setPen(Qt::black);
    const QString footer = m_report.definition().pageFooter;
    const int footerLines = footer.isEmpty() ? 1 : m_small.lineCount(footer, w / 2 - 40);
    const double textY =
        top + 4 + (m_footerHeight - 4 - m_small.height() - (footerLines - 1) * m_small.lineSpacing()) / 2;
    if (!footer.isEmpty())
        m_small.paint(painter, QRectF(0, textY, w / 2 - 40, 0), footer, Qt::AlignLeft);
    m_small.paint(painter, QRectF(0, textY, w, 0), QStringLiteral("Page %1 of %2").arg(index + 1).arg(pageCount()),
                  Qt::AlignHCenter);
}

void ReportLayout::paintColumnHeaders(QPainter& painter, const Table& table, double y) const
{
    const auto& columns = table.report->columns();
    painter.setPen(Qt::black);
    const ReportText& text = *table.bold;
    for (size_t c = 0; c < columns.size(); ++c)
        text.paint(
            painter,
            QRectF(table.x[c] + kCellPadding / 2, textTop(y, m_lineHeight, text), table.width[c] - kCellPadding, 0),
            columns[c].header, columns[c].align);
    if (!columns.empty()) {
        painter.setPen(QPen(Qt::gray, 0.5));
        const double bottom = y + m_lineHeight + (table.headerLines - 1) * text.lineSpacing() + 1;
        painter.drawLine(QPointF(table.x.front(), bottom), QPointF(table.x.back() + table.width.back(), bottom));
    }
}

void ReportLayout::paintCells(QPainter& painter, const Table& table, const Line& line, double y) const
{
    const ReportObject& report = *table.report;
    const auto& columns = report.columns();
    LineFormat format;
    if (report.formatHook())
        report.formatHook()(ReportRecord(report, line.index), format);
    const double top = textTop(y, m_lineHeight, *table.text);
    forEachCell(table, line.index, [&](size_t c, const QString& value) {
        const CellStyle style = format.value(columns[c].field);
        painter.setPen(style.color);
        (style.bold ? table.bold : table.text)
            ->paint(painter, QRectF(table.x[c] + kCellPadding / 2, top, table.width[c] - kCellPadding, 0), value,
                    columns[c].align, line.firstLine, line.lines);
    });
}

void ReportLayout::paintLine(QPainter& painter, const Line& line, double y) const
{
    const ReportDefinition& definition = m_report.definition();
    const double w = m_paintRect.width();
    switch (line.kind) {
    case Kind::Detail:
        paintCells(painter, m_main, line, y);
        break;
    case Kind::GroupHeader:
    case Kind::GroupContinued: {
        painter.fillRect(QRectF(0, y + 3, w, heightOf(line.kind, line.lines) - 5), QColor(225, 230, 240));
        painter.setPen(Qt::black);
        const QString title = groupTitle(line.index);
        m_group.paint(painter, QRectF(4, textTop(y + 3, m_lineHeight + 3, m_group), w - 8, 0),
                      line.kind == Kind::GroupContinued ? continued(title) : title, Qt::AlignLeft, line.firstLine,
                      line.lines);
        break;
    }
    case Kind::BlockContinued:
        painter.setPen(Qt::black);
        m_header.paint(painter, QRectF(kCellPadding / 2, textTop(y + 2, m_lineHeight, m_header), w - 8, 0),
                       continued(blockTitle(line.index)), Qt::AlignLeft);
        break;
    case Kind::GroupFooter:
        painter.setPen(Qt::black);
        m_header.paint(painter, QRectF(4, textTop(y + 2, m_lineHeight, m_header), w - 8, 0),
                       QStringLiteral("Count: %1").arg(m_groups[size_t(line.index)].count), Qt::AlignRight);
        break;
    case Kind::SubTitle:
    case Kind::SubContinued: {
        const ReportSubreport& sub = definition.subreports[line.sub];
        const QString title = sub.definition->title.isEmpty() ? sub.name : sub.definition->title;
        const double x = m_subTables[line.sub].x.empty() ? 0 : m_subTables[line.sub].x.front();
        painter.setPen(Qt::black);
        m_header.paint(painter, QRectF(x, textTop(y + 2, m_lineHeight, m_header), w - x, 0),
                       line.kind == Kind::SubContinued ? continued(title) : title, Qt::AlignLeft);
        break;
    }
    case Kind::SubHeader:
        paintColumnHeaders(painter, m_subTables[line.sub], y);
        break;
    case Kind::SubDetail:
        paintCells(painter, m_subTables[line.sub], line, y);
        break;
    case Kind::Summary:
        painter.setPen(QPen(Qt::black, 0.5));
        painter.drawLine(QPointF(0, y + 2), QPointF(w, y + 2));
        m_header.paint(painter, QRectF(4, textTop(y + 3, m_lineHeight, m_header), w - 8, 0),
                       QStringLiteral("Total records: %1").arg(m_order.size()), Qt::AlignLeft);
        break;
    case Kind::Chart:
        if (pieRenderer())
            pieRenderer()(painter, QRectF(0, y, w, kChartHeight - 10), m_slices);
        break;
    case Kind::LegendHeader:
    case Kind::Legend: {
        const bool header = line.kind == Kind::LegendHeader;
        const ReportText& text = header ? m_header : m_body;
        QString name, count, share;
        if (header) {
            name = definition.chartField;
            count = QStringLiteral("Count");
            share = QStringLiteral("Share");
        } else {
            const auto& [value, n] = m_slices[size_t(line.index)];
            name = groupText(value);
            count = QString::number(n);
            share = QStringLiteral("%1 %").arg(m_order.empty() ? 0.0 : 100.0 * double(n) / double(m_order.size()), 0,
                                               'f', 1);
            if (line.firstLine == 0)
                painter.fillRect(QRectF(4, y + (m_lineHeight - kSwatch) / 2, kSwatch, kSwatch),
                                 sliceColor(size_t(line.index)));
        }
        const double top = textTop(y, m_lineHeight, text);
        const double nameLeft = 4 + kSwatch + 4;
        painter.setPen(Qt::black);
        text.paint(painter, QRectF(nameLeft, top, legendNameWidth(), 0), name, Qt::AlignLeft, line.firstLine,
                   line.lines);
        if (line.firstLine == 0) {
            text.paint(painter, QRectF(w * 0.6, top, w * 0.2, 0), count, Qt::AlignRight);
            text.paint(painter, QRectF(w * 0.8, top, w * 0.2 - 4, 0), share, Qt::AlignRight);
        }
        break;
    }
    case Kind::Space:
        break;
    }
}

int ReportLayout::print(QPagedPaintDevice& device, const QDateTime& printed, int fromPage, int toPage) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const double scale = device.logicalDpiX() / 72.0;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    int painted = 0;
    for (int page = first; page <= last; ++page) {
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
