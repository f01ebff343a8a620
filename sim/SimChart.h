#pragma once
#include "sim/Cycle.h"

namespace zandor {

// What the simulation cycle hands a chart: each cycle to draw, the wrap to
// clear, and the moment to repaint. How a cycle looks is the chart's
// (components/CycleDrawing.h); the sweep tool and the tests record through
// this.
class TSimChart {
public:
    virtual ~TSimChart() = default;
    // The cycle's segments, ending at r.DataCnt and starting a step tau before.
    virtual void DrawCycle(const TCycleRecord& r, float tau) = 0;
    virtual void ClearGraf() = 0;
    virtual void ShowGraf() = 0;
};

// A chart that draws nothing: for runs that want only the model's numbers.
class TNullChart final : public TSimChart {
public:
    void DrawCycle(const TCycleRecord&, float) override {}
    void ClearGraf() override {}
    void ShowGraf() override {}
};

} // namespace zandor
