/*
 * Drives the real main window through clicks, keys, sliders and timer ticks, and checks its
 * buttons, model, chart and layout. The fixture makes a new window for each test; State reduces
 * the run controls to a value that tests compare with named constants. Most tests call the tick
 * handler directly through Ticks and so count steps exactly, while those about the timer or
 * closing run the event loop under a time limit. Each tick adds four chart items, which is why
 * some tests find a segment by its place among the last four.
 */
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "components/AbVSlider.h"
#include "components/ChartGeometry.h"
#include "components/RChart.h"
#include "controls/MkRangeSlider.h"
#include "platform/Application.h"
#include "tests/common/Rows.h"
#include "ui/about/uAbout.h"
#include "ui/main/uZandor.h"

using zandor::TNeuronModel;

namespace {

struct TButtonState {
    QString caption;
    bool enabled;
    bool operator==(const TButtonState&) const = default;
};

// All that the run controls show, as one value, so a single comparison covers the timer and the
// three buttons.
struct TRunState {
    bool timer;
    TButtonState start, stop, resume;
    bool operator==(const TRunState&) const = default;
};

// The test library prints values with this operator when a comparison fails; paused reads: timer
// off; "Start" off; "Stop" on; "Resume" on.
std::ostream& operator<<(std::ostream& os, const TRunState& s)
{
    auto b = [&](const TButtonState& x) { os << '"' << x.caption.toStdString() << (x.enabled ? "\" on" : "\" off"); };
    os << (s.timer ? "timer on; " : "timer off; ");
    b(s.start), os << "; ", b(s.stop), os << "; ", b(s.resume);
    return os;
}

// The run-control states as the design gives them: timer on, then Start,
// Stop and Resume as (caption, enabled).
const TRunState idle{false, {"Start", true}, {"Stop", true}, {"Resume", false}};
const TRunState running{true, {"Start", false}, {"Stop", true}, {"Pause", true}};
const TRunState paused{false, {"Start", false}, {"Stop", true}, {"Resume", true}};
const TRunState stopped{false, {"ReStart", true}, {"Stop", false}, {"Paused", true}};
// Differs from running2 only in Start: Resume after a stop leaves ReStart enabled, while pressing
// ReStart disables it.
const TRunState runningAfterStop{true, {"ReStart", true}, {"Stop", true}, {"Pause", true}};
const TRunState running2{true, {"ReStart", false}, {"Stop", true}, {"Pause", true}};
const TRunState pausedAfterStop{false, {"ReStart", true}, {"Stop", true}, {"Resume", true}};

class MainWindow : public ::testing::Test {
protected:
    // A test may replace the window to begin again from start-up, so helpers must read w when
    // called and not keep pointers into an old one.
    std::unique_ptr<RuzaVODavavi> w = std::make_unique<RuzaVODavavi>();

    TRunState State() const
    {
        auto b = [](const QPushButton* x) { return TButtonState{x->text(), x->isEnabled()}; };
        return {w->tmrCycle->isActive(), b(w->btnStart), b(w->btnStop), b(w->btnResume)};
    }
    // Calls the timer's handler directly, so n steps are exactly n whatever the interval. An
    // active timer adds none of its own unless the test lets the event loop run.
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            w->tmrCycleTimer();
    }
    size_t ItemCount() const { return w->Chart->Items().size(); }
};

TEST_F(MainWindow, StartUpCaptionMarkersAndStoredSlider)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zandor (ZD) Neuron (64 Bit) + EurekaLog "));
    EXPECT_EQ(w->Chart->CrossHair1().PosX, 1.0);
    EXPECT_EQ(w->Chart->CrossHair2().PosX, 1000.0);
    EXPECT_EQ(w->rngInput->Min(), 1);
    EXPECT_EQ(w->rngInput->Max(), 1000);
    EXPECT_EQ(w->rngInput->MinPosition(), 1);
    EXPECT_EQ(w->rngInput->MaxPosition(), 1000);
    EXPECT_EQ(w->rngInput->Frequency(), 10);
    EXPECT_EQ(w->rngInput->TickStyle(), rsTopLeft);
    EXPECT_EQ(w->Chart->Scale1X().RangeHigh, 1000.0);
    EXPECT_EQ(w->Model()._I, 10.0f);
    EXPECT_EQ(w->Model().LastV, -60.0f);
}

TEST_F(MainWindow, LayoutFollowsTheForm)
{
    w->show();
    EXPECT_EQ(w->centralWidget()->size(), QSize(640, 360));
    EXPECT_EQ(w->Chart->geometry(), QRect(0, 0, 545, 299));
    // The slider begins at x 527, 18 pixels inside the chart's width of 545, so the two overlap.
    EXPECT_EQ(w->slidCurrentIn->geometry(), QRect(527, 3, 105, 289));
    EXPECT_EQ(w->pnlControl->geometry(), QRect(0, 299, 640, 61));
    EXPECT_EQ(w->rngInput->geometry(), QRect(40, 9, 468, 32));
    EXPECT_EQ(w->btnStart->geometry(), QRect(514, 0, 56, 25));
    // Wider widens the panel, not the chart; taller lengthens the chart.
    w->resize(w->width() + 100, w->height() + 50);
    // The new layout arrives with later events, so the test waits for the panel to reach 640 + 100
    // before it reads the other geometries.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->pnlControl->width() == 740; }, 5000)) << "no layout after the resize";
    EXPECT_EQ(w->Chart->geometry(), QRect(0, 0, 545, 349));
    EXPECT_EQ(w->pnlControl->geometry(), QRect(0, 349, 740, 61));
}

// Click sequences from start-up, by the first letter of each button.
TEST_F(MainWindow, RunControlStateTable)
{
    const struct {
        const char* clicks;
        TRunState expected;
    } cases[] = {
        {"", idle},
        {"R", idle}, // Resume is disabled in Idle
        {"S", running},
        {"SS", running}, // Start is disabled while running
        {"SR", paused},
        {"SRR", running},
        {"SRS", paused},
        {"ST", stopped},
        {"SRT", stopped},
        {"T", stopped},
        {"TT", stopped}, // Stop is disabled when stopped
        {"TS", running2},
        {"TR", runningAfterStop},
        {"TRR", pausedAfterStop},
        {"TRRR", runningAfterStop},
        {"TRT", stopped},
        {"TRS", running2},
        {"TRRS", running2},
        {"TRRT", stopped},
    };
    for (const auto& c : cases) {
        // Every row starts from a new window, so no state carries over from the row before.
        w = std::make_unique<RuzaVODavavi>();
        // click() does nothing on a disabled button, and that is what rows such as "SS" and "TT"
        // rely on.
        for (const char* k = c.clicks; *k; ++k)
            (*k == 'S' ? w->btnStart : *k == 'T' ? w->btnStop : w->btnResume)->click();
        EXPECT_EQ(State(), c.expected) << "clicks: " << c.clicks;
    }
}

// Return and Enter click the focused button as Space does: every enabled
// button of every run-control state, by key.
TEST_F(MainWindow, ReturnEnterAndSpaceClickTheFocusedButton)
{
    // state reached by clicks | button (S Start, T Stop, R Resume) | after the key
    const struct {
        const char* state;
        char button;
        TRunState expected;
    } cases[] = {
        {"", 'S', running},           {"", 'T', stopped},
        {"S", 'T', stopped},          {"S", 'R', paused},
        {"SR", 'T', stopped},         {"SR", 'R', running},
        {"T", 'S', running2},         {"T", 'R', runningAfterStop},
        {"TR", 'S', running2},        {"TR", 'T', stopped},
        {"TR", 'R', pausedAfterStop}, {"TRR", 'S', running2},
        {"TRR", 'T', stopped},        {"TRR", 'R', runningAfterStop},
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier, "Return"},
                {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
                {Qt::Key_Space, Qt::NoModifier, "Space"}};
    // Reads w at each call, because every row below puts a new window there.
    auto button = [this](char b) { return b == 'S' ? w->btnStart : b == 'T' ? w->btnStop : w->btnResume; };
    // Three keys on 14 rows make 42 checks, each with its own window and a label that names key,
    // button and state.
    for (const auto& k : keys)
        for (const auto& c : cases)
            CheckRow(std::string(k.name) + " on " + c.button + " after " + c.state, [&] {
                w = std::make_unique<RuzaVODavavi>();
                w->show();
                // Without an active window the button would not have the focus, and the key would
                // not reach it.
                ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
                for (const char* b = c.state; *b; ++b)
                    button(*b)->click();
                button(c.button)->setFocus();
                ASSERT_TRUE(button(c.button)->hasFocus());
                // The key goes to the window and is passed on to the focused button, as from a
                // real keyboard.
                QTest::keyClick(w->windowHandle(), k.key, k.modifiers);
                EXPECT_EQ(State(), c.expected);
            });
}

TEST_F(MainWindow, StopInIdleThenResumeRunsFromZeroWithoutClearing)
{
    w->Chart->Scale1X().RangeHigh = 500; // Start would set it back to 1000
    w->btnStop->click();
    w->btnResume->click();
    EXPECT_TRUE(w->tmrCycle->isActive());
    EXPECT_EQ(w->Model().DataCnt, 0.0);
    Ticks(1);
    // The first segment starts one step before DataCnt 0, at -1, so the sweep began at zero.
    EXPECT_EQ(w->Chart->Items().front().X, -1.0);
    EXPECT_EQ(w->Chart->Scale1X().RangeHigh, 500.0);
}

TEST_F(MainWindow, PauseAndResumeKeepTheSweep)
{
    w->btnStart->click();
    Ticks(5);
    w->btnResume->click(); // Pause
    EXPECT_EQ(w->Model().DataCnt, 5.0);
    w->btnResume->click(); // Resume
    Ticks(1);
    EXPECT_EQ(w->Model().DataCnt, 6.0);
    // Six ticks of four items each give 24: the pause neither cleared the chart nor added to it.
    EXPECT_EQ(ItemCount(), 6u * 4);
}

TEST_F(MainWindow, ReStartClearsTheChartButTheNeuronGoesOn)
{
    w->slidCurrentIn->SetValue(70);
    w->btnStart->click();
    Ticks(150); // past the first spike
    w->btnStop->click();
    // A copy, not a reference: the restart below changes the model that it is compared with.
    const TNeuronModel before = w->Model();
    w->btnStart->click();
    EXPECT_EQ(ItemCount(), 0u);
    EXPECT_EQ(w->Model().DataCnt, 0.0);
    EXPECT_EQ(w->Model().LastV, before.LastV);
    EXPECT_EQ(w->Model().LastU, before.LastU);
    Ticks(1);
    // Index 2 is the potential among the four items of a tick; the chart was just cleared, so this
    // is the first tick's.
    EXPECT_EQ(w->Chart->Items()[2].Y, double(before.LastV)); // the potential segment starts where it was
}

TEST_F(MainWindow, SliderChangeTakesEffectAtTheNextTick)
{
    w->btnStart->click();
    Ticks(10);
    w->slidCurrentIn->SetValue(70);
    EXPECT_EQ(w->Model()._I, 70.0f); // the value-change handler
    Ticks(1);
    // Third from the end is the second of the last tick's four items, the current's segment.
    const TChartItem& current = w->Chart->Items()[ItemCount() - 3];
    EXPECT_EQ(current.Color, clRed);
    // The trace is drawn at a level derived from the current, not at its value: 70 stands at 30.
    EXPECT_EQ(current.Y, 30.0);
}

// Each tick gates the current by the stimulus window as it stands then.
TEST_F(MainWindow, StimulusWindowTakesEffectAtTheNextTick)
{
    w->slidCurrentIn->SetValue(70);
    w->btnStart->click();
    Ticks(10);
    // Both edges are outside the window: at DataCnt 11 a window from 11 gives 1, and at 13 one up
    // to 13 does too. The last two rows meet DataCnt 14, inside 13..20, and 15, just before
    // 16..20. Outside the window the current is 1, not 0.
    const struct {
        int lo, hi;
        float current; // at the tick that follows, DataCnt 10, 11, ...
    } cases[] = {
        {1, 1000, 70}, {11, 1000, 1}, // DataCnt 11 on the lower edge
        {1, 100, 70},  {1, 13, 1},    // DataCnt 13 on the upper edge
        {13, 20, 70},  {16, 20, 1},
    };
    for (const auto& c : cases) {
        // Read before the tick, which advances the count after using it.
        const double dataCnt = w->Model().DataCnt;
        w->rngInput->SetMinPosition(c.lo);
        w->rngInput->SetMaxPosition(c.hi);
        Ticks(1);
        EXPECT_EQ(w->Model()._I, c.current) << "DataCnt " << dataCnt << " in " << c.lo << ".." << c.hi;
        const TChartItem& red = w->Chart->Items()[ItemCount() - 3];
        EXPECT_EQ(red.Y, double(TNeuronModel::TraceLevel(c.current)));
    }
}

TEST_F(MainWindow, MovedMarkerShowsOnlyAtTheNextRepaintWhileStopped)
{
    w->show();
    w->Chart->ShowGraf();
    // Kept to show that moving the marker leaves the drawn picture alone until ShowGraf runs
    // again.
    const QImage before = w->Chart->Image();
    w->rngInput->SetMaxPosition(500);
    EXPECT_EQ(w->Chart->CrossHair2().PosX, 500.0);
    EXPECT_EQ(w->Chart->Image(), before);
    w->Chart->ShowGraf();
    const QRect area = ChartDataArea(w->Chart->size(), w->Chart->Margins());
    // Maps time 500 to its pixel column with the chart's own scale and margins, so the check
    // follows any change of either.
    const int x = XAxisMap(w->Chart->Scale1X(), area).ToPixel(500);
    EXPECT_EQ(w->Chart->Image().pixelColor(x, area.center().y()), QColor(0, 128, 128));
    // The same pixel had another colour before, so the marker and nothing else put this one there.
    EXPECT_NE(before.pixelColor(x, area.center().y()), QColor(0, 128, 128));
}

TEST_F(MainWindow, MarkersFollowThePositionsAndMinimumStaysAboveZero)
{
    // Positions are held within the slider's bounds: -5 becomes 1 and 2000 becomes 1000, and the
    // markers get the corrected values.
    w->rngInput->SetMinPosition(-5);
    w->rngInput->SetMaxPosition(2000);
    EXPECT_EQ(w->Chart->CrossHair1().PosX, 1.0);
    EXPECT_EQ(w->Chart->CrossHair2().PosX, 1000.0);
    w->rngInput->SetMinPosition(300);
    w->rngInput->SetMaxPosition(700);
    EXPECT_EQ(w->Chart->CrossHair1().PosX, 300.0);
    EXPECT_EQ(w->Chart->CrossHair2().PosX, 700.0);
}

TEST_F(MainWindow, AnExceptionFromAHandlerIsShownAndTheTimerGoesOn)
{
    // The cast relies on the test program having created a TApplication, not a plain QApplication.
    auto* app = static_cast<TApplication*>(QCoreApplication::instance());
    QStringList shown;
    app->MessageSink = [&](const QString& m) { shown << m; };
    w->show();
    w->btnStart->click();
    // A handler that breaks the bounds: the writer raises inside a key event.
    w->rngInput->OnMinPosChange = [&](TObject*, int) { w->rngInput->SetMax(0); };
    w->rngInput->setFocus();
    QTest::keyClick(w->rngInput, Qt::Key_Right);
    // Taken after the key event, so only a tick that follows the exception can satisfy the wait.
    const long long ticks = w->TickCount();
    const bool ticking = QTest::qWaitFor([&] { return w->TickCount() > ticks; }, 5000);
    // The sink holds a reference to the local list, so it must be removed before the test returns.
    app->MessageSink = nullptr;
    EXPECT_EQ(shown, QStringList{"Max <= Min"});
    EXPECT_TRUE(w->tmrCycle->isActive());
    EXPECT_TRUE(ticking) << "no tick after the exception";
    // The rejected SetMax(0) must leave the old bound in place.
    EXPECT_EQ(w->rngInput->Max(), 1000);
}

TEST_F(MainWindow, ArrowKeysReachTheFocusedRangeSliderPastButtonsAndMenu)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->rngInput->setFocus();
    // Plain Right moves the lower position, 1 to 3 in two presses; with Control, Left moves the
    // upper one, 1000 to 999.
    QTest::keyClick(w->windowHandle(), Qt::Key_Right);
    QTest::keyClick(w->windowHandle(), Qt::Key_Right);
    QTest::keyClick(w->windowHandle(), Qt::Key_Left, Qt::ControlModifier);
    // Arrow keys can also move the focus between widgets, so the slider has to have kept it.
    EXPECT_TRUE(w->rngInput->hasFocus());
    EXPECT_EQ(w->rngInput->MinPosition(), 3);
    EXPECT_EQ(w->rngInput->MaxPosition(), 999);
    EXPECT_EQ(w->Chart->CrossHair1().PosX, 3.0);
}

TEST_F(MainWindow, CloseStopsTheTimer)
{
    w->show();
    w->btnStart->click();
    w->close();
    EXPECT_FALSE(w->tmrCycle->isActive());
    // Closing leaves the controls as Stop does: Start enabled and Stop disabled.
    EXPECT_TRUE(w->btnStart->isEnabled());
    EXPECT_FALSE(w->btnStop->isEnabled());
}

// The program runs until the main window closes, whether or not the About
// box is open then.
TEST_F(MainWindow, ClosingEndsTheProgramWhileTheAboutBoxIsOpen)
{
    TfrmAbout about;
    // The global points at a local box, so it has to be reset before the test ends.
    frmAbout = &about;
    w->show();
    w->btnStart->click();
    w->mnuAbout->trigger();
    EXPECT_TRUE(about.isVisible());

    // Queued, so the close happens once exec() below is running; closing earlier would leave no
    // loop to end.
    QTimer::singleShot(0, w.get(), [&] { w->close(); });
    // Ends a loop that would not stop by itself, with code 1. A code of 0 and a timer still active
    // together show that closing the window ended it.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    timeout.start(5000);
    const int code = QCoreApplication::exec();
    frmAbout = nullptr;
    EXPECT_EQ(code, 0) << "the event loop outlived the main window";
    EXPECT_TRUE(timeout.isActive());
    EXPECT_FALSE(w->tmrCycle->isActive());
}

// The program makes its About box on the first Help, about and shows that
// same box on every later one.
TEST_F(MainWindow, HelpAboutMakesTheAboutBoxOnceOnFirstUse)
{
    std::vector<std::unique_ptr<TfrmAbout>> made;
    frmAbout = nullptr;
    // The maker returns a plain pointer and made keeps the ownership, so the boxes live until the
    // test ends.
    SetAboutBoxMaker([&made] {
        made.push_back(std::make_unique<TfrmAbout>());
        return made.back().get();
    });
    w->show();
    EXPECT_TRUE(made.empty());
    w->mnuAbout->trigger();
    // Stops here on failure, since the next lines read made[0].
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(frmAbout, made[0].get());
    EXPECT_TRUE(made[0]->isVisible());
    // Closing only hides the box, so the second Help, about can show the same object again.
    made[0]->close();
    w->mnuAbout->trigger();
    EXPECT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->isVisible());
    // The maker refers to the local made and frmAbout to a box in it; both are cleared so that no
    // later test reaches them.
    SetAboutBoxMaker({});
    frmAbout = nullptr;
}

} // namespace
