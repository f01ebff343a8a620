/*
 * Computes where things stand on the chart, without state or painting. Axis maps turn data values
 * into pixels, and segments are clipped while still in data units, before they are mapped. For a
 * scale, a step is chosen first from range, length and spacing; the same step then yields the tick
 * values and the decimals of their labels.
 */
#include "components/ChartGeometry.h"

#include <algorithm>
#include <cmath>

#include "base/NiceStep.h"

QRect ChartDataArea(QSize chart, const TChartMargins& m)
{
    return QRect(m.Left, m.Top, chart.width() - m.Left - m.Right, chart.height() - m.Top - m.Bottom);
}

// Needs Hi != Lo, which Valid tells. With 0 to 10 on pixels 100 to 0, the value 2.5 gives 100 +
// 2.5 * -100 / 10 = 75.
int TAxisMap::ToPixel(double v) const
{
    const double p = P0 + (v - Lo) * (P1 - P0) / (Hi - Lo);
    // Far-off values still give a sane pixel; callers clip beforehand.
    return int(std::lround(std::clamp(p, -1e6, 1e6)));
}

TAxisMap XAxisMap(const TChartScale& s, QRect area) { return {s.RangeLow, s.RangeHigh, area.left(), area.right()}; }

TAxisMap YAxisMap(const TChartScale& s, QRect area) { return {s.RangeLow, s.RangeHigh, area.bottom(), area.top()}; }

namespace {
// One Liang-Barsky boundary: narrows [t0, t1] for p*t <= q.
bool ClipEdge(double p, double q, double& t0, double& t1)
{
    // The segment runs parallel to this boundary, so it lies wholly on one side and q's sign
    // decides; dividing would fail.
    if (p == 0)
        return q >= 0;
    const double t = q / p;
    // A negative p means the segment enters through this boundary, which can raise t0; a positive
    // one means it leaves, which can lower t1.
    if (p < 0)
        t0 = std::max(t0, t);
    else
        t1 = std::min(t1, t);
    return t0 <= t1;
}
} // namespace

bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xlo, double ylo, double xhi, double yhi)
{
    for (double v : {x0, y0, x1, y1, xlo, ylo, xhi, yhi})
        if (!std::isfinite(v))
            return false;
    if (xlo > xhi)
        std::swap(xlo, xhi);
    if (ylo > yhi)
        std::swap(ylo, yhi);
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0, t1 = 1;
    if (!ClipEdge(-dx, x0 - xlo, t0, t1) || !ClipEdge(dx, xhi - x0, t0, t1) || !ClipEdge(-dy, y0 - ylo, t0, t1)
        || !ClipEdge(dy, yhi - y0, t0, t1))
        return false;
    // Ends that need no cut stay bit-exact.
    const double ax = x0, ay = y0;
    if (t1 < 1) {
        x1 = ax + t1 * dx;
        y1 = ay + t1 * dy;
    }
    // Both cuts are measured from the original start, hence ax and ay, and use dx and dy taken
    // before x1 and y1 moved.
    if (t0 > 0) {
        x0 = ax + t0 * dx;
        y0 = ay + t0 * dy;
    }
    return true;
}

namespace {
constexpr double Slack = 1e-9; // ticks a rounding error off the range still count

// Ticks are numbered by their multiple of the step. In doubles 0.3 / 0.1 falls just under 3, and
// without the slack the last tick would be lost.
long long FirstTick(double lo, double step) { return (long long)std::ceil(lo / step - Slack); }
long long LastTick(double hi, double step) { return (long long)std::floor(hi / step + Slack); }

long long TickCount(double lo, double hi, double step)
{
    return std::max(0LL, LastTick(hi, step) - FirstTick(lo, step) + 1);
}

// The smallest step at least raw, give or take the slack.
TNiceStep NiceAtLeast(double raw)
{
    const int e = int(std::floor(std::log10(raw)));
    const double f = raw / std::pow(10.0, e);
    // A raw step of 0.03 splits into 3 and exponent -2, and becomes 0.05. If f is 7, no mantissa
    // of that decade reaches it and the next decade's first step is taken.
    return FirstNiceStep({1, e}, [&](TNiceStep s) { return s.Exponent > e || f <= s.Mantissa + Slack; });
}
} // namespace

double TickStep(double lo, double hi, double lengthPx, double minSpacingPx, int minTicks)
{
    if (lo > hi)
        std::swap(lo, hi);
    const double span = hi - lo;
    // Written as negations so that NaN is refused too.
    if (!(span > 0) || !std::isfinite(span) || !(lengthPx > 0))
        return 0;
    // A span of 100 on 200 pixels with 30 between ticks needs at least 15, so the step is 20.
    TNiceStep step = NiceAtLeast(span * std::max(minSpacingPx, 1.0) / lengthPx);
    // Each refinement at least doubles the count; 64 rounds is far beyond any use.
    for (int i = 0; i < 64 && TickCount(lo, hi, step.Value()) < minTicks; ++i)
        step = step.Finer();
    return step.Value();
}

std::vector<double> TickValues(double lo, double hi, double step)
{
    if (lo > hi)
        std::swap(lo, hi);
    std::vector<double> ticks;
    // A step of 0, TickStep's answer for an empty range, gives no ticks; neither does a range that
    // would hold over 10000.
    if (!(step > 0) || !std::isfinite(lo) || !std::isfinite(hi) || TickCount(lo, hi, step) > 10000)
        return ticks;
    for (long long k = FirstTick(lo, step); k <= LastTick(hi, step); ++k)
        ticks.push_back(k == 0 ? 0.0 : double(k) * step);
    return ticks;
}

QString TickLabel(double value, double step)
{
    // A step of 0.05 gives 1.3, rounded up to 2 decimals. The slack keeps 0.1 at one decimal if
    // its logarithm is slightly off.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - Slack));
    if (std::abs(value) < step * 1e-6)
        value = 0;
    return QString::number(value, 'f', decimals);
}

QRect CaptionRect(QRect reference, const TChartCaption& caption, QSize text, QRect bounds)
{
    const bool top = caption.Anchor <= caTopRight;
    const int column = caption.Anchor % 3; // left, centre, right
    int x = reference.left() + (column == 0 ? 0 : column == 1 ? reference.width() / 2 : reference.width());
    int y = top ? reference.top() : reference.top() + reference.height();
    x += caption.OffsetX;
    y += caption.OffsetY;
    if (caption.Justify == jsCenter)
        x -= text.width() / 2;
    else if (caption.Justify == jsRight)
        x -= text.width();
    if (!top)
        y -= text.height();
    // The lower bound is applied last, so a text larger than bounds keeps its left and top edges
    // inside and overflows right and below.
    x = std::max(bounds.left(), std::min(x, bounds.left() + bounds.width() - text.width()));
    y = std::max(bounds.top(), std::min(y, bounds.top() + bounds.height() - text.height()));
    return QRect(QPoint(x, y), text);
}
