#pragma once
// How one cycle of the model is drawn, for the window's strip chart and the
// tool's picture of a sweep alike: the current's segment in red, two pixels
// wide, then the potential's in blue, one pixel.
#include "base/Colors.h"
#include "sim/Cycle.h"

// A pen that draws in data coordinates: the strip chart is one.
class TPenChart {
public:
    virtual ~TPenChart() = default;
    virtual void SetDataColor(TColor color) = 0;
    virtual void SetLineWidth(int width) = 0;
    virtual void MoveTo(double x, double y) = 0;
    virtual void DrawTo(double x, double y) = 0;
};

// The current's segment at height y (its trace level on the window's chart,
// the current itself on a chart with a current scale).
void DrawCurrentTrace(TPenChart& chart, const zandor::TCycleRecord& r, float tau, double y);
void DrawPotentialTrace(TPenChart& chart, const zandor::TCycleRecord& r, float tau);
// Both on one chart, the current at its trace level: the window's.
void DrawCycleTraces(TPenChart& chart, const zandor::TCycleRecord& r, float tau);
