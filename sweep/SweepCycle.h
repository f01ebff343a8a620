#pragma once
// The window's simulation cycle for any cell and step: the same gating,
// trace level, step and sweep clock as TNeuronModel::Cycle, without drawing.
#include "sim/Cells.h"
#include "sim/Neuron.h"

class TCellCycle {
public:
    TCellCycle(const TCellType& type, const TCellParams& params, float tau, bool fixedB)
        : Model(type, params, tau), LastV(params.vr), LastU(0)
    {
        if (fixedB)
            Model.FixB();
    }

    TCellModel Model;
    double DataCnt = 0;
    float LastV, LastU;
    static constexpr float T = 1000;

    // One cycle; Wrapped tells that it ended the sweep.
    TCycleRecord Cycle(float current, int minPosition, int maxPosition, bool& wrapped)
    {
        TCycleRecord r;
        r.DataCnt = DataCnt;
        r.I = TNeuronModel::StimulusCurrent(DataCnt, current, minPosition, maxPosition);
        r.Level = TNeuronModel::TraceLevel(r.I);
        r.LastV = LastV;
        r.Reset = Model.Step(LastV, LastU, r.I, r.NextV, r.NextU);
        wrapped = DataCnt > double(T);
        DataCnt = wrapped ? 0 : DataCnt + double(Model.Tau());
        LastU = r.NextU;
        LastV = r.NextV;
        return r;
    }
};
