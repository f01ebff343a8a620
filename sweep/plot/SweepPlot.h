#pragma once
// --plot: the last sweep drawn on the window's strip chart, offscreen.
#include "sweep/Jobs.h"

std::string WriteSweepPlot(const zandor::TSweepPlot& plot);

// A round bound at or beyond x (x > 0): steps of half a power of ten.
double RoundUpBound(double x);
