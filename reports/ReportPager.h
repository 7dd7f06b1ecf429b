#pragma once

#include "ReportBands.h"

#include <vector>

// Places the lines of a report's bands on pages, one page at a time, from where the page before ended. A
// value that does not fit wraps onto further lines of its row, and a row taller than the rest of a page goes
// on over the next. A page that goes on with a group, a computer's block or a subreport's rows starts by
// naming them "(continued)". A line that must not start a page alone (a header, the count after a group's
// last row) keeps room for what follows it.
class ReportPager
{
public:
    using LineKind = ReportBands::LineKind;

    // A line placed on a page: what it shows, which text lines of it, and where.
    struct Line
    {
        LineKind kind;
        int sub = 0;       // subreport
        qint32 index = 0;  // row of the report or subreport; group; slice of the legend
        int firstLine = 0; // first text line on this page: a row goes on from an earlier page
        int lines = 1;     // text lines on this page
        double y = 0;      // top
    };

    // Where the report stands between two pages: the line placed next, and how many of its text lines pages
    // before hold. The line is named by the part of the report it belongs to and its place there.
    struct Cursor
    {
        enum class On : quint8 {
            Chart,
            LegendHeader,
            LegendEntry,
            GroupHeader,
            Row,             // a row of the main report
            SubreportTitle,  // then, for each subreport with rows for that row, its
                             // block:
            SubreportHeader, // its column headers,
            SubreportRow,    // its rows,
            SpaceAfterBlock, // and room before the next block
            GroupCount,
            Summary,
            End
        };
        On on = On::End;
        quint32 group = 0;    // group of the row
        quint32 place = 0;    // the row's place in printing order; the legend entry's slice
        quint32 sub = 0;      // subreport of the block
        quint32 subRow = 0;   // place among the block's rows
        qint32 linesDone = 0; // text lines of the line that pages before hold

        bool atEnd() const { return on == On::End; }
    };

    explicit ReportPager(const ReportBands& bands) : m_bands(bands) {}

    // Where the first page starts.
    Cursor start() const;
    // Places the lines of the page that starts at `at` into `lines` (with "continued" lines unless it is the
    // first page); returns where the next page starts.
    Cursor layPage(Cursor at, bool firstPage, std::vector<Line>& lines) const;

private:
    // The line a cursor stands on: its kind, text lines and the room it keeps below it for what must not
    // start a page alone.
    struct Next
    {
        LineKind kind;
        int sub;
        qint32 index;
        int lines;
        double keepWithNext;
    };

    Cursor bodyStart() const;
    Cursor next(Cursor at) const;
    Cursor afterRow(Cursor at) const;
    Cursor blockFrom(Cursor at, quint32 sub) const;
    Next lineAt(const Cursor& at) const;
    // Whether a page starting at the cursor goes on with a group begun on a page before, or with a row's
    // block (the row and its subreports).
    bool continuesGroup(const Cursor& at) const;
    bool continuesBlock(const Cursor& at) const;

    const ReportBands& m_bands;
};
