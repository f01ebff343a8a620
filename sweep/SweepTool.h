#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "sim/Cycle.h"
#include "sim/Grid.h"
#include "sim/RunSettings.h"
#include "sweep/Figures.h"
#include "sweep/PictureOptions.h"

enum class TSweepOutput { Rows, Spikes, Fi, Grid };

// The run, and what the command line asks of it.
struct TSweepOptions : TRunSettings {
    bool Help = false;
    bool Version = false;
    bool ListCells = false;

    TSweepOutput Output = TSweepOutput::Rows;
    TFiCurrents Fi;
    TGrid Grid;
    TShard Shard;
    bool NoHeader = false;
    int Jobs = 0; // 0: one per core
    std::string PlotFile;
    // Any option beyond the window's replay: --current takes the whole
    // -1000 to 10000 pA; without one it keeps the slider's range.
    bool Extended = false;
    TPictureOptions Pictures; // --feature, --atlas, --phase, several --cell

    // A picture is asked for: the run goes to the tool that draws.
    bool WantsPicture() const { return !PlotFile.empty() || Pictures.Wanted(); }
};

// The words after the program's name (none when argc is 0).
inline std::vector<std::string> CommandArgs(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// Parses the command line (without the program name). Returns an empty string
// on success, else a one-line message naming the option and the value.
std::string ParseSweepOptions(const std::vector<std::string>& args, TSweepOptions& options);

std::string SweepUsage();
std::string CellListing();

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

// Runs the model from its initial state and writes one CSV row per cycle (or
// per spike, or per current). Returns the exit code; a message goes to err.
int WriteSweepCsv(const TSweepOptions& options, std::ostream& out, std::ostream& err, TSweepPlot* plot = nullptr);

// The whole program: returns the exit code. Without a plotter (figures for
// --atlas, --phase and the plots of --fi and --feature), pictures are
// refused; the Qt-free zandor-sweep hands such runs to zandor-sweep-plot.
int RunSweepTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TSweepPlotter plotter = nullptr, TFigureDrawer figures = nullptr);
