/*
 * Checks a vertical colour gradient twice over: GradientRowColor by the exact colours of chosen
 * rows, then TAbGradient by painting it into an image and reading pixels back.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "tests/common/TestPalette.h"
#include "components/Gradient.h"
#include "platform/ColorResolve.h"

namespace {

// The last row, height - 1, takes the second colour, so a row's share is y / (height - 1). Row 1
// of 3 is halfway: red from 192 to 255 gives 223.5, hence 224.
TEST(Gradient, RowColourRunsFromTopToBottom)
{
    const QColor green(192, 220, 192), cream(255, 251, 240), black(0, 0, 0);
    const struct {
        QColor from, to;
        int y, height;
        QColor expected;
    } cases[] = {
        {green, cream, 0, 240, green},
        {green, cream, 239, 240, cream},
        {green, cream, 1, 3, QColor(224, 236, 216)}, // halves round up
        {cream, black, 1, 3, QColor(128, 126, 120)}, // falling channels
        {cream, black, 2, 3, black},
        {green, cream, 0, 1, green}, // a single row takes the top colour
    };
    for (const auto& c : cases)
        EXPECT_EQ(GradientRowColor(c.from, c.to, c.y, c.height), c.expected) << c.y << "/" << c.height;
}

TEST(Gradient, PaintsBandsEvenWhenItsSettingsAreHidden)
{
    TAbGradient gradient;
    gradient.setPalette(TestPalette());
    gradient.resize(265, 240);
    gradient.SetGradSettings({clMoneyGreen, clCream, gsHorizontal1, false});
    const QImage image = gradient.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), FixedColorToQColor(clMoneyGreen));
    EXPECT_EQ(image.pixelColor(264, 239), FixedColorToQColor(clCream));
    // Blue rises by 48 over 240 rows, so neighbours may be equal; the check is that it does not
    // fall.
    for (int y = 1; y < 240; ++y) {
        EXPECT_EQ(image.pixelColor(0, y), image.pixelColor(264, y)) << "row " << y << " is one band";
        EXPECT_GE(image.pixelColor(0, y).blue(), image.pixelColor(0, y - 1).blue());
    }
}

} // namespace
