#include "ReportBands.h"

#include "ReportLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

QFont font(double pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(qRound(pixels)); // in points of the page: the painter scales to the device
    f.setBold(bold);
    return f;
}

// A column narrower than this (and than its values) would break nearly every value.
constexpr double kNarrowestColumn = 20;
// How many rows are read between two checkpoints.
constexpr size_t kRowsPerCheck = 4096;

// The name of a slice of empty texts; a slice of Nulls is named as an empty group.
const QString kEmptyText = QStringLiteral("(empty)");

bool hasLineBreak(std::string_view text)
{
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

} // namespace

ReportBands::ReportBands(const ReportObject& report, const QPageLayout& page, const QDateTime& printed,
                         const Checkpoint& checkpoint)
    : m_report(report), m_title(font(14, true)), m_header(font(8, true)), m_body(font(8, false)),
      m_group(font(9, true)), m_small(font(7, false)), m_smallBold(font(7, true))
{
    m_paintRect = QRectF(QPointF(0, 0), page.paintRect(QPageLayout::Point).size());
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

    buildOrder(checkpoint);
    buildChart(checkpoint);
    buildGroups(checkpoint);
    m_main = tableFor(report, m_order, 0, w, m_body, m_header, checkpoint);
    const double columnHeaderHeight = m_lineHeight + (m_main.headerLines - 1) * m_header.lineSpacing() + 4;
    m_bodyTop = m_headerHeight + (definition.chartField.isEmpty() ? columnHeaderHeight : 0);
    buildSubreports(checkpoint);
}

QString ReportBands::shownGroupValue(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("(none)") : value;
}

QString ReportBands::continued(const QString& text)
{
    return text + QStringLiteral(" (continued)");
}

const ReportText& ReportBands::Table::measure() const
{
    // The format hook may make any cell bold, and a bold text is the wider: cells are measured bold.
    return report->formatHook() ? *bold : *text;
}

ReportBands::Table ReportBands::tableFor(const ReportObject& report, const std::vector<quint32>& rows, double left,
                                         double width, const ReportText& text, const ReportText& bold,
                                         const Checkpoint& checkpoint) const
{
    Table table;
    table.report = &report;
    table.text = &text;
    table.bold = &bold;
    const auto& columns = report.columns();
    const size_t count = columns.size();
    // What each column needs for its header and widest value on one line, and the least it can do with: its
    // longest word, so that only a word longer than the page allows breaks inside.
    std::vector<double> natural(count), least(count);
    // A value of more than one line needs its lines however wide its column is.
    std::vector<bool> multiLine(count, false);
    for (size_t c = 0; c < count; ++c) {
        table.columns.push_back(report.columnOf(columns[c].field));
        natural[c] = bold.width(columns[c].header);
        least[c] = std::max(bold.widestWord(columns[c].header), kNarrowestColumn);
    }
    const ReportText& measure = table.measure();
    const ReportRows& values = report.rows();
    for (size_t c = 0; c < count; ++c) {
        const int column = table.columns[c];
        const CellFormat format = columns[c].format;
        const auto take = [&](double width, const auto& widestWord) {
            natural[c] = std::max(natural[c], width);
            // A value's words are no wider than the value.
            if (width > least[c])
                least[c] = std::max(least[c], widestWord());
        };
        if (column < 0) {
            const QString value = ReportLayout::formatted(QString(), true, format);
            take(measure.width(value), [&] { return measure.widestWord(value); });
            continue;
        }
        // The widest word of each long value met, by its text: a column repeats its values.
        std::unordered_map<std::string_view, double> words;
        std::string_view previous;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i % kRowsPerCheck == 0)
                checkpoint();
            // Most values show as they are held: measured from their bytes, each run of one value once.
            const std::string_view plain =
                format == CellFormat::Text ? values.plainUtf8(rows[i], column) : std::string_view();
            if (plain.data()) {
                if (i > 0 && previous.data() && plain == previous)
                    continue;
                previous = plain;
                if (!multiLine[c] && hasLineBreak(plain))
                    multiLine[c] = true;
                take(measure.width(QByteArrayView(plain.data(), qsizetype(plain.size()))), [&] {
                    if (words.size() > kRowsPerCheck)
                        words.clear();
                    const auto [word, added] = words.try_emplace(plain, 0.0);
                    if (added)
                        word->second = measure.widestWord(QString::fromUtf8(plain.data(), qsizetype(plain.size())));
                    return word->second;
                });
                continue;
            }
            previous = std::string_view();
            const QString value =
                ReportLayout::formatted(values.text(rows[i], column), values.isNull(rows[i], column), format);
            if (!multiLine[c] && (value.contains(u'\n') || value.contains(u'\r')))
                multiLine[c] = true;
            take(measure.width(value), [&] { return measure.widestWord(value); });
        }
    }
    double naturalSum = 0, leastSum = 0, weightSum = 0;
    for (size_t c = 0; c < count; ++c) {
        natural[c] += kCellPadding;
        least[c] = std::min(natural[c], least[c] + kCellPadding);
        naturalSum += natural[c];
        leastSum += least[c];
        weightSum += columns[c].width;
    }
    // Where even the longest words do not fit side by side, the columns of the longest ones break inside
    // their words, sharing what the others leave; every other column keeps its longest word whole. Each
    // breaking column keeps room for a few letters.
    std::vector<bool> breaks(count, false);
    double breaking = 0; // the least of the columns that break
    for (size_t broken = 0; broken < count && leastSum + kNarrowestColumn * double(broken) > width; ++broken) {
        size_t widest = count;
        for (size_t c = 0; c < count; ++c)
            if (!breaks[c] && (widest == count || least[c] > least[widest]))
                widest = c;
        breaks[widest] = true;
        breaking += least[widest];
        leastSum -= least[widest];
    }
    // Room to spare goes to the columns by their weights; short of room, every column keeps its least and the
    // rest is shared by what each wants beyond it.
    double x = left;
    for (size_t c = 0; c < count; ++c) {
        double w;
        if (naturalSum <= width)
            w = natural[c] + (width - naturalSum) * (weightSum > 0 ? columns[c].width / weightSum : 1.0 / count);
        else if (breaking > 0)
            w = breaks[c] ? least[c] * (width - leastSum) / breaking : least[c];
        else
            w = least[c] + (natural[c] - least[c]) * (width - leastSum) / (naturalSum - leastSum);
        table.x.push_back(x);
        table.width.push_back(w);
        table.wraps.push_back(natural[c] > w || multiLine[c]);
        table.headerLines = std::max(table.headerLines, bold.lineCount(columns[c].header, w - kCellPadding));
        x += w;
    }
    return table;
}

int ReportBands::rowLines(const Table& table, qsizetype row) const
{
    if (std::find(table.wraps.begin(), table.wraps.end(), true) == table.wraps.end())
        return 1;
    int lines = 1;
    const ReportText& measure = table.measure();
    for (size_t c = 0; c < table.wraps.size(); ++c)
        if (table.wraps[c])
            lines = std::max(lines, measure.lineCount(cellText(table, row, c), table.width[c] - kCellPadding));
    return lines;
}

QString ReportBands::cellText(const Table& table, qsizetype row, size_t c) const
{
    const ReportObject& report = *table.report;
    const int column = table.columns[c];
    const bool null = column < 0 || report.rows().isNull(row, column);
    return ReportLayout::formatted(report.text(row, column), null, report.columns()[c].format);
}

void ReportBands::buildOrder(const Checkpoint& checkpoint)
{
    const ReportDefinition& definition = m_report.definition();
    const ReportRows& rows = m_report.rows();
    const auto count = quint32(rows.rowCount());
    m_order.reserve(count);
    const RecordFilter& filter = m_report.recordFilter();
    for (quint32 row = 0; row < count; ++row) {
        if (row % kRowsPerCheck == 0)
            checkpoint();
        if (!filter || filter(ReportRecord(m_report, row)))
            m_order.push_back(row);
    }
    if (definition.sortFields.empty())
        return;
    std::vector<ReportRows::SortColumn> by;
    for (const QString& field : definition.sortFields) {
        const int column = m_report.columnOf(field);
        for (const ReportRows::SortColumn& order : sortOrder(column))
            by.push_back(order);
    }
    rows.sortStably(m_order, by, checkpoint);
}

std::vector<ReportRows::SortColumn> ReportBands::sortOrder(int column) const
{
    // Numbers, whether held as numbers or as texts, before texts: a total order however the values are held.
    // Texts of one number ("10", "10.0") follow each other, as the column orders them, so that a group of
    // values equal in the column's own order is never split.
    const ColumnOrder& own = m_report.rows().order(column);
    return {{column, own.withTextNumbers(ColumnOrder::TextNumbers::AsNumbers)}, {column, own}};
}

void ReportBands::buildChart(const Checkpoint& checkpoint)
{
    const ReportDefinition& definition = m_report.definition();
    if (definition.chartField.isEmpty() || m_order.empty())
        return;
    const ReportRows& rows = m_report.rows();
    const int column = m_report.columnOf(definition.chartField);
    if (column < 0) {
        m_slices.emplace_back(QString(), qsizetype(m_order.size()));
        return;
    }
    // One slice per value as GROUP BY on the column makes them, named as its first row shows it: the rows
    // sorted by the value, each run of one value a slice.
    std::vector<quint32> sorted = m_order;
    rows.sortStably(sorted, {{column, rows.order(column)}}, checkpoint);
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i % kRowsPerCheck == 0)
            checkpoint();
        if (i > 0 && rows.compare(sorted[i - 1], sorted[i], column) == 0) {
            ++m_slices.back().second;
            continue;
        }
        // A Null and an empty text are two slices, and two names.
        const QString name = rows.text(sorted[i], column);
        m_slices.emplace_back(name.isEmpty() && !rows.isNull(sorted[i], column) ? kEmptyText : name, 1);
    }
}

void ReportBands::buildGroups(const Checkpoint& checkpoint)
{
    const ReportDefinition& definition = m_report.definition();
    if (definition.groupField.isEmpty() || m_order.empty())
        return;
    const ReportRows& rows = m_report.rows();
    const int column = m_report.columnOf(definition.groupField);
    // Groups follow in ascending order of their values, rows of a group keeping their order; only a query
    // that orders the rows by the field descending has them so. Where Sort orders by the field, its order
    // holds, numbers written as texts by their value.
    const bool sorted = std::any_of(definition.sortFields.begin(), definition.sortFields.end(),
                                    [&](const QString& field) { return m_report.columnOf(field) == column; });
    const std::vector<ReportRows::SortColumn> by =
        sorted ? sortOrder(column) : std::vector<ReportRows::SortColumn>{{column, rows.order(column)}};
    bool ascending = false, descending = false;
    for (size_t i = 1; i < m_order.size() && !(ascending && descending) && column >= 0; ++i) {
        if (i % kRowsPerCheck == 0)
            checkpoint();
        int order = 0;
        for (auto sort = by.begin(); sort != by.end() && order == 0; ++sort)
            order = sort->order.compare(rows.value(m_order[i - 1], column), rows.value(m_order[i], column));
        ascending = ascending || order < 0;
        descending = descending || order > 0;
    }
    if (descending && (ascending || sorted || !rows.orderedDescendingBy(column)))
        rows.sortStably(m_order, by, checkpoint);
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (i % kRowsPerCheck == 0)
            checkpoint();
        if (i == 0 || rows.compare(m_order[i - 1], m_order[i], column) != 0)
            m_groups.push_back(Group{quint32(i), 0});
        ++m_groups.back().count;
    }
}

void ReportBands::buildSubreports(const Checkpoint& checkpoint)
{
    const ReportRows& mainRows = m_report.rows();
    std::string key;
    for (const ReportSubreport& definition : m_report.definition().subreports) {
        const ReportObject& report = *m_report.findSubreport(definition.name);
        const ReportRows& rows = report.rows();
        // A subreport row follows the main row whose link value equals its own as the main report's column
        // compares them; a Null link equals nothing.
        const int mainLink = m_report.columnOf(definition.linkField);
        const int link = report.columnOf(definition.linkField);
        const ColumnOrder& equality = mainRows.order(mainLink);
        Subreport sub;
        std::unordered_map<std::string, qint32> groupOfKey;
        std::vector<quint32> printed;
        const RecordFilter& filter = report.recordFilter();
        for (quint32 row = 0; row < quint32(rows.rowCount()); ++row) {
            if (row % kRowsPerCheck == 0)
                checkpoint();
            if (filter && !filter(ReportRecord(report, row)))
                continue;
            printed.push_back(row);
            if (mainLink < 0 || link < 0 || rows.isNull(row, link))
                continue;
            equality.key(rows.value(row, link), key);
            const auto [group, added] = groupOfKey.try_emplace(key, qint32(sub.rows.size()));
            if (added)
                sub.rows.emplace_back();
            sub.rows[size_t(group->second)].push_back(row);
        }
        sub.rowsOfPlace.assign(m_order.size(), -1);
        for (size_t place = 0; mainLink >= 0 && place < m_order.size(); ++place) {
            if (place % kRowsPerCheck == 0)
                checkpoint();
            if (mainRows.isNull(m_order[place], mainLink))
                continue;
            equality.key(mainRows.value(m_order[place], mainLink), key);
            const auto found = groupOfKey.find(key);
            if (found != groupOfKey.end())
                sub.rowsOfPlace[place] = found->second;
        }
        const double indent = 18;
        sub.table = tableFor(report, printed, indent, m_paintRect.width() - indent, m_small, m_smallBold, checkpoint);
        m_subs.push_back(std::move(sub));
    }
}

const ReportText* ReportBands::textOf(LineKind kind) const
{
    switch (kind) {
    case LineKind::GroupHeader:
    case LineKind::GroupContinued:
        return &m_group;
    case LineKind::Detail:
    case LineKind::Legend:
        return &m_body;
    case LineKind::BlockContinued:
    case LineKind::SubTitle:
    case LineKind::SubContinued:
    case LineKind::LegendHeader:
        return &m_header;
    case LineKind::SubHeader:
        return &m_smallBold;
    case LineKind::SubDetail:
        return &m_small;
    default:
        return nullptr;
    }
}

double ReportBands::heightOf(LineKind kind, int lines) const
{
    double height = m_lineHeight;
    switch (kind) {
    case LineKind::GroupHeader:
    case LineKind::GroupContinued:
        height += 8;
        break;
    case LineKind::GroupFooter:
    case LineKind::Summary:
        height += 6;
        break;
    case LineKind::BlockContinued:
    case LineKind::SubTitle:
    case LineKind::SubContinued:
        height += 2;
        break;
    case LineKind::Chart:
        return kChartHeight;
    case LineKind::Space:
        return m_lineHeight / 2;
    default:
        break;
    }
    const ReportText* text = textOf(kind);
    return text ? height + (lines - 1) * text->lineSpacing() : height;
}

QString ReportBands::groupTitle(qint32 group) const
{
    const ReportDefinition& definition = m_report.definition();
    const QString value = m_report.text(m_order[m_groups[size_t(group)].first], definition.groupField);
    return shownGroupValue(ReportLayout::formatted(value, value.isEmpty(), definition.groupFormat));
}

QString ReportBands::blockTitle(qint32 row) const
{
    // The computer (the subreports' link value) the block is about.
    return m_report.text(row, m_report.definition().subreports.front().linkField);
}

double ReportBands::legendNameWidth() const
{
    return m_paintRect.width() * 0.6 - 8 - kSwatch - 4;
}
