// The form description of the main window.
#include "ui/main/uZandorForm.h"

#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "components/AbVSlider.h"
#include "components/RChart.h"
#include "controls/MkRangeSlider.h"
#include "ui/main/uZandor.h"

namespace {
// The size of the area below the menu bar; ReadForm adds the bar's height to it.
constexpr int ClientWidth = 640;
constexpr int ClientHeight = 360;

// The size is in pixels rather than points, so text keeps its proportion to the fixed pixel layout
// whatever the screen's logical DPI.
QFont PixelFont(const char* family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// All buttons share one size, 56 by 25, so only the corner is passed, counted from the parent's
// top left.
QPushButton* MakeButton(QWidget* parent, const char* caption, int left, int top, bool enabled)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setGeometry(left, top, 56, 25);
    button->setEnabled(enabled);
    return button;
}
} // namespace

void DescribeChart(TRChart& c)
{
    c.resize(545, 299);
    c.SetAllocSize(1000);
    c.SetAutoRedraw(false);
    c.Margins() = {50, 50, 20, 40};
    c.SetMouseAction(maNone);
    c.SetShadowStyle(ssFlying);
    c.SetShadowColor(clGray);
    c.SetShadowBkgColor(clSilver);
    c.Caption() = {"time (mSec)", jsRight, caBottomCenter, 30, 20};
    // The 0 to 1000 span is the 1000 ms sweep that the accessible description below spells out;
    // change the two together.
    c.Scale1X() = {0, 1000, true, spBottom, {}, 1, true, {"MS Sans Serif", 13, false, clBlack}};
    c.Scale1Y() = {-70, 30, true, spLeft, {"Membrain Charge (mV)", jsLeft, caTopLeft, -12, -22}, 3, true,
                   {"MS Sans Serif", 13, true, clNavy}};
    // The top of 70 matches the current slider's upper limit in DescribeCurrentSlider, so the
    // largest current that can be set still fits this scale.
    c.Scale2Y() = {0, 70, true, spRight, {"Input I (pA)", jsLeft, caTopLeft, -50, -22}, 3, true,
                   {"MS Sans Serif", 13, true, clRed}};
    c.CrossHair1() = {clTeal, 1, psSolid, 1, 30, true};
    c.CrossHair2() = {clTeal, 1, psSolid, 1, 400, true};
    c.setAccessibleName(QStringLiteral("Membrane potential and input current"));
    c.setAccessibleDescription(QStringLiteral(
        "Strip chart of one 1000 ms sweep: membrane potential in mV (blue, left scale) and input current "
        "in pA (red, right scale); two teal markers at the stimulus window's edges."));
}

void DescribeCurrentSlider(TAbVSlider& s)
{
    s.resize(105, 289);
    s.setFont(PixelFont("Arial", 13));  // the window's font, also where the slider stands alone
    s.SetValueTo(70);
    // The lower limit is about 0.000001, not exactly zero. Both limits are written before the
    // value, so 10 is set with its final range already in place.
    s.SetValueFrom(9.99999997475e-07f);
    s.SetValue(10);
    s.SignalSettings() = {"Input Current", "Pico Amp", "##0.0", "pA"};
    s.ScaleSettings() = {5, 5, "##0", clBlack, clLime, false, false, {"Arial", 11, false, clBlack}};
    s.FontValue() = {"System", 13, false, clLime};
    s.SetColorTrench(clMaroon);
    s.BevelOuter() = {bvRaised, 5, true, 2, clBtnFace};
    s.BevelValue() = {bvLowered, 0, false, 2, clBlack};
    s.setAccessibleName(QStringLiteral("Input current"));
}

void DescribeRangeSlider(TmkRangeSlider& rngInput)
{
    // Placed on the control panel: starting at 40 and 468 wide, it ends at 508, just short of the
    // Start button at 514.
    rngInput.SetBounds(40, 9, 468, 32);
    // The range of 1 to 1000 is written before the positions 50 and 950, so both fall inside
    // limits that are already set. Keep that order when changing the numbers.
    ReadStoredForm(rngInput, [](TmkRangeSlider& r) {
        r.SetMin(1);
        r.SetMax(1000);
        r.SetMinPosition(50);
        r.SetMaxPosition(950);
        r.SetFrequency(10);
        r.SetTickStyle(rsTopLeft);
        r.SetConstraints({50, 10});
        r.SetTabStop(true);
    });
    rngInput.setAccessibleName(QStringLiteral("Stimulus window"));
}

void RuzaVODavavi::ReadForm()
{
    setWindowTitle(QStringLiteral("Zandor (ZD) Neuron"));
    // Qt passes a window's font down to child widgets that set none of their own, so the controls
    // created below pick it up.
    setFont(PixelFont("Arial", 13));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    CreateMenu();
    client_ = new QWidget(this);
    client_->setMouseTracking(true);  // mouse moves over the window's own surface
    setCentralWidget(client_);
    CreateControls(client_);
    tmrCycle = new QTimer(this);
    tmrCycle->setInterval(10);
    // Qt's default coarse timer may stray by about 5% of its interval; the precise type aims at
    // millisecond accuracy, which matters when each tick drives one simulation cycle.
    tmrCycle->setTimerType(Qt::PreciseTimer);
    BindEvents();
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

void RuzaVODavavi::CreateMenu()
{
    MainMenu1 = menuBar();
    mnuFile = MainMenu1->addMenu(QStringLiteral("File"));
    mnuOptions = MainMenu1->addMenu(QStringLiteral("Options"));
    mnuHelp = MainMenu1->addMenu(QStringLiteral("Help"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("about"));
    about = mnuHelp->addAction(QString());
}

// The chart, slider and panel are children of the client area, and the buttons and range slider
// are children of the panel. Qt therefore deletes them with their parents, and moving the panel
// moves its controls along. The panel gets no geometry here.
void RuzaVODavavi::CreateControls(QWidget* client)
{
    // Creation order is stacking order: the current slider lies over the
    // chart's right edge.
    Chart = new TRChart(client);
    DescribeChart(*Chart);
    slidCurrentIn = new TAbVSlider(client);
    // The chart is 545 wide, so from its initial place at the origin it reaches 18 pixels under
    // the slider, which starts at 527 and ends at 632, inside the 640 client width.
    slidCurrentIn->move(527, 3);
    DescribeCurrentSlider(*slidCurrentIn);

    auto* panel = new QFrame(client);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette cream = panel->palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    panel->setPalette(cream);
    pnlControl = panel;

    // Start spans 514 to 570 and Stop begins at 576, leaving a gap of 6; Resume sits 6 below
    // Start's lower edge at 25. Resume is disabled when the window opens, while the other two can
    // be clicked.
    btnResume = MakeButton(pnlControl, "Resume", 527, 31, false);
    btnStop = MakeButton(pnlControl, "Stop", 576, -1, true);
    btnStart = MakeButton(pnlControl, "Start", 514, 0, true);
    rngInput = new TmkRangeSlider(pnlControl);
    DescribeRangeSlider(*rngInput);

    QWidget::setTabOrder(slidCurrentIn, btnResume);
    QWidget::setTabOrder(btnResume, btnStop);
    QWidget::setTabOrder(btnStop, btnStart);
    QWidget::setTabOrder(btnStart, rngInput);
}

void RuzaVODavavi::BindEvents()
{
    // The filter lets the window see the client area's events in eventFilter before the client
    // area handles them.
    client_->installEventFilter(this);
    connect(tmrCycle, &QTimer::timeout, this, &RuzaVODavavi::tmrCycleTimer);
    connect(btnStart, &QPushButton::clicked, this, &RuzaVODavavi::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &RuzaVODavavi::btnStopClick);
    connect(btnResume, &QPushButton::clicked, this, &RuzaVODavavi::btnResumeClick);
    connect(mnuAbout, &QAction::triggered, this, &RuzaVODavavi::mnuAboutClick);
    // The range slider reports its two ends through separate handlers, each given the new position
    // as an int; the current slider's handler gets only the sender and has to read the value
    // itself.
    rngInput->OnMinPosChange = {this, &RuzaVODavavi::rngInputMinPosChange};
    rngInput->OnMaxPosChange = {this, &RuzaVODavavi::rngInputMaxPosChange};
    slidCurrentIn->OnValueChange = {this, &RuzaVODavavi::slidCurrentInValueChange};
}
