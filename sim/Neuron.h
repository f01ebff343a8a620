#pragma once
#include "sim/Cycle.h"
#include "sim/SimChart.h"

namespace zandor {

// Izhikevich's simple model, regular-spiking parameters, stepped by forward
// Euler, with the sweep clock of the strip chart. All parameters and state are
// single; arithmetic is double, rounded to single where a field is stored, in
// the order of the formulas below: that order fixes the rounding. The step is
// the RS cell's of the cell table, the cycle the one every cell runs.
class TNeuronModel {
public:
    double DataCnt = 0; // ms from the start of the sweep
    float v = 0;
    float u = 0;
    float C = 0;
    float vr = 0;
    float vt = 0;
    float k = 0;
    float a = 0;
    float b = 0;
    float _c = 0;
    float d = 0;
    float vpeak = 0;
    float T = 0;
    float tau = 0;
    float _I = 0;
    float NextV = 0;
    float NextU = 0;
    float LastV = 0;
    float LastU = 0;

    // Parameters, then the start values, then the state, in that order.
    void Init();

    void StepNeuron(float v, float u, float I, float& NewV, float& NewU) const;

    // One tick: gate the stimulus, step, draw both segments, advance the
    // sweep clock (clearing the chart at the wrap), shift the state, repaint.
    TCycleRecord Cycle(float sliderValue, int minPosition, int maxPosition, TSimChart& chart);

    static float TraceLevel(float I) { return zandor::TraceLevel(I); }
    static bool InStimulusWindow(double dataCnt, int minPosition, int maxPosition)
    {
        return zandor::InStimulusWindow(dataCnt, minPosition, maxPosition);
    }
    static float StimulusCurrent(double dataCnt, float sliderValue, int minPosition, int maxPosition)
    {
        return zandor::StimulusCurrent(dataCnt, sliderValue, minPosition, maxPosition);
    }

private:
    bool Step(float v, float u, float I, float& NewV, float& NewU) const;
};

} // namespace zandor
