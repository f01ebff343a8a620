/*
 * Draws the slider into its surface and checks the pixels, from single edge colours to whole
 * images. The central idea is that a quick redraw after a write must leave exactly what a full
 * repaint of the same state gives, so tests copy the surface first and compare it with FullPaint
 * afterwards. Expected colours are resolved against TestPalette, which the sliders must therefore
 * use as well. The later tests add PaintWatch, which waits for paints delivered through the event
 * loop, to cover writes that arrive while a paint is still pending or that resize the control
 * during one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <set>

#include "platform/ColorResolve.h"
#include "tests/common/PaintChecks.h"
#include "tests/common/Rows.h"
#include "tests/common/SliderFixture.h"

namespace {
// The mask drops the alpha byte here and in Px, so that only red, green and blue are compared.
QRgb Rgb(TColor c) { return ColorToQColor(c, TestPalette()).rgb() & 0xFFFFFF; }
QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// The surface after a full repaint in the current state.
QImage FullPaint(TmkRangeSlider& s)
{
    // This overwrites what a quick redraw left on the surface, so a caller that wants to compare
    // the two must copy the earlier pixels first.
    s.Refresh();
    return s.Surface().copy();
}

struct Shape {
    TmkThumbStyle style;
    TmkOrientation orientation;
    TmkTickStyle ticks;
};
// Four styles, two orientations and two tick sides give 16 shapes.
std::vector<Shape> AllShapes()
{
    std::vector<Shape> r;
    for (auto st : {rsStandard, rsTriangle, rsCorner, rsArrow})
        for (auto o : {rsHorizontal, rsVertical})
            for (auto t : {rsBottomRight, rsTopLeft})
                r.push_back({st, o, t});
    return r;
}

// A shown slider of the given shape, 0..100 at 20 and 70.
struct ShapedSlider {
    // The panel is the slider's parent and deletes it, so the raw pointer below is valid as long
    // as this member lives.
    std::unique_ptr<QWidget> panel = std::make_unique<QWidget>();
    TmkRangeSlider* s;
    explicit ShapedSlider(Shape shape)
    {
        panel->setPalette(TestPalette());
        panel->resize(300, 300);
        s = new TmkRangeSlider(panel.get());
        s->SetMax(100);
        // The upper position again goes before the lower one, which would otherwise be clamped to
        // the initial 10.
        s->SetMaxPosition(70);
        s->SetMinPosition(20);
        s->SetThumbStyle(shape.style);
        s->SetTickStyle(shape.ticks);
        // The orientation must come before the bounds. Turning the control swaps its width and
        // height, which would undo a 40 x 240 set earlier, and the horizontal minimum width of 50
        // would not admit a width of 40 at all.
        s->SetOrientation(shape.orientation);
        if (shape.orientation == rsHorizontal)
            s->SetBounds(0, 0, 240, 40);
        else
            s->SetBounds(0, 0, 40, 240);
        panel->show();
        // Paints now, so that tests can read the surface without processing events first.
        s->Refresh();
    }
};
} // namespace

TEST(RangeSliderPaint, ThumbRectanglesOfTheMainWindow)
{
    PanelSlider p;
    TmkRangeSlider& s = *p.slider;
    // Value 50 is pixel 22 of a ruler that starts at x 13. The min thumb ends just before 13 + 22
    // = 35 and is 10 wide, hence 25..35. The max thumb starts on its own pixel, 13 + 420 = 433.
    // Vertically the anchor is the ruler's middle row, 9 + 5 = 14, less the thumb's origin row 12,
    // which gives 2.
    EXPECT_EQ(s.MinThumb().BkgRect, (TRect{25, 2, 35, 24}));
    EXPECT_EQ(s.MaxThumb().BkgRect, (TRect{433, 2, 443, 24}));
    s.SetMinPosition(1);
    s.SetMaxPosition(1000);
    EXPECT_EQ(s.MinThumb().BkgRect, (TRect{3, 2, 13, 24}));
    EXPECT_EQ(s.MaxThumb().BkgRect, (TRect{455, 2, 465, 24}));
}

TEST(RangeSliderPaint, SunkenGrooveCorners)
{
    PanelSlider p;
    // At the two ends of the scale the thumbs stand at 3..13 and 455..465, just outside the ruler,
    // so they hide none of its pixels.
    p.slider->SetMinPosition(1);
    p.slider->SetMaxPosition(1000);
    const QImage img = FullPaint(*p.slider);
    const TRect r = p.slider->RullerRect(); // (13, 9, 455, 20)
    struct Case {
        int x, y;
        TColor expected;
    };
    // Only the top left corner is in shadow; the other three belong to the highlight edges. The
    // top shadow line therefore stops one pixel short of the right edge, at Right - 2.
    const Case cases[] = {{r.Left, r.Top, clBtnShadow},           {r.Right - 1, r.Top, clBtnHighlight},
                          {r.Left, r.Bottom - 1, clBtnHighlight}, {r.Right - 1, r.Bottom - 1, clBtnHighlight},
                          {r.Right - 2, r.Top, clBtnShadow},      {r.Left, r.Top + 1, clBtnShadow},
                          {r.Left + 2, r.Top + 1, cl3DLight}};
    for (auto c : cases)
        EXPECT_EQ(Px(img, c.x, c.y), Rgb(c.expected)) << c.x << "," << c.y;
}

TEST(RangeSliderPaint, TicksEveryTenWithMajorsEveryHundred)
{
    QImage rullers[2];
    for (auto orientation : {rsHorizontal, rsVertical}) {
        PanelSlider p;
        TmkRangeSlider& s = *p.slider;
        s.SetOrientation(orientation);
        s.SetMinPosition(1);
        s.SetMaxPosition(1000);
        const QImage img = FullPaint(s);
        const TRect r = s.RullerRect();
        ASSERT_EQ(s.RullerLength(), 442);
        std::set<int> minorPixels, majorPixels;
        // Each tick covers two pixels, its own and the one before it. Value 100 lies at 99 x
        // 0.4424 = 43.8, so pixel 44, and its major tick takes 43 and 44. The tick for 0 falls on
        // the frame, which the loop below leaves out by running from 1 to 440.
        for (int v = 0; v < 1000; v += 10)
            for (int x : {s.ValueToPix(v) - 1, s.ValueToPix(v)}) {
                minorPixels.insert(x);
                if (v % 100 == 0)
                    majorPixels.insert(x);
            }
        const QRgb body = Rgb(cl3DLight);
        // Along the ruler: the centre line shows every tick, a line two pixels
        // inside the frame only the major ones.
        auto at = [&](int along, int across) {
            return orientation == rsHorizontal ? Px(img, r.Left + along, r.Top + across)
                                               : Px(img, r.Left + across, r.Top + along);
        };
        for (int x = 1; x < 441; ++x) {
            EXPECT_EQ(at(x, 5) != body, minorPixels.count(x) == 1) << orientation << " " << x;
            EXPECT_EQ(at(x, 3) != body, majorPixels.count(x) == 1) << orientation << " " << x;
        }
        rullers[orientation == rsHorizontal ? 0 : 1] = img.copy(r.ToQRect());
    }
    // The vertical ruler is the horizontal one transposed, ticks and all.
    const QImage& h = rullers[0];
    const QImage& v = rullers[1];
    ASSERT_EQ(h.size(), v.size().transposed());
    // Differences are counted and checked once, which gives one message instead of up to 442 x 11.
    int differ = 0;
    for (int y = 0; y < h.height(); ++y)
        for (int x = 0; x < h.width(); ++x)
            differ += h.pixel(x, y) != v.pixel(y, x);
    EXPECT_EQ(differ, 0);
}

TEST(RangeSliderPaint, ThumbsTouchWithoutOverlapAtEqualPositions)
{
    for (const Shape& shape : AllShapes()) {
        ShapedSlider w(shape);
        TmkRangeSlider& s = *w.s;
        s.SetMaxPosition(50);
        s.SetMinPosition(50);
        const TRect a = s.MinThumb().BkgRect, b = s.MaxThumb().BkgRect;
        const bool h = shape.orientation == rsHorizontal;
        // Right and Bottom are exclusive, so equal edges mean neighbouring pixels with none
        // shared. For a standard horizontal thumb the ruler is 214 long and value 50 is pixel 107:
        // the thumbs take 110..120 and 120..130.
        EXPECT_EQ(h ? a.Right : a.Bottom, h ? b.Left : b.Top) << int(shape.style);
        // Both images reach the shared edge: the thumbs touch.
        auto opaqueOnLine = [](const TmkThumbBitmap& t, bool column, int at) {
            const QRgb key = t.TransparentRgb() & 0xFFFFFF;
            for (int i = 0; i < (column ? t.Height() : t.Width()); ++i)
                if ((t.Image().pixel(column ? at : i, column ? i : at) & 0xFFFFFF) != key)
                    return true;
            return false;
        };
        EXPECT_TRUE(opaqueOnLine(s.MinThumb(), h, (h ? a.Width() : a.Height()) - 1)) << int(shape.style);
        EXPECT_TRUE(opaqueOnLine(s.MaxThumb(), h, 0)) << int(shape.style);
    }
}

TEST(RangeSliderPaint, ThumbRedrawsMatchAFullPaintAndMovingBackRestoresEveryPixel)
{
    ForEachRow(AllShapes(), [](const Shape& shape) {
        ShapedSlider w(shape);
        TmkRangeSlider& s = *w.s;
        const QImage before = s.Surface().copy();
        // The moves bring the thumbs close together, let them touch at 40 and then part them
        // again, so that the background one thumb puts back lies right beside the other.
        const std::pair<bool, int> moves[] = {{true, 35}, {false, 40}, {true, 40}, {false, 95}, {true, 0}};
        for (auto [isMin, v] : moves) {
            isMin ? s.SetMinPosition(v) : s.SetMaxPosition(v);
            // Must be copied before FullPaint runs, or the full paint would be compared with
            // itself.
            const QImage drawn = s.Surface().copy();
            ASSERT_EQ(drawn, FullPaint(s)) << int(shape.style) << " " << isMin << " " << v;
        }
        s.SetMinPosition(20);
        s.SetMaxPosition(70);
        // After the whole journey the surface must equal the first image, so no move may leave a
        // trace behind.
        EXPECT_EQ(s.Surface(), before) << int(shape.style);
    });
}

TEST(RangeSliderPaint, ThumbRedrawTouchesOnlyTheMovedThumb)
{
    PanelSlider p;
    TmkRangeSlider& s = *p.slider;
    const QImage before = s.Surface().copy();
    const TRect oldRect = s.MinThumb().BkgRect;
    // The min thumb goes from columns 25..35 to 135..145. Everything outside these two rectangles,
    // the other thumb included, has to stay as it was.
    s.SetMinPosition(300);
    const TRect newRect = s.MinThumb().BkgRect;
    const QImage after = s.Surface();
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (!PtInRect(oldRect, {x, y}) && !PtInRect(newRect, {x, y})) {
                ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
}

TEST(RangeSliderPaint, RedIsTransparentInThumbs)
{
    PanelSlider p;
    const QImage img = p.Pixels();
    const TmkThumbBitmap& t = p.slider->MinThumb();
    EXPECT_EQ(t.Image().pixel(0, 0) & 0xFFFFFF, 0xFF0000u); // the image's corner is key red
    // Key red marks the part of the image outside the thumb's outline. The test palette gives red
    // to nothing else in view, so one red pixel would mean that the key was drawn.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_NE(Px(img, x, y), 0xFF0000u) << x << "," << y;
}

TEST(RangeSliderPaint, AFaceColourThatIsRedIsNotDrawn)
{
    PanelSlider p;
    QPalette red = TestPalette();
    // The thumb's face takes the button colour, which now equals the transparent key, so the face
    // is skipped on drawing. The two sample points lie at y 6, above the ruler, and at y 10,
    // inside it.
    red.setColor(QPalette::Button, Qt::red);
    p.panel->setPalette(red);
    const QImage img = FullPaint(*p.slider);
    const TRect r = p.slider->MinThumb().BkgRect; // (25, 2, 35, 24); the ruler starts at y 9
    EXPECT_EQ(Px(img, r.Left + 4, r.Top + 4), red.color(QPalette::Window).rgb() & 0xFFFFFF); // the panel
    EXPECT_EQ(Px(img, r.Left + 4, r.Top + 8), Rgb(cl3DLight));                               // the ruler shows through
}

TEST(RangeSliderPaint, ThumbEdges)
{
    TmkRangeSlider s;
    s.setPalette(TestPalette());
    const QImage& t = s.MinThumb().Image(); // (0,0), (9,0), (9,21), (0,12)
    struct Case {
        int x, y;
        QRgb expected;
    };
    // The top and left edges are light, the right and slanted ones dark, and the shared corner (9,
    // 0) goes to the dark side. The slanted edge from (0, 12) to (9, 21) falls one row per column,
    // so at x 4 it is at y 16. (0, 20) lies below it, outside the outline, and keeps the key
    // colour.
    const Case cases[] = {
        {4, 0, Rgb(clBtnHighlight)}, {0, 6, Rgb(clBtnHighlight)}, {9, 10, Rgb(clBtnShadow)}, {4, 16, Rgb(clBtnShadow)},
        {9, 0, Rgb(clBtnShadow)},    {4, 6, Rgb(clBtnFace)},      {0, 20, 0xFF0000}};
    for (auto c : cases)
        EXPECT_EQ(Px(t, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(RangeSliderPaint, SamePixelsWhateverTheFocusAndEnabledState)
{
    PanelSlider p;
    TmkRangeSlider& s = *p.slider;
    // Qt gives keyboard focus only within the active window. The assertion on Focused then makes
    // sure that the comparison really sees a focused control.
    QApplication::setActiveWindow(p.panel.get());
    const QImage plain = p.slider->grab().toImage();
    s.SetFocus();
    ASSERT_TRUE(s.Focused());
    EXPECT_EQ(s.grab().toImage(), plain);
    s.setEnabled(false);
    EXPECT_EQ(s.grab().toImage(), plain);
    EXPECT_EQ(FullPaint(s), s.Surface());
    s.setEnabled(true);
    s.clearFocus();
    EXPECT_EQ(s.grab().toImage(), plain);
}

// A thumb needs only the ruler's rectangle: it stands at its anchor there,
// and moving it puts back what it covered.
TEST(RangeSliderPaint, AThumbOnItsOwnStandsOnTheRulerAndPutsBackWhatItCovered)
{
    TmkThumbBitmap thumb;
    BuildThumbImage(thumb, TransformPoints(ThumbTemplate(rsStandard), false, 3, 0), TestPalette());
    TBitmap canvas(80, 40, TestPalette());
    for (int x = 0; x < 80; ++x) { // stripes, so that a misplaced restore shows
        // The stripes repeat every 3 pixels while the thumb moves by 25, which is no multiple of
        // 3, so background put back from the wrong place does not match.
        canvas.Canvas().Brush.Color = x % 3 ? clLime : clNavy;
        canvas.Canvas().FillRect({x, 0, x + 1, 40});
    }
    const QImage background = canvas.Image().copy();
    const TRect ruller{12, 7, 62, 18};
    // The thumb has covered nothing yet, so the first Draw is marked as the initial one; the
    // second has a background to put back.
    thumb.SetInitialDrawing(true);
    thumb.Draw(canvas.Canvas(), ruller, 5, rsHorizontal);
    // The ruler is 11 rows high, so Top + 5 is its middle row. The rectangle is this anchor less
    // the thumb's origin.
    const TPoint anchor{ruller.Left + 5, ruller.Top + 5};
    EXPECT_EQ(thumb.BkgRect,
              (TRect{anchor.x - thumb.Origin().x, anchor.y - thumb.Origin().y,
                     anchor.x - thumb.Origin().x + thumb.Width(), anchor.y - thumb.Origin().y + thumb.Height()}));
    thumb.Draw(canvas.Canvas(), ruller, 30, rsHorizontal);
    const TRect at = thumb.BkgRect;
    EXPECT_EQ(at.Left, ruller.Left + 30 - thumb.Origin().x);
    const QImage after = canvas.Image();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if (!PtInRect(at, {x, y})) {
                // This includes the thumb's first place, where the stripes must be back.
                ASSERT_EQ(after.pixel(x, y), background.pixel(x, y)) << x << "," << y;
            }
    EXPECT_EQ(Px(after, at.Left + 4, at.Top + 6), Rgb(clBtnFace));
}

// A thumb drawn between a resize (or a show) and the paint that follows it
// stands on pixels that paint has not yet made; the paint must still cover it.
TEST(RangeSliderPaint, AThumbMovedBeforeThePendingPaintLeavesNoStalePixels)
{
    struct Case {
        const char* name;
        bool shown;
        std::function<void(PanelSlider&)> before;
    };
    const Case cases[] = {
        {"resized", true, [](PanelSlider& p) { p.slider->SetBounds(40, 9, 300, 32); }},
        {"shown", false, [](PanelSlider& p) { p.panel->show(); }},
    };
    ForEachRow(cases, [](const Case& c) {
        PanelSlider p(c.shown);
        PaintWatch watch(p.slider);
        if (c.shown) {
            // Lets the first paint finish, so that for this row only the paint caused by the
            // resize is pending. The other row starts hidden and has none to wait for.
            ASSERT_TRUE(watch.WaitFor(p.slider->rect())) << c.name << ": the first paint";
        }
        c.before(p);
        // Forgets earlier paints without processing events, so the pending paint is still to come
        // when the thumb moves.
        watch.Reset();
        p.slider->SetMinPosition(500);
        ASSERT_TRUE(watch.WaitFor(p.slider->rect())) << c.name << ": the pending paint";
        // Read before FullPaint, which would cover any stale pixels and hide the fault looked for.
        const QImage shown = p.Pixels();
        EXPECT_EQ(ImageDifference(shown, FullPaint(*p.slider)), "") << c.name;
    });
}

// Every writer that redraws at once leaves, before any event is processed,
// the surface a full paint of the new state gives, and the new geometry.
TEST(RangeSliderPaint, EveryWriterRedrawsAtOnceWithTheNewGeometry)
{
    struct Row {
        const char* writer;
        std::function<void(TmkRangeSlider&)> write;
        QSize size;
        TRect ruller;
        double pixelsPerStep;
    };
    // The ruler length is the width less two thumbs and 6: 468 - 20 - 6 = 442, or 468 - 44 - 6 =
    // 418 with the 22-pixel arrows. The divisor is Max less Min, for example 1000 - 101 = 899.
    const Row rows[] = {
        {"Min", [](TmkRangeSlider& s) { s.SetMin(101); }, {468, 32}, {13, 9, 455, 20}, 442.0 / 899},
        {"Max", [](TmkRangeSlider& s) { s.SetMax(500); }, {468, 32}, {13, 9, 455, 20}, 442.0 / 499},
        {"MinPosition", [](TmkRangeSlider& s) { s.SetMinPosition(300); }, {468, 32}, {13, 9, 455, 20}, 442.0 / 999},
        {"MaxPosition", [](TmkRangeSlider& s) { s.SetMaxPosition(600); }, {468, 32}, {13, 9, 455, 20}, 442.0 / 999},
        {"Frequency", [](TmkRangeSlider& s) { s.SetFrequency(25); }, {468, 32}, {13, 9, 455, 20}, 442.0 / 999},
        {"TickStyle",
         [](TmkRangeSlider& s) { s.SetTickStyle(rsBottomRight); },
         {468, 32},
         {13, 6, 455, 17},
         442.0 / 999},
        {"ThumbStyle", [](TmkRangeSlider& s) { s.SetThumbStyle(rsArrow); }, {468, 32}, {25, 9, 443, 20}, 418.0 / 999},
        // The swap of width and height meets the horizontal minimum width 50.
        {"Orientation",
         [](TmkRangeSlider& s) { s.SetOrientation(rsVertical); },
         {50, 468},
         {9, 13, 20, 455},
         442.0 / 999},
        // The handler's length is taken by the paint the writer starts, which
        // thus widens the control while it paints.
        {"ruler length from the handler",
         [](TmkRangeSlider& s) {
             s.OnGetRullerLength = [](TObject*, int& length) { length = 520; };
             // Setting the handler is not the write under test; this one starts the paint that
             // asks it. 520 + 26 gives the expected width of 546.
             s.SetFrequency(20);
         },
         {546, 32},
         {13, 9, 533, 20},
         520.0 / 999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.writer);
        PanelSlider p;
        p.panel->resize(640, 520);
        TmkRangeSlider& s = *p.slider;
        PaintWatch watch(&s);
        // With the first paint done, whatever changes on the surface comes from the row's own
        // write.
        ASSERT_TRUE(watch.WaitFor(s.rect())) << "the first paint";
        row.write(s);
        EXPECT_EQ(s.size(), row.size);
        EXPECT_EQ(s.RullerRect(), row.ruller);
        // The longer side of the rectangle is the length in either orientation.
        EXPECT_EQ(s.RullerLength(), std::max(row.ruller.Right - row.ruller.Left, row.ruller.Bottom - row.ruller.Top));
        EXPECT_DOUBLE_EQ(s.PixelsPerStep(), row.pixelsPerStep);
        const QImage drawn = s.Surface().copy();
        EXPECT_EQ(ImageDifference(drawn, FullPaint(s)), "");
    }
}

// A ruler-length handler may resize the control while Refresh paints it;
// once the events are processed, the whole new size shows the new state.
TEST(RangeSliderPaint, AResizeWhileRefreshPaintsLeavesNoUnpaintedStrip)
{
    struct Writer {
        const char* name;
        std::function<void(TmkRangeSlider&)> write;
    };
    const Writer writers[] = {
        {"Refresh", [](TmkRangeSlider& s) { s.Refresh(); }},
        {"Frequency", [](TmkRangeSlider& s) { s.SetFrequency(20); }},
        {"Max", [](TmkRangeSlider& s) { s.SetMax(900); }},
        {"TickStyle", [](TmkRangeSlider& s) { s.SetTickStyle(rsBottomRight); }},
    };
    for (const Writer& w : writers)
        for (int length : {520, 300})
            CheckRow(std::string(w.name) + ", ruler 442 -> " + std::to_string(length), [&] {
                PanelSlider p;
                p.panel->resize(640, 60);
                TmkRangeSlider& s = *p.slider;
                PaintWatch watch(&s);
                ASSERT_TRUE(watch.WaitFor(s.rect())) << "the first paint";
                // The handler first returns the present length, so that installing it asks for no
                // change. It captures the variable by reference and gives the new length from the
                // assignment below onwards, that is, from the write under test.
                int wanted = s.RullerLength();
                s.OnGetRullerLength = [&wanted](TObject*, int& v) { v = wanted; };
                wanted = length;
                watch.Reset();
                w.write(s);
                // Checked before any event is processed: the resize has to happen within the write
                // itself, to 546 or 326.
                ASSERT_EQ(s.Width(), length + 2 * 10 + 6);
                // The area to wait for is the new size, so after growing it includes the strip
                // that did not exist when the write began.
                ASSERT_TRUE(watch.WaitFor(s.rect())) << "the paint that follows";
                const QImage shown = s.Surface().copy();
                EXPECT_EQ(ImageDifference(shown, FullPaint(s)), "");
            });
}
