/*
 * Paints the strip chart: a background with frame and scales, then runs of items, then vertical
 * markers. Each stage derives the data area from the image size and the margins, which keeps
 * scales, segments and markers aligned. Items pass from data units through clipping and an axis
 * map to the segment routine, while the caller holds the pen between runs. A painter supplied by
 * the caller must have gone through BeginItems first, since the item loop sets no clip itself.
 */
#include "components/ChartPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "components/ChartGeometry.h"
#include "platform/Fonts.h"
#include "platform/ColorResolve.h"

namespace {
constexpr int TickLength = 4;
constexpr int LabelGap = 2;     // between a tick and its label
constexpr int ShadowOffset = 4; // how far the flying data area casts its shadow

// The frame line just outside the data area.
QRect FrameRect(QRect area) { return area.adjusted(-1, -1, 1, 1); }

Qt::PenStyle QtStyle(TPenStyle style)
{
    return style == psDash ? Qt::DashLine : style == psDot ? Qt::DotLine : Qt::SolidLine;
}
} // namespace

// Look and palette are kept as references, so both must outlive the painter.
TChartPainter::TChartPainter(const TChartLook& look, const QPalette& palette) : FLook(look), FPalette(palette) {}

QColor TChartPainter::Resolve(TColor color) const { return ColorToQColor(color, FPalette); }

void TChartPainter::DrawBackground(QImage& image) const
{
    QPainter p(&image);
    const QRect area = ChartDataArea(image.size(), FLook.Margins);
    const QRect frame = FrameRect(area);
    p.fillRect(image.rect(), Resolve(FLook.ShadowBkgColor));
    // The shadow goes down before the data area, which then covers all but a strip 4 pixels wide
    // at the right and the bottom.
    if (FLook.ShadowStyle == ssFlying)
        p.fillRect(frame.translated(ShadowOffset, ShadowOffset), Resolve(FLook.ShadowColor));
    p.fillRect(frame, Resolve(FLook.DataBkgColor));
    p.setPen(Resolve(FLook.FrameColor));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height.
    // For an area from 10 to 19 the frame spans 9 to 20, and the shrunken rectangle puts the lines
    // exactly on 9 and 20.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    for (int layer = 0; layer < ChartLayers; ++layer) {
        DrawScale(p, FLook.ScalesX[layer], area, image.rect());
        DrawScale(p, FLook.ScalesY[layer], area, image.rect());
    }
    if (!FLook.Caption.Text.isEmpty()) {
        p.setFont(MakeFont(FLook.CaptionFont));
        p.setPen(Resolve(FLook.CaptionFont.Color));
        const QSize text = p.fontMetrics().size(Qt::TextSingleLine, FLook.Caption.Text);
        p.drawText(CaptionRect(image.rect(), FLook.Caption, text, image.rect()), Qt::AlignLeft | Qt::AlignTop,
                   FLook.Caption.Text);
    }
}

// Picks a step from the room the labels need, then draws ticks outward from the frame line with
// their labels beyond them. The scale's caption comes last, in the same font and colour.
void TChartPainter::DrawScale(QPainter& p, const TChartScale& scale, QRect area, QRect bounds) const
{
    if (!scale.Visible)
        return;
    const QRect frame = FrameRect(area);
    const bool horizontal = scale.Place == spBottom;
    const TAxisMap map = horizontal ? XAxisMap(scale, area) : YAxisMap(scale, area);
    p.setFont(MakeFont(scale.Font));
    p.setPen(Resolve(scale.Font.Color));
    const QFontMetrics fm = p.fontMetrics();
    const double span = std::abs(scale.RangeHigh - scale.RangeLow);
    // The step isn't known yet, as it depends on this width, so a hundredth of the span stands in
    // for it. A range of 0 to 10 is measured as "0.0" and "10.0".
    const int widest = std::max(fm.horizontalAdvance(TickLabel(scale.RangeLow, span / 100)),
                                fm.horizontalAdvance(TickLabel(scale.RangeHigh, span / 100)));
    // Labels below the chart sit side by side and need their width plus some air; those at the
    // sides are stacked, so the line height counts.
    const double spacing = horizontal ? widest + 3 * fm.averageCharWidth() : 1.6 * fm.height();
    const double length = horizontal ? area.width() : area.height();
    const double step = TickStep(scale.RangeLow, scale.RangeHigh, length, spacing, scale.MinTicks);
    // Holds the last label actually drawn, not the last tick. It starts as a null rectangle, which
    // intersects nothing, so the first label is not blocked.
    QRect lastLabel;
    for (double v : TickValues(scale.RangeLow, scale.RangeHigh, step)) {
        const int at = map.ToPixel(v);
        const QString text = TickLabel(v, step);
        QRect box(QPoint(0, 0), fm.size(Qt::TextSingleLine, text));
        if (horizontal) {
            p.drawLine(at, frame.bottom(), at, frame.bottom() + TickLength);
            box.moveTo(at - box.width() / 2, frame.bottom() + TickLength + LabelGap);
        } else if (scale.Place == spLeft) {
            p.drawLine(frame.left() - TickLength, at, frame.left(), at);
            box.moveTo(frame.left() - TickLength - LabelGap - box.width(), at - box.height() / 2);
        } else {
            p.drawLine(frame.right(), at, frame.right() + TickLength, at);
            box.moveTo(frame.right() + TickLength + LabelGap, at - box.height() / 2);
        }
        // A label that would touch the previous one is left out.
        if (scale.NumericLabels && !box.adjusted(-2, -1, 2, 1).intersects(lastLabel)) {
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
            lastLabel = box;
        }
    }
    if (!scale.Caption.Text.isEmpty()) {
        // The reference box has no thickness, so the anchor picks a side of the axis line: under a
        // bottom scale, before offsets, a top anchor hangs the text below the line and a bottom
        // anchor stands it above.
        const QRect axis = horizontal              ? QRect(area.left(), frame.bottom(), area.width(), 0)
                           : scale.Place == spLeft ? QRect(frame.left(), area.top(), 0, area.height())
                                                   : QRect(frame.right(), area.top(), 0, area.height());
        const QSize text = fm.size(Qt::TextSingleLine, scale.Caption.Text);
        p.drawText(CaptionRect(axis, scale.Caption, text, bounds), Qt::AlignLeft | Qt::AlignTop, scale.Caption.Text);
    }
}

void TChartPainter::DrawItems(QImage& image, const TChartItem* first, const TChartItem* last, TChartPen& pen,
                              std::vector<QRect>* touched) const
{
    QPainter p(&image);
    BeginItems(p, image.size());
    DrawItems(p, image.size(), first, last, pen, touched);
}

void TChartPainter::BeginItems(QPainter& painter, QSize size) const
{
    // Segments are clipped by their centre line, so wide pens and caps still reach past the data
    // area; this clip cuts them off. It stays fixed on an open painter, so a new size or new
    // margins call for a fresh start.
    painter.setClipRect(ChartDataArea(size, FLook.Margins));
}

void TChartPainter::DrawItems(QPainter& p, QSize size, const TChartItem* first, const TChartItem* last, TChartPen& pen,
                              std::vector<QRect>* touched) const
{
    const QRect area = ChartDataArea(size, FLook.Margins);
    for (const TChartItem* item = first; item != last; ++item) {
        const TChartPen from = pen;
        // The pen moves before any item is skipped. Moves, items on an invalid layer and segments
        // wholly outside the range thus still set where the next segment starts.
        pen = {item->X, item->Y};
        if (item->Kind != ciDrawTo || item->Layer < 1 || item->Layer > ChartLayers)
            continue;
        const TChartScale& sx = FLook.ScalesX[item->Layer - 1];
        const TChartScale& sy = FLook.ScalesY[item->Layer - 1];
        double x0 = from.X, y0 = from.Y, x1 = item->X, y1 = item->Y;
        const TAxisMap mx = XAxisMap(sx, area), my = YAxisMap(sy, area);
        // Clipping comes before mapping because ToPixel limits far-off values, which would change
        // the slope of a segment whose end lies far outside.
        if (!mx.Valid() || !my.Valid()
            || !ClipSegment(x0, y0, x1, y1, sx.RangeLow, sy.RangeLow, sx.RangeHigh, sy.RangeHigh))
            continue;
        const int width = item->Width;
        const QPoint a(mx.ToPixel(x0), my.ToPixel(y0)), b(mx.ToPixel(x1), my.ToPixel(y1));
        DrawSegment(p, a, b, Resolve(item->Color), width);
        // A square cap reaches half the width past each end, and aliased
        // rounding of a slanted wide pen up to half the width more.
        if (touched) {
            // The painter's clip is the data area, so the rectangle can be cut to it as well. With
            // width 2, a segment from (10,20) to (30,20) reports 8 to 32 by 18 to 22.
            const QRect r = QRect(a, b).normalized().adjusted(-width, -width, width, width) & area;
            if (!r.isEmpty())
                touched->push_back(r);
        }
    }
}

void DrawSegment(QPainter& painter, QPoint a, QPoint b, const QColor& color, int width)
{
    if (a.y() == b.y()) {
        // A level segment is the rectangle an aliased square-capped pen
        // covers. Filled, it needs neither the stroker nor a change of pen:
        // the current's level and the potential alternate at every tick.
        const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
        // Both corners are inclusive. From x 10 to 20 at y 5, width 3 fills 9 to 21 by 4 to 6;
        // width 2 fills 9 to 20 by 4 to 5, its extra pixel going left and up.
        painter.fillRect(QRect(QPoint(left - width / 2, a.y() - width / 2),
                               QPoint(right + (width - 1) / 2, a.y() + (width - 1) / 2)),
                         color);
        return;
    }
    const QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // A painter kept open between runs still has its last pen, so a run of slanted segments in one
    // colour and width sets it once.
    if (painter.pen() != pen)
        painter.setPen(pen);
    painter.drawLine(a, b);
}

void TChartPainter::DrawCrossHairs(QImage& image, const TCrossHairs& hairs) const
{
    const QRect area = ChartDataArea(image.size(), FLook.Margins);
    QPainter p(&image);
    p.setClipRect(area);
    for (const TCrossHair& h : hairs) {
        if (!h.Visible || h.Layer < 1 || h.Layer > ChartLayers)
            continue;
        const TChartScale& sx = FLook.ScalesX[h.Layer - 1];
        const TAxisMap mx = XAxisMap(sx, area);
        // The range may run backwards, hence min and max. Positions on a bound count as inside,
        // and a NaN position fails both comparisons and is skipped.
        const bool inside =
            std::min(sx.RangeLow, sx.RangeHigh) <= h.PosX && h.PosX <= std::max(sx.RangeLow, sx.RangeHigh);
        if (!mx.Valid() || !inside)
            continue;
        p.setPen(QPen(Resolve(h.Color), h.Width, QtStyle(h.Style), Qt::FlatCap));
        const int x = mx.ToPixel(h.PosX);
        // A flat cap ends at the end coordinate itself, so the line runs one further to cover the
        // bottom row; the clip holds back anything beyond.
        p.drawLine(x, area.top(), x, area.bottom() + 1);
    }
}

QImage TChartPainter::DrawAll(QSize size, const std::vector<TChartItem>& items, const TCrossHairs& hairs) const
{
    QImage image(size, QImage::Format_RGB32);
    // An empty size or a failed allocation gives a null image, returned before a painter is opened
    // on it.
    if (image.isNull())
        return image;
    // A fresh pen stands at (0, 0) in data units, so a list that opens with a draw-to item starts
    // its segment there.
    TChartPen pen;
    DrawBackground(image);
    DrawItems(image, items.data(), items.data() + items.size(), pen);
    DrawCrossHairs(image, hairs);
    return image;
}
