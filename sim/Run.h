#pragma once
// One run, cycle by cycle, from the cell's start state through run.Sweeps
// sweeps: the loop behind the tool's rows and spikes and the module's arrays,
// so that both stop at the same cycle for the same reason.
#include <cmath>

#include "sim/Cycle.h"
#include "sim/RunSettings.h"

namespace zandor {

// How a run ended: at its last sweep, stopped by the caller, or at a cycle
// whose state was not finite (t ms into the run, in sweep Sweep).
struct TRunEnd {
    bool Finite = true;
    bool Stopped = false;
    double T = 0;
    int Sweep = 0;
};

// Hands every cycle to onCycle(record, sweep, index) until it returns false.
// A cycle whose state is not finite is not handed on: the run ends there.
template <typename TOnCycle>
TRunEnd RunSweeps(const TRunSettings& run, TOnCycle&& onCycle)
{
    TCellCycle cycle(*run.Cell, run.Params, run.Dt, run.FixedB);
    long long index = 0;
    for (int sweep = 1; sweep <= run.Sweeps; ++index) {
        const TCycleRecord r = cycle.Cycle(run.Current, run.WindowMin, run.WindowMax, run.Baseline);
        if (!std::isfinite(r.NextV) || !std::isfinite(r.NextU))
            return {false, false, double(index) * run.Dt, sweep};
        if (!onCycle(r, sweep, index))
            return {true, true, 0, sweep};
        sweep += r.Wrapped ? 1 : 0;
    }
    return {};
}

// The cycles of one sweep at step tau: the clock runs 0, tau, 2 tau, ... and
// wraps on the cycle that starts past TCellCycle::T. Every sweep has as many.
inline long long SweepCycles(float tau)
{
    long long n = 1;
    for (double clock = 0; !(clock > double(TCellCycle::T)); clock += double(tau))
        ++n;
    return n;
}

} // namespace zandor
