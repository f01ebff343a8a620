#pragma once
// A small canvas and bitmap over QImage that follow the Windows GDI pixel
// rules the controls rely on: one-pixel pens, polygons outlined through every
// vertex, ellipses with exclusive right and bottom edges, and bitmap draws that
// skip a key colour. All images are QImage::Format_RGB32.
#include <QImage>
#include <QPalette>
#include <QRect>
#include <functional>
#include <iosfwd>
#include <span>

#include "base/Colors.h"

class QPainter;

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    static TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// For messages and test failures: "(x, y)" and "[Left, Top, Right, Bottom)".
std::ostream& operator<<(std::ostream& o, const TPoint& p);
std::ostream& operator<<(std::ostream& o, const TRect& r);

// Left and top inclusive, right and bottom exclusive.
inline bool PtInRect(const TRect& r, TPoint p)
{
    return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom;
}
inline void OffsetRect(TRect& r, int dx, int dy)
{
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

// Copies the pixels of from inside r to to, moved by shift, row by row;
// only what lies inside both images. Both are 32-bit images.
void CopyPixels(const QImage& from, QRect r, QImage& to, QPoint shift = {});
// Whether CopyPixels gives to the pixels a painter would draw there: opaque
// RGB32 pixels into a 32-bit image that reads them alike (RGB32 or
// premultiplied ARGB32), both at one device pixel per pixel.
bool CopiesAsPainted(const QImage& from, const QImage& to);

class TBitmap;

// Draws on a QImage it does not own. System colours resolve through the
// canvas's palette at each call.
class TCanvas {
public:
    explicit TCanvas(QImage* target, QPalette palette = QPalette());
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    struct {
        TColor Color = clWhite;
    } Brush;
    struct {
        TColor Color = clBlack;
    } Pen; // always one pixel wide

    // The area drawing is meant for: a bitmap's whole area, or the area a
    // control repaints.
    TRect ClipRect() const;
    void SetClipRect(const TRect& r)
    {
        clip_ = r;
        hasClip_ = true;
    }
    void ResetClipRect() { hasClip_ = false; }

    void FillRect(const TRect& r);
    // Closed polygon filled with the brush and outlined with the pen; every
    // vertex gets the pen colour, as in GDI.
    void Polygon(std::span<const TPoint> points);
    // The ellipse inscribed in r, outlined with the pen and filled with the brush.
    void Ellipse(const TRect& r);
    // A copy of the bitmap with its top-left at (x, y); when the bitmap is
    // transparent its key-colour pixels are skipped.
    void Draw(int x, int y, const TBitmap& bitmap);
    // Pixel for pixel when both rectangles have one size, stretched otherwise.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

    QColor Resolve(TColor color) const;
    const QPalette& Palette() const { return palette_; }
    void SetPalette(const QPalette& palette) { palette_ = palette; }
    const QImage& Image() const { return *target_; }
    QImage& Image() { return *target_; }

    // Told of every area drawn on, so that a widget can show it.
    std::function<void(const QRect&)> OnChanged;

private:
    void Changed(const QRect& r);

    QImage* target_;
    QPalette palette_;
    TRect clip_;
    bool hasClip_ = false;
};

// The toolkit's three-dimensional frame: left and top lines in topColor,
// right and bottom lines in bottomColor (which wins at the top-right and
// bottom-left corners), width times, shrinking rect by one pixel each time.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// A one-pixel bevel line on a plain painter, top and left edges in one
// colour, bottom and right in the other; returns the rectangle inside it.
QRect BevelLine(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight);

enum TTransparentMode { tmAuto, tmFixed };

class TBitmap {
public:
    explicit TBitmap(const QPalette& palette = QPalette());
    TBitmap(int width, int height, const QPalette& palette = QPalette());
    virtual ~TBitmap() = default;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // New pixels are white, as a fresh GDI bitmap is.
    void SetSize(int width, int height);
    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }
    const QImage& Image() const { return image_; }

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }
    // tmAuto takes the bottom-left pixel as the key.
    TColor TransparentColor() const;
    // Also switches the mode to tmFixed.
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return mode_; }
    void SetTransparentMode(TTransparentMode mode) { mode_ = mode; }
    // The key as an RGB value, system colours resolved.
    QRgb TransparentRgb() const;

private:
    QImage image_;
    TCanvas canvas_;
    bool transparent_ = false;
    TColor transparentColor_ = clWhite;
    TTransparentMode mode_ = tmAuto;
};
