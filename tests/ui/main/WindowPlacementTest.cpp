/*
 * Checks PlaceWindow from tables, comparing the top-left corner it returns with an expected point.
 * The first test varies window and area on ordinary screens, while the second keeps one window and
 * varies the area. A failing row prints its name, and the rows after it still run.
 */
#include <gtest/gtest.h>

#include "ui/main/WindowPlacement.h"

#include <climits>

TEST(WindowPlacement, KeepsTheDesignedPlaceWhenItFitsElseMovesTheLeast)
{
    const struct {
        const char* name;
        // Braces hold x, y, width and height. The third row's last fitting x is 0 + 1280 - 640 =
        // 640; in the last row it would be 600 - 640 = -40, so the area's left edge, 0, wins.
        QRect window, available;
        QPoint expected;
    } cases[] = {
        {"fits on a wide screen", {1240, 291, 640, 380}, {0, 0, 1920, 1080}, {1240, 291}},
        {"exactly at the right edge", {1280, 291, 640, 380}, {0, 0, 1920, 1040}, {1280, 291}},
        {"off a 1280 screen", {1240, 291, 640, 380}, {0, 0, 1280, 1024}, {640, 291}},
        {"off the bottom", {1240, 900, 640, 380}, {0, 0, 1920, 1040}, {1240, 660}},
        {"above and left of the area", {-50, -20, 640, 380}, {0, 30, 1920, 1040}, {0, 30}},
        {"second screen to the left", {1240, 291, 640, 380}, {-1280, 0, 1280, 1024}, {-640, 291}},
        {"wider than the area", {1240, 291, 640, 380}, {0, 0, 600, 300}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceWindow(c.window, c.available), c.expected) << c.name;
}

// QT_SCALE_FACTOR=nan or 1e9 gives screens with edges at the ends of int.
TEST(WindowPlacement, AbsurdScreenEdgesGiveAPlaceOnTheArea)
{
    const QRect window(1240, 291, 640, 380);
    const struct {
        const char* name;
        // Built from inclusive corner points, because the width of the whole int range does not
        // fit in an int.
        QRect available;
        QPoint expected;
    } cases[] = {
        {"one pixel at the lowest corner",
         QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MIN, INT_MIN)),
         {INT_MIN, INT_MIN}},
        {"the whole int range", QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)), {1240, 291}},
        {"ending at the highest corner",
         QRect(QPoint(INT_MAX - 100, INT_MAX - 100), QPoint(INT_MAX, INT_MAX)),
         {INT_MAX - 100, INT_MAX - 100}},
        {"from zero to the highest corner", QRect(QPoint(0, 0), QPoint(INT_MAX, INT_MAX)), {1240, 291}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceWindow(window, c.available), c.expected) << c.name;
}
