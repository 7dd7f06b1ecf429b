#include "ReportLayout.h"

#include "AppError.h"
#include "Helpers.h"

#include <QElapsedTimer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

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
constexpr qsizetype kMaxRows = std::numeric_limits<qint32>::max();
// Room left and right of a cell's text.
constexpr double kCellPadding = 4;
// A column narrower than this (and than its values) would break nearly every value.
constexpr double kNarrowestColumn = 20;
constexpr double kSwatch = 8;
// SQLite's code for a statement that was interrupted: a layout that is stopped fails alike.
constexpr int kInterrupted = 9;
// How many rows the layout reads between two stop checks.
constexpr size_t kRowsPerCheck = 4096;

// The name of a slice of empty texts; a slice of Nulls is named as an empty group.
const QString kEmptyText = QStringLiteral("(empty)");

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

ReportLayout::ReportLayout(const ReportObject& report, const QPageLayout& page, const QDateTime& printed,
                           const StopCheck& stop)
    : m_report(report), m_page(page), m_printed(printed), m_title(font(14, true)), m_header(font(8, true)),
      m_body(font(8, false)), m_group(font(9, true)), m_small(font(7, false)), m_smallBold(font(7, true))
{
    if (report.rows().rowCount() > kMaxRows)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("The report has too many rows."));
    const Checkpoint checkpoint = [&stop] {
        if (stop && stop())
            throw AppError(kInterrupted, QStringLiteral("interrupted"));
    };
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

    buildOrder(checkpoint);
    buildChart(checkpoint);
    buildGroups(checkpoint);
    m_main = tableFor(report, m_order, 0, w, m_body, m_header, checkpoint);
    m_columnHeaderHeight = m_lineHeight + (m_main.headerLines - 1) * m_header.lineSpacing() + 4;
    m_bodyTop = m_headerHeight + (definition.chartField.isEmpty() ? m_columnHeaderHeight : 0);
    buildSubreports(checkpoint);
    m_next = firstStep();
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

ReportLayout::Table ReportLayout::tableFor(const ReportObject& report, const std::vector<quint32>& rows, double left,
                                           double width, const ReportText& text, const ReportText& bold,
                                           const Checkpoint& checkpoint) const
{
    Table table;
    table.report = &report;
    table.text = &text;
    table.bold = &bold;
    const auto& columns = report.columns();
    const size_t count = columns.size();
    // What each column needs for its header and widest value on one line, and the least it can do with:
    // its longest word, so that only a word longer than the page allows breaks inside.
    std::vector<double> natural(count), least(count);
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
            const QString value = formatted(QString(), true, format);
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
            const QString value = formatted(values.text(rows[i], column), values.isNull(rows[i], column), format);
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
    // their words, sharing what the others leave; every other column keeps its longest word whole.
    // Each breaking column keeps room for a few letters.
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
    // Room to spare goes to the columns by their weights; short of room, every column keeps its least
    // and the rest is shared by what each wants beyond it.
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

void ReportLayout::buildOrder(const Checkpoint& checkpoint)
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

std::vector<ReportRows::SortColumn> ReportLayout::sortOrder(int column) const
{
    // Numbers, whether held as numbers or as texts, before texts: a total order however the values are held.
    // Texts of one number ("10", "10.0") follow each other, as the column orders them, so that a group of
    // values equal in the column's own order is never split.
    const ColumnOrder& own = m_report.rows().order(column);
    return {{column, own.withTextNumbers(ColumnOrder::TextNumbers::AsNumbers)}, {column, own}};
}

void ReportLayout::buildChart(const Checkpoint& checkpoint)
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

void ReportLayout::buildGroups(const Checkpoint& checkpoint)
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

void ReportLayout::buildSubreports(const Checkpoint& checkpoint)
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
    const ReportDefinition& definition = m_report.definition();
    const QString value = m_report.text(m_order[m_groups[size_t(group)].first], definition.groupField);
    return groupText(formatted(value, value.isEmpty(), definition.groupFormat));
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

ReportLayout::Cursor ReportLayout::firstStep() const
{
    return m_report.definition().chartField.isEmpty() ? bodyStep() : Cursor{Step::Chart};
}

ReportLayout::Cursor ReportLayout::bodyStep() const
{
    const ReportDefinition& definition = m_report.definition();
    if (!definition.chartField.isEmpty() && definition.chartOnly)
        return Cursor{Step::Summary};
    if (!m_groups.empty())
        return Cursor{Step::GroupHeader};
    return Cursor{m_order.empty() ? Step::Summary : Step::Detail};
}

ReportLayout::Cursor ReportLayout::subFrom(Cursor at, int sub) const
{
    // The next subreport with rows for this row, else what follows the row.
    for (; size_t(sub) < m_subs.size(); ++sub) {
        if (m_subs[size_t(sub)].rowsOfPlace[at.place] >= 0) {
            at.step = Step::SubTitle;
            at.sub = quint8(sub);
            at.subRow = 0;
            return at;
        }
    }
    return afterRow(at);
}

ReportLayout::Cursor ReportLayout::afterRow(Cursor at) const
{
    at.sub = 0;
    at.subRow = 0;
    if (m_groups.empty()) {
        at.step = at.place + 1 < m_order.size() ? Step::Detail : Step::Summary;
        ++at.place;
        return at;
    }
    const Group& group = m_groups[at.group];
    if (at.place + 1 < group.first + group.count) {
        at.step = Step::Detail;
        ++at.place;
    } else {
        at.step = Step::GroupFooter;
    }
    return at;
}

ReportLayout::Cursor ReportLayout::next(Cursor at) const
{
    at.firstLine = 0;
    switch (at.step) {
    case Step::Chart:
        at.step = Step::LegendHeader;
        return at;
    case Step::LegendHeader:
    case Step::Legend:
        if (at.step == Step::Legend)
            ++at.place;
        else
            at.place = 0;
        if (at.place < m_slices.size()) {
            at.step = Step::Legend;
            return at;
        }
        return bodyStep();
    case Step::GroupHeader:
        at.step = Step::Detail;
        at.place = m_groups[at.group].first;
        return at;
    case Step::Detail:
        return subFrom(at, 0);
    case Step::SubTitle:
        at.step = Step::SubHeader;
        return at;
    case Step::SubHeader:
        at.step = Step::SubDetail;
        at.subRow = 0;
        return at;
    case Step::SubDetail: {
        const auto& rows = m_subs[at.sub].rows[size_t(m_subs[at.sub].rowsOfPlace[at.place])];
        if (++at.subRow < rows.size())
            return at;
        at.step = Step::SubSpace;
        return at;
    }
    case Step::SubSpace:
        return subFrom(at, at.sub + 1);
    case Step::GroupFooter:
        if (at.group + 1 < m_groups.size()) {
            at.step = Step::GroupHeader;
            ++at.group;
        } else {
            at.step = Step::Summary;
        }
        return at;
    case Step::Summary:
    case Step::End:
        break;
    }
    return Cursor{Step::End};
}

ReportLayout::Item ReportLayout::itemAt(const Cursor& at) const
{
    const double footer = heightOf(Kind::GroupFooter, 1);
    switch (at.step) {
    case Step::Chart:
        return {Kind::Chart, 0, 0, 1, 0};
    case Step::LegendHeader:
        return {Kind::LegendHeader, 0, 0, 1, m_lineHeight};
    case Step::Legend:
        return {Kind::Legend, 0, qint32(at.place),
                m_body.lineCount(groupText(m_slices[at.place].first), legendNameWidth()), 0};
    case Step::GroupHeader: {
        // The header goes with the group's first row, the count with its last.
        const Group& group = m_groups[at.group];
        const double firstRow = m_subs.empty() ? heightOf(Kind::Detail, rowLines(m_main, m_order[group.first])) +
                                                     (group.count == 1 ? footer : 0)
                                               : m_lineHeight;
        return {Kind::GroupHeader, 0, qint32(at.group),
                m_group.lineCount(groupTitle(qint32(at.group)), m_paintRect.width() - 8), firstRow};
    }
    case Step::Detail: {
        // Without a block, what must not start a page alone after the row: the count after a group's last row.
        double keepWithNext = 0;
        if (m_subs.empty() && !m_groups.empty()) {
            const Group& group = m_groups[at.group];
            keepWithNext = at.place + 1 == group.first + group.count ? footer : 0;
        }
        const quint32 row = m_order[at.place];
        return {Kind::Detail, 0, qint32(row), rowLines(m_main, row), keepWithNext};
    }
    case Step::SubTitle:
        return {Kind::SubTitle, at.sub, 0, 1, 2 * m_lineHeight};
    case Step::SubHeader:
        return {Kind::SubHeader, at.sub, 0, m_subs[at.sub].table.headerLines, m_lineHeight};
    case Step::SubDetail: {
        const Subreport& sub = m_subs[at.sub];
        const quint32 row = sub.rows[size_t(sub.rowsOfPlace[at.place])][at.subRow];
        return {Kind::SubDetail, at.sub, qint32(row), rowLines(sub.table, row), 0};
    }
    case Step::SubSpace:
        return {Kind::Space, 0, 0, 1, 0};
    case Step::GroupFooter:
        return {Kind::GroupFooter, 0, qint32(at.group), 1, 0};
    case Step::Summary:
    case Step::End:
        break;
    }
    return {Kind::Summary, 0, 0, 1, 0};
}

template <typename LineFn> ReportLayout::Cursor ReportLayout::layPage(Cursor at, bool firstPage, LineFn line) const
{
    const double bottom = m_paintRect.height() - m_footerHeight;
    double y = m_bodyTop;
    const auto add = [&](const Line& placed) {
        line(placed, y);
        y += heightOf(placed.kind, placed.lines);
    };
    // A page that goes on with a group, a computer's block or a subreport's rows names them first.
    if (!firstPage) {
        const double w = m_paintRect.width() - 8;
        const bool inBlock = !m_subs.empty() && at.step >= Step::Detail && at.step <= Step::SubSpace;
        const bool inGroup = !m_groups.empty() && at.step >= Step::GroupHeader && at.step <= Step::GroupFooter;
        if (inGroup && !(at.step == Step::GroupHeader && at.firstLine == 0)) {
            const int lines = m_group.lineCount(continued(groupTitle(qint32(at.group))), w);
            add({Kind::GroupContinued, 0, quint16(std::min(lines, 0xFFFF)), qint32(at.group), 0});
        }
        if (inBlock && !(at.step == Step::Detail && at.firstLine == 0)) {
            const qint32 row = qint32(m_order[at.place]);
            const int lines = m_header.lineCount(continued(blockTitle(row)), w);
            add({Kind::BlockContinued, 0, quint16(std::min(lines, 0xFFFF)), row, 0});
        }
        if (at.step == Step::SubDetail) {
            add({Kind::SubContinued, at.sub, 1, 0, 0});
            add({Kind::SubHeader, at.sub, quint16(std::min(m_subs[at.sub].table.headerLines, 0xFFFF)), 0, 0});
        }
    }
    bool hasBody = false; // a line besides the "continued" ones
    while (at.step != Step::End) {
        const Item item = itemAt(at);
        const int rest = item.lines - at.firstLine;
        if (y + heightOf(item.kind, rest) + (at.firstLine == 0 ? item.keepWithNext : 0) > bottom) {
            // Space between blocks is not carried over to the next page.
            if (item.kind == Kind::Space) {
                at = next(at);
                continue;
            }
            if (hasBody)
                return at;
        }
        // As many of the lines as fit on this page, at least one.
        int shown = rest;
        const double spacing = textOf(item.kind) ? textOf(item.kind)->lineSpacing() : 0;
        if (y + heightOf(item.kind, rest) > bottom && spacing > 0)
            shown = std::clamp(1 + int(std::floor((bottom - y - heightOf(item.kind, 1)) / spacing)), 1,
                               std::min(rest, 0xFFFF));
        add({item.kind, quint8(item.sub), quint16(shown), item.index, at.firstLine});
        hasBody = true;
        if (shown < rest)
            at.firstLine += shown;
        else
            at = next(at);
    }
    return at;
}

void ReportLayout::layOutPage()
{
    const int index = pageCount();
    m_pageStarts.push_back(m_next);
    m_next = layPage(m_next, index == 0, [&](const Line& line, double) {
        if (line.kind == Kind::GroupHeader && line.firstLine == 0)
            m_groupEntries.push_back({groupTitle(line.index), index});
    });
    m_complete = m_next.step == Step::End;
}

void ReportLayout::layOut(int pages, const StopCheck& stop)
{
    while (!m_complete && pageCount() < pages) {
        if (stop && stop())
            throw AppError(kInterrupted, QStringLiteral("interrupted"));
        // The events the stop check let through may have laid out the rest.
        if (m_complete || pageCount() >= pages)
            break;
        layOutPage();
    }
}

bool ReportLayout::layOutFor(int budget)
{
    QElapsedTimer timer;
    timer.start();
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
    layPage(m_pageStarts[size_t(index)], index == 0, [&](const Line& line, double y) { paintLine(painter, line, y); });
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
    // Until every page is laid out, the count says how many are so far.
    const QString pages = QString::number(pageCount()) + (m_complete ? QString() : QStringLiteral("+"));
    m_small.paint(painter, QRectF(0, textY, w, 0), QStringLiteral("Page %1 of %2").arg(index + 1).arg(pages),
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
        const double x = m_subs[line.sub].table.x.empty() ? 0 : m_subs[line.sub].table.x.front();
        painter.setPen(Qt::black);
        m_header.paint(painter, QRectF(x, textTop(y + 2, m_lineHeight, m_header), w - x, 0),
                       line.kind == Kind::SubContinued ? continued(title) : title, Qt::AlignLeft);
        break;
    }
    case Kind::SubHeader:
        paintColumnHeaders(painter, m_subs[line.sub].table, y);
        break;
    case Kind::SubDetail:
        paintCells(painter, m_subs[line.sub].table, line, y);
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

int ReportLayout::print(QPagedPaintDevice& device, const QDateTime& printed, int fromPage, int toPage,
                        const StopCheck& stop)
{
    layOutAll(stop);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const double scale = device.logicalDpiX() / 72.0;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    int painted = 0;
    for (int page = first; page <= last; ++page) {
        if (stop && stop())
            throw AppError(kInterrupted, QStringLiteral("interrupted"));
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
