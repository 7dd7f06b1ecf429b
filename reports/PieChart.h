#pragma once

#include "ReportLayout.h"

// Draws the report pie chart with Qt Charts onto a report page (vector in print and PDF).
void renderPieChart(QPainter& painter, const QRectF& rect, const ReportLayout::Slices& slices);

// Makes report layouts draw their pie charts with renderPieChart.
void installPieChart();
