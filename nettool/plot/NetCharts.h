#pragma once
// What zandor-net-plot's figures share: the picture's size, fixed fonts, and
// charts whose plot areas sit where the layout says, so a picture's pixels
// can be checked against the numbers it shows.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QString>

class QChart;
class QGraphicsScene;
class QLineSeries;
class QValueAxis;

namespace NetCharts {

constexpr QSize FigureSize(1000, 1000);

// Fixed fonts from the installed DejaVu, in pixels, so that every output
// device lays the text out alike.
QFont Font(int pixels, bool bold = false);

// A chart across the picture's width from top to bottom, its plot area at area.
QChart* NewChart(QGraphicsScene& scene, double top, double bottom, const QRectF& area, const QString& title);

// An axis over exactly min..max, ticked at a round step.
QValueAxis* Axis(QChart* chart, Qt::Alignment side, double min, double max, const QString& title);

// Axes need a series to show; the default one draws nothing.
void Attach(QChart* chart, QValueAxis* x, QValueAxis* y, QLineSeries* series = nullptr);

// A solid line drawn as one path, one element per curve in SVG and PDF.
QPen CurvePen(const QColor& colour, double width);

// From data to scene coordinates inside area.
struct TMap {
    QRectF Area;
    double X0, X1, Y0, Y1;
    double X(double x) const { return Area.left() + (x - X0) / (X1 - X0) * Area.width(); }
    double Y(double y) const { return Area.bottom() - (y - Y0) / (Y1 - Y0) * Area.height(); }
};

} // namespace NetCharts
