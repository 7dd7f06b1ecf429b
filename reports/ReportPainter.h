#pragma once

#include "ReportBands.h"
#include "ReportPager.h"

#include <QDateTime>
#include <functional>
#include <vector>

class QPainter;

// Draws a page the pager laid out: the page header, the main table's column headers, each placed line and the
// footer. It lays out nothing itself; the texts of rows are read as they are drawn.
class ReportPainter
{
public:
    // Draws a pie of the slices, each in its sliceColor, into a rectangle of the page.
    using PieRenderer = std::function<void(QPainter&, const QRectF&, const ReportBands::Slices&)>;
    // What a page shows besides its lines.
    struct Frame
    {
        int index;              // 0-based
        QString pages;          // the page count the footer shows
        QDateTime printed;      // the time the header shows
        const PieRenderer* pie; // the chart's drawing; none: only the legend is drawn
    };

    explicit ReportPainter(const ReportBands& bands) : m_bands(bands) {}

    void paintPage(QPainter& painter, const Frame& frame, const std::vector<ReportPager::Line>& lines) const;

private:
    void paintHeader(QPainter& painter, const QDateTime& printed) const;
    void paintFooter(QPainter& painter, const Frame& frame) const;
    void paintLine(QPainter& painter, const ReportPager::Line& line, const PieRenderer* pie) const;
    void paintColumnHeaders(QPainter& painter, const ReportBands::Table& table, double y) const;
    void paintCells(QPainter& painter, const ReportBands::Table& table, const ReportPager::Line& line) const;

    const ReportBands& m_bands;
};
