#include "sim/Neuron.h"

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
    const double dv = v, du = u;
    NewV = float(dv + (double(tau) * (double(k) * (dv - vr) * (dv - vt) - du + I)) / C);
    NewU = float(du + (double(tau) * a) * (double(b) * (double(NewV) - vr) - du));
    // NaN fails this comparison and is left as it is.
    if (double(NewV) >= double(vpeak)) {
        NewV = _c;
        NewU = float(double(NewU) + d);
        return true;
    }
    return false;
}

void TNeuronModel::StepNeuron(float v, float u, float I, float& NewV, float& NewU) const { Step(v, u, I, NewV, NewU); }

float TNeuronModel::TraceLevel(float I) { return float(double(I) * 1.4285714285714286 - 70.0); }

TCycleRecord TNeuronModel::Cycle(float sliderValue, int minPosition, int maxPosition, TSimChart& chart)
{
    TCycleRecord rec{};
    rec.DataCnt = DataCnt;
    _I = StimulusCurrent(DataCnt, sliderValue, minPosition, maxPosition);
    const float level = TraceLevel(_I);
    rec.Reset = Step(LastV, LastU, _I, NextV, NextU);

    const double x0 = DataCnt - double(tau);
    chart.SetDataColor(clRed);
    chart.SetLineWidth(2);
    chart.MoveTo(x0, level);
    chart.DrawTo(DataCnt, level);
    chart.SetDataColor(clBlue);
    chart.SetLineWidth(1);
    chart.MoveTo(x0, LastV);
    chart.DrawTo(DataCnt, NextV);

    if (DataCnt > double(T)) {
        chart.ClearGraf();
        DataCnt = 0;
    } else {
        DataCnt = DataCnt + double(tau);
    }
    rec.I = _I;
    rec.Level = level;
    rec.LastV = LastV;
    rec.NextV = NextV;
    rec.NextU = NextU;
    LastU = NextU;
    LastV = NextV;
    chart.ShowGraf();
    return rec;
}
