/*
 * Checks the ladder of round steps 1, 2, 5, 10 and so on: its neighbours, whole values and search.
 */
#include <gtest/gtest.h>

#include "base/NiceStep.h"

TEST(NiceStep, SeriesRunsOneTwoFiveBothWays)
{
    const TNiceStep series[] = {{2, -1}, {5, -1}, {1, 0}, {2, 0}, {5, 0}, {1, 1}, {2, 1}};
    const double values[] = {0.2, 0.5, 1, 2, 5, 10, 20};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(series[i].Value(), values[i]);
        // The first entry has no finer neighbour in the table, and the last no coarser one.
        if (i > 0) {
            EXPECT_EQ(series[i].Finer(), series[i - 1]);
        }
        if (i < 6) {
            EXPECT_EQ(series[i].Coarser(), series[i + 1]);
        }
    }
}

TEST(NiceStep, WholeStepsAreExactUpToEighteenDigits)
{
    EXPECT_EQ((TNiceStep{1, 0}).IntValue(), 1);
    EXPECT_EQ((TNiceStep{5, 2}).IntValue(), 500);
    // Near the top of a signed 64-bit integer, which ends at about 9.22e18.
    EXPECT_EQ((TNiceStep{5, 18}).IntValue(), 5000000000000000000);
}

TEST(NiceStep, FirstStepTheCallerAccepts)
{
    // Passes over 1, 2, 5, 10 and 20 before 50 is accepted.
    EXPECT_EQ(FirstNiceStep({1, 0}, [](TNiceStep s) { return s.Value() >= 30; }), (TNiceStep{5, 1}));
    EXPECT_EQ(FirstNiceStep({2, 0}, [](TNiceStep) { return true; }), (TNiceStep{2, 0}));
}
