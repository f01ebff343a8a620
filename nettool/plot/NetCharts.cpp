/*
 * Builds charts whose plot areas are fixed in scene coordinates instead of being left to the
 * chart's own layout. A panel calls NewChart, then Axis for each side, then Attach, since a series
 * can only be attached to axes its chart already has. The scene owns the chart and the chart owns
 * its axes and series, so callers delete nothing.
 */
#include "nettool/plot/NetCharts.h"

#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QValueAxis>
#include <QtCharts/QChart>

#include "sweep/Figures.h"

namespace NetCharts {

QFont Font(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QChart* NewChart(QGraphicsScene& scene, double top, double bottom, const QRectF& area, const QString& title)
{
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins());
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->hide();
    chart->setTitle(title);
    chart->setTitleFont(Font(14, true));
    scene.addItem(chart);
    const QRectF geometry(0, top, FigureSize.width(), bottom - top);
    chart->setGeometry(geometry);
    // The plot area is set in the chart's own coordinates, hence the shift: for a chart whose top
    // is at 600, an area starting at y 640 becomes 40.
    chart->setPlotArea(area.translated(-geometry.topLeft()));
    return chart;
}

QValueAxis* Axis(QChart* chart, Qt::Alignment side, double min, double max, const QString& title)
{
    auto* axis = new QValueAxis;
    axis->setRange(min, max);
    axis->setTickType(QValueAxis::TicksDynamic);
    // Ticks count from 0 rather than from min, so labels fall on multiples of the step.
    axis->setTickAnchor(0);
    axis->setTickInterval(zandor::NiceRange(min, max, side == Qt::AlignBottom ? 10 : 4).Step);
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setLabelsFont(Font(12));
    axis->setLinePenColor(Qt::black);
    axis->setLabelsColor(Qt::black);
    axis->setGridLineColor(QColor(225, 225, 225));
    axis->setTitleText(title);
    axis->setTitleFont(Font(13));
    axis->setTitleBrush(Qt::black);
    chart->addAxis(axis, side);
    return axis;
}

void Attach(QChart* chart, QValueAxis* x, QValueAxis* y, QLineSeries* series)
{
    if (!series)
        series = new QLineSeries;
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// The chart draws a solid line segment by segment; a dash longer than any
// curve makes it one path.
QPen CurvePen(const QColor& colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setStyle(Qt::CustomDashLine);
    // Dash lengths are in pen widths: at width 1.5 the dash is 1.5 million units long.
    pen.setDashPattern({1e6, 1e-6});
    return pen;
}

} // namespace NetCharts
