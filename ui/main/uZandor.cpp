/*
 * Runs the main window: it sets up the model and the controls to match each other, then on a timer
 * tick hands the slider values and the chart to the model's Cycle. Start, stop, resume and closing
 * all switch the timer through SetTimerEnabled, which also adds up the running time. ReadForm has
 * to come before FormCreate, which already uses the controls.
 */
#include "ui/main/uZandor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "components/AbVSlider.h"
#include "components/RChart.h"
#include "controls/MkRangeSlider.h"
#include "ui/about/uAbout.h"
#include "ui/form/uZandorForm.h"
#include "ui/main/WindowPlacement.h"

RuzaVODavavi* frmRIVazovu = nullptr;

using ZandorForm::PanelHeight;

RuzaVODavavi::RuzaVODavavi(QWidget* parent) : QMainWindow(parent)
{
    ReadForm();
    FormCreate();
    // The designed place lies mostly off a 1280-pixel screen: keep it only
    // where the whole window fits.
    if (const QScreen* s = screen())
        move(PlaceWindow(QRect(ZandorForm::DesignedPosition, size()), s->availableGeometry()));
}

RuzaVODavavi::~RuzaVODavavi() = default;

void RuzaVODavavi::FormCreate()
{
    model_.Init();
    setWindowTitle(windowTitle() + " (" + QString::number(64) + " Bit)");
    setWindowTitle(windowTitle() + " + EurekaLog ");
    model_._I = slidCurrentIn->Value();
    Chart->Scale1X().RangeHigh = model_.T;
    // Rounds to the nearest whole number, where a plain cast would turn 399.9999 into 399.
    const int sweepEnd = int(std::lrint(model_.T));
    rngInput->SetMax(sweepEnd);
    rngInput->SetMaxPosition(sweepEnd);
    rngInput->SetMinPosition(0);
    // Read back from the slider, so the crosshairs match the positions it really holds.
    Chart->CrossHair1().PosX = rngInput->MinPosition();
    Chart->CrossHair2().PosX = rngInput->MaxPosition();
}

void RuzaVODavavi::tmrCycleTimer()
{
    ++ticks_;
    model_.Cycle(slidCurrentIn->Value(), rngInput->MinPosition(), rngInput->MaxPosition(), *Chart);
}

void RuzaVODavavi::btnStartClick()
{
    Chart->ClearGraf();
    Chart->SetRange(1, 0, Chart->Scale1Y().RangeLow, model_.T, Chart->Scale1Y().RangeHigh);
    model_.DataCnt = 0;
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    btnResume->setEnabled(true);
    btnResume->setText(QStringLiteral("Pause"));
    SetTimerEnabled(true);
}

void RuzaVODavavi::btnStopClick()
{
    SetTimerEnabled(false);
    btnStart->setText(QStringLiteral("ReStart"));
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    btnResume->setEnabled(true);
    btnResume->setText(QStringLiteral("Paused"));
}

void RuzaVODavavi::btnResumeClick()
{
    btnStop->setEnabled(true);
    // The timer itself is the pause state. Resuming keeps the chart and DataCnt, which
    // btnStartClick resets.
    const bool pause = tmrCycle->isActive();
    SetTimerEnabled(!pause);
    btnResume->setText(pause ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void RuzaVODavavi::rngInputMinPosChange(TObject*, int) { Chart->CrossHair1().PosX = rngInput->MinPosition(); }

void RuzaVODavavi::rngInputMaxPosChange(TObject*, int) { Chart->CrossHair2().PosX = rngInput->MaxPosition(); }

void RuzaVODavavi::slidCurrentInValueChange(TObject*) { model_._I = slidCurrentIn->Value(); }

void RuzaVODavavi::FormMouseMove()
{
    // Override cursors form a stack and one restore pops one entry, so loop until none is left.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void RuzaVODavavi::mnuAboutClick()
{
    if (TfrmAbout* box = AboutBox())
        box->ShowVersion();
}

void RuzaVODavavi::FormClose()
{
    SetTimerEnabled(false);
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
}

double RuzaVODavavi::TimerSeconds() const
{
    // timerMs_ holds finished runs only: 3000 ms there plus 1500 ms in the current run gives 4.5
    // seconds.
    const qint64 running = tmrCycle->isActive() ? timerRunning_.elapsed() : 0;
    return double(timerMs_ + running) / 1000.0;
}

void RuzaVODavavi::SetTimerEnabled(bool on)
{
    // Without this return, a second start would reset timerRunning_ and lose the run so far, and a
    // second stop would add the same run twice.
    if (on == tmrCycle->isActive())
        return;
    if (on) {
        tmrCycle->start();
        timerRunning_.start();
    } else {
        tmrCycle->stop();
        timerMs_ += timerRunning_.elapsed();
    }
}

void RuzaVODavavi::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

bool RuzaVODavavi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_) {
        if (event->type() == QEvent::Resize)
            AlignControls();
        else if (event->type() == QEvent::MouseMove)
            FormMouseMove();
    }
    // Passed on even when handled above, so the client still gets its own resize and mouse events.
    return QMainWindow::eventFilter(watched, event);
}

// The panel keeps the bottom edge across the whole width; the chart keeps its
// width and fills the height above the panel.
void RuzaVODavavi::AlignControls()
{
    // A client height of 360 puts the panel at 299 and makes the chart 299 high; below 61 the
    // chart's height stays at zero instead of going negative.
    const int height = client_->height();
    pnlControl->setGeometry(0, height - PanelHeight, client_->width(), PanelHeight);
    Chart->setGeometry(0, 0, Chart->width(), std::max(0, height - PanelHeight));
}
