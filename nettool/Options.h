#pragma once
// zandor-net's command line: one table of every option (name, value, range,
// default, help), from which getopt's list and --help are made; values are
// checked into plain settings before anything runs.
#include <cstdint>
#include <string>
#include <vector>

#include "net/Network.h"
#include "net/Plasticity.h"

struct TNetOptions {
    std::string Model = "izh2003";
    bool ModelGiven = false;
    std::uint64_t Neurons = net::DefaultNeurons;
    bool NeuronsGiven = false;
    std::uint64_t InDegree = net::DefaultInDegree;
    bool InDegreeGiven = false;
    std::uint64_t MaxDelay = 1;
    bool MaxDelayGiven = false;
    std::uint64_t Seed = net::DefaultSeed;
    std::uint64_t Duration = net::DefaultDuration;
    unsigned Jobs = 0; // 0: every core
    bool JobsGiven = false;
    std::string Cells, Edges, Out, Raster;
    bool RecordV = false, RecordU = false;
    std::vector<std::uint32_t> Of;
    bool NoHeader = false;
    bool Progress = true;
    bool DryRun = false, Timing = false;
    // The plastic synapses' rule: on for spnet, or with --stdp.
    bool Stdp = false, StdpGiven = false;
    net::TPlasticity Rule;
    std::uint64_t SnapshotEvery = 0; // s; 0: no snapshots
    std::string Checkpoint, Resume, Weights;
    double CheckpointEvery = 0; // minutes; 0: only when interrupted
    std::uint64_t RasterFrom = 0;
    bool Plastic() const { return Stdp || Model == "spnet"; }
    bool Help = false, Version = false;
};

struct TOptionRow {
    const char* Name;
    const char* Value; // nullptr: a flag
    const char* Range;
    const char* Default;
    const char* Help;
};

const std::vector<TOptionRow>& NetOptionTable();
std::string NetHelp();
// "" when the command line is good, else the one line that says why.
std::string ParseNetOptions(const std::vector<std::string>& args, TNetOptions& options);
// What fixes a run's output, written out: a checkpoint's run must match it.
std::string RunIdentity(const TNetOptions& options);
