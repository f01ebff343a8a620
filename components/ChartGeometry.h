#pragma once
// Pure geometry of the strip chart: data <-> pixel mapping, clipping, tick
// steps and caption placement. No painting here.
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "components/ChartTypes.h"

// The data area: the chart minus its margins (may be empty).
QRect ChartDataArea(QSize chart, const TChartMargins& margins);

// Linear map of [lo, hi] onto pixels [p0, p1], rounded to whole pixels.
// p0 may exceed p1 (a Y axis grows upwards).
struct TAxisMap {
    double Lo;
    double Hi;
    int P0;
    int P1;
    bool Valid() const { return Hi != Lo; }
    int ToPixel(double v) const;
};
TAxisMap XAxisMap(const TChartScale& scale, QRect area);
TAxisMap YAxisMap(const TChartScale& scale, QRect area);

// Clips the segment (x0,y0)-(x1,y1) to the box [xlo,xhi] x [ylo,yhi]
// (Liang-Barsky). Returns false when nothing of it lies inside, or when a
// coordinate is not finite.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xlo, double ylo, double xhi, double yhi);

// The smallest step of 1, 2 or 5 times a power of ten whose ticks in
// [lo, hi] stand at least minSpacingPx apart on lengthPx pixels, made finer
// while fewer than minTicks ticks fall in the range. 0 for an empty range.
double TickStep(double lo, double hi, double lengthPx, double minSpacingPx, int minTicks);
// The multiples of step within [lo, hi], ascending.
std::vector<double> TickValues(double lo, double hi, double step);
// A tick label with just the decimals the step needs; never "-0".
QString TickLabel(double value, double step);

// The box of a caption of the given text size, placed as TChartCaption
// describes against the reference box, then moved inside bounds.
QRect CaptionRect(QRect reference, const TChartCaption& caption, QSize text, QRect bounds);
