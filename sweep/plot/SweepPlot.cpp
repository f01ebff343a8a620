#include "sweep/plot/SweepPlot.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "components/CycleDrawing.h"
#include "components/RChart.h"
#include "components/StripChart.h"
#include "sweep/plot/PictureFile.h"

using zandor::TCycleRecord;
using zandor::TSweepPlot;

namespace {

// The potential's scale: the cell's rest and peak and whatever the sweep
// reached, out to round tens.
void FitPotentialScale(TRChart& chart, const TSweepPlot& plot)
{
    double lo = std::min(plot.Params.vr, plot.Params.c), hi = plot.Params.vpeak;
    for (const TCycleRecord& c : plot.Cycles) {
        lo = std::min({lo, double(c.LastV), double(c.NextV)});
        hi = std::max({hi, double(c.LastV), double(c.NextV)});
    }
    chart.SetRange(1, 0, std::floor((lo - 5) / 10) * 10, 1000, std::ceil(hi / 10) * 10);
}

// The current's scale reaches from 0 (or the current, when negative) to the
// current, rounded; the window's 0 to 70 for its top value.
void FitCurrentScale(TRChart& chart, const TSweepPlot& plot)
{
    const double I = plot.Current;
    const double lo = I < 0 ? -RoundUpBound(-I) : 0;
    const double hi = I > 1 ? RoundUpBound(I) : 1;
    chart.SetRange(2, 0, lo, 1000, hi);
}

void Draw(TRChart& chart, const TSweepPlot& plot)
{
    const float tau = plot.Tau;
    for (const TCycleRecord& c : plot.Cycles) {
        chart.SetActiveLayer(2);
        DrawCurrentTrace(chart, c, tau, c.I);
        chart.SetActiveLayer(1);
        DrawPotentialTrace(chart, c, tau);
    }
}

QImage Render(const TSweepPlot& plot)
{
    TRChart chart;
    DescribeStripChart(chart);
    FitPotentialScale(chart, plot);
    FitCurrentScale(chart, plot);
    chart.CrossHair1().PosX = plot.WindowMin;
    chart.CrossHair2().PosX = plot.WindowMax;
    chart.Caption().Text = QStringLiteral("%1 cell, %2 pA      %3")
                               .arg(QString::fromLatin1(plot.Cell->Name))
                               .arg(double(plot.Current), 0, 'g', 6)
                               .arg(chart.Caption().Text);
    // The chart's list grows by its block size and its incremental render
    // gathers a region rectangle by rectangle: both cost the square of the
    // cycles (10.8 s at --dt 0.01). One block and one render from scratch
    // draw the same pixels in time linear in the cycles.
    chart.SetAllocSize(int(std::min<size_t>(plot.Cycles.size() * 4 + 1, INT_MAX)));
    Draw(chart, plot);
    return chart.RenderFromScratch();
}

} // namespace

double RoundUpBound(double x)
{
    const double step = std::pow(10.0, std::floor(std::log10(x))) / 2;
    return std::ceil(x / step - 1e-9) * step;
}

std::string WriteSweepPlot(const TSweepPlot& plot)
{
    // The chart is a widget: it needs an application, never a display.
    const auto app = EnsurePictureApplication();
    return WritePng("--plot", plot.File, Render(plot));
}
