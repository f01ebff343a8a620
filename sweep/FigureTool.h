#pragma once
// The runs that go beyond one cell's sweeps and its strip chart: a pattern
// (--feature), the atlas, phase portraits, F-I curves of several cells and
// their plot.
#include <iosfwd>

#include "sweep/SweepTool.h"

bool IsFigureRun(const TSweepOptions& o);
// Writes the CSV to out and hands the pictures to plotter (the strip chart)
// and figures; returns the exit code.
int RunFigureTool(const TSweepOptions& o, std::ostream& out, std::ostream& err, TSweepPlotter plotter,
                  TFigureDrawer figures);
