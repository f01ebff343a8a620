/*
 * Checks what assistive technology is told about the main window's slider, range slider and chart.
 * The fixture builds a window and routes accessibility events through Record into a list; the
 * tests then act by key, by direct write or through the accessible interface, and compare the
 * widget's own value, the value reported and the events collected. The list is emptied right
 * before an action whose announcements are counted. The last test needs no window and describes a
 * chart on its own.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "components/AbVSlider.h"
#include "components/RChart.h"
#include "components/RChartAccessible.h"
#include "controls/MkRangeSlider.h"
#include "platform/AccessibleEvents.h"
#include "tests/common/Rows.h"
#include "ui/main/uZandor.h"

namespace {

// Value-change events as assistive technology would receive them.
struct TSeen {
    QAccessible::Role role;
    QString name;
    QVariant value;
};
// Points at the running fixture's list so that the free function Record can reach it. Null between
// tests, when events are dropped.
std::vector<TSeen>* seen = nullptr;

// The type is tested before the cast, which holds only for value changes. Role, name and value are
// copied because the event does not outlive the call.
void Record(QAccessibleEvent* event)
{
    if (!seen || event->type() != QAccessible::ValueChanged)
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    seen->push_back(
        {iface->role(), iface->text(QAccessible::Name), static_cast<QAccessibleValueChangeEvent*>(event)->value()});
}

class Accessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is in place before the sink can be called. The window was built earlier, with
        // the fixture's members, so events from its construction are not recorded.
        seen = &events;
        previous = InstallAccessibleEventSink(&Record);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the old sink returns first, and the window is destroyed only after
        // this, with nothing recorded.
        InstallAccessibleEventSink(previous);
        seen = nullptr;
    }

    std::unique_ptr<RuzaVODavavi> w = std::make_unique<RuzaVODavavi>();
    std::vector<TSeen> events;
    TAccessibleEventSink previous = nullptr;
};

// Without child this is the object's own interface; 0 and 1 select the start and end thumbs of the
// range slider. A missing interface comes back as null for the caller to check.
QAccessibleInterface* Of(QObject* object, int child = -1)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface && child >= 0 ? iface->child(child) : iface;
}

// One accessible object and what it should report. target and model are given together or not at
// all: a row without them expects no value interface but a description.
struct TCase {
    const char* what;
    std::function<QAccessibleInterface*(RuzaVODavavi&)> iface;
    QAccessible::Role role;
    QString name;
    std::function<QWidget*(RuzaVODavavi&)> target; // gets the key; none for the chart
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<double(RuzaVODavavi&)> model; // the value as the widget holds it
};

TEST_F(Accessibility, EachWidgetHasItsRoleNameAndAValueThatFollowsTheKeys)
{
    // A plain arrow key moves the start thumb and one with Control the end thumb. The keys chosen
    // must have room to move their thumb or slider, since a value that stays put fails the test.
    const TCase cases[] = {
        {"current slider", [](RuzaVODavavi& w) { return Of(w.slidCurrentIn); }, QAccessible::Slider, "Input current",
         [](RuzaVODavavi& w) -> QWidget* { return w.slidCurrentIn; }, Qt::Key_Up, Qt::NoModifier,
         [](RuzaVODavavi& w) { return double(w.slidCurrentIn->Value()); }},
        {"window start", [](RuzaVODavavi& w) { return Of(w.rngInput, 0); }, QAccessible::Slider,
         "Stimulus window start", [](RuzaVODavavi& w) -> QWidget* { return w.rngInput; }, Qt::Key_Right, Qt::NoModifier,
         [](RuzaVODavavi& w) { return double(w.rngInput->MinPosition()); }},
        {"window end", [](RuzaVODavavi& w) { return Of(w.rngInput, 1); }, QAccessible::Slider, "Stimulus window end",
         [](RuzaVODavavi& w) -> QWidget* { return w.rngInput; }, Qt::Key_Left, Qt::ControlModifier,
         [](RuzaVODavavi& w) { return double(w.rngInput->MaxPosition()); }},
        {"window",
         [](RuzaVODavavi& w) { return Of(w.rngInput); },
         QAccessible::Grouping,
         "Stimulus window",
         {},
         Qt::Key_unknown,
         Qt::NoModifier,
         {}},
        {"chart",
         [](RuzaVODavavi& w) { return Of(w.Chart); },
         QAccessible::Chart,
         "Membrane potential and input current",
         {},
         Qt::Key_unknown,
         Qt::NoModifier,
         {}},
    };
    // The rows share one window, so the value before the key is read from the widget and not
    // assumed.
    ForEachRow(cases, [&](const TCase& c) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* iface = c.iface(*w);
        ASSERT_NE(iface, nullptr);
        EXPECT_TRUE(iface->isValid());
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        QAccessibleValueInterface* value = iface->valueInterface();
        // The range slider as a whole is only a group: its values belong to its two thumbs.
        if (!c.target) {
            EXPECT_EQ(value, nullptr);
            EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
            return;
        }
        ASSERT_NE(value, nullptr);
        const double before = c.model(*w);
        EXPECT_EQ(value->currentValue().toDouble(), before);
        // From here on the list holds only what the key causes.
        events.clear();
        QTest::keyClick(c.target(*w), c.key, c.modifiers);
        const double after = c.model(*w);
        EXPECT_NE(after, before);
        EXPECT_EQ(value->currentValue().toDouble(), after);
        EXPECT_EQ(iface->text(QAccessible::Value).isEmpty(), false);
        // Announced once, by the thumb or slider that moved.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].role, c.role);
        EXPECT_EQ(events[0].name, c.name);
        EXPECT_EQ(events[0].value.toDouble(), after);
    });
}

// A write, key or request that the clamp leaves where the thumb stands
// moves nothing, so there is nothing to announce.
TEST_F(Accessibility, AThumbThatStaysWhereItIsIsNotAnnounced)
{
    TmkRangeSlider& s = *w->rngInput;
    struct Case {
        const char* what;
        // Where the thumbs stand before act, and where they must still stand after it.
        int start, end;
        std::function<void()> act;
    };
    // The rows at 400, 400 have both thumbs in one place, so each blocks the other: a start of 600
    // is held down to 400 and an end of 300 is held up to 400.
    const Case cases[] = {
        {"start written below Min", 1, 1000, [&] { s.SetMinPosition(-50); }},
        {"end written past Max", 1, 1000, [&] { s.SetMaxPosition(5000); }},
        {"start written past the end", 400, 400, [&] { s.SetMinPosition(600); }},
        {"end written below the start", 400, 400, [&] { s.SetMaxPosition(300); }},
        {"start moved left from Min", 1, 1000, [&] { QTest::keyClick(&s, Qt::Key_Left); }},
        {"end moved right from Max", 1, 1000, [&] { QTest::keyClick(&s, Qt::Key_Right, Qt::ControlModifier); }},
        {"start asked for below Min", 1, 1000, [&] { Of(&s, 0)->valueInterface()->setCurrentValue(-7); }},
    };
    ForEachRow(cases, [&](const Case& c) {
        // The end is opened fully first, because a start beyond the end left by the previous row
        // would be clamped. Only then are the start and the final end set.
        s.SetMaxPosition(1000);
        s.SetMinPosition(c.start);
        s.SetMaxPosition(c.end);
        // If the setup itself were clamped, an unmoved thumb would prove nothing.
        ASSERT_EQ(s.MinPosition(), c.start);
        ASSERT_EQ(s.MaxPosition(), c.end);
        // The setup may have moved thumbs and announced it.
        events.clear();
        c.act();
        EXPECT_EQ(s.MinPosition(), c.start);
        EXPECT_EQ(s.MaxPosition(), c.end);
        EXPECT_EQ(events.size(), 0u);
    });
}

TEST_F(Accessibility, BoundsAndStepsAreWhereEachValueCanGo)
{
    QAccessibleValueInterface* current = Of(w->slidCurrentIn)->valueInterface();
    EXPECT_EQ(current->minimumValue().toDouble(), double(w->slidCurrentIn->ValueFrom()));
    EXPECT_EQ(current->maximumValue().toDouble(), 70.0);
    EXPECT_EQ(current->minimumStepSize().toDouble(), 1.0);
    EXPECT_EQ(Of(w->slidCurrentIn)->text(QAccessible::Value), QStringLiteral("10.0 pA"));

    // Each thumb bounds the other: with the window at 200 to 700 the start can go from 1 to 700
    // and the end from 200 to 1000.
    w->rngInput->SetMinPosition(200);
    w->rngInput->SetMaxPosition(700);
    QAccessibleValueInterface* start = Of(w->rngInput, 0)->valueInterface();
    QAccessibleValueInterface* end = Of(w->rngInput, 1)->valueInterface();
    EXPECT_EQ(start->minimumValue().toInt(), 1);
    EXPECT_EQ(start->maximumValue().toInt(), 700);
    EXPECT_EQ(end->minimumValue().toInt(), 200);
    EXPECT_EQ(end->maximumValue().toInt(), 1000);
}

// What a screen reader may ask for: taken as far as the control allows, and
// anything that is not a number ignored.
TEST_F(Accessibility, ValuesSetFromOutsideAreClampedOrIgnored)
{
    QAccessibleValueInterface* current = Of(w->slidCurrentIn)->valueInterface();
    QAccessibleValueInterface* start = Of(w->rngInput, 0)->valueInterface();
    QAccessibleValueInterface* end = Of(w->rngInput, 1)->valueInterface();
    // 35.5 is exact in a float, so it can be compared for equality.
    current->setCurrentValue(35.5);
    EXPECT_EQ(w->slidCurrentIn->Value(), 35.5f);
    current->setCurrentValue(1e9);
    EXPECT_EQ(w->slidCurrentIn->Value(), 70.0f);
    // Both values come while the slider stands at 70, and the one check after them fails if either
    // was taken.
    current->setCurrentValue(std::numeric_limits<double>::quiet_NaN());
    current->setCurrentValue(QStringLiteral("loud"));
    EXPECT_EQ(w->slidCurrentIn->Value(), 70.0f);

    // Positions are whole numbers, so 600.4 ends as 600. This also sets the limit that the start
    // meets next.
    end->setCurrentValue(600.4);
    EXPECT_EQ(w->rngInput->MaxPosition(), 600);
    // Far beyond the range of a 32-bit int, so it has to be clamped before it becomes a position.
    // It stops at the end thumb, 600, and not at the slider's 1000.
    start->setCurrentValue(1e12);
    EXPECT_EQ(w->rngInput->MinPosition(), 600);
    start->setCurrentValue(-1e12);
    EXPECT_EQ(w->rngInput->MinPosition(), 1);
    start->setCurrentValue(QVariant());
    EXPECT_EQ(w->rngInput->MinPosition(), 1);
    EXPECT_EQ(w->Chart->CrossHair2().PosX, 600.0); // the window heard about it as from a key
}

TEST_F(Accessibility, ThumbsSitOnTheirPicturesAndAreFoundThere)
{
    w->show(); // a hidden widget has no place on the screen
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QAccessibleInterface* range = Of(w->rngInput);
    ASSERT_EQ(range->childCount(), 2);
    // Goes both ways: from index to thumb and back, and from the thumb's rectangle to whatever
    // lies at its centre.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* thumb = range->child(i);
        EXPECT_EQ(thumb->parent(), range);
        EXPECT_EQ(range->indexOfChild(thumb), i);
        const QRect r = thumb->rect();
        EXPECT_FALSE(r.isEmpty());
        EXPECT_TRUE(range->rect().contains(r));
        EXPECT_EQ(range->childAt(r.center().x(), r.center().y()), thumb);
    }
    // Two thumbs reporting the same place could not be told apart by a point on the screen.
    EXPECT_NE(range->child(0)->rect(), range->child(1)->rect());
    EXPECT_EQ(range->child(2), nullptr);
}

TEST(ChartSummary, ABareChartIsNamedAndDescribedByItsScales)
{
    TRChart chart;
    chart.Caption().Text = "time (ms)";
    // Sets just the four properties that the summary is checked against.
    auto scale = [](TChartScale& s, double lo, double hi, bool visible, const char* caption) {
        s.RangeLow = lo, s.RangeHigh = hi, s.Visible = visible, s.Caption.Text = caption;
    };
    scale(chart.Scale1X(), 0, 1000, true, "");
    scale(chart.Scale1Y(), -70, 30, true, "V (mV)");
    scale(chart.Scale2Y(), 0, 70, true, "");
    scale(chart.Scale3Y(), 0, 5, false, "hidden");
    // The X scale has no caption and takes the chart's, the second Y scale falls back to Y2, and
    // the hidden third one is left out.
    EXPECT_EQ(ChartScalesSummary(chart), QStringLiteral("time (ms) 0 to 1000; V (mV) -70 to 30; Y2 0 to 70"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
    EXPECT_EQ(iface->role(), QAccessible::Chart);
    // The general name of a chart that was given none; the main window's chart has its own.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Chart"));
    EXPECT_EQ(iface->text(QAccessible::Description), ChartScalesSummary(chart));
}

} // namespace
