/*
 * Sends mouse and key input to a TmkRangeSlider in a shown window and checks its two positions and
 * the exact order of its events. InputWindow builds the window, turns values into pointer
 * positions and logs what the slider fires. In the log, a write gives "before" and then the
 * position reached. While the gate is open "change" follows at once; a press on a thumb closes the
 * gate, and the change then waits for the release. Keys pressed on their own find the gate open,
 * so their writes fire straight away.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "tests/common/Rows.h"
#include "tests/common/SliderFixture.h"

using List = EventLog::List;

namespace {
// A shown top-level window holding a 468 x 32 slider over 0..100. Input goes
// through the window's QWindow, so focus routing and the implicit mouse grab
// are real.
struct InputWindow {
    QWidget window;
    // Owned by window, its Qt parent, which deletes it.
    TmkRangeSlider* s;
    EventLog log;

    // Range and positions are written inside ReadStoredForm, the orientation after it. The log is
    // attached last, once the window is exposed, so the set-up leaves nothing in it and tests can
    // compare whole event lists.
    InputWindow(int minPos = 40, int maxPos = 60, TmkOrientation orientation = rsHorizontal)
    {
        window.setPalette(TestPalette());
        window.resize(560, orientation == rsHorizontal ? 60 : 520);
        s = new TmkRangeSlider(&window);
        s->SetBounds(40, 9, 468, 32);
        ReadStoredForm(*s, [&](TmkRangeSlider& c) {
            c.SetMax(100);
            c.SetMinPosition(minPos);
            c.SetMaxPosition(maxPos);
            c.SetFrequency(10);
        });
        s->SetOrientation(orientation);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        s->Refresh();
        log.Attach(*s);
    }
    QWindow* Win() { return window.windowHandle(); }
    // Input is sent to the window, so a point on the slider has to be mapped to the window's
    // coordinates first.
    QPoint InWindow(int x, int y) const { return s->mapTo(&window, QPoint(x, y)); }
    static QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    QPoint MinThumbAt() const { return InWindow(Centre(s->MinThumb().BkgRect).x(), Centre(s->MinThumb().BkgRect).y()); }
    QPoint MaxThumbAt() const { return InWindow(Centre(s->MaxThumb().BkgRect).x(), Centre(s->MaxThumb().BkgRect).y()); }
    // Where the pointer must go, from a press at `from` on the thumb of
    // position `at`, to take that thumb to `value`.
    QPoint Toward(QPoint from, int at, int value) const
    {
        // The distance between the two values is added to the press point, so it does not matter
        // where on the thumb the press was. The result moves along one axis, x or y, to suit the
        // orientation.
        const int d = s->ValueToPix(value) - s->ValueToPix(at);
        return s->Orientation() == rsHorizontal ? from + QPoint(d, 0) : from + QPoint(0, d);
    }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(Win(), b, {}, p); }
    void Move(QPoint p, Qt::KeyboardModifiers m = {})
    {
        // QTest::mouseMove takes no modifiers, and the Shift drags need them, so the event is sent
        // through mouseEvent. No button is named because a move changes none.
        QTest::mouseEvent(QTest::MouseMove, Win(), Qt::NoButton, m, p);
    }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(Win(), b, {}, p); }
    std::pair<int, int> Positions() const { return {s->MinPosition(), s->MaxPosition()}; }
};
} // namespace

TEST(RangeSliderInput, APressOffTheThumbsOrNotLeftFocusesAndMovesNothing)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool onThumb;
    };
    for (auto c : {Case{"left on ruler", Qt::LeftButton, false}, Case{"right on ruler", Qt::RightButton, false},
                   Case{"right on thumb", Qt::RightButton, true}, Case{"middle on thumb", Qt::MiddleButton, true},
                   Case{"back on thumb", Qt::BackButton, true}, Case{"forward on thumb", Qt::ForwardButton, true}}) {
        InputWindow w;
        auto* other = new QPushButton("x", &w.window);
        other->show();
        // The focus starts on another widget, so finding it on the slider afterwards shows that
        // the press moved it.
        other->setFocus();
        // 50 lies midway between the thumbs at 40 and 60, so this press misses both.
        const QPoint at = c.onThumb ? w.MinThumbAt() : w.InWindow(w.s->RullerRect().Left + w.s->ValueToPix(50), 14);
        w.Press(at, c.button);
        EXPECT_TRUE(w.s->Focused()) << c.name;
        // If the press had begun a drag, this move of 60 pixels would change a position and be
        // logged.
        w.Move(at + QPoint(60, 0));
        w.Release(at + QPoint(60, 0), c.button);
        EXPECT_EQ(w.Positions(), (std::pair{40, 60})) << c.name;
        EXPECT_EQ(w.log.events, List{}) << c.name;
    }
}

TEST(RangeSliderInput, SingleThumbDrags)
{
    struct Case {
        const char* name;
        bool minThumb;
        std::vector<int> towards; // values the pointer aims at, one move each
        std::pair<int, int> expected;
        List events;
    };
    // A move writes even if clamping leaves the position as it was: aiming at 80 and then 90
    // writes 60 twice, the place of the other thumb. OnChange waits for the release, and comes if
    // the position then differs from the one at the press. Going to 45 and back to 40 therefore
    // ends without it.
    const Case cases[] = {
        {"past the other thumb",
         true,
         {50, 80, 90},
         {60, 60},
         {"before", "minpos 50", "before", "minpos 60", "before", "minpos 60", "change"}},
        {"past the ruler's start", true, {-5, -30}, {0, 60}, {"before", "minpos 0", "before", "minpos 0", "change"}},
        {"max past the end", false, {75, 130}, {40, 100}, {"before", "maxpos 75", "before", "maxpos 100", "change"}},
        {"back where it started", true, {45, 40}, {40, 60}, {"before", "minpos 45", "before", "minpos 40"}},
    };
    for (const auto& c : cases) {
        InputWindow w;
        const QPoint from = c.minThumb ? w.MinThumbAt() : w.MaxThumbAt();
        const int at = c.minThumb ? 40 : 60;
        w.Press(from);
        // Keeps the last point, so the release happens where the pointer already is.
        QPoint p = from;
        for (int v : c.towards)
            w.Move(p = w.Toward(from, at, v));
        w.Release(p);
        EXPECT_EQ(w.Positions(), c.expected) << c.name;
        EXPECT_EQ(w.log.events, c.events) << c.name;
    }
}

// The pointer goes down the window by the pixels between 60 and 85. The extra 300 in x would spoil
// the result if the slider read that axis.
TEST(RangeSliderInput, AVerticalDragFollowsThePointersY)
{
    InputWindow w(40, 60, rsVertical);
    const QPoint from = w.MaxThumbAt();
    w.Press(from);
    const QPoint to = w.Toward(from, 60, 85) + QPoint(300, 0); // x is ignored
    w.Move(to);
    w.Release(to);
    EXPECT_EQ(w.Positions(), (std::pair{40, 85}));
    EXPECT_EQ(w.log.events, (List{"before", "maxpos 85", "change"}));
}

TEST(RangeSliderInput, ADragThatLeavesTheControlSidewaysGoesOn)
{
    InputWindow w;
    const QPoint from = w.MaxThumbAt();
    w.Press(from);
    // The window is 60 high, so this point is outside it. The button held since the press keeps
    // the moves coming to the slider.
    const QPoint outside = w.Toward(from, 60, 80) + QPoint(0, 200); // below the window
    w.Move(outside);
    EXPECT_EQ(w.Positions(), (std::pair{40, 80}));
    w.Release(outside);
    EXPECT_EQ(w.log.events, (List{"before", "maxpos 80", "change"}));
}

TEST(RangeSliderInput, ReleasingAnotherButtonEndsTheDrag)
{
    InputWindow w;
    const QPoint from = w.MinThumbAt();
    w.Press(from);
    w.Move(w.Toward(from, 40, 45));
    // The right button is pressed and released while the left one is held. After that the move
    // towards 50 and the left release find no drag, so min stays at 45 and there is a single
    // change.
    w.Press(w.Toward(from, 40, 45), Qt::RightButton);
    w.Release(w.Toward(from, 40, 45), Qt::RightButton);
    w.Move(w.Toward(from, 40, 50)); // the left button is still down
    w.Release(w.Toward(from, 40, 50));
    EXPECT_EQ(w.Positions(), (std::pair{45, 60}));
    EXPECT_EQ(w.log.events, (List{"before", "minpos 45", "change"}));
}

TEST(RangeSliderInput, ShiftDragsMoveThePair)
{
    struct Case {
        const char* name;
        int minPos, maxPos;
        bool minThumb;
        std::vector<std::pair<int, bool>> moves; // value aimed at, Shift held
        std::pair<int, int> expected;
        List events;
    };
    // The other thumb keeps its distance: with 40 and 60, taking min to 50 puts max at 70. The
    // distance is the one at that move, so after a plain move to 45 it is 15 and Shift to 50 gives
    // 65. A pair already at the end of the range writes nothing. From 40 and 45, max has to go
    // first, because min would be stopped at 45 on its way to 50.
    const Case cases[] = {
        {"min to 50", 40, 60, true, {{50, true}}, {50, 70}, {"before", "minpos 50", "before", "maxpos 70", "change"}},
        {"max to 50", 40, 60, false, {{50, true}}, {30, 50}, {"before", "maxpos 50", "before", "minpos 30", "change"}},
        {"pair at the end stays", 90, 100, false, {{105, true}, {120, true}}, {90, 100}, {}},
        {"min past a narrow gap keeps the width",
         40,
         45,
         true,
         {{50, true}},
         {50, 55},
         {"before", "maxpos 55", "before", "minpos 50", "change"}},
        {"Shift read at every move",
         40,
         60,
         true,
         {{45, false}, {50, true}},
         {50, 65},
         {"before", "minpos 45", "before", "minpos 50", "before", "maxpos 65", "change"}},
    };
    for (const auto& c : cases) {
        InputWindow w(c.minPos, c.maxPos);
        const QPoint from = c.minThumb ? w.MinThumbAt() : w.MaxThumbAt();
        // The grabbed thumb's value at the press, from which Toward measures.
        const int at = c.minThumb ? c.minPos : c.maxPos;
        w.Press(from);
        QPoint p = from;
        for (auto [v, shift] : c.moves)
            w.Move(p = w.Toward(from, at, v), shift ? Qt::ShiftModifier : Qt::NoModifier);
        w.Release(p);
        EXPECT_EQ(w.Positions(), c.expected) << c.name;
        EXPECT_EQ(w.log.events, c.events) << c.name;
    }
}

TEST(RangeSliderInput, TheChangeGateAroundDragsAndClicks)
{
    InputWindow w;
    // A click on a thumb that moves nothing reopens the gate for program writes.
    w.Press(w.MinThumbAt());
    w.s->SetMaxPosition(70); // during the drag: no OnChange
    w.Release(w.MinThumbAt());
    w.s->SetMaxPosition(75);
    // The first change comes from the release: max went from 60 to 70 while the thumb was held,
    // even though the pointer moved nothing. The write of 75 then fires its own change at once.
    EXPECT_EQ(w.log.events, (List{"before", "maxpos 70", "change", "before", "maxpos 75", "change"}));
    // A release that ends no drag fires nothing, though positions changed
    // since the last drag.
    w.log.events.clear();
    // 90 is clear of both thumbs, which now stand at 40 and 75, so this press starts no drag.
    const QPoint empty = w.InWindow(w.s->RullerRect().Left + w.s->ValueToPix(90), 28);
    w.Press(empty);
    w.Release(empty);
    EXPECT_EQ(w.log.events, List{});
}

TEST(RangeSliderInput, AnyKeyOpensTheGateAndOnlyArrowsAreActedOn)
{
    InputWindow w;
    w.Press(w.MinThumbAt()); // drag under way: gate closed
    w.s->SetMinPosition(42);
    std::uint16_t key = 'A';
    // Called directly, without a Qt event. By VCL custom a handler sets the key to 0 when it uses
    // it up, so a key that is still 'A' was not acted on. The write after it fires OnChange
    // although the thumb is still held.
    w.s->DoKeyDown(key, 0);
    EXPECT_EQ(key, 'A');
    w.s->SetMinPosition(44);
    EXPECT_EQ(w.log.events, (List{"before", "minpos 42", "before", "minpos 44", "change"}));
    // Ends the press, so no button is left down for the next test.
    w.Release(w.MinThumbAt());
}

// Any key pressed mid-drag, with a code of its own or not, reaches KeyDown
// and reopens the gate: the drag's next move fires OnChange.
TEST(RangeSliderInput, AnyKeyPressedMidDragReopensTheGate)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier}, {"a letter", Qt::Key_Q, Qt::NoModifier},
        {"F5", Qt::Key_F5, Qt::NoModifier},          {"Insert", Qt::Key_Insert, Qt::NoModifier},
        {"a comma", Qt::Key_Comma, Qt::NoModifier},  {"a key without a code", Qt::Key_Adiaeresis, Qt::NoModifier},
    };
    ForEachRow(cases, [](const auto& c) {
        InputWindow w;
        const QPoint from = w.MinThumbAt();
        w.Press(from);
        w.Move(w.Toward(from, 40, 45));
        // Makes sure the drag is really under way before the key comes in. A failed assert leaves
        // the lambda, and so ends this row.
        ASSERT_EQ(w.s->MinPosition(), 45) << c.name;
        QTest::keyPress(w.Win(), c.key, c.modifiers);
        // Drops the events of the first move. What is left in the list is caused by the move after
        // the key, where the change comes with the move and does not wait for the release.
        w.log.events.clear();
        w.Move(w.Toward(from, 40, 47));
        EXPECT_EQ(w.log.events, (List{"before", "minpos 47", "change"})) << c.name;
        w.Release(w.Toward(from, 40, 47));
    });
}

TEST(RangeSliderInput, ArrowKeys)
{
    struct Case {
        TmkOrientation orientation;
        Qt::Key key;
        int delta;
    };
    const Case cases[] = {
        {rsHorizontal, Qt::Key_Left, -1}, {rsHorizontal, Qt::Key_Down, -1}, {rsHorizontal, Qt::Key_Right, +1},
        {rsHorizontal, Qt::Key_Up, +1},   {rsVertical, Qt::Key_Left, +1},   {rsVertical, Qt::Key_Down, +1},
        {rsVertical, Qt::Key_Right, -1},  {rsVertical, Qt::Key_Up, -1},
    };
    for (const auto& c : cases) {
        for (auto mod : {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier}) {
            InputWindow w;
            w.s->SetOrientation(c.orientation);
            // Setting the orientation may log events of its own, which are not part of this check.
            w.log.events.clear();
            w.s->SetFocus();
            QTest::keyClick(w.Win(), c.key, mod);
            // Min moves unless Ctrl is held, and max moves if either modifier is held. So a plain
            // arrow takes min, Ctrl takes max and Shift takes both.
            const int min = 40 + (mod != Qt::ControlModifier ? c.delta : 0);
            const int max = 60 + (mod != Qt::NoModifier ? c.delta : 0);
            EXPECT_EQ(w.Positions(), (std::pair{min, max})) << c.orientation << " " << c.key << " " << mod;
            const List one = {
                "before",
                (mod == Qt::ControlModifier ? "maxpos " + std::to_string(max) : "minpos " + std::to_string(min)),
                "change"};
            // With Shift the count is checked and not the order, since which thumb is written
            // first can depend on the direction. PairedKeysAtTheEdges checks that order for equal
            // positions.
            if (mod != Qt::ShiftModifier)
                EXPECT_EQ(w.log.events, one);
            else
                EXPECT_EQ(w.log.events.size(), 6u); // both writes, each with OnChange
        }
    }
}

TEST(RangeSliderInput, PairedKeysAtTheEdges)
{
    struct Case {
        const char* name;
        int minPos, maxPos;
        Qt::Key key;
        Qt::KeyboardModifiers mod;
        std::pair<int, int> expected;
        List events;
    };
    // The order of the writes keeps min from passing max. Going down from 50 and 50, min moves
    // first; going up, max has to make room before min can follow. With max at the end of the
    // range the pair stays put and nothing is logged, whereas a plain arrow at Min still writes 0
    // and fires OnChange.
    const Case cases[] = {
        {"Shift+Left at equal positions",
         50,
         50,
         Qt::Key_Left,
         Qt::ShiftModifier,
         {49, 49},
         {"before", "minpos 49", "change", "before", "maxpos 49", "change"}},
        {"Shift+Right at equal positions keeps the width",
         50,
         50,
         Qt::Key_Right,
         Qt::ShiftModifier,
         {51, 51},
         {"before", "maxpos 51", "change", "before", "minpos 51", "change"}},
        {"Shift+Right at Max", 90, 100, Qt::Key_Right, Qt::ShiftModifier, {90, 100}, {}},
        {"Left at Min still fires", 0, 60, Qt::Key_Left, Qt::NoModifier, {0, 60}, {"before", "minpos 0", "change"}},
    };
    for (const auto& c : cases) {
        InputWindow w(c.minPos, c.maxPos);
        // The keys go to the window, which hands them to the focused widget, so the slider needs
        // the focus first.
        w.s->SetFocus();
        QTest::keyClick(w.Win(), c.key, c.mod);
        EXPECT_EQ(w.Positions(), c.expected) << c.name;
        EXPECT_EQ(w.log.events, c.events) << c.name;
    }
}

TEST(RangeSliderInput, AsksForTheArrowKeysOnly)
{
    // No window is needed, because the message is dispatched straight to the slider. The result is
    // compared as a whole, so asking for Tab or other keys on top of the arrows would fail.
    TmkRangeSlider s;
    TMessage m{WM_GETDLGCODE, 0};
    s.Dispatch(m);
    EXPECT_EQ(m.Result, DLGC_WANTARROWS);
    // The two focus messages go through the same Dispatch and must leave the result at 0.
    for (unsigned msg : {CM_ENTER, CM_EXIT}) {
        TMessage other{msg, 0};
        s.Dispatch(other);
        EXPECT_EQ(other.Result, 0);
    }
}

TEST(RangeSliderInput, ArrowsReachTheFocusedSliderPastButtonsAndMenu)
{
    QMainWindow main;
    main.setPalette(TestPalette());
    int menuHits = 0;
    QAction* stepBack = main.menuBar()->addMenu("&Run")->addAction("Back");
    // Left and Up now belong to the menu as well. Qt tries shortcuts before it hands a key to the
    // focused widget, so the slider has to claim its arrows to receive them.
    stepBack->setShortcuts({QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Up)});
    QObject::connect(stepBack, &QAction::triggered, [&] { ++menuHits; });
    auto* central = new QWidget(&main);
    auto* layout = new QVBoxLayout(central);
    // Created in the order Start, slider, Stop, which is also Qt's default tab order. The Tab
    // press at the end relies on it.
    auto* start = new QPushButton("Start", central);
    auto* s = new TmkRangeSlider(central);
    auto* stop = new QPushButton("Stop", central);
    s->setMinimumSize(468, 32);
    layout->addWidget(start);
    layout->addWidget(s);
    layout->addWidget(stop);
    main.setCentralWidget(central);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWindow* win = main.windowHandle();

    start->setFocus();
    QTest::keyClick(win, Qt::Key_Left); // the shortcut is live while a button has the focus
    // Shows that the shortcut works; otherwise an unchanged count further down would prove
    // nothing.
    ASSERT_EQ(menuHits, 1);

    s->SetFocus();
    // Four of these keys go up and two go down, so min ends 2 higher than it began. Left and Up
    // are among them, yet the menu count must stay at 1.
    for (auto key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Right})
        QTest::keyClick(win, key);
    EXPECT_EQ(s->MinPosition(), 2);
    EXPECT_EQ(menuHits, 1);
    EXPECT_TRUE(s->Focused());

    QTest::keyClick(win, Qt::Key_Tab); // Tab still moves the focus
    EXPECT_EQ(QApplication::focusWidget(), stop);
}
