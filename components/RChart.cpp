#include "components/RChart.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <stdexcept>

#include "components/ChartPainter.h"
#include "components/RChartAccessible.h"

namespace {
// Layers and markers count from 1.
std::size_t Index(int number, const char* what)
{
    if (number < 1 || number > ChartLayers)
        throw std::out_of_range(std::string(what) + " must be 1 to 4");
    return std::size_t(number - 1);
}
} // namespace

TRChart::TRChart(QWidget* parent) : TControlBase(parent)
{
    FLook.ScalesX[0].Visible = true;
    FLook.ScalesY[0].Visible = true;
    for (TChartScale& s : FLook.ScalesX)
        s.Place = spBottom;
    setAttribute(Qt::WA_OpaquePaintEvent);
    FItems.reserve(FAllocSize);
    InstallRChartAccessible();
}

TRChart::~TRChart() = default;

TChartScale& TRChart::ScaleX(int layer) { return FLook.ScalesX[Index(layer, "layer")]; }
TChartScale& TRChart::ScaleY(int layer) { return FLook.ScalesY[Index(layer, "layer")]; }
const TChartScale& TRChart::ScaleX(int layer) const { return FLook.ScalesX[Index(layer, "layer")]; }
const TChartScale& TRChart::ScaleY(int layer) const { return FLook.ScalesY[Index(layer, "layer")]; }

void TRChart::SetRange(int layer, double xlo, double ylo, double xhi, double yhi)
{
    TChartScale& x = ScaleX(layer);
    TChartScale& y = ScaleY(layer);
    x.RangeLow = xlo;
    x.RangeHigh = xhi;
    y.RangeLow = ylo;
    y.RangeHigh = yhi;
}

TCrossHair& TRChart::CrossHair(int n) { return FCrossHairs[Index(n, "cross-hair number")]; }

void TRChart::SetAllocSize(int size) { FAllocSize = std::max(1, size); }

void TRChart::SetActiveLayer(int layer)
{
    Index(layer, "layer");
    FActiveLayer = layer;
}

// A wider pen than the largest chart could show changes no pixel, and keeps
// a segment's box, its ends widened by the width, far inside int.
void TRChart::SetLineWidth(int width) { FLineWidth = std::clamp(width, 1, MaxLineWidth); }

void TRChart::Append(TChartItemKind kind, double x, double y)
{
    if (FItems.size() == FItems.capacity())
        FItems.reserve(FItems.capacity() + FAllocSize);
    FItems.push_back({kind, x, y, FDataColor, FLineWidth, FActiveLayer});
    if (FAutoRedraw)
        ShowGraf();
}

void TRChart::MoveTo(double x, double y) { Append(ciMoveTo, x, y); }
void TRChart::DrawTo(double x, double y) { Append(ciDrawTo, x, y); }

void TRChart::ClearGraf()
{
    FItems.clear(); // keeps the capacity: a new sweep allocates nothing
    FRenderer.Clear();
    if (FAutoRedraw)
        ShowGraf();
}

void TRChart::ShowGraf()
{
    // Only what changed goes to the screen, at once: a whole-chart flush
    // every 10 ms tick cost several percent of a core under X, and a queued
    // update one more pass of the event loop per tick. A region of the small
    // rectangles each segment touched, not their bounding box: the red and
    // the blue segment of a tick lie far apart.
    const QRegion changed = Render();
    if (changed.isEmpty())
        return;
    const QScopedValueRollback<bool> rendered(FInShowGrafRepaint, true);
    repaint(changed);
}

QRegion TRChart::Render() { return FRenderer.Render({size(), FLook, palette(), FItems, FCrossHairs}); }

QImage TRChart::RenderFromScratch() const
{
    const QPalette& pal = palette();
    return TChartPainter(FLook, pal).DrawAll(size(), FItems, FCrossHairs);
}

void TRChart::paintEvent(QPaintEvent* event)
{
    // What this paint renders but does not cover must reach the screen too:
    // the next ShowGraf sends only what changes after it. ShowGraf's own
    // repaint has just rendered.
    if (!FInShowGrafRepaint) {
        const QRegion rest = Render() - event->region();
        if (!rest.isEmpty())
            update(rest);
    }
    const QImage image = FRenderer.View();
    if (CopyToSurface(image, event->region()))
        return;
    QPainter p(this);
    for (const QRect& r : event->region())
        p.drawImage(r, image, r);
}
