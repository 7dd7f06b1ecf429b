#include "PieChart.h"

#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>

void renderPieChart(QPainter& painter, const QRectF& rect, const ReportLayout::Slices& slices)
{
    QGraphicsScene scene;
    auto* chart = new QChart; // owned by the scene
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    // The report's legend below the chart names every slice in full beside its colour.
    chart->legend()->hide();
    auto* series = new QPieSeries(chart);
    for (size_t i = 0; i < slices.size(); ++i) {
        QPieSlice* slice = series->append(slices[i].first, qreal(slices[i].second));
        slice->setBrush(ReportLayout::sliceColor(i));
        // A white edge parts neighbouring slices; a whole pie has none, where it would show as a seam.
        slice->setPen(slices.size() > 1 ? QPen(Qt::white, 1) : QPen(Qt::NoPen));
    }
    chart->addSeries(series);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), rect.size()));
    scene.setSceneRect(QRectF(QPointF(0, 0), rect.size()));
    scene.render(&painter, rect, scene.sceneRect());
}

void installPieChart()
{
    ReportLayout::setPieRenderer(&renderPieChart);
}
