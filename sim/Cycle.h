#pragma once
// The simulation cycle: one for the window's model and for every cell. It
// gates the stimulus, steps the model, and advances the sweep clock with its
// wrap after T; drawing is the caller's (the window draws the record).
#include "sim/Cells.h"

namespace zandor {

// What one cycle did.
struct TCycleRecord {
    double DataCnt; // sweep clock at the start of the cycle
    float I;        // injected current used by the step
    float Level;    // the current's trace level on the potential scale
    float LastV;    // potential before the step
    float NextV;    // potential after the step (reset applied)
    float NextU;    // recovery variable after the step
    bool Reset;     // the step reached the peak and was reset
    bool Wrapped;   // the cycle ended the sweep: the clock went back to 0
};

// A cycle lies in the stimulus window when its clock is strictly between the edges.
inline bool InStimulusWindow(double dataCnt, int minPosition, int maxPosition)
{
    return dataCnt > double(minPosition) && dataCnt < double(maxPosition);
}

// The injected current: the given one inside the stimulus window, the
// baseline (the window's 1 pA) outside it.
inline float StimulusCurrent(double dataCnt, float current, int minPosition, int maxPosition, float baseline = 1.0f)
{
    return InStimulusWindow(dataCnt, minPosition, maxPosition) ? current : baseline;
}

// Maps the current onto the potential scale: 0..70 pA -> -70..30 mV.
inline float TraceLevel(float I) { return float(double(I) * 1.4285714285714286 - 70.0); }

// One cycle: step(v, u, I, NewV, NewU) is the model's step and returns true
// on a reset. The order fixes the rounding; the window depends on it.
template <typename TStep>
TCycleRecord RunCycle(double& DataCnt, float& LastV, float& LastU, float tau, float T, float current, int minPosition,
                      int maxPosition, const TStep& step, float baseline = 1.0f)
{
    TCycleRecord r;
    r.DataCnt = DataCnt;
    r.I = StimulusCurrent(DataCnt, current, minPosition, maxPosition, baseline);
    r.Level = TraceLevel(r.I);
    r.LastV = LastV;
    r.Reset = step(LastV, LastU, r.I, r.NextV, r.NextU);
    r.Wrapped = DataCnt > double(T);
    DataCnt = r.Wrapped ? 0 : DataCnt + double(tau);
    LastU = r.NextU;
    LastV = r.NextV;
    return r;
}

// A cell of the table through the cycle, from its start state (v = vr, u = 0).
class TCellCycle {
public:
    static constexpr float T = 1000;

    TCellCycle(const TCellType& type, const TCellParams& params, float tau, bool fixedB)
        : Cell(type, params, tau), LastV(params.vr)
    {
        if (fixedB)
            Cell.FixB();
    }

    TCycleRecord Cycle(float current, int minPosition, int maxPosition, float baseline = 1.0f)
    {
        return RunCycle(
            DataCnt, LastV, LastU, Cell.Tau(), T, current, minPosition, maxPosition,
            [this](float v, float u, float I, float& nv, float& nu) { return Cell.Step(v, u, I, nv, nu); }, baseline);
    }

    TCellModel Cell; // the cell of the table, with its parameters and step
    double DataCnt = 0;
    float LastV, LastU = 0;
};

} // namespace zandor
