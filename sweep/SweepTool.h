#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "sim/Cells.h"

enum class TSweepOutput { Rows, Spikes, Fi };

struct TSweepOptions {
    float Current = 70;
    int WindowMin = 1;
    int WindowMax = 1000;
    int Sweeps = 1;
    bool Help = false;
    bool Version = false;
    bool ListCells = false;

    const TCellType* Cell = &CellTypes()[0];
    TCellParams Params = CellTypes()[0].Params;
    bool FixedB = false; // --param b given: no switched b
    float Dt = 1;
    TSweepOutput Output = TSweepOutput::Rows;
    double FiFrom = 0, FiStep = 1;
    long FiCount = 0;
    int Jobs = 0; // 0: one per core
    std::string PlotFile;
    // Any option beyond the window's replay: --current takes the whole
    // -1000 to 10000 pA; without one it keeps the slider's range.
    bool Extended = false;

    float FiCurrent(long i) const { return float(FiFrom + double(i) * FiStep); }
};

// Parses the command line (without the program name). Returns an empty string
// on success, else a one-line message naming the option and the value.
std::string ParseSweepOptions(const std::vector<std::string>& args, TSweepOptions& options);

std::string SweepUsage();
std::string CellListing();

// What a run leaves for a picture: the cycles of its last sweep.
struct TPlotCycle {
    double DataCnt;
    float I, LastV, NextV;
};
struct TSweepPlot {
    std::string File;
    const TCellType* Cell;
    TCellParams Params;
    float Current, Tau;
    int WindowMin, WindowMax;
    std::vector<TPlotCycle> Cycles;
};
// Writes the picture; returns an empty string or a one-line error.
using TSweepPlotter = std::string (*)(const TSweepPlot& plot);

// Runs the model from its initial state and writes one CSV row per cycle (or
// per spike, or per current). Returns the exit code; a message goes to err.
int WriteSweepCsv(const TSweepOptions& options, std::ostream& out, std::ostream& err, TSweepPlot* plot = nullptr);

// The whole program: returns the exit code. Without a plotter, --plot is
// refused.
int RunSweepTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TSweepPlotter plotter = nullptr);
