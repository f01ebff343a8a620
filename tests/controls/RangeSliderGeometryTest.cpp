/*
 * Checks the range slider's drawing arithmetic from tables of plain numbers. One part is the thumb
 * outline, scaled, mirrored and turned for each orientation and side of the ticks; ThumbTurn
 * supplies the turn and mirror flag that TransformPoints takes. The other is the ruler: a step
 * from AutoTickStep or RullerTickStep goes into RullerTicks, which lists the values and marks the
 * major ones, and TickRect gives the dot for each.
 */
#include <gtest/gtest.h>

#include <climits>

#include "controls/MkRangeSliderGeometry.h"
#include "tests/common/Rows.h"

// --- Thumb templates and their transformation

TEST(ThumbPoints, TransformStandardForEveryOrientationAndTickStyle)
{
    struct Case {
        const char* name;
        bool mirrored;
        int quarters;
        TPoint origin;
        TPoint size;
        std::vector<TPoint> points;
    };
    // Points are scaled by 3, mirrored if asked, then turned clockwise. Mirroring maps x to 9 - x
    // and also reverses the order of the points. One quarter turn maps (x, y) to (21 - y, x), so
    // (0, 12) becomes (9, 0). The origin goes through the same steps.
    const Case cases[] = {
        {"H BR min", false, 0, {9, 9}, {10, 22}, {{0, 0}, {9, 0}, {9, 21}, {0, 12}}},
        {"H BR max", true, 0, {0, 9}, {10, 22}, {{9, 12}, {0, 21}, {0, 0}, {9, 0}}},
        {"H TL min", true, 2, {9, 12}, {10, 22}, {{0, 9}, {9, 0}, {9, 21}, {0, 21}}},
        {"H TL max", false, 2, {0, 12}, {10, 22}, {{9, 21}, {0, 21}, {0, 0}, {9, 9}}},
        {"V BR min", true, 3, {9, 9}, {22, 10}, {{12, 0}, {21, 9}, {0, 9}, {0, 0}}},
        {"V BR max", false, 3, {9, 0}, {22, 10}, {{0, 9}, {0, 0}, {21, 0}, {12, 9}}},
        {"V TL min", false, 1, {12, 9}, {22, 10}, {{21, 0}, {21, 9}, {0, 9}, {9, 0}}},
        {"V TL max", true, 1, {12, 0}, {22, 10}, {{9, 9}, {0, 0}, {21, 0}, {21, 9}}},
    };
    const TmkPointsArray standard = ThumbTemplate(rsStandard);
    ForEachRow(cases, [&](const Case& c) {
        const TmkPointsArray t = TransformPoints(standard, c.mirrored, 3, c.quarters);
        EXPECT_EQ(t, (TmkPointsArray{c.origin, c.points}));
        // The extent counts pixels, so coordinates 0 to 9 make 10.
        EXPECT_EQ(PointsExtent(t), c.size);
    });
    EXPECT_EQ(standard.Points, (std::vector<TPoint>{{0, 0}, {3, 0}, {3, 7}, {0, 4}})); // argument untouched
}

// --- Ticks

TEST(Ticks, AutomaticStep)
{
    struct Case {
        int length, min, max;
        std::int64_t step;
    };
    // Steps run 1, 2, 5, 10, 20 and so on until the gap is at least 5 whole pixels: 442 * 10 / 999
    // truncates to 4, 442 * 20 / 999 to 8. The step of the last row does not fit in 32 bits.
    const Case cases[] = {
        {442, 1, 1000, 20}, // spacings 0, 0, 2, 4, 8 pixels
        {174, 0, 10, 1},    //
        {174, 0, 348, 10},  //
        {442, INT_MIN, INT_MAX, 50000000},
        {INT_MAX, INT_MIN, INT_MAX, 20}, // products past 2^31 must not wrap
        {1, 0, INT_MAX, 20000000000},
    };
    ForEachRow(cases, [](const Case& c) { EXPECT_EQ(AutoTickStep(c.length, c.min, c.max), c.step); });
}

// A fixed Frequency is coarsened only where its ticks would stand closer
// than a pixel; then a ruler holds at most about one tick per pixel.
TEST(Ticks, AFixedFrequencyMergesTicksCloserThanAPixel)
{
    struct Case {
        int length, min, max, frequency;
        std::int64_t step;
    };
    // A frequency that is too fine is multiplied by 2, 5, 10 and so on. For 7 on 174 pixels the
    // result is 70000, about 1.2 pixels, because 35000 would still give 0.6.
    const Case cases[] = {
        {442, 1, 1000, 10, 10}, // the window's, 4.4 pixels apart
        {442, 1, 1000, 3, 3},   // 1.3 pixels
        {442, 0, 1000, 1, 5},   // 0.44 and 0.88 pixels merge
        {174, 0, 10'000'000, 1, 100000},
        {174, 0, 10'000'000, 7, 70000},
        {1, INT_MIN, INT_MAX, 1, 5000000000},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX}, // products past 2^62 must not wrap
        {0, 0, 10, 1, 0},                              // no ruler, no ticks
        {-5, 0, 10, 1, 0},
        {442, 1, 1000, 0, 20}, // none: the automatic step
    };
    ForEachRow(cases, [](const Case& c) {
        const std::int64_t step = RullerTickStep(c.length, c.min, c.max, c.frequency);
        EXPECT_EQ(step, c.step);
        // Rows without a ruler have step 0 and no ticks to count.
        if (step > 0) {
            EXPECT_LE(RullerTicks(c.min, c.max, step).size(), std::size_t(c.length) + 2);
        }
    });
}

TEST(Ticks, ValuesAndMajors)
{
    struct Case {
        int min, max;
        std::int64_t step;
        std::vector<TmkTick> expected;
    };
    // The first tick is Min / step, truncated, times step, so it can lie before Min: INT_MAX - 25
    // with step 10 starts at INT_MAX - 27. Ticks stop short of Max. Major ticks are multiples of
    // the first power of ten above the step; for 150 that is 1000, so 1500 stays minor.
    const Case cases[] = {
        {0, 10, 5, {{0, true}, {5, false}}}, // none at Max
        {-15, 0, 10, {{-10, false}}},        // truncated toward zero
        {0,
         2000,
         150,
         {{0, true},
          {150, false},
          {300, false},
          {450, false},
          {600, false},
          {750, false},
          {900, false},
          {1050, false},
          {1200, false},
          {1350, false},
          {1500, false},
          {1650, false},
          {1800, false},
          {1950, false}}},
        {0, 10, 3, {{0, true}, {3, false}, {6, false}, {9, false}}},
        {INT_MAX - 25, INT_MAX, 10, {{INT_MAX - 27, false}, {INT_MAX - 17, false}, {INT_MAX - 7, false}}},
        {0, 10, 0, {}},
    };
    ForEachRow(cases, [](const Case& c) { EXPECT_EQ(RullerTicks(c.min, c.max, c.step), c.expected); });

    // Starts at 0, not at 1, and ends at 990 because Max itself gets no tick, which makes 100.
    const auto main = RullerTicks(1, 1000, 10);
    ASSERT_EQ(main.size(), 100u);
    for (size_t i = 0; i < main.size(); ++i) {
        EXPECT_EQ(main[i].Value, std::int64_t(i) * 10);
        EXPECT_EQ(main[i].Major, i % 10 == 0);
    }
    for (const auto& t : RullerTicks(0, 1000, 25))
        EXPECT_EQ(t.Major, t.Value % 100 == 0);
    // After 0, 30 is the first multiple of 3 that is also a multiple of 10.
    const auto byThree = RullerTicks(0, 100, 3);
    EXPECT_TRUE(byThree[10].Major); // 30
    EXPECT_FALSE(byThree[1].Major);
}

TEST(ThumbPoints, TurnForEachSideOfTheTicks)
{
    struct Case {
        const char* name;
        TmkOrientation orientation;
        TmkTickStyle ticks;
        TmkThumbTurn turn;
    };
    // The flag matches the min thumb in the table of outlines above. The max thumb has the same
    // quarter turns and the opposite flag.
    const Case cases[] = {
        {"H BR", rsHorizontal, rsBottomRight, {0, false}},
        {"H TL", rsHorizontal, rsTopLeft, {2, true}},
        {"V BR", rsVertical, rsBottomRight, {3, true}},
        {"V TL", rsVertical, rsTopLeft, {1, false}},
    };
    ForEachRow(cases, [](const Case& c) { EXPECT_EQ(ThumbTurn(c.orientation, c.ticks), c.turn); });
}

TEST(Ticks, DotsAcrossTheMiddleOfTheRuler)
{
    struct Case {
        const char* name;
        int p;
        bool major;
        TmkOrientation orientation;
        TRect rect;
    };
    // A dot takes 2 pixels along the ruler, from p - 1, and 2 or 7 pixels across it, about the
    // middle of the thickness 11. The vertical rows swap the axes.
    const Case cases[] = {
        {"H minor", 20, false, rsHorizontal, {19, 4, 21, 6}},
        {"H major", 20, true, rsHorizontal, {19, 2, 21, 9}},
        {"V minor", 20, false, rsVertical, {4, 19, 6, 21}},
        {"V major", 20, true, rsVertical, {2, 19, 9, 21}},
    };
    ForEachRow(cases, [](const Case& c) { EXPECT_EQ(TickRect(c.p, c.major, 11, c.orientation), c.rect); });
}
