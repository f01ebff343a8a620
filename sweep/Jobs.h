#pragma once
// Each job of a request run: its CSV to out, its pictures handed to the
// drawers. Returns the exit code; a message goes to err.
#include <iosfwd>
#include <string>
#include <vector>

#include "request/Request.h"
#include "sim/Cycle.h"
#include "sweep/Figures.h"

namespace zandor {

// What a run leaves for a picture: the cycles of its last sweep.
struct TSweepPlot {
    std::string File;
    const TCellType* Cell;
    TCellParams Params;
    float Current, Tau;
    int WindowMin, WindowMax;
    std::vector<TCycleRecord> Cycles;
};
// Writes the picture; returns an empty string or a one-line error.
using TSweepPlotter = std::string (*)(const TSweepPlot& plot);

// A cell's run as CSV, one row per cycle (or per spike, or per current of
// --fi, or per point of --grid). With plot, the cycles of the last sweep are
// left there.
int WriteSweepCsv(const TRequest& request, std::ostream& out, std::ostream& err, TSweepPlot* plot = nullptr);

// The request's job, which is not an information one (help, version, lists).
// Without figures, the pictures they would draw are refused; a plot file
// needs a plotter.
int RunJob(const TRequest& request, std::ostream& out, std::ostream& err, TSweepPlotter plotter, TFigureDrawer figures);

} // namespace zandor
