#include <gtest/gtest.h>

#include <random>

#include "components/ChartRenderer.h"
#include "tests/common/PaintChecks.h"
#include "tests/common/TestPalette.h"

namespace {

// A chart of 300 x 200 pixels whose data area (50..279 by 20..159) spans
// 0..100 on both axes, with one marker.
class Renderer : public ::testing::Test {
protected:
    const QPalette palette = TestPalette();
    TChartLook look;
    TCrossHairs hairs;
    std::vector<TChartItem> items;
    QSize size{300, 200};
    TChartRenderer renderer;

    void SetUp() override
    {
        look.ScalesX[0] = {0, 100, true, spBottom, {}, 3, true, {}};
        look.ScalesY[0] = {0, 100, true, spLeft, {}, 3, true, {}};
        hairs[0] = {clTeal, 1, psSolid, 1, 30, true};
    }
    TChartRenderer::TState State() const { return {size, look, palette, items, hairs}; }
    QImage FromScratch() const { return TChartPainter(look, palette).DrawAll(size, items, hairs); }
    void Segment(double x0, double y0, double x1, double y1, int width = 1, TColor color = clBlue)
    {
        items.push_back({ciMoveTo, x0, y0, color, width, 1});
        items.push_back({ciDrawTo, x1, y1, color, width, 1});
    }
    // Renders, and checks that the region it returns holds every pixel that
    // changed since the last render.
    void RenderAndCheck(QImage& before)
    {
        const QRegion changed = renderer.Render(State());
        const QImage after = renderer.Image();
        ASSERT_EQ(after.size(), before.size());
        std::vector<char> inRegion(std::size_t(after.width()) * after.height(), 0);
        for (const QRect& r : changed& after.rect())
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    inRegion[std::size_t(y) * after.width() + x] = 1;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ASSERT_TRUE(inRegion[std::size_t(y) * after.width() + x])
                        << "pixel " << x << "," << y << " changed outside the region";
                }
        before = after;
    }
};

// Rendered in runs, with a marker moved and the items cleared and drawn
// anew in between, the image is the one drawn from nothing, and each render
// reports every pixel it changed.
TEST_F(Renderer, InRunsItDrawsWhatADrawingFromNothingDraws)
{
    renderer.Render(State());
    QImage shown = renderer.Image();
    ASSERT_EQ(ImageDifference(shown, FromScratch()), "");
    std::mt19937 random(5);
    std::uniform_real_distribution<double> step(-8, 8);
    double y = 50;
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        if (run == 20)
            hairs[0].PosX = 70; // ahead of the trace
        if (run == 30)
            hairs[1] = {clFuchsia, 3, psDot, 1, 10, true}; // over drawn segments
        if (run == 40) {
            items.clear();
            renderer.Clear();
        }
        for (int i = 0; i < 3; ++i) {
            const double x = run + i / 3.0;
            items.push_back(
                {items.empty() ? ciMoveTo : ciDrawTo, x * 1.6, y, run % 2 ? clBlue : clRed, 1 + run % 3, 1});
            y = std::clamp(y + step(random), -10.0, 110.0);
        }
        ASSERT_NO_FATAL_FAILURE(RenderAndCheck(shown));
        ASSERT_EQ(ImageDifference(shown, FromScratch()), "");
    }
}

// More segments than the area keeps boxes for: clearing them must still put
// the background back under every one.
TEST_F(Renderer, ClearingMoreSegmentsThanItKeepsBoxesForLeavesNoTrace)
{
    items.clear();
    renderer.Render(State());
    QImage shown = renderer.Image();
    const QImage empty = shown.copy();
    // Short strokes scattered at random, so that few boxes merge: more of
    // them than it keeps boxes for on the left, the rest on the right.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> left(0, 45), right(55, 100), any(0, 100);
    for (std::size_t i = 0; i < TTouchedArea::MaxBoxes + 3000; ++i) {
        const double x = i < TTouchedArea::MaxBoxes + 2000 ? left(random) : right(random), y = any(random);
        Segment(x, y, x + 0.5, y + 0.7);
    }
    ASSERT_NO_FATAL_FAILURE(RenderAndCheck(shown));
    items.clear();
    renderer.Clear();
    ASSERT_NO_FATAL_FAILURE(RenderAndCheck(shown));
    EXPECT_EQ(ImageDifference(shown, empty), "");
}

// A change of size, look or palette redraws the background under the items.
TEST_F(Renderer, ASizeLookOrPaletteChangeDrawsTheItemsOnTheNewBackground)
{
    Segment(0, 0, 100, 100, 2);
    renderer.Render(State());
    size = {320, 240};
    EXPECT_EQ(ImageDifference((renderer.Render(State()), renderer.Image()), FromScratch()), "") << "size";
    look.Margins.Left = 70;
    EXPECT_EQ(ImageDifference((renderer.Render(State()), renderer.Image()), FromScratch()), "") << "look";
    QPalette other = palette;
    other.setColor(QPalette::Button, QColor(10, 200, 30));
    look.ShadowBkgColor = clBtnFace;
    const TChartRenderer::TState state{size, look, other, items, hairs};
    renderer.Render(state);
    EXPECT_EQ(ImageDifference(renderer.Image(), TChartPainter(look, other).DrawAll(size, items, hairs)), "")
        << "palette";
    size = {0, 0};
    EXPECT_TRUE(renderer.Render(State()).isEmpty());
}

// The trace keeps a painter open between renders: no copy of an image the
// renderer hands out may share its pixels, or a write would leave that
// painter drawing into pixels no longer shown.
TEST_F(Renderer, CopiesItHandsOutShareNothingWithIt)
{
    Segment(0, 10, 40, 60);
    renderer.Render(State());
    QImage held = renderer.Image();
    EXPECT_TRUE(held.isDetached());
    const QImage kept = held.copy();
    {
        const QImage view = renderer.View();
        EXPECT_TRUE(view.isDetached());
        EXPECT_EQ(view, held);
    }
    for (int round = 0; round < 3; ++round) { // a clear writes through the trace's bits
        Segment(40, 60, 90, 20, 3);
        hairs[0].PosX = 50 + round;
        renderer.Render(State());
        EXPECT_EQ(ImageDifference(renderer.Image(), FromScratch()), "") << round;
        items.clear();
        renderer.Clear();
    }
    EXPECT_EQ(held, kept);
}

// What the renderer relies on: copies and views taken of it share nothing,
// so writes through its pixels and a painter left open on it both land in
// the one image, never in a copy.
TEST(SoleImage, WritesAndTheOpenPainterLandInItWhateverWasCopied)
{
    TSoleImage image;
    image.Reset({20, 10}, QImage::Format_RGB32);
    QImage white(20, 10, QImage::Format_RGB32), red = white.copy();
    white.fill(Qt::white);
    red.fill(Qt::red);
    image.CopyFrom(white, white.rect());
    const QImage copy = image.Copy(), view = image.View();
    EXPECT_TRUE(copy.isDetached());
    EXPECT_TRUE(view.isDetached());
    image.CopyFrom(red, QRect(0, 0, 5, 10));
    QPainter& painter = image.Painter();
    painter.fillRect(QRect(15, 0, 5, 10), Qt::blue);
    const QImage later = image.Copy();
    image.CopyFrom(red, QRect(8, 0, 2, 10)); // with the painter open
    painter.fillRect(QRect(12, 0, 2, 10), Qt::blue);
    const QImage now = image.Copy();
    for (auto [x, rgb] : {std::pair{2, qRgb(255, 0, 0)},
                          {6, qRgb(255, 255, 255)},
                          {9, qRgb(255, 0, 0)},
                          {13, qRgb(0, 0, 255)},
                          {17, qRgb(0, 0, 255)}})
        EXPECT_EQ(now.pixel(x, 5), rgb) << x;
    EXPECT_EQ(copy, white);
    EXPECT_EQ(later.pixel(9, 5), qRgb(255, 255, 255));
    EXPECT_EQ(later.pixel(13, 5), qRgb(255, 255, 255));
}

} // namespace
