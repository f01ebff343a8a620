/*
 * Checks the arithmetic that places a chart's data, ticks and captions, without painting anything.
 * An axis range and a pixel area give a mapping, segments are cut to the visible range, and a tick
 * step leads to tick values and their labels. The first and last tests read the form's own layout,
 * so changing it there shifts the pixels expected here; the others use fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "components/ChartGeometry.h"
#include "tests/common/Rows.h"
#include "ui/form/uZandorForm.h"

namespace {

TEST(ChartGeometry, DataAreaAndAxisEnds)
{
    const QRect area = ChartDataArea(ZandorForm::Chart.size(), ZandorForm::ChartMargins);
    EXPECT_EQ(area, QRect(50, 20, 445, 239));
    TChartScale x, y;
    x.RangeHigh = 1000;
    y.RangeLow = -70;
    y.RangeHigh = 30;
    const TAxisMap mx = XAxisMap(x, area), my = YAxisMap(y, area);
    EXPECT_EQ(mx.ToPixel(0), 50);
    // The 445 columns run from 50 to 494, so the halfway value lands at 50 + 444 / 2 = 272.
    EXPECT_EQ(mx.ToPixel(500), 272);
    EXPECT_EQ(mx.ToPixel(1000), 494);
    // Pixel rows grow downwards, so the low end of the range sits at the bottom row, 20 + 239 - 1
    // = 258.
    EXPECT_EQ(my.ToPixel(-70), 258);
    EXPECT_EQ(my.ToPixel(30), 20);
    EXPECT_EQ(mx.ToPixel(1e300), 1000000); // no overflow for far-off values
}

// The last four numbers are the ends after clipping; they are ignored when visible is false.
struct TClipCase {
    const char* name;
    double x0, y0, x1, y1;
    bool visible;
    double cx0, cy0, cx1, cy1;
};

TEST(ChartGeometry, ClipSegmentToTheDataBox)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TClipCase cases[] = {
        {"inside, untouched", 10, 0.1, 20, 5.3, true, 10, 0.1, 20, 5.3},
        {"first cycle of a sweep", -1, -60, 0, -59, true, 0, -59, 0, -59},
        {"across the left edge", -500, -70, 500, 30, true, 0, -20, 500, 30},
        {"across both x edges", -1000, 0, 2000, 0, true, 0, 0, 1000, 0},
        {"touching the right edge", 1000, 0, 1001, 0, true, 1000, 0, 1000, 0},
        {"right of the box", 1001, 0, 1002, 0, false, 0, 0, 0, 0},
        {"above the box", 5, 31, 6, 40, false, 0, 0, 0, 0},
        {"spike across top and bottom", 5, -100, 5, 100, true, 5, -70, 5, 30},
        {"not a number", nan, 0, 5, 0, false, 0, 0, 0, 0},
    };
    ForEachRow(cases, [&](const TClipCase& c) {
        // ClipSegment moves the ends in place, so each row works on copies. For the left edge row,
        // the line climbs 100 over 1000, so at x = 0 it has reached -70 + 50 = -20.
        double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        ASSERT_EQ(ClipSegment(x0, y0, x1, y1, 0, -70, 1000, 30), c.visible);
        if (!c.visible)
            return;
        EXPECT_DOUBLE_EQ(x0, c.cx0);
        EXPECT_DOUBLE_EQ(y0, c.cy0);
        EXPECT_DOUBLE_EQ(x1, c.cx1);
        EXPECT_DOUBLE_EQ(y1, c.cy1);
    });
    // A box given high-to-low clips the same.
    double x0 = -500, y0 = -70, x1 = 500, y1 = 30;
    ASSERT_TRUE(ClipSegment(x0, y0, x1, y1, 1000, 30, 0, -70));
    EXPECT_DOUBLE_EQ(x0, 0);
}

struct TStepCase {
    double lo, hi, length, spacing;
    int minTicks;
    double step;
};

TEST(ChartGeometry, TickStepIsOneTwoFiveAndHonoursSpacingAndMinimum)
{
    const TStepCase cases[] = {
        {0, 1000, 445, 38, 1, 100}, // time axis of the window
        {-70, 30, 239, 21, 3, 10},  // potential axis
        {0, 70, 239, 21, 3, 10},    // current axis
        {30, -70, 239, 21, 3, 10},  // reversed range
        {0, 1000, 445, 60, 1, 200}, {0, 1000, 445, 100, 1, 500},
        {0, 1, 10, 100, 3, 0.5}, // too short for the spacing: the minimum wins
        {0, 0, 100, 10, 3, 0},   // empty range
        {0, 10, 0, 10, 3, 0},    // no pixels
    };
    for (const TStepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " on " << c.length << " px");
        EXPECT_DOUBLE_EQ(TickStep(c.lo, c.hi, c.length, c.spacing, c.minTicks), c.step);
    }
}

TEST(ChartGeometry, TickValuesSurviveRoundingAtTheEnds)
{
    const std::vector<double> potential = TickValues(-70, 30, 10);
    ASSERT_EQ(potential.size(), 11u);
    EXPECT_EQ(potential.front(), -70);
    EXPECT_EQ(potential[7], 0);
    EXPECT_EQ(potential.back(), 30);
    // 0.3 / 0.1 is 2.9999999999999996 in double.
    EXPECT_EQ(TickValues(0, 0.3, 0.1).size(), 4u);
    // Ticks are multiples of the step, not offsets from the low end: 0.1, 0.2 and 0.3 make three,
    // where counting from 0.05 would make four.
    EXPECT_EQ(TickValues(0.05, 0.35, 0.1).size(), 3u);
    EXPECT_TRUE(TickValues(0, 1, 0).empty());
    EXPECT_TRUE(TickValues(0, 1e12, 1e-3).empty()); // absurd counts give no ticks
}

TEST(ChartGeometry, TickLabels)
{
    EXPECT_EQ(TickLabel(1000, 100), "1000");
    EXPECT_EQ(TickLabel(-70, 10), "-70");
    // The step decides the number of decimals, which hides the rounding error in 0.1 * 3. A tiny
    // negative value must also lose its sign, giving "0.0" and not "-0.0".
    EXPECT_EQ(TickLabel(0.1 * 3, 0.1), "0.3");
    EXPECT_EQ(TickLabel(-1e-17, 0.1), "0.0");
    EXPECT_EQ(TickLabel(0.05, 0.05), "0.05");
}

TEST(ChartGeometry, CaptionPlacement)
{
    const QRect chart = ZandorForm::Chart;
    // With no width, the axis has its left, centre and right at x = 49. A centred caption 80 wide
    // therefore starts at 49 - 40 = 9, and the scale caption's top, 20 - 22 = -2, is clamped to 0.
    const QRect leftAxis(49, 20, 0, 239);
    struct TCase {
        const char* name;
        QRect reference;
        TChartCaption caption;
        QRect expected;
    } cases[] = {
        // Stands right-justified 30 right of centre; clamped up into the chart.
        {"time axis caption", chart, {"", jsRight, caBottomCenter, 30, 20}, QRect(222, 284, 80, 15)},
        {"inside, bottom right", chart, {"", jsRight, caBottomRight, -5, -5}, QRect(460, 279, 80, 15)},
        {"scale caption, clamped down", leftAxis, {"", jsLeft, caTopLeft, -12, -22}, QRect(37, 0, 80, 15)},
        {"centred on the axis top", leftAxis, {"", jsCenter, caTopLeft, 0, 5}, QRect(9, 25, 80, 15)},
        {"clamped left of the right edge", chart, {"", jsLeft, caTopLeft, 500, 5}, QRect(465, 5, 80, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text size is passed in as 80 by 15, so the result does not depend on installed
        // fonts.
        EXPECT_EQ(CaptionRect(c.reference, c.caption, {80, 15}, chart), c.expected);
    }
}

} // namespace
