#include "components/RChart.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "components/ChartGeometry.h"
#include "components/ChartPainter.h"
#include "components/RChartAccessible.h"
#include "platform/Graphics.h"

// The chart in three layers: the background (frame, scales, captions), the
// trace (background and every item drawn so far) and the markers on their
// own transparent layer. The shown image is the trace with the markers over
// it, brought up to date only where something changed.
struct TRChart::TCache {
    QImage Background;
    QImage Trace;
    std::optional<QPainter> TracePainter; // open on Trace until it is rebuilt
    TChartLook Look;
    qint64 PaletteKey = 0;
    bool Valid = false;
    std::size_t Drawn = 0; // items already on Trace
    TChartPen Pen;         // pen after the last drawn item
    bool Cleared = false;  // the items on Trace were cleared since
    // Boxes that hold every pixel the items on Trace cover (AddTouched);
    // past MaxTouched boxes only their bounding box is kept.
    std::vector<QRect> Touched;
    QRect TouchedBox;
    QImage Marks;                 // the markers alone, on transparent
    std::vector<int> MarkColumns; // columns of Marks with a marker pixel, ascending
    TCrossHairs ShownHairs;       // markers on Marks
    bool ImageValid = false;
    std::vector<QRect> Fresh; // this render's new segments
};

namespace {
constexpr std::size_t MaxTouched = 8192;

// The columns of r that hold a pixel that is not transparent.
std::vector<int> MarkedColumns(const QImage& marks, QRect r)
{
    r &= marks.rect();
    std::vector<int> columns;
    if (r.isEmpty())
        return columns;
    std::vector<unsigned char> any(std::size_t(r.width()), 0);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(marks.constScanLine(y)) + r.left();
        for (int i = 0; i < r.width(); ++i)
            any[std::size_t(i)] |= qAlpha(line[i]) != 0;
    }
    for (int i = 0; i < r.width(); ++i)
        if (any[std::size_t(i)])
            columns.push_back(r.left() + i);
    return columns;
}

// Puts the marker pixels of r on the image: markers are opaque, so a pixel
// of Marks is either left alone or taken whole.
void OverlayMarks(const QImage& marks, const std::vector<int>& columns, QImage& to, QRect r)
{
    r &= marks.rect();
    if (r.isEmpty())
        return;
    const auto first = std::lower_bound(columns.begin(), columns.end(), r.left());
    if (first == columns.end() || *first > r.right())
        return;
    const qsizetype fromLine = marks.bytesPerLine() / 4, toLine = to.bytesPerLine() / 4;
    const QRgb* src = reinterpret_cast<const QRgb*>(marks.constBits()) + r.top() * fromLine;
    QRgb* dst = reinterpret_cast<QRgb*>(to.bits()) + r.top() * toLine;
    for (auto x = first; x != columns.end() && *x <= r.right(); ++x)
        for (int y = 0; y < r.height(); ++y)
            if (const QRgb m = src[y * fromLine + *x]; qAlpha(m) != 0)
                dst[y * toLine + *x] = m;
}

// Keeps what the items cover as a few boxes. The rectangles of consecutive
// segments overlap, so most grow one of the last few boxes by little more
// than their own area: a 70 pA sweep leaves about 60 boxes, not 2,000
// rectangles, and the wrap repaints about 290 rectangles, not 900, for 14%
// more bytes to the X server.
void AddTouched(std::vector<QRect>& boxes, QRect r)
{
    constexpr std::size_t Recent = 4;
    constexpr qint64 Slack = 32; // pixels a merge may add that no segment drew
    const auto area = [](QRect b) { return qint64(b.width()) * b.height(); };
    for (std::size_t i = boxes.size() - std::min(boxes.size(), Recent); i < boxes.size(); ++i)
        if (const QRect both = boxes[i] | r; area(both) <= area(boxes[i]) + area(r) + Slack) {
            boxes[i] = both;
            return;
        }
    boxes.push_back(r);
}

// The union of many small rectangles, merged in pairs: adding them to one
// region one by one costs the square of their number (40 million
// instructions for 2,000 of them).
QRegion UnionOf(const std::vector<QRect>& rects)
{
    std::vector<QRegion> level(rects.begin(), rects.end());
    while (level.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < level.size(); i += 2)
            level[kept++] = i + 1 < level.size() ? level[i] | level[i + 1] : std::move(level[i]);
        level.resize(kept);
    }
    return level.empty() ? QRegion() : std::move(level.front());
}

// Layers and markers count from 1.
std::size_t Index(int number, const char* what)
{
    if (number < 1 || number > ChartLayers)
        throw std::out_of_range(std::string(what) + " must be 1 to 4");
    return std::size_t(number - 1);
}
} // namespace

TRChart::TRChart(QWidget* parent) : TControlBase(parent), FCache(std::make_unique<TCache>())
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
    FItems.clear(); // keeps the capacity: a new sweep allocates nothing
    FCache->Cleared = true;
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
    const QScopedValueRollback<bool> rendered(FRendered, true);
    repaint(changed);
}

QRegion TRChart::Render()
{
    TCache& c = *FCache;
    const QPalette& pal = palette();
    const TChartPainter painter(FLook, pal);
    const QRect area = ChartDataArea(size(), FLook.Margins);
    if (!c.Valid || c.Trace.size() != size() || !(c.Look == FLook) || c.PaletteKey != pal.cacheKey()) {
        c.TracePainter.reset(); // its clip is the old data area
        if (c.Trace.size() != size()) {
            c.Background = QImage(size(), QImage::Format_RGB32);
            c.Trace = QImage(size(), QImage::Format_RGB32);
            c.Marks = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        }
        if (c.Trace.isNull() || c.Background.isNull() || c.Marks.isNull())
            return {};
        painter.DrawBackground(c.Background);
        // Its own buffer: a shared one would be copied at the first drawing.
        std::memcpy(c.Trace.bits(), c.Background.constBits(), std::size_t(c.Background.sizeInBytes()));
        c.Look = FLook;
        c.PaletteKey = pal.cacheKey();
        c.Drawn = 0;
        c.Pen = {};
        c.Cleared = false;
        c.Touched.clear();
        c.TouchedBox = {};
        c.Valid = true;
        c.ImageValid = false;
    }
    QRegion changed;
    if (c.Cleared) {
        // Only the items' own pixels go back to the background.
        for (const QRect& r : c.Touched)
            CopyPixels(c.Background, r, c.Trace);
        changed = UnionOf(c.Touched);
        if (c.Touched.size() >= MaxTouched) {
            CopyPixels(c.Background, c.TouchedBox, c.Trace);
            changed += c.TouchedBox;
        }
        c.Touched.clear();
        c.TouchedBox = {};
        c.Drawn = 0;
        c.Pen = {};
        c.Cleared = false;
    }
    c.Fresh.clear();
    if (c.Drawn < FItems.size()) {
        if (!c.TracePainter) {
            c.TracePainter.emplace(&c.Trace);
            painter.BeginItems(*c.TracePainter, c.Trace);
        }
        painter.DrawItems(*c.TracePainter, c.Trace.size(), FItems.data() + c.Drawn, FItems.data() + FItems.size(),
                          c.Pen, &c.Fresh);
        c.Drawn = FItems.size();
        for (const QRect& r : c.Fresh) {
            changed += r;
            c.TouchedBox |= r;
            if (c.Touched.size() < MaxTouched)
                AddTouched(c.Touched, r);
        }
    }
    if (FImage.size() != c.Trace.size() || FImage.format() != c.Trace.format()) {
        FImage = QImage(c.Trace.size(), c.Trace.format());
        c.ImageValid = false;
    }
    if (!c.ImageValid || !(c.ShownHairs == FCrossHairs)) {
        // The columns the markers leave and the columns they take.
        std::vector<int> columns = std::move(c.MarkColumns);
        c.Marks.fill(Qt::transparent);
        painter.DrawCrossHairs(c.Marks, FCrossHairs);
        c.ShownHairs = FCrossHairs;
        c.MarkColumns = MarkedColumns(c.Marks, area);
        columns.insert(columns.end(), c.MarkColumns.begin(), c.MarkColumns.end());
        if (!c.ImageValid) {
            std::memcpy(FImage.bits(), c.Trace.constBits(), std::size_t(c.Trace.sizeInBytes()));
            OverlayMarks(c.Marks, c.MarkColumns, FImage, FImage.rect());
            c.ImageValid = true;
            return FImage.rect();
        }
        for (int x : columns)
            changed += QRect(x, area.top(), 1, area.height());
    }
    for (const QRect& r : changed) {
        CopyPixels(c.Trace, r, FImage);
        OverlayMarks(c.Marks, c.MarkColumns, FImage, r);
    }
    return changed;
}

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
    if (!FRendered) {
        const QRegion rest = Render() - event->region();
        if (!rest.isEmpty())
            update(rest);
    }
    if (CopyToSurface(FImage, event->region()))
        return;
    QPainter p(this);
    for (const QRect& r : event->region())
        p.drawImage(r, FImage, r);
}
