/*
 * Checks the slider's arithmetic without a widget. It covers how scale and bevel settings are cut
 * to the room there is, how a pixel row maps to a value and back, which step or target a key
 * gives, how a value becomes text, and how the parts are laid out. The functions work on plain
 * numbers, so the tables can feed them extremes up to INT_MAX that no real window would have.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "components/VSliderGeometry.h"
#include "tests/common/Rows.h"

namespace {

const float Bottom = 9.99999997475e-07f; // the current slider's ValueFrom

TEST(VSliderGeometry, TheScaleHasAtLeastOneIntervalAndNoMoreTicksThanPixels)
{
    struct Case {
        int steps, subSteps, track;
        TScaleDivision division;
    };
    // Steps are held to 1..track first, then sub-steps to 1..track / steps: 7 steps on 200 pixels
    // leave 200 / 7 = 28. A track of 0 or less still gives one interval.
    const Case cases[] = {
        {5, 5, 200, {5, 5}}, // the window's
        {7, 100, 200, {7, 28}},
        {0, -3, 200, {1, 1}},
        {INT_MAX, INT_MAX, 200, {200, 1}},
        {INT_MIN, INT_MAX, 200, {1, 200}},
        {65536, 65536, INT_MAX, {65536, 32767}}, // a product past 2^31
        {INT_MAX, 2, INT_MAX, {INT_MAX, 1}},
        {5, 5, 0, {1, 1}},
        {5, 5, INT_MIN, {1, 1}},
    };
    ForEachRow(cases, [](const Case& c) {
        const TScaleDivision d = ScaleDivision(c.steps, c.subSteps, c.track);
        EXPECT_TRUE(d == c.division) << d.Steps << " x " << d.SubSteps;
    });
}

TEST(VSliderGeometry, ABevelFramesNoMoreThanHalfItsBox)
{
    struct Case {
        int width, spacing, line, side;
        TBevelFrame frame;
    };
    // The room is side / 2 less the line: 52 for a side of 105, or 51 with a line. Width takes its
    // share first and spacing the rest, as in 51 - 2 = 49. Neither drops below 0, even where a
    // side of 1 has no room for its line.
    const Case cases[] = {
        {2, 5, 1, 105, {2, 5}}, // the current slider's outer bevel
        {60, 0, 0, 105, {52, 0}},      {60, 0, 1, 105, {51, 0}},
        {2, 60, 1, 105, {2, 49}},      {INT_MAX, INT_MAX, 1, 105, {51, 0}},
        {-3, INT_MIN, 0, 105, {0, 0}}, {INT_MAX, INT_MAX, 1, INT_MAX, {INT_MAX / 2 - 1, 0}},
        {2, 5, 1, 1, {0, 0}},          {2, 5, 0, INT_MIN, {0, 0}},
    };
    ForEachRow(cases, [](const Case& c) {
        const TBevelFrame f = BevelFrame(c.width, c.spacing, c.line, c.side);
        EXPECT_TRUE(f == c.frame) << f.Width << " + " << f.Spacing;
    });
}

TEST(VSliderGeometry, PixelAndValueRoundTripWithANonZeroMinimum)
{
    const TSliderTrack track{40, 240};
    for (auto [from, to] : {std::pair{Bottom, 70.0f}, {-5.0f, 5.0f}, {20.0f, 25.0f}}) {
        SCOPED_TRACE(testing::Message() << from << ".." << to);
        // Each row from 40 to 240 has to survive the trip to a float and back, also where the
        // range straddles 0 or starts at 20.
        for (int y = track.Top; y <= track.Bottom; ++y)
            ASSERT_EQ(SliderValueToPixel(SliderPixelToValue(y, from, to, track), from, to, track), y) << y;
        EXPECT_EQ(SliderPixelToValue(track.Bottom, from, to, track), from);
        EXPECT_EQ(SliderPixelToValue(track.Top, from, to, track), to);
        // Rows off the track take the nearer end. Since y grows downwards, the top row holds the
        // maximum.
        EXPECT_EQ(SliderPixelToValue(0, from, to, track), to);
        EXPECT_EQ(SliderPixelToValue(500, from, to, track), from);
        EXPECT_EQ(SliderValueToPixel(from, from, to, track), track.Bottom);
        EXPECT_EQ(SliderValueToPixel(to, from, to, track), track.Top);
        EXPECT_EQ(SliderValueToPixel(to + 100, from, to, track), track.Top);
        EXPECT_EQ(SliderValueToPixel((from + to) / 2, from, to, track), 140);
    }
    // An empty range has no width to divide by, and maps to the bottom row.
    EXPECT_EQ(SliderValueToPixel(3, 3, 3, track), track.Bottom);
}

TEST(VSliderGeometry, ArrowStepIsANiceHundredthOfTheRange)
{
    // A hundredth of the range is taken up to a round number: 0.7 to 1, 2.5 to 5, 0.4 to 0.5. An
    // empty range falls back to 1.
    const struct {
        float from, to, step;
    } cases[] = {{Bottom, 70, 1}, {0, 100, 1}, {0, 250, 5}, {0, 7, 0.1f}, {0, 1, 0.01f}, {-20, 20, 0.5f}, {5, 5, 1}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SliderArrowStep(c.from, c.to), c.step) << c.from << ".." << c.to;
}

TEST(VSliderGeometry, KeyTable)
{
    // Page Down gives 10 - 10 = 0, which is below the minimum. The target is not clamped here;
    // that happens when the slider takes the value.
    const struct {
        const char* name;
        int key;
        float target;
    } cases[] = {
        {"Up", Qt::Key_Up, 11},         {"Right", Qt::Key_Right, 11},    {"Down", Qt::Key_Down, 9},
        {"Left", Qt::Key_Left, 9},      {"Page Up", Qt::Key_PageUp, 20}, {"Page Down", Qt::Key_PageDown, 0},
        {"Home", Qt::Key_Home, Bottom}, {"End", Qt::Key_End, 70},
    };
    ForEachRow(cases, [&](const auto& c) {
        const std::optional<float> target = SliderKeyTarget(c.key, 10, Bottom, 70);
        ASSERT_TRUE(target) << c.name;
        EXPECT_FLOAT_EQ(*target, c.target) << c.name;
    });
    // An empty result marks a key the slider has no use for, Tab among them.
    EXPECT_FALSE(SliderKeyTarget(Qt::Key_A, 10, Bottom, 70));
    EXPECT_FALSE(SliderKeyTarget(Qt::Key_Tab, 10, Bottom, 70));
}

TEST(VSliderGeometry, FormatValue)
{
    // A 0 in the format forces a digit and a # shows one if it is needed, so 7 is 007 under 000
    // and 0.5 is .5 under #.##. Other text is kept as it stands. A negative value that rounds to
    // zero loses its minus sign.
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"##0.0", 10, "10.0"},     {"##0.0", 70, "70.0"},
        {"##0.0", Bottom, "0.0"},  {"##0.0", 123.456, "123.5"},
        {"##0", 13.99998, "14"},   {"##0", Bottom, "0"},
        {"0.00", 3.14159, "3.14"}, {"#.##", 0.5, ".5"},
        {"0.0#", 2.5, "2.5"},      {"0.0#", 2.25, "2.25"},
        {"000", 7, "007"},         {"##0.0", -0.04, "0.0"},
        {"##0.0", -3.26, "-3.3"},  {"T = 0.0 ms", 5, "T = 5.0 ms"},
        {"none", 5, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatValue(c.value, c.format), c.text) << c.format << " with " << c.value;
}

TEST(VSliderGeometry, LayoutStacksNamesTrenchAndValueInsideTheFrame)
{
    for (bool scaleLeft : {false, true}) {
        const TVSliderLayout l = VSliderLayout({105, 289}, {8, 15, 23, 13, 14, scaleLeft});
        // The frame of 8 comes off both sides: 105 - 16 = 89 and 289 - 16 = 273. The value box
        // rests on the bottom edge, at 8 + 273 - 23 = 258.
        const QRect inner(8, 8, 89, 273);
        SCOPED_TRACE(scaleLeft);
        EXPECT_EQ(l.Name1, QRect(8, 8, 89, 15));
        EXPECT_EQ(l.Name2, QRect(8, 23, 89, 15));
        EXPECT_EQ(l.ValueBox, QRect(8, 258, 89, 23));
        EXPECT_GT(l.Pointer.top(), l.Name2.bottom());
        EXPECT_LT(l.Trench.bottom(), l.ValueBox.top());
        EXPECT_TRUE(inner.contains(l.Hit));
        EXPECT_EQ(l.Pointer.center().x(), l.Trench.center().x());
        // The layout gives the pointer at its highest position, centred on the top of the track,
        // so the trench starts above the track by the pointer's upper half.
        EXPECT_EQ(l.Pointer.center().y(), l.Track.Top);
        EXPECT_EQ(l.Trench.top(), l.Pointer.top());
        // Ticks and labels go away from the trench, towards the room left for them.
        EXPECT_EQ(l.ScaleDir, scaleLeft ? -1 : 1);
        EXPECT_TRUE(scaleLeft ? l.ScaleX < l.Pointer.left() : l.ScaleX > l.Pointer.right());
        // The far edge of the labels, 22 pixels from ScaleX, must stay inside the frame whichever
        // side the scale is on.
        const int labelEdge = l.ScaleX + l.ScaleDir * (6 + 2 + 14);
        EXPECT_TRUE(inner.contains(labelEdge, l.Track.Top));
    }
}

} // namespace
