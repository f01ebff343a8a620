#pragma once
#include <QElapsedTimer>
#include <QMainWindow>

#include "sim/Neuron.h"
#include "platform/Events.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class TAbVSlider;
class TRChart;
class TmkRangeSlider;

// The main window: the strip chart, the current slider, the stimulus-window
// range slider and the run-control buttons. It owns the neuron model and
// runs one simulation cycle per tick of its 10 ms timer.
class RuzaVODavavi : public QMainWindow {
public:
    explicit RuzaVODavavi(QWidget* parent = nullptr);
    ~RuzaVODavavi() override;
    RuzaVODavavi(const RuzaVODavavi&) = delete;
    RuzaVODavavi& operator=(const RuzaVODavavi&) = delete;

    // Components, in their declared order; all owned by the window.
    TRChart* Chart = nullptr;
    TAbVSlider* slidCurrentIn = nullptr;
    QTimer* tmrCycle = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* about = nullptr;
    QWidget* pnlControl = nullptr;
    QPushButton* btnResume = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnStart = nullptr;
    TmkRangeSlider* rngInput = nullptr;

    // Handlers, bound by the form description.
    void FormCreate();
    void FormClose();
    void FormMouseMove();
    void tmrCycleTimer();
    void btnStartClick();
    void btnStopClick();
    void btnResumeClick();
    void rngInputMinPosChange(TObject* Sender, int Value);
    void rngInputMaxPosChange(TObject* Sender, int Value);
    void slidCurrentInValueChange(TObject* Sender);
    void mnuAboutClick();

    // The model's parameters, state and sweep clock.
    const zandor::TNeuronModel& Model() const { return model_; }

    // For tests and measurements only: ticks handled, and seconds the timer
    // has been enabled in all.
    long long TickCount() const { return ticks_; }
    double TimerSeconds() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadForm();
    void CreateMenu();
    void CreateControls(QWidget* client);
    void BindEvents();
    void AlignControls();
    void SetTimerEnabled(bool on);

    zandor::TNeuronModel model_;
    QWidget* client_ = nullptr;
    long long ticks_ = 0;
    qint64 timerMs_ = 0;
    QElapsedTimer timerRunning_;
};

extern RuzaVODavavi* frmRIVazovu;
