#include <gtest/gtest.h>

#include "ui/main/WindowPlacement.h"

TEST(WindowPlacement, KeepsTheDesignedPlaceWhenItFitsElseMovesTheLeast)
{
    const struct {
        const char* name;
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
