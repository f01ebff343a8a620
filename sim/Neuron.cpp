/*
 * Keeps the window's neuron state and runs it through the shared cell step and cycle, then passes
 * the record of each cycle to the chart.
 */
#include "sim/Neuron.h"

namespace zandor {

void TNeuronModel::Init()
{
    C = 100;
    vr = -60;
    vt = -40;
    k = 0.7f;
    a = 0.03f;
    b = -2;
    _c = -50;
    d = 100;
    vpeak = 35;
    T = 1000;
    tau = 1;
    v = vr;
    u = 0;
    LastV = v;
    LastU = u;
}

bool TNeuronModel::Step(float v, float u, float I, float& NewV, float& NewU) const
{
    // The fields are read afresh at every step: a test may set any of them.
    const TCellModel rs(CellTypes()[0], {C, k, vr, vt, vpeak, a, b, _c, d}, tau);
    return rs.Step(v, u, I, NewV, NewU);
}

void TNeuronModel::StepNeuron(float v, float u, float I, float& NewV, float& NewU) const { Step(v, u, I, NewV, NewU); }

TCycleRecord TNeuronModel::Cycle(float sliderValue, int minPosition, int maxPosition, TSimChart& chart)
{
    const TCycleRecord rec =
        RunCycle(DataCnt, LastV, LastU, tau, T, sliderValue, minPosition, maxPosition,
                 [this](float v, float u, float I, float& nv, float& nu) { return Step(v, u, I, nv, nu); });
    _I = rec.I;
    NextV = rec.NextV;
    NextU = rec.NextU;

    // RunCycle has already moved the clock and state on, so the chart draws from the record. The
    // last segment is drawn before a wrap clears the sweep.
    chart.DrawCycle(rec, tau);
    if (rec.Wrapped)
        chart.ClearGraf();
    chart.ShowGraf();
    return rec;
}

} // namespace zandor
