#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "controls/MkRangeSliderGeometry.h"

// Printers, so that a failing table row shows both sides.
void PrintTo(const TmkTick& t, std::ostream* o) { *o << t.Value << (t.Major ? "M" : ""); }
void PrintTo(const TPoint& p, std::ostream* o) { *o << "(" << p.x << ", " << p.y << ")"; }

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
    for (const auto& c : cases) {
        const TmkPointsArray t = TransformPoints(standard, c.mirrored, 3, c.quarters);
        EXPECT_EQ(t.Origin, c.origin) << c.name;
        EXPECT_EQ(PointsExtent(t), c.size) << c.name;
        EXPECT_EQ(t.Points, c.points) << c.name;
    }
    EXPECT_EQ(standard.Points, (std::vector<TPoint>{{0, 0}, {3, 0}, {3, 7}, {0, 4}})); // argument untouched
}

// --- Ticks

TEST(Ticks, AutomaticStep)
{
    struct Case {
        int length, min, max;
        std::int64_t step;
    };
    const Case cases[] = {
        {442, 1, 1000, 20},  // spacings 0, 0, 2, 4, 8 pixels
        {174, 0, 10, 1},     //
        {174, 0, 348, 10},   //
        {442, INT_MIN, INT_MAX, 50000000},
        {INT_MAX, INT_MIN, INT_MAX, 20}, // products past 2^31 must not wrap
        {1, 0, INT_MAX, 20000000000},
    };
    for (auto c : cases)
        EXPECT_EQ(AutoTickStep(c.length, c.min, c.max), c.step) << c.length << " " << c.min << ".." << c.max;
}

TEST(Ticks, ValuesAndMajors)
{
    struct Case {
        int min, max;
        std::int64_t step;
        std::vector<TmkTick> expected;
    };
    const Case cases[] = {
        {0, 10, 5, {{0, true}, {5, false}}},                            // none at Max
        {-15, 0, 10, {{-10, false}}},                                   // truncated toward zero
        {0, 2000, 150, {{0, true}, {150, false}, {300, false}, {450, false}, {600, false}, {750, false},
                        {900, false}, {1050, false}, {1200, false}, {1350, false}, {1500, false}, {1650, false},
                        {1800, false}, {1950, false}}},
        {0, 10, 3, {{0, true}, {3, false}, {6, false}, {9, false}}},
        {INT_MAX - 25, INT_MAX, 10, {{INT_MAX - 27, false}, {INT_MAX - 17, false}, {INT_MAX - 7, false}}},
        {0, 10, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RullerTicks(c.min, c.max, c.step), c.expected) << c.min << ".." << c.max << " / " << c.step;

    const auto main = RullerTicks(1, 1000, 10);
    ASSERT_EQ(main.size(), 100u);
    for (size_t i = 0; i < main.size(); ++i) {
        EXPECT_EQ(main[i].Value, std::int64_t(i) * 10);
        EXPECT_EQ(main[i].Major, i % 10 == 0);
    }
    for (const auto& t : RullerTicks(0, 1000, 25))
        EXPECT_EQ(t.Major, t.Value % 100 == 0);
    const auto byThree = RullerTicks(0, 100, 3);
    EXPECT_TRUE(byThree[10].Major); // 30
    EXPECT_FALSE(byThree[1].Major);
}
