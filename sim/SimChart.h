#pragma once
#include "base/Colors.h"

// What the simulation cycle needs of a chart: a pen, move/draw in data
// coordinates of the active layer, clear and repaint. The strip chart
// implements it; the sweep tool and the tests record through it.
class TSimChart {
public:
    virtual ~TSimChart() = default;
    virtual void SetDataColor(TColor color) = 0;
    virtual void SetLineWidth(int width) = 0;
    virtual void MoveTo(double x, double y) = 0;
    virtual void DrawTo(double x, double y) = 0;
    virtual void ClearGraf() = 0;
    virtual void ShowGraf() = 0;
};

// A chart that draws nothing: for runs that want only the model's numbers.
class TNullChart final : public TSimChart {
public:
    void SetDataColor(TColor) override {}
    void SetLineWidth(int) override {}
    void MoveTo(double, double) override {}
    void DrawTo(double, double) override {}
    void ClearGraf() override {}
    void ShowGraf() override {}
};
