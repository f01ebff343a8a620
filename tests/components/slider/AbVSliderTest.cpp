/*
 * Drives a TAbVSlider through writes, keys, wheel and mouse, then reads back its value, its change
 * events and its painted pixels. The Slider fixture gives each test a fresh slider, set to 10 in a
 * range from just above 0 to 70, and records the value found at each OnValueChange. Expected rows
 * and values come from SliderValueToPixel and SliderPixelToValue, fed with the slider's own
 * layout, so track positions are not written down as fixed numbers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "components/AbVSlider.h"
#include "ui/form/uZandorForm.h"
#include "tests/common/TestPalette.h"

namespace {

// The low end of the slider's range, a float close to 0.000001. Tests of the minimum compare with
// this and not with 0.
const float Bottom = 9.99999997475e-07f;

class Slider : public ::testing::Test {
protected:
    TAbVSlider slider;
    std::vector<float> seen; // Value as each OnValueChange found it

    void SetUp() override
    {
        slider.setPalette(TestPalette());
        DescribeCurrentSlider(slider);
        // Hooked up last, so changes made while the settings are applied do not land in seen.
        slider.OnValueChange = [this](TObject* sender) {
            EXPECT_EQ(sender, &slider);
            seen.push_back(slider.Value());
        };
    }
    // The row where v is drawn, worked out from the range and layout of the moment, so it follows
    // earlier range writes.
    int TrackPixel(float v) const
    {
        return SliderValueToPixel(v, slider.ValueFrom(), slider.ValueTo(), slider.Layout().Track);
    }
};

TEST_F(Slider, WrittenValuesAreClamped)
{
    const struct {
        float written, value;
    } cases[] = {{-5, Bottom}, {0, Bottom}, {1000, 70}, {35.5f, 35.5f}, {70, 70}, {Bottom, Bottom}};
    for (const auto& c : cases) {
        slider.SetValue(c.written);
        EXPECT_EQ(slider.Value(), c.value) << c.written;
    }
    // NaN compares false with both ends of a range, so a plain clamp could let it through. It is
    // refused, and the value stays at Bottom from the last row of the table.
    EXPECT_THROW(slider.SetValue(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_EQ(slider.Value(), Bottom);
}

TEST_F(Slider, RangeWritesClampTheValueAndRefuseAnEmptyRange)
{
    // The starting value 10 lies above the new top, so it is clamped to 5 and reported once.
    slider.SetValueTo(5);
    EXPECT_EQ(slider.Value(), 5);
    EXPECT_EQ(seen, std::vector<float>{5});
    slider.SetValueFrom(4);
    EXPECT_EQ(slider.Value(), 5);
    // Equal ends are refused as well as crossed ones: 5 equals ValueTo, 9 lies above it.
    for (float bad : {5.0f, 9.0f})
        EXPECT_THROW(slider.SetValueFrom(bad), std::invalid_argument) << bad;
    for (float bad : {4.0f, 1.0f})
        EXPECT_THROW(slider.SetValueTo(bad), std::invalid_argument) << bad;
    EXPECT_EQ(slider.ValueFrom(), 4);
    EXPECT_EQ(slider.ValueTo(), 5);
    EXPECT_EQ(slider.Value(), 5);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Slider, KeysMoveTheValue)
{
    // An arrow moves by 1 and a page key by 10, and the result is clamped: 65 + 10 stops at 70,
    // and 10 - 10 stops at Bottom.
    const struct {
        float start;
        Qt::Key key;
        float value;
    } cases[] = {
        {10, Qt::Key_Up, 11},     {10, Qt::Key_Right, 11},  {10, Qt::Key_Down, 9},          {10, Qt::Key_Left, 9},
        {10, Qt::Key_PageUp, 20}, {65, Qt::Key_PageUp, 70}, {10, Qt::Key_PageDown, Bottom}, {10, Qt::Key_Home, Bottom},
        {10, Qt::Key_End, 70},    {70, Qt::Key_Up, 70},
    };
    for (const auto& c : cases) {
        slider.SetValue(c.start);
        // Writing the start value may raise an event itself, which must not count as the key's.
        seen.clear();
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(slider.Value(), c.value) << QTest::toString(c.key) << " from " << c.start;
        EXPECT_EQ(seen.size(), c.value == c.start ? 0u : 1u);
    }
}

TEST_F(Slider, WheelMovesOneArrowStepPerNotch)
{
    // The rows build on each other, starting from 10. Three notches down take 11 to 8; the first
    // half notch moves nothing, and the second completes it and gives 9.
    for (auto [delta, value] : {std::pair{120, 11.0f}, {-360, 8.0f}, {60, 8.0f}, {60, 9.0f}}) {
        QWheelEvent wheel(QPointF(50, 100), QPointF(50, 100), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
        EXPECT_EQ(slider.Value(), value) << delta;
    }
}

TEST_F(Slider, KeepsItsKeysFromMenuShortcuts)
{
    for (auto [key, taken] : {std::pair{Qt::Key_Up, true}, {Qt::Key_End, true}, {Qt::Key_A, false}}) {
        QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier);
        // A new event counts as accepted, so the flag is cleared first and has to be set by the
        // slider. Qt sends this event before it tries shortcuts, and accepting it claims the key
        // for the widget.
        override.ignore();
        QApplication::sendEvent(&slider, &override);
        EXPECT_EQ(override.isAccepted(), taken) << QTest::toString(key);
    }
}

TEST_F(Slider, OnValueChangeFollowsEveryChangeAndNothingElse)
{
    slider.SetValue(10); // unchanged: no event
    slider.SetValue(20);
    QTest::keyClick(&slider, Qt::Key_Down);
    QTest::keyClick(&slider, Qt::Key_A);
    slider.SetValueTo(15); // clamps 19 to 15
    slider.SetValueTo(60); // value stays
    EXPECT_EQ(seen, (std::vector<float>{20, 19, 15}));
}

TEST_F(Slider, ShowsTheValueWithItsUnit)
{
    // Bottom is not 0, but it rounds to 0.0 at one decimal.
    for (auto [value, text] : {std::pair{10.0f, "10.0 pA"}, {70.0f, "70.0 pA"}, {Bottom, "0.0 pA"}}) {
        slider.SetValue(value);
        EXPECT_EQ(slider.ValueText(), text);
    }
}

TEST_F(Slider, PointerIsDrawnAtTheValuesRow)
{
    for (float value : {10.0f, 70.0f, Bottom}) {
        slider.SetValue(value);
        const QImage image = slider.grab().toImage();
        // Two pixels above the value's row is still inside the pointer's green mark and eight is
        // beyond it, so the two checks tie the mark to that row.
        const int x = slider.Layout().Pointer.left() + 3, y = TrackPixel(value);
        EXPECT_EQ(image.pixel(x, y - 2), qRgb(0, 255, 0)) << value;
        EXPECT_NE(image.pixel(x, y - 8), qRgb(0, 255, 0)) << value;
    }
}

// Scale settings past what the track can show paint as the most it can show.
TEST_F(Slider, ExtremeScaleSettingsPaintAsTheMostTheTrackShows)
{
    const TSliderTrack track = slider.Layout().Track;
    const int pixels = track.Bottom - track.Top;
    const auto paint = [&](int steps, int sub) {
        slider.ScaleSettings().Steps = steps;
        slider.ScaleSettings().SubSteps = sub;
        return slider.grab().toImage();
    };
    // The reference images. With as many major steps as pixels there is room for one sub-step;
    // with 4 major steps, a quarter of the pixels is left for each.
    const QImage mostMajor = paint(pixels, 1), mostMinor = paint(4, pixels / 4), least = paint(1, 1);
    EXPECT_EQ(paint(INT_MAX, INT_MAX), mostMajor);
    EXPECT_EQ(paint(INT_MAX, 2), mostMajor);
    EXPECT_EQ(paint(4, INT_MAX), mostMinor);
    EXPECT_EQ(paint(INT_MIN, INT_MIN), least);
    // Guards against a scale that paints nothing, for which the comparisons above would hold too.
    EXPECT_NE(mostMinor, least);
}

// Bevels wider than the slider paint as the most it shows: half its shorter
// side, less the line.
TEST_F(Slider, ExtremeBevelSettingsPaintAsTheMostTheSliderShows)
{
    const int half = std::min(slider.width(), slider.height()) / 2;
    for (TBevelSettings* bevel : {&slider.BevelOuter(), &slider.BevelValue()}) {
        SCOPED_TRACE(bevel == &slider.BevelOuter() ? "outer" : "value");
        // Put back at the end of the round, so an extreme outer bevel does not carry over into the
        // images of the value bevel.
        const TBevelSettings design = *bevel;
        const auto paint = [&](int width, int spacing) {
            bevel->Width = width;
            bevel->Spacing = spacing;
            return slider.grab().toImage();
        };
        const int room = half - (bevel->Line ? 1 : 0);
        // Width is cut first and spacing gets what is left: a width of 3 leaves room - 3, and a
        // width that fills the room leaves none.
        const QImage widest = paint(room, 0), spaced = paint(3, room - 3), none = paint(0, 0);
        EXPECT_EQ(paint(1000, 0), widest);
        EXPECT_EQ(paint(INT_MAX, INT_MAX), widest);
        EXPECT_EQ(paint(3, INT_MAX), spaced);
        EXPECT_EQ(paint(INT_MIN, INT_MIN), none);
        EXPECT_NE(spaced, none);
        *bevel = design;
    }
}

TEST_F(Slider, ClickTakesTheValueUnderIt)
{
    const TVSliderLayout l = slider.Layout();
    const int y = TrackPixel(42);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(l.Trench.center().x(), y));
    // A click lands on a whole row, so the slider takes that row's value, which is near 42 but
    // need not equal it.
    EXPECT_EQ(slider.Value(), SliderPixelToValue(y, Bottom, 70, l.Track));
    EXPECT_NEAR(slider.Value(), 42, 0.5);
    // Outside the trench nothing happens.
    seen.clear();
    QTest::mouseClick(&slider, Qt::LeftButton, {}, l.ValueBox.center());
    QTest::mouseClick(&slider, Qt::LeftButton, {}, l.Name1.center());
    EXPECT_TRUE(seen.empty());
}

TEST_F(Slider, DraggingThePointerKeepsWhereItWasGrabbed)
{
    const TVSliderLayout l = slider.Layout();
    // Grabbed 2 pixels below the value's row. The slider has to keep that distance, so the move of
    // 30 is counted from the value's row and not from the mouse.
    const QPoint grab(l.Pointer.center().x(), TrackPixel(10) + 2);
    QTest::mousePress(&slider, Qt::LeftButton, {}, grab);
    EXPECT_EQ(slider.Value(), 10); // grabbing alone moves nothing
    QTest::mouseMove(&slider, grab - QPoint(0, 30));
    EXPECT_EQ(slider.Value(), SliderPixelToValue(TrackPixel(10) - 30, Bottom, 70, l.Track));
    QTest::mouseMove(&slider, QPoint(grab.x(), -100)); // past the top
    EXPECT_EQ(slider.Value(), 70);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(grab.x(), -100));
    QTest::mouseMove(&slider, grab); // released: no longer follows
    EXPECT_EQ(slider.Value(), 70);
}

} // namespace
