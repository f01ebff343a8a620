#include "components/ChartRenderer.h"

#include <algorithm>
#include <stdexcept>

#include "components/ChartGeometry.h"
#include "platform/Graphics.h"

// ---------------------------------------------------------------------------
// TSoleImage

void TSoleImage::Reset(QSize size, QImage::Format format)
{
    FPainter.reset();
    FImage = QImage(size, format);
}

QImage TSoleImage::View() const
{
    if (FImage.isNull())
        return {};
    return QImage(FImage.constBits(), FImage.width(), FImage.height(), FImage.bytesPerLine(), FImage.format());
}

void TSoleImage::CheckUnshared() const
{
    if (!FImage.isNull() && !FImage.isDetached())
        throw std::logic_error("a chart layer's pixels were shared");
}

QPainter& TSoleImage::Painter()
{
    CheckUnshared();
    if (!FPainter)
        FPainter.emplace(&FImage);
    return *FPainter;
}

void TSoleImage::CopyFrom(const QImage& from, QRect r)
{
    CheckUnshared();
    CopyPixels(from, r, FImage);
}

uchar* TSoleImage::Row(int y)
{
    CheckUnshared();
    return FImage.bits() + y * FImage.bytesPerLine();
}

// ---------------------------------------------------------------------------
// TTouchedArea

void TTouchedArea::Add(QRect r)
{
    FBounds |= r;
    if (FBoxes.size() >= MaxBoxes)
        return;
    // The rectangles of consecutive segments overlap, so most grow one of the
    // last few boxes by little more than their own area: a 70 pA sweep leaves
    // about 60 boxes, not 2,000 rectangles, and the wrap repaints about 290
    // rectangles, not 900, for 14% more bytes to the X server.
    constexpr std::size_t Recent = 4;
    constexpr qint64 Slack = 32; // pixels a merge may add that no segment drew
    const auto area = [](QRect b) { return qint64(b.width()) * b.height(); };
    for (std::size_t i = FBoxes.size() - std::min(FBoxes.size(), Recent); i < FBoxes.size(); ++i)
        if (const QRect both = FBoxes[i] | r; area(both) <= area(FBoxes[i]) + area(r) + Slack) {
            FBoxes[i] = both;
            return;
        }
    FBoxes.push_back(r);
}

void TTouchedArea::Clear()
{
    FBoxes.clear();
    FBounds = {};
}

std::vector<QRect> TTouchedArea::Boxes() const
{
    std::vector<QRect> boxes = FBoxes;
    if (boxes.size() >= MaxBoxes)
        boxes.push_back(FBounds);
    return boxes;
}

QRegion TTouchedArea::Region() const
{
    // Merged in pairs: adding many small rectangles to one region one by one
    // costs the square of their number (40 million instructions for 2,000).
    std::vector<QRegion> level;
    for (const QRect& r : Boxes())
        level.emplace_back(r);
    while (level.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < level.size(); i += 2)
            level[kept++] = i + 1 < level.size() ? level[i] | level[i + 1] : std::move(level[i]);
        level.resize(kept);
    }
    return level.empty() ? QRegion() : std::move(level.front());
}

// ---------------------------------------------------------------------------
// TChartRenderer

namespace {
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
// of marks is either left alone or taken whole.
void OverlayMarks(const QImage& marks, const std::vector<int>& columns, TSoleImage& to, QRect r)
{
    r &= marks.rect();
    if (r.isEmpty())
        return;
    const auto first = std::lower_bound(columns.begin(), columns.end(), r.left());
    if (first == columns.end() || *first > r.right())
        return;
    const qsizetype fromLine = marks.bytesPerLine() / 4, toLine = to.BytesPerLine() / 4;
    const QRgb* src = reinterpret_cast<const QRgb*>(marks.constBits()) + r.top() * fromLine;
    QRgb* dst = reinterpret_cast<QRgb*>(to.Row(r.top()));
    for (auto x = first; x != columns.end() && *x <= r.right(); ++x)
        for (int y = 0; y < r.height(); ++y)
            if (const QRgb m = src[y * fromLine + *x]; qAlpha(m) != 0)
                dst[y * toLine + *x] = m;
}
} // namespace

QRegion TChartRenderer::Render(const TState& state)
{
    if (!Rebuild(state))
        return {};
    QRegion changed = PutBackTheBackground();
    DrawNewItems(state, changed);
    return UpdateShown(state, changed);
}

// Draws the background anew when the size, the look or the palette changed;
// false when there is nothing to draw on.
bool TChartRenderer::Rebuild(const TState& state)
{
    if (FValid && FTrace.Size() == state.Size && FLook == state.Look && FPaletteKey == state.Palette.cacheKey())
        return true;
    FTrace.ClosePainter(); // its clip is the old data area
    if (FTrace.Size() != state.Size) {
        FBackground = QImage(state.Size, QImage::Format_RGB32);
        FTrace.Reset(state.Size, QImage::Format_RGB32);
        FMarks = QImage(state.Size, QImage::Format_ARGB32_Premultiplied);
    }
    if (FTrace.IsNull() || FBackground.isNull() || FMarks.isNull()) {
        FValid = false;
        return false;
    }
    TChartPainter(state.Look, state.Palette).DrawBackground(FBackground);
    FTrace.CopyFrom(FBackground, FBackground.rect());
    FLook = state.Look;
    FPaletteKey = state.Palette.cacheKey();
    FDrawn = 0;
    FPen = {};
    FCleared = false;
    FTouched.Clear();
    FValid = true;
    FShownValid = false;
    return true;
}

// After a Clear, only the items' own pixels go back to the background.
QRegion TChartRenderer::PutBackTheBackground()
{
    if (!FCleared)
        return {};
    for (const QRect& r : FTouched.Boxes())
        FTrace.CopyFrom(FBackground, r);
    QRegion changed = FTouched.Region();
    FTouched.Clear();
    FDrawn = 0;
    FPen = {};
    FCleared = false;
    return changed;
}

void TChartRenderer::DrawNewItems(const TState& state, QRegion& changed)
{
    if (FDrawn >= state.Items.size())
        return;
    const TChartPainter painter(state.Look, state.Palette);
    const bool begun = FTrace.PainterOpen();
    QPainter& p = FTrace.Painter();
    if (!begun)
        painter.BeginItems(p, state.Size);
    FFresh.clear();
    painter.DrawItems(p, state.Size, state.Items.data() + FDrawn, state.Items.data() + state.Items.size(), FPen,
                      &FFresh);
    FDrawn = state.Items.size();
    for (const QRect& r : FFresh) {
        changed += r;
        FTouched.Add(r);
    }
}

// Copies what changed from the trace to the shown image, with the markers
// over it: where the markers moved, the columns they left and took.
QRegion TChartRenderer::UpdateShown(const TState& state, QRegion changed)
{
    if (FShown.Size() != FTrace.Size() || FShown.Format() != FTrace.Format()) {
        FShown.Reset(FTrace.Size(), FTrace.Format());
        FShownValid = false;
    }
    const QRect area = ChartDataArea(state.Size, state.Look.Margins);
    if (!FShownValid || !(FShownHairs == state.Hairs)) {
        std::vector<int> columns = std::move(FMarkColumns);
        FMarks.fill(Qt::transparent);
        TChartPainter(state.Look, state.Palette).DrawCrossHairs(FMarks, state.Hairs);
        FShownHairs = state.Hairs;
        FMarkColumns = MarkedColumns(FMarks, area);
        columns.insert(columns.end(), FMarkColumns.begin(), FMarkColumns.end());
        if (!FShownValid) {
            const QImage trace = FTrace.View();
            FShown.CopyFrom(trace, trace.rect());
            OverlayMarks(FMarks, FMarkColumns, FShown, trace.rect());
            FShownValid = true;
            return trace.rect();
        }
        for (int x : columns)
            changed += QRect(x, area.top(), 1, area.height());
    }
    const QImage trace = FTrace.View();
    for (const QRect& r : changed) {
        FShown.CopyFrom(trace, r);
        OverlayMarks(FMarks, FMarkColumns, FShown, r);
    }
    return changed;
}
