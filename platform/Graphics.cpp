/*
 * Draws shapes, bitmaps and bevels into 32-bit images, partly by writing scan lines directly and
 * partly through an unsmoothed QPainter. The canvas methods resolve their colours through the
 * palette, write to the target image and then report the touched area through Changed, which
 * passes it to OnChanged. A bitmap owns its image together with a canvas pointing at it, so
 * drawing on that canvas alters what Draw and CopyRect later read. Frame3D works through the
 * canvas and its brush, while BevelLine takes a plain painter and reports nothing.
 */
#include "platform/Graphics.h"

#include <QPainter>
#include <QPolygon>
#include <cstring>
#include <ostream>
#include <vector>

#include "platform/ColorResolve.h"

std::ostream& operator<<(std::ostream& o, const TPoint& p) { return o << "(" << p.x << ", " << p.y << ")"; }

std::ostream& operator<<(std::ostream& o, const TRect& r)
{
    return o << "[" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {
// Unites one-pixel squares, because a QRect counts its edge pixels: points (2, 3) and (5, 3) give
// a rectangle 4 wide and 1 high. No points give a null rectangle.
QRect Bounds(std::span<const TPoint> points)
{
    QRect r;
    for (auto p : points)
        r |= QRect(p.x, p.y, 1, 1);
    return r;
}

void InitPainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Source mode replaces the pixel, alpha included, instead of blending with what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
}
} // namespace

TCanvas::TCanvas(QImage* target, QPalette palette) : target_(target), palette_(std::move(palette)) {}

// Without a clip set, this is the whole image. The drawing methods here don't consult it; they are
// bounded by the image alone, so keeping inside it is up to the caller.
TRect TCanvas::ClipRect() const { return hasClip_ ? clip_ : TRect{0, 0, target_->width(), target_->height()}; }

QColor TCanvas::Resolve(TColor color) const { return ColorToQColor(color, palette_); }

// Trims the area to the image first: a shape partly outside reports only the part inside, and one
// wholly outside reports nothing.
void TCanvas::Changed(const QRect& r)
{
    if (OnChanged) {
        QRect shown = r & target_->rect();
        if (!shown.isEmpty())
            OnChanged(shown);
    }
}

void TCanvas::FillRect(const TRect& r)
{
    QRect area = r.ToQRect() & target_->rect();
    if (area.isEmpty())
        return;
    const QRgb rgb = Resolve(Brush.Color).rgb();
    // QRect's bottom() is the last row inside, hence <=, while std::fill takes an exclusive end,
    // hence left plus width.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(target_->scanLine(y));
        std::fill(line + area.left(), line + area.left() + area.width(), rgb);
    }
    Changed(area);
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.empty() || target_->isNull())
        return;
    QPolygon polygon;
    for (auto p : points)
        polygon << QPoint(p.x, p.y);
    const QColor pen = Resolve(Pen.Color);
    {
        QPainter painter(target_);
        InitPainter(painter);
        painter.setPen(QPen(pen, 0));
        painter.setBrush(Resolve(Brush.Color));
        painter.drawPolygon(polygon);
        // QPainter's outline can miss a vertex that GDI draws.
        painter.drawPoints(polygon);
    }
    // The painter's scope has closed by now, so a listener finds the image finished and free for
    // another painter. The area is one pixel wider on each side than the vertices.
    Changed(Bounds(points).adjusted(-1, -1, 1, 1));
}

void TCanvas::Ellipse(const TRect& r)
{
    if (r.Width() < 1 || r.Height() < 1 || target_->isNull())
        return;
    const QPen pen(Resolve(Pen.Color), 0);
    const QBrush brush(Resolve(Brush.Color));
    // Measured: this matches GDI's Ellipse(l, t, r, b) pixel for pixel.
    auto draw = [&](QPaintDevice* device, const QRect& box) {
        QPainter painter(device);
        InitPainter(painter);
        painter.setPen(pen);
        painter.setBrush(brush);
        // The outline adds one pixel to the right and bottom of the box given to QPainter, so the
        // box shrinks by one to stay inside the exclusive edges.
        painter.drawEllipse(box.adjusted(0, 0, -1, -1));
    };
    if (r.Width() <= r.Height()) {
        draw(target_, r.ToQRect());
    } else {
        // Qt rasterises a small ellipse and its transpose differently (a 7 x 2
        // one came out black-centred, a 2 x 7 one all outline): a wide one is
        // the tall one transposed.
        QImage tall(r.Height(), r.Width(), QImage::Format_ARGB32);
        // Pixels the ellipse leaves untouched keep alpha 0, which the copy below uses to skip
        // them.
        tall.fill(Qt::transparent);
        draw(&tall, QRect(0, 0, r.Height(), r.Width()));
        const QRect area = r.ToQRect() & target_->rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                // Row and column swap here: with r at (10, 20), target pixel (13, 21) reads column
                // 1, row 3 of the tall image.
                const QRgb p = tall.pixel(y - r.Top, x - r.Left);
                if (qAlpha(p) != 0)
                    target_->setPixel(x, y, p | 0xFF000000u);
            }
    }
    Changed(r.ToQRect());
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap)
{
    const QImage& src = bitmap.Image();
    const QRect area = QRect(x, y, src.width(), src.height()) & target_->rect();
    if (area.isEmpty())
        return;
    const bool keyed = bitmap.Transparent();
    // Alpha is masked off here and in the comparison below, so only red, green and blue decide a
    // match.
    const QRgb key = keyed ? bitmap.TransparentRgb() & 0xFFFFFF : 0;
    for (int ty = area.top(); ty <= area.bottom(); ++ty) {
        // Skips the source columns cut off at the left: a bitmap drawn at x = -3 starts at its
        // fourth pixel.
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(ty - y)) + (area.left() - x);
        auto* to = reinterpret_cast<QRgb*>(target_->scanLine(ty)) + area.left();
        if (!keyed) {
            std::memcpy(to, from, area.width() * sizeof(QRgb));
            continue;
        }
        for (int i = 0; i < area.width(); ++i)
            if ((from[i] & 0xFFFFFF) != key)
                to[i] = from[i];
    }
    Changed(area);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    if (dest.IsEmpty() || sourceRect.IsEmpty())
        return;
    const QImage& src = source.Image();
    if (dest.Width() != sourceRect.Width() || dest.Height() != sourceRect.Height()) {
        if (target_->isNull() || src.isNull())
            return;
        QPainter painter(target_);
        InitPainter(painter);
        painter.drawImage(dest.ToQRect(), src, sourceRect.ToQRect());
        Changed(dest.ToQRect());
        return;
    }
    // Same size: copy the part that lies inside both images; the rest of the
    // destination keeps its pixels.
    const int dx = dest.Left - sourceRect.Left, dy = dest.Top - sourceRect.Top;
    // The source bounds are shifted into destination coordinates so that all three can be
    // intersected. Copying from (5, 5) to (20, 8) gives dx 15 and dy 3, which the call below
    // subtracts again to find the source area.
    const QRect area = dest.ToQRect() & target_->rect() & src.rect().translated(dx, dy);
    if (area.isEmpty())
        return;
    // Within one image the rows may overlap, and a row could be overwritten before it is read, so
    // a full copy serves as the source. A null copy means the two images differ.
    const QImage copy = (&src == target_) ? src.copy() : QImage();
    CopyPixels(copy.isNull() ? src : copy, area.translated(-dx, -dy), *target_, {dx, dy});
    Changed(area);
}

void CopyPixels(const QImage& from, QRect r, QImage& to, QPoint shift)
{
    // r is in source coordinates, so the destination's bounds are moved back by the shift: with a
    // shift of 10 and a destination 50 wide, the last column copied is 39.
    r &= from.rect() & to.rect().translated(-shift);
    if (r.isEmpty())
        return;
    const qsizetype fromLine = from.bytesPerLine(), toLine = to.bytesPerLine();
    const uchar* src = from.constBits() + r.top() * fromLine + r.left() * 4;
    uchar* dst = to.bits() + (r.top() + shift.y()) * toLine + (r.left() + shift.x()) * 4;
    for (int y = 0; y < r.height(); ++y, src += fromLine, dst += toLine)
        std::memcpy(dst, src, std::size_t(r.width()) * 4);
}

bool CopiesAsPainted(const QImage& from, const QImage& to)
{
    // At another pixel ratio a painter would scale the image, which a plain byte copy can't do.
    return from.format() == QImage::Format_RGB32
           && (to.format() == QImage::Format_RGB32 || to.format() == QImage::Format_ARGB32_Premultiplied)
           && from.devicePixelRatio() == 1 && to.devicePixelRatio() == 1;
}

namespace {
void Line(TCanvas& canvas, TColor color, int x0, int y0, int x1, int y1)
{
    // Axis-aligned lines only: fill the span between the two ends, both included.
    canvas.Brush.Color = color;
    canvas.FillRect({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1});
}
} // namespace

void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    const TColor brush = canvas.Brush.Color;
    for (int i = 0; i < width && !rect.IsEmpty(); ++i) {
        const int l = rect.Left, t = rect.Top, r = rect.Right - 1, b = rect.Bottom - 1;
        // The top line stops before the right column, and the bottom line comes last to overwrite
        // the left line's lowest pixel. For {0, 0, 4, 3} the top colour keeps x 0 to 2 of row 0
        // and (0, 1); the rest of the frame is bottom colour.
        Line(canvas, topColor, l, b, l, t + 1);
        Line(canvas, topColor, l, t, r - 1, t);
        Line(canvas, bottomColor, r, t, r, b - 1);
        Line(canvas, bottomColor, r, b, l, b);
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
    // Line leaves its own colour in the brush, so the caller's is put back.
    canvas.Brush.Color = brush;
}

// The canvas keeps the address of image_, so SetSize must assign to that member and never replace
// it by another object.
TBitmap::TBitmap(const QPalette& palette) : canvas_(&image_, palette) {}

TBitmap::TBitmap(int width, int height, const QPalette& palette) : TBitmap(palette) { SetSize(width, height); }

void TBitmap::SetSize(int width, int height)
{
    // An unchanged size keeps the pixels; another size discards them, and a zero or negative one
    // leaves a null image.
    if (width == Width() && height == Height())
        return;
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    QImage sized(width, height, QImage::Format_RGB32);
    sized.fill(Qt::white);
    image_ = std::move(sized);
}

TColor TBitmap::TransparentColor() const
{
    // In tmAuto the key is read afresh at each call, so drawing over the bottom-left pixel changes
    // it. A null image has no such pixel and falls back to the stored colour.
    if (mode_ == tmFixed || image_.isNull())
        return transparentColor_;
    const QRgb p = image_.pixel(0, image_.height() - 1);
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

void TBitmap::SetTransparentColor(TColor color)
{
    transparentColor_ = color;
    mode_ = tmFixed;
}

QRgb TBitmap::TransparentRgb() const { return canvas_.Resolve(TransparentColor()).rgb(); }

// The second colour is drawn last and so takes the top-right and bottom-left corners. The painter
// is left with that pen.
QRect BevelLine(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    return r.adjusted(1, 1, -1, -1);
}
