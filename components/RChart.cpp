#include "components/RChart.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "components/ChartPainter.h"
#include "components/RChartAccessible.h"

// The background with every item drawn so far, and what it was drawn for.
struct TRChart::TCache {
    QImage Trace;
    TChartLook Look;
    qint64 PaletteKey = 0;
    std::size_t Drawn = 0;  // items already on Trace
    TChartPen Pen;          // pen after the last drawn item
    bool Valid = false;
    TCrossHairs ShownHairs; // markers on the image as it stands
    bool ImageValid = false;
};

namespace {
// Same-format images of one size.
void CopyPixels(const QImage& from, QImage& to, QRect r)
{
    r &= from.rect();
    const std::size_t bytes = std::size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(to.scanLine(y) + r.left() * 4, from.constScanLine(y) + r.left() * 4, bytes);
}

// Layers and markers count from 1.
std::size_t Index(int number, const char* what)
{
    if (number < 1 || number > ChartLayers)
        throw std::out_of_range(std::string(what) + " must be 1 to 4");
    return std::size_t(number - 1);
}
} // namespace

TRChart::TRChart(QWidget* parent) : QWidget(parent), FCache(std::make_unique<TCache>())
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

void TRChart::SetLineWidth(int width) { FLineWidth = std::max(1, width); }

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
    FItems.clear();  // keeps the capacity: a new sweep allocates nothing
    FCache->Valid = false;
    if (FAutoRedraw)
        ShowGraf();
}

void TRChart::ShowGraf()
{
    // Only what changed goes to the screen, at once: a whole-chart flush
    // every 10 ms tick cost several percent of a core under X, and a queued
    // update one more pass of the event loop per tick.
    const QRect changed = Render();
    if (!changed.isEmpty())
        repaint(changed);
}

QRect TRChart::Render()
{
    TCache& c = *FCache;
    const QPalette& pal = palette();
    const TChartPainter painter(FLook, pal);
    if (!c.Valid || c.Trace.size() != size() || !(c.Look == FLook) || c.PaletteKey != pal.cacheKey()) {
        if (c.Trace.size() != size())
            c.Trace = QImage(size(), QImage::Format_RGB32);
        if (c.Trace.isNull())
            return {};
        painter.DrawBackground(c.Trace);
        c.Look = FLook;
        c.PaletteKey = pal.cacheKey();
        c.Drawn = 0;
        c.Pen = {};
        c.Valid = true;
        c.ImageValid = false;
    }
    QRect items;
    if (c.Drawn < FItems.size()) {
        items = painter.DrawItems(c.Trace, FItems.data() + c.Drawn, FItems.data() + FItems.size(), c.Pen);
        c.Drawn = FItems.size();
    }
    if (FImage.size() != c.Trace.size() || FImage.format() != c.Trace.format()) {
        FImage = QImage(c.Trace.size(), c.Trace.format());
        c.ImageValid = false;
    }
    // Markers are drawn opaque over the trace, so drawing them again over the
    // whole image after copying only the new trace pixels gives the same
    // pixels as copying everything.
    if (c.ImageValid && c.ShownHairs == FCrossHairs) {
        if (items.isEmpty())
            return {};
        CopyPixels(c.Trace, FImage, items);
        painter.DrawCrossHairs(FImage, FCrossHairs);
        return items;
    }
    // Copy into the image's own buffer: assigning would share it and make
    // the next marker drawing allocate a fresh one.
    std::memcpy(FImage.bits(), c.Trace.constBits(), std::size_t(c.Trace.sizeInBytes()));
    painter.DrawCrossHairs(FImage, FCrossHairs);
    c.ShownHairs = FCrossHairs;
    c.ImageValid = true;
    return FImage.rect();
}

QImage TRChart::RenderFromScratch() const
{
    const QPalette& pal = palette();
    return TChartPainter(FLook, pal).DrawAll(size(), FItems, FCrossHairs);
}

void TRChart::paintEvent(QPaintEvent* event)
{
    // What this paint renders but does not cover must reach the screen too:
    // the next ShowGraf sends only what changes after it.
    const QRegion rest = QRegion(Render()) - event->region();
    if (!rest.isEmpty())
        update(rest);
    QPainter p(this);
    p.drawImage(event->rect(), FImage, event->rect());
}
