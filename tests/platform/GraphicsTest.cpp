/*
 * Paints into small in-memory bitmaps and image buffers and compares single pixels with the
 * colours expected there. Canvas tests fill a bitmap with one colour, draw in others and then
 * probe edges, corners and untouched pixels, so a shape that is one pixel off shows up. Symbolic
 * colours on both sides of a comparison resolve through the same test palette, except where a test
 * supplies its own. The CopyPixels tests work on QImage directly and compute each expected pixel
 * from the source rectangle and the shift.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ColorResolve.h"
#include "platform/Graphics.h"
#include "tests/common/Rows.h"
#include "tests/common/TestPalette.h"

namespace {
// The mask drops the alpha byte, so an opaque 0xFFFF0000 compares equal to a plain 0xFF0000.
QRgb Px(const TBitmap& b, int x, int y) { return b.Image().pixel(x, y) & 0xFFFFFF; }
QRgb Rgb(TColor c) { return ColorToQColor(c, TestPalette()).rgb() & 0xFFFFFF; }

// Leaves the brush set to c, so a test that fills with something else must set Brush.Color again
// afterwards.
TBitmap& Filled(TBitmap& b, TColor c)
{
    b.Canvas().Brush.Color = c;
    b.Canvas().FillRect({0, 0, b.Width(), b.Height()});
    return b;
}
} // namespace

TEST(Frame3D, DrawsTheCornersLikeTheToolkit)
{
    TBitmap b(6, 4, TestPalette());
    Filled(b, cl3DLight);
    TRect r{0, 0, 6, 4};
    // The rectangle is passed as a variable because Frame3D changes it; the last line of the test
    // checks the result.
    Frame3D(b.Canvas(), r, clBtnShadow, clBtnHighlight, 1);
    struct Case {
        int x, y;
        TColor expected;
    };
    // The top right and bottom left corners belong to the highlight, so the shadow's top edge ends
    // at x = 4 and its left edge at y = 2. The last two rows lie inside the frame and must keep
    // the fill.
    const Case cases[] = {
        {0, 0, clBtnShadow}, {5, 0, clBtnHighlight}, {0, 3, clBtnHighlight}, {5, 3, clBtnHighlight},
        {4, 0, clBtnShadow}, {0, 1, clBtnShadow},    {5, 2, clBtnHighlight}, {1, 3, clBtnHighlight},
        {1, 1, cl3DLight},   {4, 2, cl3DLight},
    };
    for (auto c : cases)
        EXPECT_EQ(Px(b, c.x, c.y), Rgb(c.expected)) << c.x << "," << c.y;
    // A frame of width 1 moves each side in by one: 6 x 4 becomes 4 x 2, ready for a further frame
    // inside it.
    EXPECT_EQ(r, (TRect{1, 1, 5, 3}));
}

TEST(Canvas, PolygonOutlinesEveryVertex)
{
    // QPainter alone misses (9, 21) of this outline; GDI draws it.
    TBitmap b(10, 22, TestPalette());
    // Red, blue and black tell background, outline and interior apart.
    Filled(b, clRed);
    const std::vector<TPoint> pts{{0, 0}, {9, 0}, {9, 21}, {0, 12}};
    b.Canvas().Pen.Color = clBlue;
    b.Canvas().Brush.Color = clBlack;
    b.Canvas().Polygon(pts);
    for (auto p : pts)
        EXPECT_EQ(Px(b, p.x, p.y), Rgb(clBlue)) << p.x << "," << p.y;
    // The lower edge climbs from (9, 21) to (0, 12) and passes x = 4 at y = 16, so (4, 8) is well
    // inside.
    EXPECT_EQ(Px(b, 4, 8), Rgb(clBlack));
    // One pixel below the last vertex, hence outside the outline.
    EXPECT_EQ(Px(b, 0, 13), Rgb(clRed));
}

TEST(Canvas, EllipseKeepsRightAndBottomExclusive)
{
    // The sizes are 2 x 2, 2 x 7 and 7 x 5: the two narrow ones leave no room for an interior
    // between the outlines.
    for (TRect r : {TRect{2, 3, 4, 5}, TRect{1, 2, 3, 9}, TRect{1, 1, 8, 6}}) {
        TBitmap b(10, 10, TestPalette());
        Filled(b, clWhite);
        b.Canvas().Pen.Color = clBlue;
        b.Canvas().Brush.Color = clBlack;
        b.Canvas().Ellipse(r);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // PtInRect leaves out the right and bottom sides, so for {2, 3, 4, 5} column 4 and
                // row 5 must stay white. For the larger ellipses nothing is asserted about the
                // pixels inside.
                if (!PtInRect(r, {x, y})) {
                    EXPECT_EQ(Px(b, x, y), Rgb(clWhite)) << x << "," << y;
                } else if (r.Width() == 2 && r.Height() == 2) { // a 2 x 2 request fills its block
                    EXPECT_EQ(Px(b, x, y), Rgb(clBlue));
                }
            }
        }
    }
}

TEST(Canvas, DrawSkipsTheKeyColourOnlyWhenTransparent)
{
    struct Case {
        bool transparent;
        QRgb expectedAtKey;
    };
    for (auto c : {Case{true, 0x00FF00}, Case{false, 0xFF0000}}) {
        TBitmap dest(4, 4, TestPalette());
        Filled(dest, clLime);
        TBitmap src(2, 2, TestPalette());
        Filled(src, clRed);
        src.Canvas().Brush.Color = clBlue;
        // Only the source's (1, 1) turns blue; drawn at offset (1, 1) it lands on the
        // destination's (2, 2). The other three pixels keep the key colour.
        src.Canvas().FillRect({1, 1, 2, 2});
        src.SetTransparent(c.transparent);
        // The key is set in both cases, so the flag alone decides whether red is skipped.
        src.SetTransparentColor(clRed);
        dest.Canvas().Draw(1, 1, src);
        EXPECT_EQ(Px(dest, 1, 1), c.expectedAtKey);
        EXPECT_EQ(Px(dest, 2, 2), 0x0000FFu);
        EXPECT_EQ(Px(dest, 0, 0), 0x00FF00u);
    }
}

TEST(Canvas, SystemColourResolvingToTheKeyIsSkippedToo)
{
    QPalette red = TestPalette();
    // The source's own palette turns clBtnFace into red. Its TColor value still differs from
    // clRed, so the match with the key has to be made on resolved colours.
    red.setColor(QPalette::Button, Qt::red);
    TBitmap dest(2, 1, TestPalette());
    Filled(dest, clLime);
    TBitmap src(2, 1, red);
    Filled(src, clBtnFace);
    src.SetTransparent(true);
    src.SetTransparentColor(clRed);
    dest.Canvas().Draw(0, 0, src);
    EXPECT_EQ(Px(dest, 0, 0), 0x00FF00u);
}

TEST(Canvas, CopyRectCopiesPixelForPixelAndClipsAtTheEdges)
{
    TBitmap src(4, 4, TestPalette());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Each pixel's colour encodes its position, as (3, 0) gives 30, 0, 7, so a pixel taken
            // from the wrong place is noticed.
            src.Canvas().Brush.Color = RGBColor(x * 10, y * 10, 7);
            src.Canvas().FillRect({x, y, x + 1, y + 1});
        }
    TBitmap dest(4, 4, TestPalette());
    // No source pixel is white, so white afterwards means not written.
    Filled(dest, clWhite);
    // Half of the source rectangle and half of the destination lie outside.
    dest.Canvas().CopyRect({-1, 2, 2, 5}, src.Canvas(), {2, -1, 5, 2});
    // dest (0,3) <- src (3,0); dest (1,3) <- src (4,0) is outside the source: kept.
    EXPECT_EQ(Px(dest, 0, 3), Px(src, 3, 0));
    EXPECT_EQ(Px(dest, 1, 3), 0xFFFFFFu);
    EXPECT_EQ(Px(dest, 0, 2), 0xFFFFFFu); // its source row -1 does not exist
    EXPECT_EQ(Px(dest, 3, 3), 0xFFFFFFu);
}

// Only what lies inside both images is copied: a row cut off by either
// must not run on into the next row of the destination.
TEST(CopyPixels, CopiesOnlyWhatLiesInsideBothImages)
{
    struct Case {
        const char* name;
        QSize from, to;
        QRect r;
        QPoint shift;
    };
    const Case cases[] = {
        {"inside both", {4, 4}, {6, 6}, {1, 1, 2, 2}, {3, 2}},
        {"a source wider than the destination", {8, 2}, {4, 4}, {0, 0, 8, 2}, {0, 0}},
        {"moved past the destination's right edge", {8, 2}, {8, 4}, {0, 0, 8, 2}, {4, 0}},
        {"a rectangle past the source's edges", {4, 4}, {8, 8}, {-2, -2, 10, 3}, {1, 1}},
    };
    ForEachRow(cases, [](const Case& c) {
        QImage from(c.from, QImage::Format_RGB32);
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x)
                from.setPixel(x, y, qRgb(x * 20, y * 40, 7));
        QImage to(c.to, QImage::Format_RGB32);
        to.fill(Qt::white);
        CopyPixels(from, c.r, to, c.shift);
        // In the last case x from -2 to 7 and y from -2 to 0 shrink to row 0, columns 0 to 3. The
        // shift puts them at (1, 1) to (4, 1).
        const QRect copied = c.r & from.rect();
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x) {
                // Undoes the shift to find which source pixel belongs here. Walking only the
                // destination's own pixels supplies the clipping at its edges.
                const QPoint source(x - c.shift.x(), y - c.shift.y());
                const QRgb expected = copied.contains(source) ? from.pixel(source) : qRgb(255, 255, 255);
                ASSERT_EQ(to.pixel(x, y), expected) << "at " << x << "," << y;
            }
    });
}

TEST(CopyPixels, CopiesAsPaintedOnlyOpaque32BitPixelsIntoA32BitImage)
{
    struct Case {
        const char* name;
        QImage::Format from, to;
        qreal ratio; // of the destination
        bool asPainted;
    };
    const Case cases[] = {
        {"RGB32 into RGB32", QImage::Format_RGB32, QImage::Format_RGB32, 1, true},
        {"RGB32 into premultiplied ARGB32", QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, 1, true},
        {"RGB32 into ARGB32", QImage::Format_RGB32, QImage::Format_ARGB32, 1, false},
        {"RGB32 into RGB16", QImage::Format_RGB32, QImage::Format_RGB16, 1, false},
        {"RGB32 into RGB888", QImage::Format_RGB32, QImage::Format_RGB888, 1, false},
        {"RGB32 into RGBX8888", QImage::Format_RGB32, QImage::Format_RGBX8888, 1, false},
        {"RGB16 into RGB32", QImage::Format_RGB16, QImage::Format_RGB32, 1, false},
        {"ARGB32 into RGB32", QImage::Format_ARGB32, QImage::Format_RGB32, 1, false},
        {"premultiplied ARGB32 into RGB32", QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, 1, false},
        {"RGB32 into a scaled RGB32", QImage::Format_RGB32, QImage::Format_RGB32, 2, false},
    };
    ForEachRow(cases, [](const Case& c) {
        // Neither image is given any pixels: the answer has to come from the formats and the
        // ratio.
        const QImage from(4, 4, c.from);
        QImage to(4, 4, c.to);
        to.setDevicePixelRatio(c.ratio);
        EXPECT_EQ(CopiesAsPainted(from, to), c.asPainted);
    });
}

TEST(Bitmap, ClipRectIsTheWholeArea)
{
    // Built without a palette, as no colour is looked at here.
    TBitmap b(7, 3);
    EXPECT_EQ(b.Canvas().ClipRect(), (TRect{0, 0, 7, 3}));
}
