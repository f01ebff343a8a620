#pragma once
// A request: the job and every value it runs with, built from fields given
// as text (the tool's options as typed, the module's arguments as exact
// text), each read by its kind from the option table and checked, then the
// rules between fields checked once, in Finish. Errors come back as data.
#include <string>
#include <string_view>
#include <vector>

#include "request/Error.h"
#include "request/Network.h"
#include "request/Options.h"
#include "sim/Cells.h"
#include "sim/Grid.h"
#include "sim/Patterns.h"
#include "sim/RunSettings.h"

namespace zandor {

struct TRequest : TRunSettings {
    // The jobs of the front end that reads it: the rows it takes.
    unsigned Front = SweepJobs;
    TJob Job = TJob::Rows;
    bool SpikeRows = false; // one row per spike, of a cell's run or a pattern's
    TFiCurrents Fi;
    TGrid Grid;
    TShard Shard;
    bool NoHeader = false;
    int Jobs = 0; // 0: one per core
    std::string PlotFile, AtlasFile, PhaseFile;
    const TPattern* Pattern = nullptr;   // --feature
    TPatternParams PatternParams{};      // the pattern's, with the parameters applied
    double Tau = 0;                      // the step as given; 0: the pattern's own
    std::vector<const TCellType*> Cells; // every cell given, in order
    std::vector<TCellParams> CellParams; // each with the parameters applied
    TNetRequest Net;                     // a network's run

    // What was given, for the rules between fields.
    struct {
        bool Help = false, Version = false, ListCells = false, ListFeatures = false;
        bool Extended = false; // a field beyond the window's replay
        bool Shard = false, Spikes = false, Cell = false;
        int Fields = 0;
        TJob Output = TJob::Rows; // the last of --spikes, --fi, --grid
        std::string Current, Dt;
        std::vector<std::string> Params, Axes;
    } Given;

    // The step a pattern runs at.
    double PatternTau() const { return Tau > 0 ? Tau : Pattern->Tau; }
    // Any picture is asked for.
    bool Draws() const { return !PlotFile.empty() || !AtlasFile.empty() || !PhaseFile.empty(); }
};

// A network's request, as zandor-net and zandor.network make it.
inline TRequest NetworkRequest()
{
    TRequest r;
    r.Front = NetworkJobs;
    r.Job = TJob::Network;
    return r;
}

// One field: its text read by the row's kind, then stored.
TError SetField(TRequest& request, const TOption& option, std::string_view text);
// One field by its name among the front end's rows.
TError SetField(TRequest& request, std::string_view name, std::string_view text);
// Every field given: the rules between them, and the job.
TError Finish(TRequest& request);

// A picture's file: .png, .svg or .pdf in either case (pngOnly: the strip
// chart's .png).
std::string PictureFileWhy(std::string_view file, bool pngOnly);
// An HDF5 file's: .h5, .hdf5 or .hdf in either case; writing HDF5 under
// another name (x.csv) would surprise whoever opens it.
std::string HdfFileWhy(std::string_view file);

} // namespace zandor
