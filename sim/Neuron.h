#pragma once
#include "sim/SimChart.h"

// What one simulation cycle did, for callers that report it (the sweep tool).
struct TCycleRecord {
    double DataCnt; // sweep clock at the start of the cycle
    float I;        // injected current used by the step
    float Level;    // the current's trace level on the potential scale
    float LastV;    // potential before the step
    float NextV;    // potential after the step (reset applied)
    float NextU;    // recovery variable after the step
    bool Reset;     // the step reached vpeak and was reset
};

// Izhikevich's simple model, regular-spiking parameters, stepped by forward
// Euler, with the sweep clock of the strip chart. All parameters and state are
// single; arithmetic is double, rounded to single where a field is stored, in
// the order of the formulas below: that order fixes the rounding.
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

    // Maps the current onto the potential scale: 0..70 pA -> -70..30 mV.
    static float TraceLevel(float I);

    // A cycle lies in the stimulus window when its clock is strictly between the edges.
    static bool InStimulusWindow(double dataCnt, int minPosition, int maxPosition)
    {
        return dataCnt > double(minPosition) && dataCnt < double(maxPosition);
    }
    // The injected current: the slider's inside the stimulus window, 1 pA outside it.
    static float StimulusCurrent(double dataCnt, float sliderValue, int minPosition, int maxPosition)
    {
        return InStimulusWindow(dataCnt, minPosition, maxPosition) ? sliderValue : 1.0f;
    }

private:
    bool Step(float v, float u, float I, float& NewV, float& NewU) const;
};
