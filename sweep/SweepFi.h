#pragma once
// Firing rate against current: each current simulated from the cell's start
// state, spikes counted inside the stimulus window. Currents run in parallel;
// rows come out in order.
#include <cmath>
#include <functional>
#include <vector>

#include "sweep/SweepTool.h"

struct TFiRow {
    float Current = 0;
    long Spikes = 0;
    double OnMs = 0;    // time the stimulus was on, all sweeps
    double FirstMs = 0; // first counted spike, from the opening of its window
    long Isis = 0;      // intervals between counted spikes of one sweep
    double MeanIsi = 0;
    double IsiM2 = 0; // sum of squared deviations (Welford)
    bool Finite = true;
    double FailT = 0;
    int FailSweep = 0;

    double RateHz() const { return double(Spikes) * 1000.0 / OnMs; }
    // Standard deviation over the mean, the deviation taken over all intervals.
    double CvIsi() const { return std::sqrt(IsiM2 / double(Isis)) / MeanIsi; }
};

// The rows of currents first .. first + count - 1, appended to rows; stops
// after a row that is not finite.
void RunFiCurrents(const TSweepOptions& o, long first, long count, std::vector<TFiRow>& rows);

// Hands each row to write, in order of current, until write returns false or
// a row is not finite (that row is handed over, then it stops). Returns false
// when write refused a row.
bool RunFiCurve(const TSweepOptions& o, const std::function<bool(const TFiRow&)>& write);
