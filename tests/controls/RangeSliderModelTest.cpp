/*
 * Checks the range slider's state rules without looking at pixels: how bounds and positions are
 * clamped, which events a write fires and in what order, how stored forms load, and how values map
 * to pixels. The tests build a fresh slider, write to it and compare its bounds and positions as
 * one Values, in places beside the list of events that an attached EventLog recorded. A slider
 * that is not shown keeps its old scale after a bound changes, so tests of the mapping call
 * UpdateRuller, or paint with grab, before they read the new one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "tests/common/Rows.h"
#include "tests/common/SliderFixture.h"

using List = EventLog::List;

namespace {
struct Values {
    int min, max, minPos, maxPos;
    friend bool operator==(const Values&, const Values&) = default;
};
// The order matters because each setter refuses a bound that meets or passes the other one's
// present value. On a new 0..10 slider, 1000..1150 has to raise Max first, since SetMin(1000)
// would throw against 10. For -174..0 it is the other way round: SetMax(0) would throw against the
// old Min of 0, so Min goes first.
void SetScale(TmkRangeSlider& s, int min, int max)
{
    if (min < s.Max()) {
        s.SetMin(min);
        s.SetMax(max);
    } else {
        s.SetMax(max);
        s.SetMin(min);
    }
}

Values Of(const TmkRangeSlider& s) { return {s.Min(), s.Max(), s.MinPosition(), s.MaxPosition()}; }
// GoogleTest finds this operator through the namespace of Values, so the two must stay together. A
// failure then prints text such as 0..100 [20, 80].
std::ostream& operator<<(std::ostream& o, const Values& v)
{
    return o << v.min << ".." << v.max << " [" << v.minPos << ", " << v.maxPos << "]";
}

// A slider with bounds and positions set, and its events logged from then on.
struct Logged {
    TmkRangeSlider s;
    EventLog log;
    Logged(int min, int max, int minPos, int maxPos)
    {
        SetScale(s, min, max);
        // The upper position goes first because the lower one is clamped to it. A new slider's
        // upper position is 10, so asking for a lower position of 20 first would store 10.
        s.SetMaxPosition(maxPos);
        s.SetMinPosition(minPos);
        // Attached last, so that the writes above leave no entries and a test sees just the events
        // of its own write.
        log.Attach(s);
    }
};
} // namespace

TEST(RangeSliderModel, NewControl)
{
    TmkRangeSlider s;
    EXPECT_EQ(Of(s), (Values{0, 10, 0, 10}));
    EXPECT_EQ(s.Frequency(), 0);
    EXPECT_EQ(s.Orientation(), rsHorizontal);
    EXPECT_EQ(s.TickStyle(), rsBottomRight);
    EXPECT_EQ(s.ThumbStyle(), rsStandard);
    EXPECT_EQ(s.Width(), 200);
    EXPECT_EQ(s.Height(), 32);
    EXPECT_TRUE(s.TabStop());
    EXPECT_FALSE(s.DoubleBuffered());
    EXPECT_EQ(s.Constraints().MinWidth, 50);
    EXPECT_EQ(s.Constraints().MinHeight, 10);
    // 174 is the width of 200 less two thumbs of 10 pixels and 6 more. The ruler therefore starts
    // at 10 + 3 = 13 and ends at 187, and its ten steps take 17.4 pixels each.
    EXPECT_EQ(s.RullerLength(), 174);
    EXPECT_EQ(s.RullerRect(), (TRect{13, 6, 187, 17}));
    EXPECT_DOUBLE_EQ(s.PixelsPerStep(), 17.4);
}

struct WriteCase {
    const char* name;
    Values start;
    std::function<void(TmkRangeSlider&)> write;
    Values expected;
    // The exact entries in firing order; an empty list demands that the write stays silent.
    List events;
};

class RangeSliderWrites : public ::testing::TestWithParam<WriteCase> {};

// Writing an unchanged position or style is silent, but writing an unchanged bound still fires.
// The position test compares the requested value, not the clamped one: 2000 on a slider already at
// its maximum of 1000 stores 1000 again and still fires. A bound that pushes a position along
// reports only itself: lowering Max to 50 moves the upper position from 80 to 50 without a maxpos
// entry.
TEST_P(RangeSliderWrites, StoreClampAndFireInOrder)
{
    const auto& c = GetParam();
    Logged l(c.start.min, c.start.max, c.start.minPos, c.start.maxPos);
    c.write(l.s);
    EXPECT_EQ(Of(l.s), c.expected);
    EXPECT_EQ(l.log.events, c.events);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeSliderWrites,
    ::testing::Values(
        WriteCase{"MinPosBelowMin", {1, 1000, 50, 950}, [](auto& s) { s.SetMinPosition(0); }, {1, 1000, 1, 950},
                  {"before", "minpos 1", "change"}},
        WriteCase{"MaxPosToMax", {1, 1000, 50, 950}, [](auto& s) { s.SetMaxPosition(1000); }, {1, 1000, 50, 1000},
                  {"before", "maxpos 1000", "change"}},
        WriteCase{"MaxPosPastMaxClampsToSame", {1, 1000, 50, 1000}, [](auto& s) { s.SetMaxPosition(2000); },
                  {1, 1000, 50, 1000}, {"before", "maxpos 1000", "change"}},
        WriteCase{"MinPosPastMaxPos", {0, 100, 20, 80}, [](auto& s) { s.SetMinPosition(90); }, {0, 100, 80, 80},
                  {"before", "minpos 80", "change"}},
        WriteCase{"MaxPosBelowMinPos", {0, 100, 20, 80}, [](auto& s) { s.SetMaxPosition(10); }, {0, 100, 20, 20},
                  {"before", "maxpos 20", "change"}},
        WriteCase{"SameMinPos", {0, 100, 20, 80}, [](auto& s) { s.SetMinPosition(20); }, {0, 100, 20, 80}, {}},
        WriteCase{"SameMaxPos", {0, 100, 20, 80}, [](auto& s) { s.SetMaxPosition(80); }, {0, 100, 20, 80}, {}},
        WriteCase{"SameStyles",
                  {0, 100, 20, 80},
                  [](auto& s) {
                      // These four are the values a new slider has, so each setter must notice
                      // that nothing changes.
                      s.SetFrequency(0);
                      s.SetOrientation(rsHorizontal);
                      s.SetTickStyle(rsBottomRight);
                      s.SetThumbStyle(rsStandard);
                  },
                  {0, 100, 20, 80},
                  {}},
        WriteCase{"NegativeFrequency", {0, 100, 20, 80}, [](auto& s) { s.SetFrequency(-1); }, {0, 100, 20, 80}, {}},
        WriteCase{"FrequencyAndStylesFireOnlyBefore",
                  {0, 100, 20, 80},
                  [](auto& s) {
                      // Three real changes give three "before" entries and no "change", unlike
                      // writes to bounds and positions.
                      s.SetFrequency(5);
                      s.SetTickStyle(rsTopLeft);
                      s.SetThumbStyle(rsArrow);
                  },
                  {0, 100, 20, 80},
                  {"before", "before", "before"}},
        WriteCase{"SameMinStillFires", {0, 100, 20, 80}, [](auto& s) { s.SetMin(0); }, {0, 100, 20, 80},
                  {"before", "min 0", "change"}},
        WriteCase{"SameMaxStillFires", {0, 100, 20, 80}, [](auto& s) { s.SetMax(100); }, {0, 100, 20, 80},
                  {"before", "max 100", "change"}},
        WriteCase{"MaxClampsWithoutPositionEvents", {0, 100, 20, 80}, [](auto& s) { s.SetMax(50); },
                  {0, 50, 20, 50}, {"before", "max 50", "change"}},
        WriteCase{"MinClampsBothPositions", {0, 100, 20, 80}, [](auto& s) { s.SetMin(90); }, {90, 100, 90, 90},
                  {"before", "min 90", "change"}}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST(RangeSliderModel, BeforeChangeSeesTheOldPositionButTheNewBound)
{
    Logged l(0, 100, 20, 80);
    std::vector<Values> seen;
    l.s.OnBeforeChange = [&](TObject*) { seen.push_back(Of(l.s)); };
    // The handler runs before the position is stored and still reads 20. For the bound below it
    // runs after the store, so it already reads 90, together with the 30 written here.
    l.s.SetMinPosition(30);
    l.s.SetMax(90);
    EXPECT_EQ(seen, (std::vector<Values>{{0, 100, 20, 80}, {0, 90, 30, 80}}));
}

// Equality is refused as well as crossing: Min 100 against Max 100 throws just as 101 does. The
// check comes before any event or store, which is why the log must stay empty too. An exception of
// another type is not caught here and fails the test.
TEST(RangeSliderModel, BadBoundsAreRefusedWithNothingChanged)
{
    struct Case {
        std::function<void(TmkRangeSlider&)> write;
        const char* message;
    };
    const Case cases[] = {
        {[](auto& s) { s.SetMin(100); }, "Min >= Max"},
        {[](auto& s) { s.SetMin(101); }, "Min >= Max"},
        {[](auto& s) { s.SetMax(0); }, "Max <= Min"},
        {[](auto& s) { s.SetMax(-5); }, "Max <= Min"},
    };
    for (const auto& c : cases) {
        Logged l(0, 100, 20, 80);
        try {
            c.write(l.s);
            ADD_FAILURE() << "no exception";
        } catch (const EmkRangeSlider& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(Of(l.s), (Values{0, 100, 20, 80}));
        EXPECT_TRUE(l.log.events.empty());
    }
}

// While a form is read, the positions are stored as they come, even outside 1..1000 and with the
// lower above the upper. Clamping at that point would make the result depend on the order in which
// the properties are read.
TEST(RangeSliderModel, LoadingStoresPositionsUnclampedAndFiresNothing)
{
    TmkRangeSlider s;
    EventLog log;
    log.Attach(s);
    ReadStoredForm(s, [](TmkRangeSlider& c) {
        c.SetMin(1);
        c.SetMax(1000);
        c.SetMinPosition(1500);
        c.SetMaxPosition(-3);
    });
    EXPECT_EQ(Of(s), (Values{1, 1000, 1500, -3}));
    EXPECT_TRUE(log.events.empty());
}

TEST(RangeSliderModel, LoadingStillRefusesABoundPastTheOther)
{
    // Bounds are checked as they are read, against the other bound's value then.
    TmkRangeSlider s;
    EXPECT_THROW(ReadStoredForm(s, [](TmkRangeSlider& c) { c.SetMin(20); }), EmkRangeSlider);
    EXPECT_EQ(Of(s), (Values{0, 10, 0, 10}));
    // The exception must not leave a loading flag behind, or later writes would go unclamped and
    // silent.
    EXPECT_EQ(s.ComponentState(), 0u);
}

// The 200 x 32 control first turns into 32 x 200 while the minimum width is still 50, and only
// then do the two minimums change places. The thumbs turn from 10 x 22 to 22 x 10. No "change"
// entry follows, just "before".
TEST(RangeSliderModel, OrientationSwapsTheSizeUnderTheOldConstraints)
{
    TmkRangeSlider s;
    EventLog log;
    log.Attach(s);
    s.SetBounds(5, 6, 200, 32);
    s.SetOrientation(rsVertical);
    // 32 wide under the old MinWidth of 50 becomes 50.
    EXPECT_EQ(s.Width(), 50);
    EXPECT_EQ(s.Height(), 200);
    EXPECT_EQ(s.Left(), 5);
    EXPECT_EQ(s.Constraints().MinWidth, 10);
    EXPECT_EQ(s.Constraints().MinHeight, 50);
    EXPECT_EQ(s.MinThumb().Width(), 22);
    EXPECT_EQ(s.MinThumb().Height(), 10);
    EXPECT_EQ(log.events, List{"before"});
}

// A stored size already belongs to the stored orientation, so swapping it again on reading would
// turn it over. The thumbs are still rebuilt for the new orientation.
TEST(RangeSliderModel, OrientationReadFromAFormSwapsNothing)
{
    TmkRangeSlider s;
    ReadStoredForm(s, [](TmkRangeSlider& c) { c.SetOrientation(rsVertical); });
    // No swap; only the new MinHeight of 50 raises the height.
    EXPECT_EQ(s.Width(), 200);
    EXPECT_EQ(s.Height(), 50);
    EXPECT_EQ(s.MinThumb().Width(), 22);
}

// The control's width follows the ruler: length plus two 10-pixel thumbs plus 6. A written 10 is
// raised to 30 and gives 56, and 300 gives 326. The design-mode row keeps 174 and 200 with no call
// at all.
TEST(RangeSliderModel, RullerLengthCallback)
{
    struct Case {
        int written;
        bool designing;
        int expectedLength;
        int expectedWidth;
        int calls;
    };
    // The callback's floor is 30; in design mode it is not asked.
    for (auto c : {Case{10, false, 30, 56, 1}, Case{300, false, 300, 326, 1}, Case{10, true, 174, 200, 0}}) {
        TmkRangeSlider s;
        int calls = 0;
        s.SetComponentFlag(csDesigning, c.designing);
        s.OnGetRullerLength = [&](TObject*, int& v) {
            ++calls;
            v = c.written;
        };
        s.UpdateRuller();
        EXPECT_EQ(s.RullerLength(), c.expectedLength);
        EXPECT_EQ(s.Width(), c.expectedWidth);
        EXPECT_EQ(calls, c.calls);
    }
}

// The handler's argument comes in holding the present length, so a handler that leaves it alone
// changes nothing, however often the ruler is updated.
TEST(RangeSliderModel, CallbackFindsTheCurrentLength)
{
    TmkRangeSlider s;
    std::vector<int> found;
    s.OnGetRullerLength = [&](TObject*, int& v) { found.push_back(v); };
    s.UpdateRuller(); // 174 from the constructor; kept
    s.UpdateRuller();
    EXPECT_EQ(found, (std::vector<int>{174, 174}));
    EXPECT_EQ(s.Width(), 200);
}

TEST(RangeSliderModel, MainWindowGeometryAndMapping)
{
    PanelSlider p(false);
    TmkRangeSlider& s = *p.slider;
    s.UpdateRuller();
    EXPECT_EQ(s.RullerLength(), 442);
    EXPECT_EQ(s.RullerRect(), (TRect{13, 9, 455, 20}));
    // At about 0.44 pixels per step, several values share a pixel and the way back is not exact.
    // Value 50 lies at 49 x 0.4424 = 21.7, so pixel 22, but pixel 22 is 49.7 steps from the start
    // and gives 51.
    EXPECT_DOUBLE_EQ(s.PixelsPerStep(), 442.0 / 999.0);
    for (auto [v, pix] : {std::pair{1, 0}, {50, 22}, {950, 420}, {1000, 442}})
        EXPECT_EQ(s.ValueToPix(v), pix) << v;
    // 221 is half the ruler: 499.5 rounds to the even 500.
    for (auto [pix, v] : {std::pair{22, 51}, {221, 501}, {442, 1000}, {0, 1}})
        EXPECT_EQ(s.PixToValue(pix), v) << pix;
}

TEST(RangeSliderModel, RoundingTiesGoToEven)
{
    TmkRangeSlider s;
    s.SetMax(348); // 174 / 348 = 0.5 pixel per step
    s.UpdateRuller();
    ASSERT_DOUBLE_EQ(s.PixelsPerStep(), 0.5);
    // The values lie at 0.5, 1.5, 2.5 and 3.5 pixels and round to 0, 2, 2 and 4. Rounding halves
    // away from zero would give 1, 2, 3 and 4.
    for (auto [v, pix] : {std::pair{1, 0}, {3, 2}, {5, 2}, {7, 4}})
        EXPECT_EQ(s.ValueToPix(v), pix) << v;
}

// With at least one pixel per step, rounding to a whole pixel moves a value by at most half a
// step, so the way back finds it again. The scale -174..0 is the limit, with exactly one pixel per
// step; the assertion on PixelsPerStep guards this precondition for new rows.
TEST(RangeSliderModel, PixelRoundTripOverTheWholeScale)
{
    struct Case {
        int min, max;
    };
    const Case cases[] = {{-7, 100}, {1, 10}, {-174, 0}, {1000, 1150}};
    ForEachRow(cases, [](const Case& c) {
        TmkRangeSlider s;
        SetScale(s, c.min, c.max);
        s.UpdateRuller();
        ASSERT_GE(s.PixelsPerStep(), 1.0);
        for (int v = c.min; v <= c.max; ++v)
            ASSERT_EQ(s.PixToValue(s.ValueToPix(v)), v) << c.min << ".." << c.max;
    });
}

// 174 / 10 = 17.4 stays in force after the write, and the paint brings 174 / 20 = 8.7.
TEST(RangeSliderModel, HiddenControlKeepsTheOldScaleUntilItPaints)
{
    TmkRangeSlider s;
    s.SetMax(20);
    EXPECT_DOUBLE_EQ(s.PixelsPerStep(), 17.4);
    s.grab();
    EXPECT_DOUBLE_EQ(s.PixelsPerStep(), 8.7);
}

TEST(RangeSliderModel, RullerWithNoLengthMapsEverythingToItsStart)
{
    TmkRangeSlider s;
    // A Min other than 0 lets the test tell "the start of the scale" from a plain zero in
    // PixToValue.
    s.SetMin(5);
    s.SetThumbStyle(rsArrow);
    s.SetBounds(0, 0, 50, 32); // 50 - 2 x 22 - 6 = 0
    s.grab();                  // paints: no division by zero, no endless tick search
    EXPECT_EQ(s.RullerLength(), 0);
    EXPECT_EQ(s.PixelsPerStep(), 0.0);
    EXPECT_EQ(s.ValueToPix(7), 0);
    EXPECT_EQ(s.PixToValue(3), 5);
    EXPECT_EQ(AutoTickStep(0, 0, 10), 0);
    EXPECT_EQ(AutoTickStep(-8, 0, 10), 0);
}

// Paint builds and draws the slider's ticks: however fine a fixed Frequency,
// no more of them than the ruler has pixels.
TEST(RangeSliderModel, AFineFrequencyDrawsNoMoreTicksThanTheRulerHasPixels)
{
    struct Case {
        int min, max, frequency;
    };
    // Drawn literally, these rows would ask for ten million, about two million and about three
    // million ticks on a ruler of 174 pixels.
    const Case cases[] = {{0, 10'000'000, 1}, {0, INT_MAX, 1000}, {-5'000'000, 5'000'000, 3}};
    ForEachRow(cases, [](const Case& c) {
        TmkRangeSlider s;
        SetScale(s, c.min, c.max);
        s.SetFrequency(c.frequency);
        s.UpdateRuller();
        const std::vector<TmkTick> ticks = s.Ticks();
        // At most 176 ticks here. The lower limit of 34 below keeps an empty or nearly empty list
        // from passing.
        ASSERT_LE(ticks.size(), std::size_t(s.RullerLength()) + 2);
        EXPECT_GE(ticks.size(), std::size_t(s.RullerLength()) / 5);
        s.grab();
        EXPECT_EQ(s.Ticks(), ticks);
    });
}

// The span of this scale is 2^32 - 1, which an int cannot hold, so the difference of the bounds
// must be taken in a wider type. A pixel far past the ruler's end gives Max instead of
// overflowing.
TEST(RangeSliderModel, WideScalesDoNotWrapAround)
{
    TmkRangeSlider s;
    SetScale(s, INT_MIN, INT_MAX);
    s.UpdateRuller();
    EXPECT_EQ(s.ValueToPix(INT_MIN), 0);
    EXPECT_EQ(s.ValueToPix(INT_MAX), 174);
    EXPECT_EQ(s.ValueToPix(0), 87);
    EXPECT_EQ(s.PixToValue(174), INT_MAX);
    EXPECT_EQ(s.PixToValue(100000), INT_MAX);
}

// --- Thumb templates and their transformation

TEST(ThumbPoints, SliderBuildsThumbsFromTheTable)
{
    struct Case {
        TmkOrientation orientation;
        TmkTickStyle ticks;
        TPoint minOrigin, maxOrigin;
    };
    for (auto c : {Case{rsHorizontal, rsBottomRight, {9, 9}, {0, 9}}, Case{rsHorizontal, rsTopLeft, {9, 12}, {0, 12}},
                   Case{rsVertical, rsBottomRight, {9, 9}, {9, 0}}, Case{rsVertical, rsTopLeft, {12, 9}, {12, 0}}}) {
        TmkRangeSlider s;
        s.SetOrientation(c.orientation);
        s.SetTickStyle(c.ticks);
        EXPECT_EQ(s.MinThumb().Origin(), c.minOrigin);
        EXPECT_EQ(s.MaxThumb().Origin(), c.maxOrigin);
    }
}

TEST(ThumbPoints, OtherStylesSizesAndOrigins)
{
    struct Case {
        TmkThumbStyle style;
        int w, h;
        TPoint minOrigin, maxOrigin;
    };
    // The sizes are those of the horizontal thumbs; the loop swaps them for vertical ones. The min
    // anchor lies in the last column, for example 19 - 1 = 18, and the max anchor in column 0. A
    // style value of 9 must give the same figures as rsStandard.
    const Case cases[] = {{rsStandard, 10, 22, {9, 9}, {0, 9}},
                          {rsTriangle, 10, 19, {9, 9}, {0, 9}},
                          {rsCorner, 19, 19, {18, 9}, {0, 9}},
                          {rsArrow, 22, 25, {21, 12}, {0, 12}},
                          {TmkThumbStyle(9), 10, 22, {9, 9}, {0, 9}}};
    for (const auto& c : cases) {
        for (auto orientation : {rsHorizontal, rsVertical}) {
            TmkRangeSlider s;
            s.SetOrientation(orientation);
            s.SetThumbStyle(c.style);
            const bool h = orientation == rsHorizontal;
            for (const TmkThumbBitmap* t : {&s.MinThumb(), &s.MaxThumb()}) {
                EXPECT_EQ(t->Width(), h ? c.w : c.h) << int(c.style);
                EXPECT_EQ(t->Height(), h ? c.h : c.w) << int(c.style);
            }
            if (h) {
                EXPECT_EQ(s.MinThumb().Origin(), c.minOrigin) << int(c.style);
                EXPECT_EQ(s.MaxThumb().Origin(), c.maxOrigin) << int(c.style);
            } else { // the min anchor in the last row, the max anchor in the first
                EXPECT_EQ(s.MinThumb().Origin().y, s.MinThumb().Height() - 1) << int(c.style);
                EXPECT_EQ(s.MaxThumb().Origin().y, 0) << int(c.style);
            }
        }
    }
}

namespace {
// How a form binds its handlers: methods of another object.
class Form : public QObject {
public:
    std::vector<std::pair<TObject*, int>> minPos;
    int changes = 0;
    void rngInputMinPosChange(TObject* Sender, int Value) { minPos.push_back({Sender, Value}); }
    void rngInputChange(TObject*) { ++changes; }
};
} // namespace

TEST(RangeSliderModel, EventsBindToMethodsOfAnotherObject)
{
    // Declared before the slider and so destroyed after it, which keeps the handlers' object alive
    // as long as the slider that is bound to it.
    Form form;
    TmkRangeSlider s;
    s.OnMinPosChange = {&form, &Form::rngInputMinPosChange};
    s.OnChange = {&form, &Form::rngInputChange};
    s.SetMinPosition(3);
    EXPECT_EQ(form.minPos, (std::vector<std::pair<TObject*, int>>{{&s, 3}}));
    EXPECT_EQ(form.changes, 1);
}
