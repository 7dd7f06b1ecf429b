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
    chart->legend()->setAlignment(Qt::AlignRight);
    auto* series = new QPieSeries(chart);
    for (const auto& [name, count] : slices)
        series->append(name.isEmpty() ? QStringLiteral("(none)") : name, qreal(count));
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
