/*
 * Walks a report line by line with a Cursor and fills one page at a time. next() steps through the
 * fixed order: chart, legend header and entries, then for each group its header, each row with a
 * block per subreport that has rows for it, and the group count, then the summary and End. lineAt
 * turns a cursor into the line's kind, text line count and the room it keeps below it; layPage
 * places those lines from the body top until the body bottom, splitting lines with several text
 * lines. Every method is const and reads only the bands.
 */
#include "ReportPager.h"

#include <algorithm>
#include <cmath>

using On = ReportPager::Cursor::On;

ReportPager::Cursor ReportPager::start() const
{
    // With a chart the report opens on it and its legend; the legend's last entry leads on to
    // bodyStart.
    return m_bands.hasChart() ? Cursor{On::Chart} : bodyStart();
}

ReportPager::Cursor ReportPager::bodyStart() const
{
    // A chart-only report skips every row and group, going straight to the summary.
    if (m_bands.hasChart() && m_bands.definition().chartOnly)
        return Cursor{On::Summary};
    if (!m_bands.groups().empty())
        return Cursor{On::GroupHeader};
    return Cursor{m_bands.order().empty() ? On::Summary : On::Row};
}

ReportPager::Cursor ReportPager::blockFrom(Cursor at, quint32 sub) const
{
    // The next subreport with rows for this row, else what follows the row.
    const auto& subreports = m_bands.subreports();
    for (; sub < subreports.size(); ++sub) {
        // rowsOfPlace holds, for each place in printing order, an index into the subreport's row
        // lists, or a negative value when it has no rows for that row; such subreports are
        // skipped.
        if (subreports[sub].rowsOfPlace[at.place] >= 0) {
            at.on = On::SubreportTitle;
            at.sub = sub;
            at.subRow = 0;
            return at;
        }
    }
    return afterRow(at);
}

ReportPager::Cursor ReportPager::afterRow(Cursor at) const
{
    at.sub = 0;
    at.subRow = 0;
    if (m_bands.groups().empty()) {
        // Without groups the place is advanced even onto the summary, where it is no longer read.
        at.on = at.place + 1 < m_bands.order().size() ? On::Row : On::Summary;
        ++at.place;
        return at;
    }
    const ReportBands::Group& group = m_bands.groups()[at.group];
    if (at.place + 1 < group.first + group.count) {
        at.on = On::Row;
        ++at.place;
    } else {
        // The group's last row leads to its count; the place stays on that row.
        at.on = On::GroupCount;
    }
    return at;
}

ReportPager::Cursor ReportPager::next(Cursor at) const
{
    // Each new line starts with none of its text lines placed.
    at.linesDone = 0;
    switch (at.on) {
    case On::Chart:
        at.on = On::LegendHeader;
        return at;
    case On::LegendHeader:
    case On::LegendEntry:
        if (at.on == On::LegendEntry)
            ++at.place;
        else
            at.place = 0;
        if (at.place < m_bands.slices().size()) {
            at.on = On::LegendEntry;
            return at;
        }
        // With no slices the legend header leads straight into the body.
        return bodyStart();
    case On::GroupHeader:
        at.on = On::Row;
        at.place = m_bands.groups()[at.group].first;
        return at;
    case On::Row:
        return blockFrom(at, 0);
    case On::SubreportTitle:
        at.on = On::SubreportHeader;
        return at;
    case On::SubreportHeader:
        at.on = On::SubreportRow;
        at.subRow = 0;
        return at;
    case On::SubreportRow: {
        const ReportBands::Subreport& sub = m_bands.subreports()[at.sub];
        // After the block's last row comes the space before the next block.
        if (++at.subRow < sub.rows[size_t(sub.rowsOfPlace[at.place])].size())
            return at;
        at.on = On::SpaceAfterBlock;
        return at;
    }
    case On::SpaceAfterBlock:
        // The search for the next block resumes after the current subreport.
        return blockFrom(at, at.sub + 1);
    case On::GroupCount:
        if (at.group + 1 < m_bands.groups().size()) {
            at.on = On::GroupHeader;
            ++at.group;
        } else {
            at.on = On::Summary;
        }
        return at;
    case On::Summary:
    case On::End:
        break;
    }
    return Cursor{On::End};
}

ReportPager::Next ReportPager::lineAt(const Cursor& at) const
{
    const double lineHeight = m_bands.lineHeight();
    const double footer = m_bands.heightOf(LineKind::GroupFooter, 1);
    switch (at.on) {
    case On::Chart:
        return {LineKind::Chart, 0, 0, 1, 0};
    case On::LegendHeader:
        return {LineKind::LegendHeader, 0, 0, 1, lineHeight};
    case On::LegendEntry:
        return {LineKind::Legend, 0, qint32(at.place),
                m_bands.bodyText().lineCount(ReportBands::shownGroupValue(m_bands.slices()[at.place].first),
                                             m_bands.legendNameWidth()),
                0};
    case On::GroupHeader: {
        // The header goes with the group's first row, the count with its last.
        const ReportBands::Group& group = m_bands.groups()[at.group];
        // The room kept is the first row's height, plus the count line when the group has only
        // that row; with subreports only one line is kept. For a one-row group of 2 text lines:
        // heightOf(Detail, 2) + heightOf(GroupFooter, 1).
        const double firstRow =
            m_bands.subreports().empty()
                ? m_bands.heightOf(LineKind::Detail, m_bands.rowLines(m_bands.main(), m_bands.order()[group.first])) +
                      (group.count == 1 ? footer : 0)
                : lineHeight;
        return {LineKind::GroupHeader, 0, qint32(at.group),
                m_bands.groupText().lineCount(m_bands.groupTitle(qint32(at.group)), m_bands.titleWidth()), firstRow};
    }
    case On::Row: {
        // Without a block, what must not start a page alone after the row: the count after a group's last
        // row.
        double keepWithNext = 0;
        if (m_bands.subreports().empty() && !m_bands.groups().empty()) {
            const ReportBands::Group& group = m_bands.groups()[at.group];
            // Only a group's last row keeps room, so the count never opens a page alone.
            keepWithNext = at.place + 1 == group.first + group.count ? footer : 0;
        }
        const quint32 row = m_bands.order()[at.place];
        return {LineKind::Detail, 0, qint32(row), m_bands.rowLines(m_bands.main(), row), keepWithNext};
    }
    case On::SubreportTitle:
        // A subreport's title keeps room for two lines below it, its column headers one.
        return {LineKind::SubTitle, int(at.sub), 0, 1, 2 * lineHeight};
    case On::SubreportHeader:
        return {LineKind::SubHeader, int(at.sub), 0, m_bands.subreports()[at.sub].table.headerLines, lineHeight};
    case On::SubreportRow: {
        const ReportBands::Subreport& sub = m_bands.subreports()[at.sub];
        const quint32 row = sub.rows[size_t(sub.rowsOfPlace[at.place])][at.subRow];
        return {LineKind::SubDetail, int(at.sub), qint32(row), m_bands.rowLines(sub.table, row), 0};
    }
    case On::SpaceAfterBlock:
        return {LineKind::Space, 0, 0, 1, 0};
    case On::GroupCount:
        return {LineKind::GroupFooter, 0, qint32(at.group), 1, 0};
    case On::Summary:
    case On::End:
        break;
    }
    // The summary and End both give the summary line.
    return {LineKind::Summary, 0, 0, 1, 0};
}

bool ReportPager::continuesGroup(const Cursor& at) const
{
    if (m_bands.groups().empty())
        return false;
    switch (at.on) {
    case On::GroupHeader:
        // A header counts only when some of its text lines were placed on an earlier page.
        return at.linesDone > 0;
    case On::Row:
    case On::SubreportTitle:
    case On::SubreportHeader:
    case On::SubreportRow:
    case On::SpaceAfterBlock:
    case On::GroupCount:
        return true;
    default:
        return false;
    }
}

bool ReportPager::continuesBlock(const Cursor& at) const
{
    if (m_bands.subreports().empty())
        return false;
    switch (at.on) {
    case On::Row:
        // A row continues its block only when part of it is on an earlier page; its subreport
        // lines always do.
        return at.linesDone > 0;
    case On::SubreportTitle:
    case On::SubreportHeader:
    case On::SubreportRow:
    case On::SpaceAfterBlock:
        return true;
    default:
        return false;
    }
}

ReportPager::Cursor ReportPager::layPage(Cursor at, bool firstPage, std::vector<Line>& lines) const
{
    lines.clear();
    const double bottom = m_bands.bodyBottom();
    double y = m_bands.bodyTop();
    // Each placed line is stacked at the current y, which then moves down by its height.
    const auto place = [&](LineKind kind, int sub, qint32 index, int firstLine, int count) {
        lines.push_back({kind, sub, index, firstLine, count, y});
        y += m_bands.heightOf(kind, count);
    };
    // A page that goes on with a group, a computer's block or a subreport's rows names them first.
    if (!firstPage) {
        const double width = m_bands.titleWidth();
        if (continuesGroup(at)) {
            const QString title = ReportBands::continued(m_bands.groupTitle(qint32(at.group)));
            place(LineKind::GroupContinued, 0, qint32(at.group), 0, m_bands.groupText().lineCount(title, width));
        }
        if (continuesBlock(at)) {
            const qint32 row = qint32(m_bands.order()[at.place]);
            const QString title = ReportBands::continued(m_bands.blockTitle(row));
            place(LineKind::BlockContinued, 0, row, 0, m_bands.headerText().lineCount(title, width));
        }
        // Subreport rows going on from an earlier page repeat the subreport's column headers.
        if (at.on == On::SubreportRow) {
            place(LineKind::SubContinued, int(at.sub), 0, 0, 1);
            place(LineKind::SubHeader, int(at.sub), 0, 0, m_bands.subreports()[at.sub].table.headerLines);
        }
    }
    // A page with no body line yet takes the next line even when it overflows, so a line taller
    // than the page still moves forward.
    bool hasBody = false; // a line besides the "continued" ones
    while (!at.atEnd()) {
        const Next line = lineAt(at);
        const int rest = line.lines - at.linesDone;
        // Room kept for what follows counts only when the line starts on this page.
        if (y + m_bands.heightOf(line.kind, rest) + (at.linesDone == 0 ? line.keepWithNext : 0) > bottom) {
            // Space between blocks is not carried over to the next page.
            if (line.kind == LineKind::Space) {
                at = next(at);
                continue;
            }
            if (hasBody)
                return at;
        }
        // As many of the lines as fit on this page, at least one.
        int shown = rest;
        const ReportText* text = m_bands.textOf(line.kind);
        const double spacing = text ? text->lineSpacing() : 0;
        // Kinds with a text split at line spacing; e.g. 50 points left, a first line of 14 and
        // spacing 12 give 1 + floor(36 / 12) = 4 lines, clamped to 1 .. rest.
        if (y + m_bands.heightOf(line.kind, rest) > bottom && spacing > 0)
            shown = std::clamp(1 + int(std::floor((bottom - y - m_bands.heightOf(line.kind, 1)) / spacing)), 1, rest);
        place(line.kind, line.sub, line.index, at.linesDone, shown);
        hasBody = true;
        if (shown < rest)
            at.linesDone += shown;
        else
            at = next(at);
    }
    return at;
}
