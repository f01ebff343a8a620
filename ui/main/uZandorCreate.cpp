// The main window built from its form description.
#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "components/AbVSlider.h"
#include "components/RChart.h"
#include "controls/MkRangeSlider.h"
#include "platform/Buttons.h"
#include "platform/Fonts.h"
#include "ui/form/uZandorForm.h"
#include "ui/main/uZandor.h"

using namespace ZandorForm;

namespace {
// The rectangle is in the parent's coordinates, and the parent passed in takes ownership of the
// button, so callers keep the pointer but must not delete it.
QPushButton* MakeButton(QWidget* parent, const char* caption, QRect r, bool enabled)
{
    auto* button = new TBitBtn(QString::fromLatin1(caption), parent);
    button->setGeometry(r);
    button->setEnabled(enabled);
    return button;
}
} // namespace

// The order of the steps matters. CreateControls needs client_ as its parent, and BindEvents
// dereferences client_, tmrCycle, mnuAbout and the controls, so it has to come after all of them
// exist. The timer is configured here but not started.
void RuzaVODavavi::ReadForm()
{
    setWindowTitle(QStringLiteral("Zandor (ZD) Neuron"));
    setFont(MakeFont(WindowFont));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    CreateMenu();
    client_ = new QWidget(this);
    // Without tracking, Qt delivers move events only while a mouse button is held down.
    client_->setMouseTracking(true); // mouse moves over the window's own surface
    setCentralWidget(client_);
    CreateControls(client_);
    tmrCycle = new QTimer(this);
    tmrCycle->setInterval(TickMs);
    tmrCycle->setTimerType(Qt::PreciseTimer);
    BindEvents();
    // The menu bar takes its height out of the window, so it is added on top of ClientHeight to
    // leave the controls their full area.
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

void RuzaVODavavi::CreateControls(QWidget* client)
{
    // Creation order is stacking order: the current slider lies over the
    // chart's right edge.
    Chart = new TRChart(client);
    DescribeChart(*Chart);
    slidCurrentIn = new TAbVSlider(client);
    slidCurrentIn->move(CurrentSlider.topLeft());
    DescribeCurrentSlider(*slidCurrentIn);

    auto* panel = new QFrame(client);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A plain child widget lets its parent show through; filling is what makes the cream Window
    // colour visible.
    panel->setAutoFillBackground(true);
    QPalette cream = panel->palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    panel->setPalette(cream);
    pnlControl = panel;

    btnResume = MakeButton(pnlControl, "Resume", BtnResume, false);
    btnStop = MakeButton(pnlControl, "Stop", BtnStop, true);
    btnStart = MakeButton(pnlControl, "Start", BtnStart, true);
    rngInput = new TmkRangeSlider(pnlControl);
    DescribeRangeSlider(*rngInput);

    // Each call places its second widget right after its first, so the calls must run in chain
    // order, from the current slider to the range slider.
    QWidget::setTabOrder(slidCurrentIn, btnResume);
    QWidget::setTabOrder(btnResume, btnStop);
    QWidget::setTabOrder(btnStop, btnStart);
    QWidget::setTabOrder(btnStart, rngInput);
}

// Qt's own widgets are bound with connect, while the two sliders hold an object and method pair in
// a member. Those members are set only after the sliders were described, so their initial values
// do not reach the window's handlers.
void RuzaVODavavi::BindEvents()
{
    client_->installEventFilter(this);
    connect(tmrCycle, &QTimer::timeout, this, &RuzaVODavavi::tmrCycleTimer);
    connect(btnStart, &QPushButton::clicked, this, &RuzaVODavavi::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &RuzaVODavavi::btnStopClick);
    connect(btnResume, &QPushButton::clicked, this, &RuzaVODavavi::btnResumeClick);
    connect(mnuAbout, &QAction::triggered, this, &RuzaVODavavi::mnuAboutClick);
    rngInput->OnMinPosChange = {this, &RuzaVODavavi::rngInputMinPosChange};
    rngInput->OnMaxPosChange = {this, &RuzaVODavavi::rngInputMaxPosChange};
    slidCurrentIn->OnValueChange = {this, &RuzaVODavavi::slidCurrentInValueChange};
}
